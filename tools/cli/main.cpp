// zavrex-cli: the translations of the layer page, the dictionary look-ups and work on whole
// catalogues (take-over, copies to and from a server) outside the window, for batch work and
// terminals.
//
//   zavrex-cli [--dictionary FILE] translate FIELD [CODE ...]
//   zavrex-cli [--dictionary FILE] dictionaries
//   zavrex-cli [--dictionary FILE] lookup TABLE CODE
//   zavrex-cli [--dictionary FILE] search [--abbr] TEXT
//   zavrex-cli [--dictionary FILE] export-dictionary FILE
//   zavrex-cli [--dictionary FILE] build-dictionary CATALOGUE FILE [--map FIELD=TABLE] [--skip FIELD]
//   zavrex-cli import-access SOURCE TARGET
//   zavrex-cli create-server-catalogue URL
//   zavrex-cli copy SOURCE TARGET
//   zavrex-cli [--dictionary FILE] export CATALOGUE KIND [--locale de|c] [--locid N [--project P]] [--excel] [OUT]
//   zavrex-cli [--dictionary FILE] profile CATALOGUE --locid N [--project P] [--scale N] OUT.pdf|OUT.svg|OUT.png
//
// Exit status: 0 done, 1 failed (dictionary file unreadable, nothing found, write
// error, an input line refused), 2 usage error (also a password on the command line, and a
// LOCID that several projects share without --project), 3 check found hints. Input and output are UTF-8.

#include "AccessImport.h"
#include "CheckCommands.h"
#include "DMBorehole.h"
#include "DMDict.h"
#include "LineReader.h"
#include "ProfileCommands.h"
#include "ServerCommands.h"
#include "ZAV_LayerFields.h"
#include "ZavConnection.h"
#include "ZavCsvExport.h"
#include "ZAVParser.h"
#include "ZavSafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char UsageText[] =
    "Aufruf: zavrex-cli [--dictionary DATEI] BEFEHL [ARGUMENTE]\n"
    "\n"
    "Befehle:\n"
    "  translate FELD [KÜRZEL ...]  Klartext je Kürzel, eine Zeile je Kürzel; ohne KÜRZEL\n"
    "                               wird die Standardeingabe Zeile für Zeile übersetzt;\n"
    "                               eine Zeile über 64 KiB wird mit ihrer Nummer gemeldet\n"
    "                               und bleibt in der Ausgabe leer (Status 1).\n"
    "                               FELD: petro, sart, farbe, strat, genese, kalk, bogrp,\n"
    "                               zusatz, bsbg, bsbv\n"
    "  dictionaries                 Wörterbücher des Satzes mit der Zahl ihrer Einträge\n"
    "  lookup TABELLE KÜRZEL        Eintrag des Kürzels im Wörterbuch TABELLE und sein Klartext\n"
    "  search [--abbr] TEXT         Einträge, deren Klartext TEXT enthält (mindestens drei\n"
    "                               Zeichen); mit --abbr die Einträge des Kürzels TEXT\n"
    "  export-dictionary DATEI      Wörterbuchsatz als Wörterbuchdatei (.WB3) schreiben\n"
    "  build-dictionary KATALOG DATEI [--map DATENFELD=TABELLE] [--skip DATENFELD]\n"
    "                               die 21 Wörterbücher aus einer Katalogdatenbank oder einem\n"
    "                               Schlüssel in der Austauschform (SQLite, Access oder\n"
    "                               postgresql://...?schema=NAME) lesen und als Wörterbuchdatei\n"
    "                               schreiben; fehlende Tabellen kommen aus dem Satz in Gebrauch.\n"
    "                               Für einen Schlüssel: Bericht je Datenfeld auf der\n"
    "                               Standardausgabe; --map ordnet ein Datenfeld einem\n"
    "                               Wörterbuch zu, --skip lässt es aus\n"
    "  import-access QUELLE ZIEL    einen Access-Bohrungskatalog (.accdb, .mdb) vollständig in\n"
    "                               einen neuen Bohrungskatalog ZIEL übernehmen\n"
    "  create-server-catalogue URL  die Tabellen eines Bohrungskatalogs in der leeren Datenbank\n"
    "                               URL (postgresql://BENUTZER@RECHNER:PORT/DATENBANK) anlegen\n"
    "  copy QUELLE ZIEL             einen ganzen Bohrungskatalog kopieren; QUELLE und ZIEL sind\n"
    "                               je eine Katalogdatei oder eine postgresql://-Adresse. Eine\n"
    "                               Zieldatei darf noch nicht existieren; eine Zieldatenbank muss\n"
    "                               leer sein oder einen leeren Katalog enthalten. Das Passwort\n"
    "                               kommt aus PGPASSWORD oder ~/.pgpass oder wird im Terminal\n"
    "                               abgefragt.\n"
    "  check KATALOG                die Hinweise der Plausibilitätsprüfung aller Bohrungen, eine\n"
    "                               Zeile je Hinweis: Bohrung, Datensatz, Hinweis; Status 3,\n"
    "                               wenn es mindestens einen Hinweis gibt (check --help)\n"
    "  tk25 EPSG X Y                Nummer des Blatts der TK 25, in dem der Punkt liegt\n"
    "  export KATALOG ART [--locale de|c] [--locid N [--project P]] [--excel] [AUSGABE]\n"
    "                               eine Tabelle des Bohrungskatalogs als CSV (UTF-8, mit\n"
    "                               Kopfzeile; ohne AUSGABE auf die Standardausgabe). ART:\n"
    "                               boreholes, layers, waterlevels, samples. --locale de:\n"
    "                               Trennzeichen „;“ und Dezimalkomma, c: „,“ und\n"
    "                               Dezimalpunkt; ohne die Angabe nach der Spracheinstellung.\n"
    "                               --locid N: nur die Bohrung mit der ID N; --project P: die\n"
    "                               des Projekts P (nötig, wenn mehrere Projekte die ID N\n"
    "                               haben). --excel: für\n"
    "                               Tabellenprogramme; Texte, die mit =, +, -, @, Tabulator\n"
    "                               oder Wagenrücklauf beginnen, erhalten ein vorangestelltes\n"
    "                               Apostroph (Zahlen nie); ohne die Angabe bleiben Texte wie\n"
    "                               gespeichert\n"
    "  profile KATALOG --locid N [--project P] [--scale N] AUSGABE\n"
    "                               das gezeichnete Bohrprofil (nach DIN 4023) der Bohrung mit\n"
    "                               der ID N als PDF (A4-Seiten), SVG oder PNG, nach der Endung\n"
    "                               von AUSGABE; --scale N: Maßstab 1:N (Vorgabe 1:100);\n"
    "                               --project P wie bei export\n"
    "\n"
    "Optionen:\n"
    "  --dictionary DATEI           diese Wörterbuchdatei statt der eingebauten verwenden\n"
    "  --help                       diese Hilfe anzeigen\n"
    "\n"
    "Eine Serveradresse enthält nie ein Passwort (weder postgresql://BENUTZER:PASSWORT@...\n"
    "noch ?password=...): jeder Benutzer des Rechners kann die Befehlszeile lesen. Verlangt\n"
    "der Server ein Passwort, kommt es aus ~/.pgpass oder PGPASSWORD oder wird im Terminal\n"
    "abgefragt.\n"
    "\n"
    "Rückgabewerte:\n"
    "  0  erledigt\n"
    "  1  fehlgeschlagen (Datei oder Datenbank nicht lesbar, nichts gefunden, Schreibfehler,\n"
    "     eine Eingabezeile abgelehnt)\n"
    "  2  falscher Aufruf (unbekannter Befehl, unbekannte Option, fehlendes Argument,\n"
    "     Passwort in einer Serveradresse, eine ID mehrerer Projekte ohne --project)\n"
    "  3  check: mindestens ein Hinweis\n";

void WriteError(const QString &AMessage)
{
    const QByteArray Text = QStringLiteral("zavrex-cli: %1\n").arg(AMessage).toUtf8();
    std::fwrite(Text.constData(), 1, size_t(Text.size()), stderr);
}

int UsageError(const QString &AMessage)
{
    WriteError(AMessage);
    std::fputs("\n", stderr);
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

// Standard output in large blocks; a million translated lines must not cost a million
// writes.
class TOutput
{
public:
    TOutput() { FBuffer.reserve(BlockSize + 4096); }
    ~TOutput() { Flush(); }

    void Line(const QString &AText)
    {
        const QByteArray Utf8 = AText.toUtf8();
        FBuffer.append(Utf8.constData(), size_t(Utf8.size()));
        FBuffer.push_back('\n');
        if (FBuffer.size() >= BlockSize)
            Flush();
    }
    void Flush()
    {
        if (!FBuffer.empty() && std::fwrite(FBuffer.data(), 1, FBuffer.size(), stdout) != FBuffer.size())
            FFailed = true;
        FBuffer.clear();
    }
    // False when anything could not be written.
    bool Finish()
    {
        Flush();
        return std::fflush(stdout) == 0 && !FFailed && !std::ferror(stdout);
    }

private:
    static constexpr size_t BlockSize = 1 << 20;
    std::string FBuffer;
    bool FFailed = false;
};

int Finished(TOutput &AOut)
{
    if (AOut.Finish())
        return ExitOk;
    WriteError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
    return ExitFailed;
}

// ---------------------------------------------------------------------------
// translate

using TFieldTranslation = QString (*)(QStringView);

// What the label beside each field of the layer page shows.
TFieldTranslation FieldTranslation(const QString &AField)
{
    const TZAV_LayerField *Field = ZAV_LayerFieldByShortName(AField);
    return Field ? Field->Translate : nullptr;
}

// One output line per input line, also for empty and damaged ones: invalid UTF-8 is
// read with replacement characters. A line too long to be a code is refused with its
// number and gets an empty output line, so that output lines still match input lines.
int TranslateStream(TFieldTranslation ATranslation, std::FILE *AInput, TOutput &AOut)
{
    TLineReader Reader(AInput);
    bool Refused = false;
    std::string_view Line;
    for (;;) {
        const TLineReader::TResult Result = Reader.Next(Line);
        if (Result == TLineReader::TResult::End)
            break;
        if (Result == TLineReader::TResult::TooLong) {
            AOut.Line(QString());
            WriteError(LineTooLongMessage(QStringLiteral("translate"), Reader.LineNumber()));
            Refused = true;
            continue;
        }
        AOut.Line(ATranslation(QString::fromUtf8(Line.data(), qsizetype(Line.size()))));
    }
    if (Reader.Failed()) {
        AOut.Finish();
        WriteError(QStringLiteral("Die Standardeingabe konnte nicht gelesen werden."));
        return ExitFailed;
    }
    const int Status = Finished(AOut);
    return Status == ExitOk && Refused ? ExitFailed : Status;
}

// AArgs: FIELD (already checked), then the codes.
int Translate(const QStringList &AArgs)
{
    const TFieldTranslation Translation = FieldTranslation(AArgs.first());
    TOutput Out;
    if (AArgs.size() == 1)
        return TranslateStream(Translation, stdin, Out);
    // As on standard input, a trailing CR is not part of the code; a line break inside
    // one would break "one line per code".
    QStringList Codes = AArgs.mid(1);
    for (QString &Code : Codes) {
        if (Code.endsWith(u'\r'))
            Code.chop(1);
        if (Code.contains(u'\n') || Code.contains(u'\r'))
            return UsageError(QStringLiteral("translate: ein KÜRZEL darf keinen Zeilenumbruch enthalten."));
    }
    for (const QString &Code : std::as_const(Codes))
        Out.Line(Translation(Code));
    return Finished(Out);
}

// ---------------------------------------------------------------------------
// dictionaries, lookup, search, export-dictionary

int ListDictionaries(const TZAVDictionaries &ASet)
{
    TOutput Out;
    for (TObject *Obj : ASet) {
        const auto *Dict = static_cast<const TZAVDict *>(Obj);
        Out.Line(Dict->Tablename() + u'\t' + QString::number(Dict->Count()));
    }
    return Finished(Out);
}

int Lookup(const TZAVDictionaries &ASet, const QString &ATable, const QString &ACode)
{
    const TZAVDict *Dict = ASet.GetDictionary(ATable);
    if (!Dict) {
        WriteError(QStringLiteral("Kein Wörterbuch „%1“ im Wörterbuchsatz.").arg(ATable));
        return ExitFailed;
    }
    const TZAVAtom *Atom = Dict->Find(ACode, true);
    if (!Atom) {
        WriteError(QStringLiteral("Kürzel „%1“ ist in %2 nicht enthalten.").arg(ACode, ATable));
        return ExitFailed;
    }
    // As the parsers do: a grade of an ungraded entry shows the code itself.
    QString Text = ACode;
    Atom->Translate(ACode, ZAV3_DeleteBracketText, Text);
    TOutput Out;
    Out.Line(Atom->Abbr() + u'\t' + QString::number(int(Atom->QuantityType())) + u'\t' + Atom->ClearText());
    Out.Line(Text);
    return Finished(Out);
}

// The rows the search panel lists, in set order and dictionary order.
int Search(const TZAVDictionaries &ASet, const QString &AText, bool AByAbbr)
{
    TOutput Out;
    const auto Row = [&Out](const TZAVDict *ADict, const TZAVAtom *AAtom) {
        Out.Line(ADict->Tablename() + u'\t' + AAtom->Abbr() + u'\t' + AAtom->ClearText());
    };
    // Like the panel, a clear-text search starts with the third character.
    if (AByAbbr || AText.size() > 2) {
        for (TObject *Obj : ASet) {
            const auto *Dict = static_cast<const TZAVDict *>(Obj);
            if (AByAbbr) {
                if (const TZAVAtom *Atom = Dict->Find(AText, true))
                    Row(Dict, Atom);
            } else {
                for (const TZAVAtom *Atom : Dict->FindClearText(AText, false))
                    Row(Dict, Atom);
            }
        }
    }
    return Finished(Out);
}

// All or nothing: a failed export leaves any earlier file as it was.
int ExportDictionary(const TZAVDictionaries &ASet, const QString &AFileName)
{
    TZavSafeFile F(AFileName);
    if (!F.Open()) {
        WriteError(QStringLiteral("Datei „%1“ kann nicht erstellt werden: %2").arg(AFileName, F.ErrorString()));
        return ExitFailed;
    }
    try {
        ASet.WriteData(&F.Device());
    } catch (const Exception &E) {
        WriteError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(AFileName, E.Message()));
        return ExitFailed;
    }
    if (!F.Commit()) {
        WriteError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(AFileName, F.ErrorString()));
        return ExitFailed;
    }
    return ExitOk;
}

// build-dictionary's --map FIELD=TABLE and --skip FIELD, taken out of AArgs into
// AMapping (a skipped field maps to an empty table); an empty text when they are fine,
// else what is wrong. A "--" ends the options.
QString TakeKeyMapping(QStringList &AArgs, TZAVKeyMapping &AMapping)
{
    const QStringList Tables = TZAVKeyExchange::DictionaryTables();
    for (qsizetype I = 0; I < AArgs.size();) {
        const QString A = AArgs[I];
        if (A == u"--") {
            AArgs.remove(I);
            return QString();
        }
        if (A != u"--map" && A != u"--skip") {
            if (A.startsWith(u"--"))
                return QStringLiteral("build-dictionary: unbekannte Option „%1“.").arg(A);
            ++I;
            continue;
        }
        if (I + 1 >= AArgs.size() || AArgs[I + 1].isEmpty())
            return QStringLiteral("build-dictionary: %1 ohne Angabe.").arg(A);
        const QString Value = AArgs[I + 1];
        AArgs.remove(I, 2);
        if (A == u"--skip") {
            AMapping.insert(Value, QString());
            continue;
        }
        const qsizetype Eq = Value.indexOf(u'=');
        if (Eq <= 0 || Eq == Value.size() - 1)
            return QStringLiteral("build-dictionary: --map erwartet DATENFELD=TABELLE, nicht „%1“.").arg(Value);
        const QString Table = Value.mid(Eq + 1).trimmed().toUpper();
        if (!Tables.contains(Table))
            return QStringLiteral("build-dictionary: „%1“ ist keines der 21 Wörterbücher.").arg(Value.mid(Eq + 1));
        AMapping.insert(Value.left(Eq).trimmed(), Table);
    }
    return QString();
}

// The 21 dictionaries of a database, written as a dictionary file. A key in the
// exchange form is built with AMapping over the default mapping, and the report goes to
// standard output; a catalogue's tables it lacks come from the set in use, and are named
// on standard error. AMapped: the caller gave --map or --skip, which only a key takes.
int BuildDictionary(const TZAVDictionaries &ASet, const QString &ACatalogue, const QString &AFileName,
                    const TZAVKeyMapping &AMapping, bool AMapped)
{
    TDMDict Module;
    DMDict = &Module;
    std::unique_ptr<TZAVDictionaries> Built;
    QStringList TakenOver;
    TZAVKeyReport Report;
    bool Exchange = false;
    try {
        if (const std::unique_ptr<TZAVKeyExchange> Key = TZAVKeyExchange::TryRead(ACatalogue)) {
            Exchange = true;
            Built = Key->Build(AMapping, &ASet, &Report);
        } else if (AMapped) {
            DMDict = nullptr;
            WriteError(QStringLiteral("build-dictionary: „%1“ ist kein Schlüssel in der Austauschform; --map und --skip "
                                      "gelten nur dort.")
                           .arg(ACatalogue));
            return ExitFailed;
        } else {
            Built = BuildSetFromDB(ACatalogue, &ASet, &TakenOver);
        }
    } catch (const EZavError &E) {
        DMDict = nullptr;
        WriteError(QStringLiteral("Katalog „%1“ kann nicht gelesen werden: %2").arg(ACatalogue, E.Message()));
        return ExitFailed;
    }
    DMDict = nullptr;
    if (Exchange) {
        const QByteArray Out = Report.Text().toUtf8();
        std::fwrite(Out.constData(), 1, size_t(Out.size()), stdout);
        std::fflush(stdout);
    } else if (!TakenOver.isEmpty()) {
        WriteError(QStringLiteral("aus dem Satz in Gebrauch übernommen: %1").arg(TakenOver.join(QStringLiteral(", "))));
    }
    return ExportDictionary(*Built, AFileName);
}

// The Access catalogue ASource taken over into the new catalogue ATarget; one line per
// table with the rows copied, on standard error what was left out.
int ImportAccess(const QString &ASource, const QString &ATarget)
{
    // Said here: the reader would only find that a missing file is no Access file.
    const QFileInfo Source(ASource);
    if (!Source.exists()) {
        WriteError(QStringLiteral("Die Access-Datei „%1“ wurde nicht gefunden.").arg(ASource));
        return ExitFailed;
    }
    if (!Source.isFile()) {
        WriteError(QStringLiteral("„%1“ ist keine Datei, sondern ein Ordner oder ein Gerät.").arg(ASource));
        return ExitFailed;
    }
    if (QFileInfo::exists(ATarget)) {
        WriteError(QStringLiteral("Ziel „%1“ existiert bereits.").arg(ATarget));
        return ExitFailed;
    }
    TAccessImportReport Report;
    try {
        Report = ImportAccessCatalogue(ASource, ATarget);
    } catch (const EZavError &E) {
        WriteError(E.Message());
        return ExitFailed;
    }
    QByteArray Out;
    for (const auto &[Table, Rows] : std::as_const(Report.Rows))
        Out += (Table + u'\t' + QString::number(Rows) + u'\n').toUtf8();
    std::fwrite(Out.constData(), 1, size_t(Out.size()), stdout);
    for (const QString &Column : std::as_const(Report.SkippedColumns))
        WriteError(QStringLiteral("Spalte %1 ausgelassen: der Bohrungskatalog kennt sie nicht").arg(Column));
    if (!Report.SkippedTables.isEmpty())
        WriteError(QStringLiteral("nicht übernommen: %1").arg(Report.SkippedTables.join(QStringLiteral(", "))));
    return ExitOk;
}

// ---------------------------------------------------------------------------
// export

struct TExportArgs
{
    QString Catalogue;
    TZavExportKind Kind = TZavExportKind::Boreholes;
    TZavCsvFormat Format = TZavCsvFormat::ForLocale(QLocale());
    std::optional<TZavBoreholeKey> Only;
    std::optional<QString> Project; // with Only: the borehole's project
    QString Output; // empty: standard output
};

// CATALOGUE KIND [--locale de|c] [--locid N] [--excel] [OUT]; an empty text when they are fine, else
// what is wrong.
QString ParseExportArgs(const QStringList &AArgs, TExportArgs &AResult)
{
    QStringList Positional;
    bool Excel = false; // applied last: --locale sets the whole format
    for (int I = 0; I < AArgs.size(); ++I) {
        const QString &A = AArgs[I];
        if (A == u"--locale" || A == u"--locid" || A == u"--project") {
            if (I + 1 >= AArgs.size())
                return QStringLiteral("export: %1 ohne Wert.").arg(A);
            const QString Value = AArgs[++I];
            if (A == u"--locale") {
                if (Value == u"de")
                    AResult.Format = TZavCsvFormat::ForLocale(QLocale(QLocale::German, QLocale::Germany));
                else if (Value == u"c")
                    AResult.Format = TZavCsvFormat::ForLocale(QLocale::c());
                else
                    return QStringLiteral("export: --locale erwartet de oder c, nicht „%1“.").arg(Value);
            } else if (A == u"--project") {
                AResult.Project = Value;
            } else {
                bool Ok = false;
                const int LocID = Value.toInt(&Ok);
                if (!Ok)
                    return QStringLiteral("export: --locid erwartet eine Zahl, nicht „%1“.").arg(Value);
                AResult.Only = TZavBoreholeKey{LocID, QString()};
            }
        } else if (A == u"--excel") {
            Excel = true;
        } else if (A.startsWith(u"--") && A.size() > 2) {
            return QStringLiteral("export: unbekannte Option „%1“.").arg(A);
        } else {
            Positional.append(A);
        }
    }
    AResult.Format.GuardFormulas = Excel;
    if (AResult.Project && !AResult.Only)
        return QStringLiteral("export: --project nur zusammen mit --locid.");
    if (Positional.size() < 2 || Positional.size() > 3 || Positional[0].isEmpty())
        return QStringLiteral("export: KATALOG und ART erwartet.");
    const std::optional<TZavExportKind> Kind = ExportKindFromName(Positional[1]);
    if (!Kind)
        return QStringLiteral("export: unbekannte ART „%1“ (boreholes, layers, waterlevels, samples).").arg(Positional[1]);
    AResult.Catalogue = Positional[0];
    AResult.Kind = *Kind;
    if (Positional.size() == 3) {
        if (Positional[2].isEmpty())
            return QStringLiteral("export: AUSGABE ist leer.");
        AResult.Output = Positional[2];
    }
    return QString();
}

int Export(const TExportArgs &AArgs)
{
    TDMBorehole Module;
    if (!Module.ConnectToDatabase(AArgs.Catalogue)) {
        WriteError(QStringLiteral("Katalog „%1“ kann nicht geöffnet werden: %2").arg(AArgs.Catalogue, Module.ConnectError()));
        return ExitFailed;
    }
    try {
        std::optional<TZavBoreholeKey> Only;
        if (AArgs.Only) {
            int Status = ExitOk;
            Only = ChooseBorehole(Module, QStringLiteral("export"), AArgs.Only->LocID, AArgs.Project, Status);
            if (!Only)
                return Status;
        }
        if (!AArgs.Output.isEmpty()) {
            ExportCsvFile(Module, AArgs.Kind, AArgs.Format, AArgs.Output, Only);
            return ExitOk;
        }
        QFile Out;
        if (!Out.open(stdout, QIODevice::WriteOnly)) {
            WriteError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
            return ExitFailed;
        }
        WriteCsvExport(Module, AArgs.Kind, AArgs.Format, Out, Only);
        if (!Out.flush()) {
            WriteError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
            return ExitFailed;
        }
    } catch (const EZavError &E) {
        WriteError(E.Message());
        return ExitFailed;
    }
    return ExitOk;
}

// ---------------------------------------------------------------------------
// No command writes over what it reads

// A file a command reads, and what it is to the user.
struct TSource
{
    QString Path;
    const char16_t *What;
};

// The files a command reads and the file it writes (empty: none, or standard output).
struct TCommandFiles
{
    QList<TSource> Reads;
    bool ReadsStandardInput = false;
    QString Target;
};

// Whether the open file AHandle is the regular file AStat describes.
bool SameFileAs(int AHandle, const struct stat &AStat)
{
    struct stat Handle {};
    return ::fstat(AHandle, &Handle) == 0 && S_ISREG(Handle.st_mode) && Handle.st_dev == AStat.st_dev
           && Handle.st_ino == AStat.st_ino;
}

// False, after naming the file, when the command would write over one it reads: the
// target given, or a file standard output was sent to by the shell ("cat f >> f").
// Written, the source would be gone before it was read to its end, or for good.
bool WritesNoSource(const QString &ACommand, const TCommandFiles &AFiles)
{
    for (const TSource &Source : AFiles.Reads) {
        if (!AFiles.Target.isEmpty() && ZavSameFile(Source.Path, AFiles.Target)) {
            WriteError(QStringLiteral("%1: „%2“ ist %3; die Datei wird nicht überschrieben.")
                           .arg(ACommand, AFiles.Target, QString::fromUtf16(Source.What)));
            return false;
        }
        struct stat Read {};
        if (::stat(QFile::encodeName(Source.Path).constData(), &Read) == 0 && SameFileAs(STDOUT_FILENO, Read)) {
            WriteError(QStringLiteral("%1: die Standardausgabe führt in „%2“, %3; die Datei wird nicht überschrieben.")
                           .arg(ACommand, Source.Path, QString::fromUtf16(Source.What)));
            return false;
        }
    }
    struct stat Input {};
    if (AFiles.ReadsStandardInput && ::fstat(STDIN_FILENO, &Input) == 0 && S_ISREG(Input.st_mode)
        && SameFileAs(STDOUT_FILENO, Input)) {
        WriteError(QStringLiteral("%1: die Standardausgabe führt in die Datei der Standardeingabe; sie wird nicht "
                                  "überschrieben.")
                       .arg(ACommand));
        return false;
    }
    return true;
}

std::unique_ptr<TZAVDictionaries> LoadSet(const QString &ADictionaryFile, bool AFromFile)
{
    if (!AFromFile) {
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
        if (!Set)
            WriteError(QStringLiteral("Die eingebauten Wörterbücher können nicht geladen werden."));
        return Set;
    }
    try {
        return LoadDictionariesFromFile(ADictionaryFile);
    } catch (const Exception &E) {
        WriteError(QStringLiteral("Wörterbuchdatei „%1“ kann nicht gelesen werden: %2").arg(ADictionaryFile, E.Message()));
    } catch (const std::exception &) {
        // A damaged count can ask for more memory than there is.
        WriteError(QStringLiteral("Wörterbuchdatei „%1“ kann nicht gelesen werden: beschädigte Daten").arg(ADictionaryFile));
    }
    return nullptr;
}

// An empty text when AArgs hold no option but those of ACommand, else what is wrong. A
// "--" ends the options: it is taken out, and what follows counts as a name or a code even
// where it starts with "--".
QString TakeOptionsEnd(const QString &ACommand, QStringList &AArgs)
{
    for (qsizetype I = 0; I < AArgs.size(); ++I) {
        const QString &A = AArgs[I];
        if (A == u"--") {
            AArgs.remove(I);
            return QString();
        }
        if (A.startsWith(u"--") && !(ACommand == u"search" && A == u"--abbr"))
            return QStringLiteral("%1: unbekannte Option „%2“.").arg(ACommand, A);
    }
    return QString();
}

// Sets ZAV_Dictionaries for the parsers while a command runs.
class TGlobalSet
{
public:
    explicit TGlobalSet(TZAVDictionaries *ASet) { ZAV_Dictionaries = ASet; }
    ~TGlobalSet() { ZAV_Dictionaries = nullptr; }
};

int Run(QStringList Args)
{
    QString DictionaryFile;
    bool FromFile = false;
    if (!Args.isEmpty() && (Args.first() == u"--dictionary" || Args.first().startsWith(u"--dictionary="))) {
        if (Args.first() == u"--dictionary") {
            if (Args.size() < 2)
                return UsageError(QStringLiteral("--dictionary: DATEI fehlt."));
            DictionaryFile = Args[1];
            Args.remove(0, 2);
        } else {
            DictionaryFile = Args.first().mid(qsizetype(sizeof("--dictionary=") - 1));
            Args.removeFirst();
        }
        if (DictionaryFile.isEmpty())
            return UsageError(QStringLiteral("--dictionary: DATEI fehlt."));
        FromFile = true;
    }
    if (Args.isEmpty())
        return UsageError(QStringLiteral("Kein Befehl angegeben."));
    for (const QString &Arg : std::as_const(Args)) {
        if (AddressHoldsPassword(Arg)) {
            WriteError(PasswordOnCommandLineMessage(Arg));
            return ExitUsage;
        }
    }

    const QString Command = Args.takeFirst();
    if (Command == u"--help" || Command == u"-h") {
        std::fputs(UsageText, stdout);
        return ExitOk;
    }
    if (Command.startsWith(u'-'))
        return UsageError(QStringLiteral("Unbekannte Option „%1“.").arg(Command));
    const qsizetype HelpAt = Args.indexOf(QStringLiteral("--help"));
    const qsizetype OptionsEnd = Args.indexOf(QStringLiteral("--"));
    if (HelpAt >= 0 && (OptionsEnd < 0 || HelpAt < OptionsEnd)) {
        std::fputs(Command == u"check" ? CheckHelpText : UsageText, stdout);
        return ExitOk;
    }
    // export and build-dictionary read their own options.
    TZAVKeyMapping KeyMapping;
    if (Command == u"build-dictionary") {
        const QString Wrong = TakeKeyMapping(Args, KeyMapping);
        if (!Wrong.isEmpty())
            return UsageError(Wrong);
    } else if (Command != u"export" && Command != u"profile") {
        const QString Wrong = TakeOptionsEnd(Command, Args);
        if (!Wrong.isEmpty())
            return UsageError(Wrong);
    }

    // Arguments are checked before the set is read, so a usage error costs nothing.
    bool ByAbbr = false;
    TExportArgs ExportArgs;
    TProfileArgs ProfileArgs;
    TCommandFiles Files;
    const TSource Dictionary{DictionaryFile, u"die gelesene Wörterbuchdatei"};
    if (Command == u"translate") {
        if (Args.isEmpty())
            return UsageError(QStringLiteral("translate: FELD fehlt."));
        if (!FieldTranslation(Args.first()))
            return UsageError(QStringLiteral("translate: unbekanntes Feld „%1“.").arg(Args.first()));
        Files.ReadsStandardInput = Args.size() == 1;
    } else if (Command == u"dictionaries") {
        if (!Args.isEmpty())
            return UsageError(QStringLiteral("dictionaries: keine Argumente erwartet."));
    } else if (Command == u"lookup") {
        if (Args.size() != 2)
            return UsageError(QStringLiteral("lookup: TABELLE und KÜRZEL erwartet."));
    } else if (Command == u"search") {
        if (!Args.isEmpty() && Args.first() == u"--abbr") {
            ByAbbr = true;
            Args.removeFirst();
        }
        if (Args.size() != 1)
            return UsageError(QStringLiteral("search: genau ein TEXT erwartet."));
    } else if (Command == u"export-dictionary") {
        if (Args.size() != 1 || Args.first().isEmpty())
            return UsageError(QStringLiteral("export-dictionary: DATEI erwartet."));
        Files.Target = Args[0];
    } else if (Command == u"import-access") {
        if (Args.size() != 2 || Args[0].isEmpty() || Args[1].isEmpty())
            return UsageError(QStringLiteral("import-access: QUELLE und ZIEL erwartet."));
        // No dictionaries needed.
        if (!WritesNoSource(Command, {{{Args[0], u"die Access-Quelle selbst"}}, false, Args[1]}))
            return ExitFailed;
        return ImportAccess(Args[0], Args[1]);
    } else if (Command == u"create-server-catalogue") {
        if (Args.size() != 1 || !TZavServerAddress::IsServerAddress(Args[0]))
            return UsageError(QStringLiteral("create-server-catalogue: eine Serveradresse postgresql://... erwartet."));
        return CreateServerCatalogueCommand(Args[0]);
    } else if (Command == u"copy") {
        if (Args.size() != 2 || Args[0].isEmpty() || Args[1].isEmpty())
            return UsageError(QStringLiteral("copy: QUELLE und ZIEL erwartet."));
        if (!WritesNoSource(Command, {{{Args[0], u"die Quelle selbst"}}, false, Args[1]}))
            return ExitFailed;
        return CopyCatalogueCommand(Args[0], Args[1]);
    } else if (Command == u"tk25") {
        // No dictionaries needed.
        const int Status = TK25Command(Args);
        return Status == ExitUsage ? UsageError(QStringLiteral("tk25: EPSG, X und Y als Zahlen erwartet.")) : Status;
    } else if (Command == u"check") {
        if (Args.size() != 1 || Args[0].isEmpty())
            return UsageError(QStringLiteral("check: KATALOG erwartet."));
        Files.Reads.append({Args[0], u"der Katalog selbst"});
    } else if (Command == u"export") {
        const QString Wrong = ParseExportArgs(Args, ExportArgs);
        if (!Wrong.isEmpty())
            return UsageError(Wrong);
        Files.Reads.append({ExportArgs.Catalogue, u"der Katalog selbst"});
        Files.Target = ExportArgs.Output;
    } else if (Command == u"profile") {
        const QString Wrong = ParseProfileArgs(Args, ProfileArgs);
        if (!Wrong.isEmpty())
            return UsageError(Wrong);
        Files.Reads.append({ProfileArgs.Catalogue, u"der Katalog selbst"});
        Files.Target = ProfileArgs.Output;
    } else if (Command == u"build-dictionary") {
        if (Args.size() != 2 || Args[0].isEmpty() || Args[1].isEmpty())
            return UsageError(QStringLiteral("build-dictionary: KATALOG und DATEI erwartet."));
        // The dictionary file would take the catalogue's place, with all its boreholes.
        Files.Reads.append({Args[0], u"der Katalog selbst"});
        Files.Target = Args[1];
    } else {
        return UsageError(QStringLiteral("Unbekannter Befehl „%1“.").arg(Command));
    }

    // Every command from here on reads the set.
    if (FromFile)
        Files.Reads.append(Dictionary);
    if (!WritesNoSource(Command, Files))
        return ExitFailed;
    const std::unique_ptr<TZAVDictionaries> Set = LoadSet(DictionaryFile, FromFile);
    if (!Set)
        return ExitFailed;
    const TGlobalSet Global(Set.get());

    if (Command == u"translate")
        return Translate(Args);
    if (Command == u"dictionaries")
        return ListDictionaries(*Set);
    if (Command == u"lookup")
        return Lookup(*Set, Args[0], Args[1]);
    if (Command == u"search")
        return Search(*Set, Args[0], ByAbbr);
    if (Command == u"check")
        return CheckCatalogueCommand(Args[0]);
    if (Command == u"build-dictionary")
        return BuildDictionary(*Set, Args[0], Args[1], KeyMapping, !KeyMapping.isEmpty());
    if (Command == u"export")
        return Export(ExportArgs);
    if (Command == u"profile")
        return ProfileCommand(ProfileArgs);
    return ExportDictionary(*Set, Args[0]);
}

// Qt's and its drivers' own notes (QPSQL's "Unable to free statement" after a lost
// connection, ...) are for developers: every failure the user must know of reaches him as
// a message of ours. Only what makes Qt stop is passed on, after a sentence of ours.
void QtMessage(QtMsgType AType, const QMessageLogContext &, const QString &AMessage)
{
    if (AType == QtCriticalMsg || AType == QtFatalMsg)
        WriteError(QStringLiteral("Interner Fehler der Qt-Bibliothek: %1").arg(AMessage));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(QtMessage);
    // Drawing needs fonts, and so a GUI application; it never opens a window, so it needs no
    // display either. Every other command runs without one.
    bool Draws = false;
    for (int I = 1; I < argc && !Draws; ++I) {
        if (std::strcmp(argv[I], "--dictionary") == 0) {
            ++I;
            continue;
        }
        if (std::strncmp(argv[I], "--dictionary=", 13) == 0)
            continue;
        Draws = std::strcmp(argv[I], "profile") == 0;
        break;
    }
    if (Draws)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QtSql finds its SQLite driver through the application object.
    std::unique_ptr<QCoreApplication> App =
        Draws ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Arguments are UTF-8 whatever the locale says; invalid bytes become replacement
    // characters.
    QStringList Args;
    for (int I = 1; I < argc; ++I)
        Args.append(QString::fromUtf8(argv[I]));
    try {
        return Run(Args);
    } catch (const std::bad_alloc &) {
        WriteError(QStringLiteral("Der Arbeitsspeicher reicht nicht aus; der Befehl wurde abgebrochen."));
    } catch (const EZavError &E) {
        WriteError(QStringLiteral("Der Befehl wurde abgebrochen: %1").arg(E.Message()));
    } catch (const std::exception &E) {
        WriteError(QStringLiteral("Der Befehl wurde wegen eines unerwarteten Fehlers abgebrochen (%1).")
                       .arg(QString::fromLocal8Bit(E.what())));
    }
    return ExitFailed;
}
