#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// Numbers and dates as the user reads and types them: in the user's locale (QLocale()),
// never with digit grouping. The one place where a text becomes a value and a value a
// text, for the window, the sheet, the checks and the exports alike.

// QLocale() without digit grouping, neither written nor accepted.
QLocale ZavNumberLocale();

// ---------------------------------------------------------------------------------------
// Values shown

// General format: the shortest text of up to 15 significant digits; 0 shows as "0".
QString GeneralNumber(double AValue);
// Fixed with two decimals after rounding to 8 significant digits; more than 8 integer
// digits give scientific notation; NaN (a missing value) gives NANValue.
QString DblValueToStr(const QString &NANValue, double AValue);
// Fixed with ADecimals decimals; empty for NaN or infinity.
QString FixedNumber(double AValue, int ADecimals);
// The locale's short date format with a four-digit year: two digits cannot tell 1924
// from 2024.
QString ZavShortDateFormat();
// A date-time as shown: the short date, and the time of day (hours and minutes, seconds
// where set) when it is not midnight.
QString DateTimeText(const QDateTime &ADateTime);
// The same of days since 30 December 1899; empty for a number that is no date.
QString DateTextOfDays(double ADays);

// ---------------------------------------------------------------------------------------
// Values typed

// What a typed text stands for: nothing (an empty field), a value, or a refusal with its
// reason in German ("2,5 oder 2500?").
struct TZavTyped
{
    enum TState { tsEmpty, tsValue, tsRefused };
    TState State = tsEmpty;
    QVariant Value; // double for numbers and dates (days), int for whole numbers
    QString Reason;

    bool IsEmpty() const { return State == tsEmpty; }
    bool IsValue() const { return State == tsValue; }
    bool IsRefused() const { return State == tsRefused; }
    // The value to store: NULL for an empty field (only for an empty field or a value).
    QVariant Stored() const { return State == tsValue ? Value : QVariant(); }
};

// A number. The locale's decimal mark is read; so is the other mark ("3.95" under a German
// locale) where it appears once, with no other separator, and not followed by exactly
// three digits: "2.500" could be 2,5 or 2500 and is refused, as is "1.234,5".
TZavTyped ReadTypedNumber(const QString &AText);
// A whole number of 32 bits, read as ReadTypedNumber reads it.
TZavTyped ReadTypedInteger(const QString &AText);
// A date in the locale's short format, with or without a time of day ("13.03.2024 08:30");
// the year with four digits or two (then this century or the last, whichever is nearer).
// The value is days since 30 December 1899; dates before 1900 are dates too.
TZavTyped ReadTypedDate(const QString &AText);
