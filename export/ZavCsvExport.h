#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

class QIODevice;
class QLocale;
class TDMBorehole;

// Separator and decimal mark of an exported CSV file.
struct TZavCsvFormat
{
    QChar Separator = u',';
    QChar DecimalMark = u'.';
    // For spreadsheets: a text value beginning with "=", "+", "-", "@", a tab or a carriage
    // return gets a leading apostrophe, so it is not taken for a formula. Numbers never do.
    bool GuardFormulas = false;

    // ";" and "," under a German locale, as German spreadsheets read them; "," and "."
    // otherwise.
    static TZavCsvFormat ForLocale(const QLocale &ALocale);
    // "Trennzeichen „;“, Dezimalzeichen „,“", for the dialog and the command line.
    QString Description() const;
};

// What an export holds: the master data of the boreholes, or their layers (with the
// clear texts the layer page shows), water levels or samples.
enum class TZavExportKind { Boreholes, Layers, Waterlevels, Samples };

// "boreholes", "layers", "waterlevels", "samples": the kind's name on the command line.
QString ExportKindName(TZavExportKind AKind);
std::optional<TZavExportKind> ExportKindFromName(QStringView AName);
// "Bohrungen (Stammdaten)", "Schichten", "Wasserstände", "Proben".
QString ExportKindCaption(TZavExportKind AKind);

// One borehole of the catalogue.
struct TZavBoreholeKey
{
    int LocID = 0;
    QString Prj_ID;
};

// Writes the rows of AKind as CSV to AOut: UTF-8, a header row, quoting as RFC 4180
// asks (a field holding the separator, a quote or a line break in quotes, quotes
// doubled), CRLF line ends; NULL is an empty field. Numbers carry AFormat's decimal mark,
// dates are ISO 8601; texts stay as stored unless AFormat guards formulas. AOnly limits the rows to one borehole. Reads through the connection
// and the table names of ADM, which must be connected; the layer clear texts come from
// ZAV_Dictionaries. Yields the number of data rows. Raises EZavError (an engine error, or
// the device refused a write).
qint64 WriteCsvExport(TDMBorehole &ADM, TZavExportKind AKind, const TZavCsvFormat &AFormat, QIODevice &AOut,
                      const std::optional<TZavBoreholeKey> &AOnly = std::nullopt);

// The same into the file APath, all or nothing: a failed export leaves an earlier file as
// it was and no new one. The file starts with a byte order mark, so spreadsheets take it
// for UTF-8. Raises EZavError naming the file and the reason.
qint64 ExportCsvFile(TDMBorehole &ADM, TZavExportKind AKind, const TZavCsvFormat &AFormat, const QString &APath,
                     const std::optional<TZavBoreholeKey> &AOnly = std::nullopt);
