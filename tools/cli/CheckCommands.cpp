/*
 * Two command-line commands. check opens a borehole catalogue, reads each borehole with its
 * layers, water levels and samples, runs ZAV_CheckBorehole, and prints each hint as a
 * tab-separated line; all output is gathered first and written in one go. tk25 turns an EPSG code
 * and two coordinates into the number ZAV_TK25FromCoordinates gives. Exit codes follow
 * CheckHelpText.
 */
#include "CheckCommands.h"

#include "DMBorehole.h"
#include "ZAV_Checks.h"
#include "ZAV_Profil.h"
#include "ZAV_TK25.h"
#include "ZavError.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

const char CheckHelpText[] =
    "Aufruf: zavrex-cli [--dictionary DATEI] check KATALOG\n"
    "\n"
    "Prüft alle Bohrungen des Bohrungskatalogs KATALOG (eine Katalogdatei oder eine\n"
    "postgresql://-Adresse) wie die Plausibilitätsprüfung des Fensters und schreibt jeden\n"
    "Hinweis als eine Zeile auf die Standardausgabe: Bohrung, Datensatz und Hinweis, durch\n"
    "Tabulatoren getrennt. Kürzel werden mit dem Wörterbuchsatz geprüft (--dictionary).\n"
    "\n"
    "Rückgabewerte:\n"
    "  0  keine Hinweise\n"
    "  1  der Katalog kann nicht geöffnet oder gelesen oder die Ausgabe nicht geschrieben\n"
    "     werden\n"
    "  2  falscher Aufruf\n"
    "  3  mindestens ein Hinweis\n";

namespace {

constexpr int ExitNoHints = 0;
constexpr int ExitFailed = 1;
constexpr int ExitHints = 3;

// The line is encoded as UTF-8 before writing, so umlauts come out the same on every console.
void WriteLine(std::FILE *AFile, const QString &AText)
{
    const QByteArray Utf8 = (AText + u'\n').toUtf8();
    std::fwrite(Utf8.constData(), 1, size_t(Utf8.size()), AFile);
}

void WriteError(const QString &AMessage)
{
    WriteLine(stderr, QStringLiteral("zavrex-cli: ") + AMessage);
}

// A missing column and a NULL both give NaN, so a check can tell "no value" from 0.
double ValueOrNaN(TZavDataSet &ARow, const QString &AColumn)
{
    const TZavField *Field = ARow.FindField(AColumn);
    return Field && !Field->IsNull() ? Field->AsFloat() : std::numeric_limits<double>::quiet_NaN();
}

// The master values of the query's current row; a catalogue made elsewhere may lack EPSG.
TZAV_MasterValues MasterValuesOf(TZavDataSet &ARow)
{
    TZAV_MasterValues Values;
    Values.X = ValueOrNaN(ARow, QStringLiteral("XCOORD"));
    Values.Y = ValueOrNaN(ARow, QStringLiteral("YCOORD"));
    Values.FinalDepth = ValueOrNaN(ARow, QStringLiteral("ZCOORDE"));
    const double EPSG = ValueOrNaN(ARow, QStringLiteral("EPSG"));
    // An EPSG that is missing or NULL becomes 0.
    Values.EPSG = std::isnan(EPSG) ? 0 : int(EPSG);
    return Values;
}

// A number as typed on a command line: "." as decimal mark, "," accepted as well.
bool NumberOf(QString AText, double &AValue)
{
    // A comma counts as the decimal mark only when there is no point: "3,5" becomes 3.5.
    if (!AText.contains(u'.'))
        AText.replace(u',', u'.');
    bool Ok = false;
    AValue = QLocale::c().toDouble(AText, &Ok);
    // A parse that yields infinity or NaN is rejected as well.
    return Ok && std::isfinite(AValue);
}

} // namespace

int CheckCatalogueCommand(const QString &ACatalogue)
{
    TDMBorehole DM;
    if (!DM.ConnectToDatabase(ACatalogue)) {
        WriteError(QStringLiteral("Katalog „%1“ kann nicht geöffnet werden: %2").arg(ACatalogue, DM.ConnectError()));
        return ExitFailed;
    }
    int Count = 0;
    // Hints are gathered here and written in one go, so the final write can be checked for a short
    // write.
    QByteArray Out;
    try {
        DM.OpenTblBorehole();
        for (DM.QyStamm.First(); !DM.QyStamm.Eof(); DM.QyStamm.Next()) {
            TZAV_Profil Borehole;
            Borehole.ReadFromDB(&DM.QyStamm);
            // QyDynamic is shared by water levels and samples, so they are read one after the
            // other.
            Borehole.ReadLayersFromDB(&DM.QyLayers, &DM.QySublayers, DM.S3SchichtTablename());
            Borehole.ReadWaterlevelsFromDB(&DM.QyDynamic, DM.S3GrundWTablename());
            Borehole.ReadSamplesFromDB(&DM.QyDynamic, DM.S3ProbenTablename());
            // Names need not be unique; the identifier is.
            const QString Name = QStringLiteral("%1 (ID %2)").arg(Borehole.Name()).arg(Borehole.LocID());
            for (const TZAV_Hint &Hint : ZAV_CheckBorehole(Borehole, MasterValuesOf(DM.QyStamm))) {
                Out += (Name + u'\t' + Hint.Record + u'\t' + Hint.Text + u'\n').toUtf8();
                ++Count;
            }
        }
    } catch (const EZavError &E) {
        // On a read error the hints gathered so far are still printed before the error message.
        std::fwrite(Out.constData(), 1, size_t(Out.size()), stdout);
        WriteError(QStringLiteral("Katalog „%1“ kann nicht gelesen werden: %2").arg(ACatalogue, E.Message()));
        return ExitFailed;
    }
    // A short write or a failed flush, such as a full disk, counts as failure, exit 1.
    if (std::fwrite(Out.constData(), 1, size_t(Out.size()), stdout) != size_t(Out.size()) || std::fflush(stdout) != 0) {
        WriteError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
        return ExitFailed;
    }
    // Distinct from a failure, so that a script can tell "look at the hints" from "no check".
    return Count > 0 ? ExitHints : ExitNoHints;
}

int TK25Command(const QStringList &AArgs)
{
    bool Ok = false;
    // value(0) gives an empty string if there are no arguments; the size check below rejects that
    // case anyway.
    const int EPSG = AArgs.value(0).toInt(&Ok);
    double X = 0;
    double Y = 0;
    // 2 is the help text's code for wrong use.
    if (AArgs.size() != 3 || !Ok || !NumberOf(AArgs[1], X) || !NumberOf(AArgs[2], Y))
        return 2;
    const TZAV_TK25Result Result = ZAV_TK25FromCoordinates(EPSG, X, Y);
    // An empty number means no result; Error gives the reason.
    if (Result.Number.isEmpty()) {
        WriteError(Result.Error);
        return 1;
    }
    WriteLine(stdout, Result.Number);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
