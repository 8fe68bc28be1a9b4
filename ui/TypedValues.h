#pragma once

#include <QString>

// What the texts typed into the number, date and integer fields of the details, layer,
// water-level and sample pages stand for, read in the user's locale (QLocale()). Kept apart
// from the widgets so that they can be tested and fuzzed alone.

// A number as typed, without digit grouping ("12.500" is no 12500 under a German locale);
// AOk false where the text is no number or NaN or infinite.
double TypedNumber(const QString &AText, bool &AOk);
// The same of the trimmed text; NaN (a missing value) where it is empty or no number.
double NumberOfText(const QString &AText);
// A whole-number code (the EPSG code of the details page), no digit grouping; 0 where none.
int CodeOfText(const QString &AText);
// A whole number (a time difference in hours); -1 (missing) where none.
int IntegerOfText(const QString &AText);
// A date in the locale's short format, the year with four digits or with two (then this
// century or the last, whichever is nearer); as days since 30 December 1899, 0 where none.
double DateOfText(const QString &AText);
// A date as shown: the locale's short date format, the year with four digits.
QString DateTextOfDays(double ADays);
