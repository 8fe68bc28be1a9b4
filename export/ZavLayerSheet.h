#pragma once

#include "ZavCsvExport.h"

#include <QString>

class QIODevice;
class TDMBorehole;

// The layer record sheet of one borehole as an A4 PDF: every master value the details page
// shows, under its captions, codes with their clear texts and a value that is not there
// left out; its layers and sublayers with codes and clear texts ("Art Interpretation" only
// where it is not the default "ERST"), its water levels and samples; the date of printing
// and "Seite n von m" on every page. A layer is never split across pages unless it alone
// is longer than a page; then it breaks between rows, and a row taller than a page between
// its lines, the table header repeated. Long values wrap in their cell, and
// a line break stored in a value is one on the sheet. After the tables, on pages of their
// own, the drawn column (profile/) at 1:AProfileScale, continued over as many pages as it
// takes. Numbers and dates follow QLocale(); the clear texts come from ZAV_Dictionaries.
// Needs a QGuiApplication (fonts).

// Writes the sheet to AOut; yields the number of pages. Raises EZavError when the
// borehole is not in the catalogue or the engine fails.
int WriteLayerSheet(TDMBorehole &ADM, const TZavBoreholeKey &AKey, QIODevice &AOut, double AProfileScale = 100);
// The same into the file APath, all or nothing: a failure leaves an earlier file as it was
// and no new one. Raises EZavError naming the file and the reason.
int WriteLayerSheetFile(TDMBorehole &ADM, const TZavBoreholeKey &AKey, const QString &APath,
                        double AProfileScale = 100);
