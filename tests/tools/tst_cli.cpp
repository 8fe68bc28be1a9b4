// zavrex-cli end to end: the program is run as a user runs it, and its output, error
// text and exit status are checked.

#include "DatabaseTemplate.h"
#include "RawResource.h"
#include "TranslationExamples.h"
#include "ZAVDictionaries.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// Result of one run of the program: its exit status and the raw bytes it wrote to standard output
// and standard error, kept undecoded so tests can check exact bytes such as line ends and byte
// order marks.
struct TRun
{
    // Stays -1 when the program did not start, was killed after the timeout, or ended without a
    // normal exit. A comparison with 0, 1 or 2 then fails instead of passing by chance.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Starts the built program at the compile-time path ZAVREX_CLI_PATH with the given arguments and
// environment. It writes the whole input, closes standard input and waits up to two minutes. The
// default environment is the test's own, so only serverWithoutPassword changes it.
TRun RunCli(const QStringList &AArgs, const QByteArray &AInput = QByteArray(),
           const QProcessEnvironment &AEnvironment = QProcessEnvironment::systemEnvironment())
{
    QProcess P;
    P.setProcessEnvironment(AEnvironment);
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    // When the start fails there is nothing to read, so the empty result with ExitCode -1 goes
    // back and the caller's comparison fails.
    if (!P.waitForStarted()) {
        qWarning("zavrex-cli did not start: %s", qPrintable(P.errorString()));
        return R;
    }
    if (!AInput.isEmpty())
        P.write(AInput);
    // Standard input is closed even when no input was given. Commands that read codes from
    // standard input then see end of file at once and finish with no lines, rather than waiting
    // for the timeout.
    P.closeWriteChannel();
    // 120000 ms is two minutes. On timeout the child is killed and reaped so no process outlives
    // the test, and the result stays at -1 with no output.
    if (!P.waitForFinished(120000)) {
        P.kill();
        P.waitForFinished();
        qWarning("zavrex-cli did not finish");
        return R;
    }
    R.Out = P.readAllStandardOutput();
    R.Err = P.readAllStandardError();
    // exitCode() only means something after a normal exit, so a crash counts as -1 rather than as
    // whatever code was left over.
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

// Appends a line feed after every entry, the last one included. For example {"a", "b"} gives
// "a\nb\n" and an empty list gives empty bytes, which matches a program that ends each result line
// with '\n'.
QByteArray Lines(const QStringList &ALines)
{
    QByteArray Result;
    for (const QString &L : ALines)
        Result += L.toUtf8() + '\n';
    return Result;
}

// Raw bytes of the built-in "Dictionary" resource, or empty if it cannot be opened. Used as the
// reference for the byte-exact export check and as the source of the truncated dictionary file.
QByteArray BuiltInBytes()
{
    std::unique_ptr<QIODevice> Stream = OpenRawResource(QStringLiteral("Dictionary"));
    return Stream ? Stream->readAll() : QByteArray();
}

// The test server (a superuser's address) or empty.
QString ServerAddress()
{
    // When this is empty, the server tests skip and cleanupTestCase does nothing.
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

// Opens a PostgreSQL connection with the address as data source and runs the statements in the
// given order. Callers rely on that order, for example dropping a database before the role that
// owns it. cleanupTestCase treats failures as EZavError exceptions, and one of them ends the
// sequence at that statement.
void OnServer(const QString &AAddress, const QStringList &AStatements)
{
    TZavConnection Conn;
    Conn.SetConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=") + AAddress);
    Conn.Open();
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
}

// A name of this program's own on the test server.
QString ServerName(const QString &AWhat)
{
    // The first arg() call fills %1 and %2, the second fills %3 with the process id. For example,
    // prefix "zavtest_", AWhat "pw" and pid 4242 give "zavtest_tst_cli_pw_4242". The pid keeps
    // concurrent test runs on one server apart. The name goes unquoted into SQL, so prefix and
    // AWhat must be plain identifiers.
    return QStringLiteral("%1tst_cli_%2_%3")
        .arg(qEnvironmentVariable("ZAVREX_TEST_DATABASE_PREFIX", QStringLiteral("zavtest_")), AWhat)
        .arg(QCoreApplication::applicationPid());
}

QString DatabaseAddress(const QString &ADatabase, const QString &AUser = QString())
{
    QUrl Url(ServerAddress());
    Url.setPath(u'/' + ADatabase);
    if (!AUser.isEmpty())
        Url.setUserName(AUser);
    return Url.toString();
}

} // namespace

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without it. Tests compare against dictionaries loaded in this
// process, so expected output follows the built-in resource rather than being written out by hand.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void translate_data();
    void translate();
    void translateBatchKeepsLines();
    void dictionaries();
    void lookup_data();
    void lookup();
    void search();
    void exportDictionary();
    void brokenDictionaryFile_data();
    void brokenDictionaryFile();
    void buildDictionaryFromACatalogue();
    void dictionaryFromAPipe();
    void notOwningDictionaryFile_data();
    void notOwningDictionaryFile();
    void usageErrors_data();
    void usageErrors();
    void exportTables_data();
    void exportTables();
    void exportToAFileAndFailures();
    void exportForSpreadsheets_data();
    void exportForSpreadsheets();
    void copyBetweenFiles();
    void serverCommands();
    void serverWithoutPassword();
    void cleanupTestCase();

private:
    // The built-in dictionary set, loaded in-process by initTestCase. The tests walk it to build
    // the expected output of dictionaries and search, and as the reference for the exported file.
    std::unique_ptr<TZAVDictionaries> FBuiltIn;
    // Temporary folder shared by the tests that write dictionary files, pipes and copies. It is
    // removed with the test object, so file names must differ between tests.
    QTemporaryDir FDir;
};

// A failure here aborts every later test. It checks that the program binary exists, that the
// shared folder was created, and that the built-in dictionaries load.
void TestCli::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(ZAVREX_CLI_PATH)));
    QVERIFY(FDir.isValid());
    FBuiltIn = LoadDictionariesFromResource();
    QVERIFY(FBuiltIn);
}

// Makes one row per distinct Field of TranslationExamples, in order of first appearance. Each row
// holds every input code of that field and, for each, the Nice text, or the Parsed text when Nice
// is null.
void TestCli::translate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("shown");
    QStringList Fields;
    // The contains() check keeps each field to a single row even when many examples share it.
    for (const TTranslationExample &E : TranslationExamples)
        if (!Fields.contains(QString::fromLatin1(E.Field)))
            Fields.append(QString::fromLatin1(E.Field));
    for (const QString &Field : Fields) {
        QStringList Codes;
        QStringList Shown;
        for (const TTranslationExample &E : TranslationExamples) {
            if (Field != QLatin1String(E.Field))
                continue;
            Codes << QString::fromUtf16(E.Input);
            Shown << QString::fromUtf16(E.Nice ? E.Nice : E.Parsed);
        }
        QTest::newRow(qPrintable(Field)) << Field << Codes << Shown;
    }
    // Fields without an example of their own, and a code that no entry matches.
    QTest::newRow("bsbg") << QStringLiteral("bsbg") << QStringList{QStringLiteral("idm"), QStringLiteral("-")}
                          << QStringList{QStringLiteral("Mitte"), QStringLiteral(" bis ")};
    // A code that matches no entry comes back unchanged, so "xyz" is both the input and the
    // expected line.
    QTest::newRow("bsbv") << QStringLiteral("bsbv") << QStringList{QStringLiteral("xyz")}
                          << QStringList{QStringLiteral("xyz")};
}

// Each code, whether given as an argument or read as a line of standard input, must give exactly
// one output line in the same order. Standard error must stay empty on success.
void TestCli::translate()
{
    QFETCH(QString, field);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, shown);

    const TRun Args = RunCli(QStringList{QStringLiteral("translate"), field} + codes);
    QCOMPARE(Args.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(Args.Out), QString::fromUtf8(Lines(shown)));
    QCOMPARE(Args.Err, QByteArray());
    // A code argument with a Windows line end (from a script) reads as on standard input.
    QStringList WithCR = codes;
    // Only the last code gets the carriage return, and the output must not change. A trailing '\r'
    // on an argument is therefore dropped just like the one before a line feed on standard input.
    WithCR.last() += u'\r';
    QCOMPARE(QString::fromUtf8(RunCli(QStringList{QStringLiteral("translate"), field} + WithCR).Out),
             QString::fromUtf8(Lines(shown)));

    // The same through standard input, with an empty line, a line that is not valid
    // UTF-8 and a Windows line end among the codes; the last line has no line break.
    QByteArray Input = codes.first().toUtf8() + "\n\nx\xffy";
    for (qsizetype I = 1; I < codes.size(); ++I)
        Input += "\r\n" + codes[I].toUtf8();
    QStringList Expected = shown;
    Expected.insert(1, QString());
    // The invalid byte is expected back as U+FFFD, the replacement character, with the rest of the
    // line kept as is.
    Expected.insert(2, QStringLiteral("x\uFFFDy"));
    const TRun Batch = RunCli(QStringList{QStringLiteral("translate"), field}, Input);
    QCOMPARE(Batch.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(Batch.Out), QString::fromUtf8(Lines(Expected)));
}

// Every fourth line is "G" plus its index, such as "G3" or "G7", and is expected back unchanged.
// Each such line is unique, so a lost, doubled or swapped line anywhere in the 60000 changes the
// output bytes.
void TestCli::translateBatchKeepsLines()
{
    // Enough lines to cross the program's read and write blocks; empty lines included.
    QByteArray Input;
    QByteArray Expected;
    for (int I = 0; I < 60000; ++I) {
        switch (I % 4) {
        case 0:
            Input += "mS,fs2,g3\n";
            Expected += "Mittelsand, schwach feinsandig, mittlere Stärke kiesig\n";
            break;
        case 1:
            Input += "\n";
            Expected += "\n";
            break;
        case 2:
            Input += "(G,s)\n";
            Expected += "Kies, sandig\n";
            break;
        default:
            Input += "G" + QByteArray::number(I) + "\n";
            Expected += "G" + QByteArray::number(I) + "\n";
            break;
        }
    }
    const TRun R = RunCli({QStringLiteral("translate"), QStringLiteral("petro")}, Input);
    QCOMPARE(R.ExitCode, 0);
    // The line count gives a short failure message first. QVERIFY on the full comparison then
    // avoids QCOMPARE printing the two large buffers.
    QCOMPARE(R.Out.count('\n'), 60000);
    QVERIFY(R.Out == Expected);

    // No codes and no input: standard input is at end of file at once, and the program must print
    // nothing and still exit 0.
    const TRun Empty = RunCli({QStringLiteral("translate"), QStringLiteral("petro")});
    QCOMPARE(Empty.ExitCode, 0);
    QCOMPARE(Empty.Out, QByteArray());
}

// Expects one line per dictionary of the set, in set order: table name, a tab, then the entry
// count.
void TestCli::dictionaries()
{
    const TRun R = RunCli({QStringLiteral("dictionaries")});
    QCOMPARE(R.ExitCode, 0);
    QStringList Expected;
    // The static_cast relies on every object in the loaded set being a TZAVDict.
    for (TObject *Obj : *FBuiltIn) {
        const auto *Dict = static_cast<const TZAVDict *>(Obj);
        Expected << Dict->Tablename() + u'\t' + QString::number(Dict->Count());
    }
    QCOMPARE(QString::fromUtf8(R.Out), QString::fromUtf8(Lines(Expected)));
    // Also pins the set order so that S3PETRO comes first.
    QVERIFY(R.Out.startsWith("S3PETRO\t"));
}

// On success the output is two lines. The first is the entry found (abbreviation, the number the
// program prints for it, clear text, separated by tabs). The second is the code as shown. The rows
// cover an exact match, a grade digit that falls back to the base entry, a base entry that leaves
// the code as typed, an exact entry taking precedence over a grade, an unknown grade and a table
// name in the wrong case.
void TestCli::lookup_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    QTest::newRow("exact") << QStringLiteral("S3PETRO") << QStringLiteral("fs") << 0
                           << QStringLiteral("fs\t3\tfeinsandig\nfeinsandig\n");
    QTest::newRow("grade") << QStringLiteral("S3PETRO") << QStringLiteral("X2") << 0
                           << QStringLiteral("X\t1\tSteine [63-200 mm]\nmehrere Steine\n");
    QTest::newRow("grade without quantity type") << QStringLiteral("S3PETRO") << QStringLiteral("G2") << 0
                                                 << QStringLiteral("G\t0\tKies [gerundet]\nG2\n");
    QTest::newRow("exact entry beats grade") << QStringLiteral("S3FARBE") << QStringLiteral("hin3") << 0
                                             << QStringLiteral("hin3\t0\tHinweise [mittlere Stärke]\nHinweise\n");
    QTest::newRow("no grade 6") << QStringLiteral("S3PETRO") << QStringLiteral("fs6") << 1 << QString();
    QTest::newRow("table names are case-sensitive") << QStringLiteral("s3petro") << QStringLiteral("fs") << 1
                                                    << QString();
}

// Standard error must be empty exactly when the exit code is 0, so a failure must always give a
// reason and a success must print none.
void TestCli::lookup()
{
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    const TRun R = RunCli({QStringLiteral("lookup"), table, code});
    QCOMPARE(R.ExitCode, exitCode);
    QCOMPARE(QString::fromUtf8(R.Out), output);
    QCOMPARE(R.Err.isEmpty(), exitCode == 0);
}

// Expected lines come from calling FindClearText(text, false) on each dictionary in set order.
// There is one line per hit: table, abbreviation and clear text, separated by tabs.
void TestCli::search()
{
    // Clear-text mode: case ignored, every dictionary in set order.
    const TRun Ton = RunCli({QStringLiteral("search"), QStringLiteral("ton")});
    QCOMPARE(Ton.ExitCode, 0);
    QStringList Expected;
    for (TObject *Obj : *FBuiltIn) {
        const auto *Dict = static_cast<const TZAVDict *>(Obj);
        for (const TZAVAtom *A : Dict->FindClearText(QStringLiteral("ton"), false))
            Expected << Dict->Tablename() + u'\t' + A->Abbr() + u'\t' + A->ClearText();
    }
    QCOMPARE(QString::fromUtf8(Ton.Out), QString::fromUtf8(Lines(Expected)));
    QVERIFY(Ton.Out.contains("S3PETRO\tT\tTon\n"));
    QVERIFY(Ton.Out.contains("S3PETRO\t^t\tTonstein\n"));

    // Two characters are not searched yet.
    const TRun Short = RunCli({QStringLiteral("search"), QStringLiteral("to")});
    // A text that is too short is not an error: exit 0 and no output.
    QCOMPARE(Short.ExitCode, 0);
    QCOMPARE(Short.Out, QByteArray());

    // Abbreviation mode: at most one row per dictionary; a grade digit falls back to the
    // code without it.
    const TRun Abbr = RunCli({QStringLiteral("search"), QStringLiteral("--abbr"), QStringLiteral("G2")});
    QCOMPARE(Abbr.ExitCode, 0);
    Expected.clear();
    // Find(u"G2", true) returns at most one atom per dictionary. Dictionaries without a match add
    // no line, which is why the output has at most one row per dictionary.
    for (TObject *Obj : *FBuiltIn) {
        const auto *Dict = static_cast<const TZAVDict *>(Obj);
        if (const TZAVAtom *A = Dict->Find(u"G2", true))
            Expected << Dict->Tablename() + u'\t' + A->Abbr() + u'\t' + A->ClearText();
    }
    QCOMPARE(QString::fromUtf8(Abbr.Out), QString::fromUtf8(Lines(Expected)));
    QVERIFY(Abbr.Out.startsWith("S3PETRO\tG\tKies [gerundet]\n"));
    QVERIFY(Abbr.Out.contains("S3FACH\tG\tGeologische Kartierung\n"));
}

// The file name holds a space and a non-ASCII letter, so the path has to survive argument passing
// and file name encoding. The written file must equal the resource byte for byte, load back with
// the same tables and counts, and work as --dictionary.
void TestCli::exportDictionary()
{
    const QString File = FDir.filePath(QStringLiteral("Export ä.WB3"));
    const TRun R = RunCli({QStringLiteral("export-dictionary"), File});
    QCOMPARE(R.ExitCode, 0);
    QCOMPARE(R.Err, QByteArray());

    QFile F(File);
    QVERIFY(F.open(QIODevice::ReadOnly));
    const QByteArray Written = F.readAll();
    // Comparing sizes first gives a readable failure before the byte comparison, which prints
    // nothing useful for binary data.
    QCOMPARE(Written.size(), BuiltInBytes().size());
    QVERIFY(Written == BuiltInBytes());

    std::unique_ptr<TZAVDictionaries> Loaded = LoadDictionariesFromFile(File);
    QCOMPARE(Loaded->Count(), FBuiltIn->Count());
    for (int I = 0; I < Loaded->Count(); ++I) {
        QCOMPARE(Loaded->Dictionary(I)->Tablename(), FBuiltIn->Dictionary(I)->Tablename());
        QCOMPARE(Loaded->Dictionary(I)->Count(), FBuiltIn->Dictionary(I)->Count());
    }

    // The exported file serves as --dictionary.
    const TRun Again = RunCli({QStringLiteral("--dictionary"), File, QStringLiteral("translate"),
                               QStringLiteral("petro"), QStringLiteral("mS,k5")});
    QCOMPARE(Again.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(Again.Out), QStringLiteral("Mittelsand, sehr stark kalkhaltig\n"));

    // A folder that does not exist: an error, and no file appears.
    const QString Missing = FDir.filePath(QStringLiteral("nicht da/x.WB3"));
    // The folder "nicht da" is never created under FDir, so opening the target must fail. The
    // program must not create the folder or leave a partial file.
    const TRun Failed = RunCli({QStringLiteral("export-dictionary"), Missing});
    QCOMPARE(Failed.ExitCode, 1);
    QVERIFY(!Failed.Err.isEmpty());
    QVERIFY(!QFile::exists(Missing));
}

// The create flag decides whether the file is written; the "missing file" row leaves it absent.
// The "truncated" row keeps the first 5000 bytes of a valid dictionary, so reading fails partway
// through the data.
void TestCli::brokenDictionaryFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");

    QTest::newRow("missing file") << QStringLiteral("fehlt.WB3") << QByteArray() << false;
    QTest::newRow("empty file") << QStringLiteral("leer.WB3") << QByteArray() << true;
    QTest::newRow("not a dictionary file") << QStringLiteral("text.WB3") << QByteArray("kein Wörterbuch\n") << true;
    QTest::newRow("truncated") << QStringLiteral("kurz.WB3") << BuiltInBytes().left(5000) << true;
    // The length 15 is passed explicitly because the literal contains zero bytes, which would
    // otherwise end it early.
    QTest::newRow("unknown class") << QStringLiteral("klasse.WB3")
                                   << QByteArray("\x01\x01\x00\x00\x00\x03\x00\x00\x00X\x00Y\x00Z\x00", 15) << true;
}

// Each broken file is tried with three commands: translate with a code argument, translate reading
// "G\n" from standard input, and dictionaries. Each must fail with exit 1 before writing any
// output, and name the dictionary file in its error. Only the second command reads the input.
void TestCli::brokenDictionaryFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);

    const QString File = FDir.filePath(name);
    // F is local to this block, so its destructor closes and flushes the file before the program
    // is started below.
    if (create) {
        QFile F(File);
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(content);
    }
    for (const QStringList &Command : {QStringList{QStringLiteral("translate"), QStringLiteral("petro"), QStringLiteral("G")},
                                       QStringList{QStringLiteral("translate"), QStringLiteral("petro")},
                                       QStringList{QStringLiteral("dictionaries")}}) {
        const TRun R = RunCli(QStringList{QStringLiteral("--dictionary"), File} + Command, "G\n");
        // Exit 1 is a failure of the run, distinct from the usage errors that give exit 2.
        QCOMPARE(R.ExitCode, 1);
        QCOMPARE(R.Out, QByteArray());
        const QString Err = QString::fromUtf8(R.Err);
        QVERIFY2(Err.contains(u"Wörterbuchdatei") && Err.contains(name), qPrintable(Err));
        if (!create) // the reason in German, not the system's English text
            QVERIFY2(Err.contains(u"Die Datei wurde nicht gefunden"), qPrintable(Err));
    }
}

// Builds a dictionary file from the Access catalogue under ZAVREX_ACCESS_DATA and lists it with
// --dictionary. The test catalogue is expected to give 21 tables, with S3PETRO holding 9 entries
// and S3TK25 holding 2.
void TestCli::buildDictionaryFromACatalogue()
{
    const QString Access = QStringLiteral(ZAVREX_ACCESS_DATA "/catalogue.accdb");
    const QString File = FDir.filePath(QStringLiteral("Katalog.WB3"));
    const TRun R = RunCli({QStringLiteral("build-dictionary"), Access, File});
    // Standard error is compared before the exit code, so a failing build shows its message in the
    // test log.
    QCOMPARE(QString::fromUtf8(R.Err), QString());
    QCOMPARE(R.ExitCode, 0);
    const TRun Listed = RunCli({QStringLiteral("--dictionary"), File, QStringLiteral("dictionaries")});
    QCOMPARE(Listed.ExitCode, 0);
    // This local list hides the Lines() helper, so Lines(...) cannot be called as the helper in
    // the rest of this function.
    const QStringList Lines = QString::fromUtf8(Listed.Out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(Lines.size(), 21);
    QCOMPARE(Lines.first(), QStringLiteral("S3PETRO\t9"));
    QCOMPARE(Lines.last(), QStringLiteral("S3TK25\t2"));

    // A description table missing, or no catalogue at all: an error, and no file.
    for (const QString &Bad : {QStringLiteral(ZAVREX_ACCESS_DATA "/catalogue_missing.accdb"), File}) {
        // Both bad sources write to the same target path. The second source is the dictionary file
        // just built, which is not a catalogue at all.
        const QString Out = FDir.filePath(QStringLiteral("nichts.WB3"));
        const TRun Failed = RunCli({QStringLiteral("build-dictionary"), Bad, Out});
        QCOMPARE(Failed.ExitCode, 1);
        QVERIFY2(QString::fromUtf8(Failed.Err).contains(u"kann nicht gelesen werden"), Failed.Err.constData());
        QVERIFY(!QFile::exists(Out));
    }

    // The catalogue as its own target, by any path or through a link: refused, untouched.
    const QString Own = FDir.filePath(QStringLiteral("Eigener Katalog.accdb"));
    // The refusals are tried on a copy in the test folder, with a symbolic link to that copy, so
    // the shared test data is never at risk.
    QVERIFY(QFile::copy(Access, Own));
    const QString Link = FDir.filePath(QStringLiteral("Verweis.accdb"));
    QVERIFY(QFile::link(Own, Link));
    QFile Original(Own);
    QVERIFY(Original.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Original.readAll();
    Original.close();
    // The child inherits this process's working directory, so a path relative to QDir::current()
    // names the same file for the program.
    const QString Relative = QDir::current().relativeFilePath(Own);
    // Absolute, relative, "./"-relative and through the link: each spelling must be recognised as
    // the catalogue itself.
    for (const QString &Target : {Own, Relative, QStringLiteral("./") + Relative, Link}) {
        const TRun Refused = RunCli({QStringLiteral("build-dictionary"), Own, Target});
        QCOMPARE(Refused.ExitCode, 1);
        QVERIFY2(QString::fromUtf8(Refused.Err).contains(u"ist der Katalog selbst"), Refused.Err.constData());
        // After each refusal the catalogue bytes must be unchanged and the link must still be a
        // symbolic link, not replaced by a regular file.
        QVERIFY(Original.open(QIODevice::ReadOnly));
        QCOMPARE(Original.readAll(), Bytes);
        Original.close();
        QVERIFY(QFileInfo(Link).isSymLink());
    }
    // Nor does a dictionary file get written over itself.
    const TRun Self = RunCli({QStringLiteral("--dictionary"), File, QStringLiteral("export-dictionary"),
                              QDir::current().relativeFilePath(File)});
    // The target is the relative path of the very file passed to --dictionary, so the program must
    // compare resolved files, not argument strings.
    QCOMPARE(Self.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Self.Err).contains(u"gelesene Wörterbuchdatei"), Self.Err.constData());
}

// A named pipe with no writer would block on open. The program has to reject any non-regular file
// before opening it, or RunCli would hit its timeout and report -1.
void TestCli::dictionaryFromAPipe()
{
    // Opening a pipe nobody writes to would block for ever.
    const QString Fifo = FDir.filePath(QStringLiteral("pipe.WB3"));
    // mkfifo returns 0 on success. encodeName converts the path to the file system's encoding,
    // mode 0600.
    QCOMPARE(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const TRun R = RunCli({QStringLiteral("--dictionary"), Fifo, QStringLiteral("dictionaries")});
    QCOMPARE(R.ExitCode, 1);
    const QString Err = QString::fromUtf8(R.Err);
    QVERIFY2(Err.contains(u"Keine reguläre Datei"), qPrintable(Err));
}

// Each row sets at least one of the two ownership bytes to 0: the one of the set, the one of the
// single dictionary, or both.
void TestCli::notOwningDictionaryFile_data()
{
    QTest::addColumn<bool>("setOwns");
    QTest::addColumn<bool>("dictOwns");
    QTest::newRow("dictionary byte 0") << true << false;
    QTest::newRow("set byte 0") << false << true;
    QTest::newRow("both 0") << false << false;
}

void TestCli::notOwningDictionaryFile()
{
    // The ownership bytes say nothing about who frees what was read: the sanitizer build
    // reports a leak, and a failing exit, if the set or its entries are lost.
    QFETCH(bool, setOwns);
    QFETCH(bool, dictOwns);
    // Encodes a string as a 32-bit little-endian count of UTF-16 units followed by those units in
    // host byte order. For example "G" gives 4 bytes of count plus 2 bytes of text, 6 in all, and
    // an empty string gives just the 4-byte count 0.
    auto Str = [](const QString &S) {
        QByteArray B(4, Qt::Uninitialized);
        qToLittleEndian(qint32(S.size()), B.data());
        return B + QByteArray(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
    };
    // A 32-bit integer in little-endian order, 4 bytes whatever the host.
    auto Int = [](qint32 V) {
        QByteArray B(4, Qt::Uninitialized);
        qToLittleEndian(V, B.data());
        return B;
    };
    // Layout of one dictionary: class name, table name, one ownership byte, then the entry count.
    // Int(5) must match the number of pairs in the list below.
    QByteArray Dict = Str(QStringLiteral("TZAVDict")) + Str(QStringLiteral("S3PETRO")) + char(dictOwns ? 1 : 0) + Int(5);
    // Each entry is its class name, abbreviation, text, an empty string and one byte. Only "fs"
    // gets qtMenge, and that entry lets "fs2" come out as "wenig feinsandig".
    for (const auto &[Abbr, Text] : {std::pair{u"G", u"Kies"}, {u"S", u"Sand"}, {u"U", u"Schluff"},
                                     {u"fs", u"feinsandig"}, {u"g", u"kiesig"}}) {
        Dict += Str(QStringLiteral("TZAVAtom")) + Str(QString::fromUtf16(Abbr)) + Str(QString::fromUtf16(Text))
            + Str(QString()) + char(Abbr == QStringView(u"fs") ? qtMenge : qtNone);
    }
    const QString File = FDir.filePath(QStringLiteral("nicht-besitzend.WB3"));
    QFile F(File);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is the set ownership byte, a dictionary count of 1, then the one dictionary.
    F.write(char(setOwns ? 1 : 0) + Int(1) + Dict);
    F.close();
    const TRun R = RunCli({QStringLiteral("--dictionary"), File, QStringLiteral("translate"), QStringLiteral("petro"),
                           QStringLiteral("fs2")});
    // Standard error is checked first, so a leak report from a sanitizer build appears in the
    // failure message.
    QCOMPARE(QString::fromUtf8(R.Err), QString());
    QCOMPARE(R.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(R.Out), QStringLiteral("wenig feinsandig\n"));
}

// Each row is a malformed command line that must be refused as a usage error. Among them: field
// names are case-sensitive ("Petro"), a code holding a line break is refused, and --dictionary is
// only accepted before the command.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{QStringLiteral("übersetzen")};
    QTest::newRow("translate without field") << QStringList{QStringLiteral("translate")};
    QTest::newRow("unknown field") << QStringList{QStringLiteral("translate"), QStringLiteral("Petro"), QStringLiteral("G")};
    QTest::newRow("lookup without code") << QStringList{QStringLiteral("lookup"), QStringLiteral("S3PETRO")};
    QTest::newRow("search without text") << QStringList{QStringLiteral("search"), QStringLiteral("--abbr")};
    QTest::newRow("dictionaries with argument") << QStringList{QStringLiteral("dictionaries"), QStringLiteral("x")};
    QTest::newRow("export without file") << QStringList{QStringLiteral("export-dictionary")};
    QTest::newRow("dictionary option without file") << QStringList{QStringLiteral("--dictionary")};
    QTest::newRow("line break inside a code")
        << QStringList{QStringLiteral("translate"), QStringLiteral("petro"), QStringLiteral("G\nS"), QStringLiteral("X")};
    QTest::newRow("export without kind") << QStringList{QStringLiteral("export"), QStringLiteral("k.sqlite")};
    QTest::newRow("export of an unknown kind")
        << QStringList{QStringLiteral("export"), QStringLiteral("k.sqlite"), QStringLiteral("schichten")};
    QTest::newRow("export with an unknown locale")
        << QStringList{QStringLiteral("export"), QStringLiteral("k.sqlite"), QStringLiteral("layers"),
                       QStringLiteral("--locale"), QStringLiteral("fr")};
    QTest::newRow("create-server-catalogue without address") << QStringList{QStringLiteral("create-server-catalogue")};
    QTest::newRow("create-server-catalogue of a file")
        << QStringList{QStringLiteral("create-server-catalogue"), QStringLiteral("k.sqlite")};
    QTest::newRow("copy without target") << QStringList{QStringLiteral("copy"), QStringLiteral("k.sqlite")};
    QTest::newRow("copy with three places")
        << QStringList{QStringLiteral("copy"), QStringLiteral("a.sqlite"), QStringLiteral("b.sqlite"), QStringLiteral("c.sqlite")};
    QTest::newRow("dictionary option after the command")
        << QStringList{QStringLiteral("dictionaries"), QStringLiteral("--dictionary"), QStringLiteral("x.WB3")};
}

// Usage errors exit with 2, apart from run failures with 1. Standard output stays empty, and
// standard error carries the usage text starting "Aufruf: zavrex-cli".
void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    const TRun R = RunCli(args);
    QCOMPARE(R.ExitCode, 2);
    QCOMPARE(R.Out, QByteArray());
    QVERIFY2(R.Err.contains("Aufruf: zavrex-cli"), R.Err.constData());
}

// Each expected value is the start of the first data record. The de rows use ';' between fields
// and a decimal comma (3456789,5 and 1,5), and the c row uses ',' and a decimal point (2.5). The
// name holds a semicolon and quotes, so it is quoted with its inner quotes doubled.
void TestCli::exportTables_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("boreholes, de") << QStringLiteral("boreholes") << QStringLiteral("de")
                                   << QByteArray("1;ZAVGEN;\"M\xc3\xbcller; \"\"alt\"\"\";;3456789,5;;GK3;");
    QTest::newRow("layers, c") << QStringLiteral("layers") << QStringLiteral("c")
                               << QByteArray("1,ZAVGEN,\"M\xc3\xbcller; \"\"alt\"\"\",1,1,0,0,2.5,,,mS,Mittelsand,");
    QTest::newRow("samples, de") << QStringLiteral("samples") << QStringLiteral("de")
                                 << QByteArray("1;ZAVGEN;\"M\xc3\xbcller; \"\"alt\"\"\";1;P1;;1,5");
}

// Each row gets a fresh catalogue made from the built-in template, with one row in each of
// S3STAMM, S3SCHDAT and S3PROBEN. The connection's block ends before the program runs, so the data
// is written and the file released.
void TestCli::exportTables()
{
    QFETCH(QString, kind);
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);
    QTemporaryDir Dir;
    const QString Catalogue = QDir(Dir.path()).filePath(QStringLiteral("k.sqlite"));
    WriteDatabaseTemplate(Catalogue, BuiltinDatabaseTemplate());
    {
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Catalogue);
        Conn.Open();
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,KSYS) "
                                    "VALUES ('ZAVGEN',1,1,'Müller; \"alt\"',3456789.5,'GK3')"));
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
                                    "VALUES ('ZAVGEN',1,1,0,1,0,2.5,'mS')"));
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZEND) VALUES ('ZAVGEN',1,1,'P1',1.5)"));
    }
    const TRun R = RunCli({QStringLiteral("export"), Catalogue, kind, QStringLiteral("--locale"), locale});
    QCOMPARE(R.ExitCode, 0);
    // Standard output carries no byte order mark; CRLF ends each record.
    const QList<QByteArray> Records = R.Out.split('\n');
    // Splitting at '\n' gives three parts: the header, the single data record ending in '\r', and
    // the empty tail after the final CRLF. So exactly one record was written.
    QVERIFY2(Records.size() == 3 && Records[0].startsWith("LOCID") && Records[1].endsWith('\r'), R.Out.constData());
    QVERIFY2(Records[1].startsWith(expected), Records[1].constData());
}

// Exporting to a file writes nothing to standard output and starts the file with the UTF-8 byte
// order mark, unlike standard output. Exporting waterlevels from a catalogue with no rows still
// gives the header.
void TestCli::exportToAFileAndFailures()
{
    QTemporaryDir Dir;
    const QString Catalogue = QDir(Dir.path()).filePath(QStringLiteral("k.sqlite"));
    WriteDatabaseTemplate(Catalogue, BuiltinDatabaseTemplate());
    const QString Out = QDir(Dir.path()).filePath(QStringLiteral("w.csv"));
    const TRun R = RunCli({QStringLiteral("export"), Catalogue, QStringLiteral("waterlevels"), Out});
    QCOMPARE(R.ExitCode, 0);
    QCOMPARE(R.Out, QByteArray());
    QFile F(Out);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QVERIFY(F.readAll().startsWith("\xEF\xBB\xBFLOCID"));

    // No catalogue there: exit 1 with the reason, nothing written.
    const QString Missing = QDir(Dir.path()).filePath(QStringLiteral("fehlt.sqlite"));
    const QString Out2 = QDir(Dir.path()).filePath(QStringLiteral("x.csv"));
    const TRun Failed = RunCli({QStringLiteral("export"), Missing, QStringLiteral("layers"), Out2});
    QCOMPARE(Failed.ExitCode, 1);
    QVERIFY2(Failed.Err.contains("fehlt.sqlite"), Failed.Err.constData());
    // Neither the output file nor an empty database may be left at the missing catalogue's path by
    // opening it.
    QVERIFY(!QFileInfo::exists(Out2));
    QVERIFY(!QFileInfo::exists(Missing));
}

// With --excel, a text starting with '+', '=', '-', '@', a tab or a carriage return gets a leading
// apostrophe. Without it the text goes out as stored. The value with a carriage return is also
// quoted because it contains a line-break character. The negative coordinate -3,5 keeps its minus
// sign in every row.
void TestCli::exportForSpreadsheets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<QByteArray>("expected");
    // LOCID, PRJ_ID, ANAME, SHORTNAME, XCOORD: a negative number is never touched.
    QTest::newRow("+Gr as stored") << QStringLiteral("+Gr") << false << QByteArray("1;ZAVGEN;+Gr;;-3,5;");
    QTest::newRow("+Gr, --excel") << QStringLiteral("+Gr") << true << QByteArray("1;ZAVGEN;'+Gr;;-3,5;");
    QTest::newRow("=1+1 as stored") << QStringLiteral("=1+1") << false << QByteArray("1;ZAVGEN;=1+1;;-3,5;");
    QTest::newRow("=1+1, --excel") << QStringLiteral("=1+1") << true << QByteArray("1;ZAVGEN;'=1+1;;-3,5;");
    QTest::newRow("-Rand, --excel") << QStringLiteral("-Rand") << true << QByteArray("1;ZAVGEN;'-Rand;;-3,5;");
    QTest::newRow("@Ziel, --excel") << QStringLiteral("@Ziel") << true << QByteArray("1;ZAVGEN;'@Ziel;;-3,5;");
    QTest::newRow("tab, --excel") << QStringLiteral("\tTab") << true << QByteArray("1;ZAVGEN;'\tTab;;-3,5;");
    QTest::newRow("carriage return, --excel")
        << QStringLiteral("\rCR") << true << QByteArray("1;ZAVGEN;\"'\rCR\";;-3,5;");
    // The literal is split after \xbc because a hex escape takes every following hex digit, and
    // 'd' would be read as part of it.
    QTest::newRow("plain text, --excel") << QStringLiteral("Süd") << true << QByteArray("1;ZAVGEN;S\xc3\xbc" "d;;-3,5;");
}

void TestCli::exportForSpreadsheets()
{
    QFETCH(QString, name);
    QFETCH(bool, excel);
    QFETCH(QByteArray, expected);
    QTemporaryDir Dir;
    const QString Catalogue = QDir(Dir.path()).filePath(QStringLiteral("k.sqlite"));
    WriteDatabaseTemplate(Catalogue, BuiltinDatabaseTemplate());
    {
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Catalogue);
        Conn.Open();
        // %1 sits inside a single-quoted SQL literal, so the names in the data rows must not
        // contain an apostrophe.
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD) VALUES ('ZAVGEN',1,1,'%1',-3.5)")
                         .arg(name));
    }
    // --excel before or after --locale: the locale does not take it back.
    QStringList Args{QStringLiteral("export"), Catalogue, QStringLiteral("boreholes")};
    if (excel)
        Args << QStringLiteral("--excel");
    Args << QStringLiteral("--locale") << QStringLiteral("de");
    const TRun R = RunCli(Args);
    QCOMPARE(R.ExitCode, 0);
    // Prefixing CRLF anchors the match at the start of a record, the one after the header.
    QVERIFY2(R.Out.contains("\r\n" + expected), R.Out.constData());
    // Each --excel row also checks that the help text lists the option.
    if (excel) {
        const TRun Help = RunCli({QStringLiteral("--help")});
        QVERIFY(Help.Out.contains("--excel"));
    }
}

// Copies a catalogue file to a new file. Standard output lists each table with its row count,
// separated by a tab. The S3SCHDAT rows are inserted without PRJ_ID and must still be copied.
void TestCli::copyBetweenFiles()
{
    QTemporaryDir Dir;
    const QString Source = QDir(Dir.path()).filePath(QStringLiteral("quelle.sqlite"));
    WriteDatabaseTemplate(Source, BuiltinDatabaseTemplate());
    {
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Source);
        Conn.Open();
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (LOCID, RECID, PRJ_ID) VALUES (1, 1, 'ZAVGEN')"));
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3SCHDAT (LOCID, RECID, DEPTHTO) VALUES (1, 1, 2.5), (1, 2, 4)"));
    }
    const QString Target = QDir(Dir.path()).filePath(QStringLiteral("ziel.sqlite"));
    const TRun R = RunCli({QStringLiteral("copy"), Source, Target});
    QCOMPARE(QString::fromUtf8(R.Err), QString());
    QCOMPARE(R.ExitCode, 0);
    QVERIFY2(R.Out.startsWith("S3STAMM\t1\nS3SCHDAT\t2\nS3GRUNDW\t0\n"), R.Out.constData());

    // An existing target is refused and stays as it was.
    const QByteArray Before = [&Target] {
        QFile F(Target);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    const TRun Again = RunCli({QStringLiteral("copy"), Source, Target});
    QCOMPARE(Again.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Again.Err).contains(u"existiert bereits"), Again.Err.constData());
    QFile F(Target);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QVERIFY(F.readAll() == Before);

    // A value the catalogue refuses: exit 1, the place named, no target left.
    const QString Foreign = QDir(Dir.path()).filePath(QStringLiteral("fremd.db"));
    {
        // OpenNew creates a plain database with only an S3STAMM table and no catalogue rules. The
        // second row's PRJ_ID is then refused while writing into the catalogue.
        TZavConnection Conn;
        Conn.OpenNew(Foreign);
        Conn.ExecRaw(QStringLiteral("CREATE TABLE S3STAMM (LOCID INTEGER, RECID INTEGER, PRJ_ID TEXT)"));
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM VALUES (1, 1, 'ZAVGEN'), (2, 1, 'ZU LANG')"));
    }
    const QString None = QDir(Dir.path()).filePath(QStringLiteral("nichts.sqlite"));
    const TRun Failed = RunCli({QStringLiteral("copy"), Foreign, None});
    QCOMPARE(Failed.ExitCode, 1);
    QCOMPARE(Failed.Out, QByteArray());
    // The error must name the table, the row number in reading order, the row's LOCID and RECID,
    // and the column.
    QVERIFY2(QString::fromUtf8(Failed.Err).contains(u"Tabelle S3STAMM, Zeile 2 (LOCID 2, RECID 1), Spalte PRJ_ID"),
             Failed.Err.constData());
    QVERIFY(!QFileInfo::exists(None));
    // Only quelle.sqlite, ziel.sqlite and fremd.db may remain, hidden files included. The failed
    // copy must leave no target, journal or temporary file.
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Works on a fresh database named with this process's id. It creates the catalogue tables, refuses
// to do so again, copies a file up and back down, and refuses a copy into a catalogue that already
// has rows. An unreachable server must be a run failure (exit 1), not a usage error.
void TestCli::serverCommands()
{
    if (ServerAddress().isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server");
    const QString Name = ServerName(QStringLiteral("catalogue"));
    // DROP ... WITH (FORCE) ends other sessions on that database so the drop succeeds. A database
    // left by an earlier run with the same pid is removed first.
    OnServer(ServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name),
                               QStringLiteral("CREATE DATABASE %1").arg(Name)});
    const QString Address = DatabaseAddress(Name);

    const TRun Created = RunCli({QStringLiteral("create-server-catalogue"), Address});
    QCOMPARE(QString::fromUtf8(Created.Err), QString());
    QCOMPARE(Created.ExitCode, 0);
    QVERIFY2(Created.Out.contains("angelegt") && Created.Out.contains("S3STAMM, S3SCHDAT"), Created.Out.constData());
    const TRun Twice = RunCli({QStringLiteral("create-server-catalogue"), Address});
    QCOMPARE(Twice.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Twice.Err).contains(u"enthält schon Tabellen eines Bohrungskatalogs"), Twice.Err.constData());

    // A file up into the empty catalogue, and back down into a new file.
    QTemporaryDir Dir;
    const QString Source = QDir(Dir.path()).filePath(QStringLiteral("quelle.sqlite"));
    WriteDatabaseTemplate(Source, BuiltinDatabaseTemplate());
    {
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Source);
        Conn.Open();
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (LOCID, RECID, ANAME) VALUES (7, 1, 'Müller')"));
    }
    const TRun Up = RunCli({QStringLiteral("copy"), Source, Address});
    QCOMPARE(QString::fromUtf8(Up.Err), QString());
    QCOMPARE(Up.ExitCode, 0);
    QVERIFY2(Up.Out.startsWith("S3STAMM\t1\n"), Up.Out.constData());
    const QString Down = QDir(Dir.path()).filePath(QStringLiteral("zurück.sqlite"));
    const TRun Back = RunCli({QStringLiteral("copy"), Address, Down});
    QCOMPARE(Back.ExitCode, 0);
    {
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Down);
        Conn.Open();
        QSqlQuery Q(Conn.Database());
        // next() requires at least one row. The name with its non-ASCII letter must survive the
        // round trip through the server.
        QVERIFY(Q.exec(QStringLiteral("SELECT LOCID, ANAME FROM S3STAMM")) && Q.next());
        QCOMPARE(Q.value(1).toString(), QStringLiteral("Müller"));
    }
    // Now the catalogue has rows: a second copy into it is refused.
    const TRun Full = RunCli({QStringLiteral("copy"), Source, Address});
    QCOMPARE(Full.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Full.Err).contains(u"enthält schon Daten"), Full.Err.constData());

    // No server there: a failure with the reason, not a usage error.
    const TRun Nowhere = RunCli({QStringLiteral("create-server-catalogue"),
                                 QStringLiteral("postgresql://nobody@/x?host=/nonexistent-socket-dir&port=1")});
    // The socket directory does not exist, so the connection fails and the command must exit with
    // 1 and name the reason.
    QCOMPARE(Nowhere.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Nowhere.Err).contains(u"Keine Verbindung zum Server"), Nowhere.Err.constData());
}

// Creates a role with a password and a database it owns, then connects as that role. PGPASSWORD is
// removed and PGPASSFILE points at a file that does not exist, so libpq finds no stored password.
// With standard input empty and not a terminal, the program must refuse instead of prompting.
void TestCli::serverWithoutPassword()
{
    if (ServerAddress().isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server");
    const QString Role = ServerName(QStringLiteral("pw"));
    // Built from the pid with no apostrophe, so it fits inside the quoted PASSWORD literal below.
    const QString Password = QStringLiteral("Pw-%1").arg(QCoreApplication::applicationPid());
    const QString Name = ServerName(QStringLiteral("pwdb"));
    // The database is dropped before the role because the role owns it. The role is then recreated
    // with the new password before the database that names it as owner.
    OnServer(ServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name),
                               QStringLiteral("DROP ROLE IF EXISTS %1").arg(Role),
                               QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(Role, Password),
                               QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(Name, Role)});
    const QString Address = DatabaseAddress(Name, Role);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QStringLiteral("PGPASSWORD"));
    Environment.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/nonexistent/pgpass"));

    // Standard input is no terminal here: nothing to ask, a plain refusal.
    const TRun Without = RunCli({QStringLiteral("create-server-catalogue"), Address}, QByteArray(), Environment);
    // A server that lets the role in without a password cannot show the refusal, so the test skips
    // rather than fails.
    if (Without.ExitCode == 0)
        QSKIP("the test server lets this role in without a password");
    QCOMPARE(Without.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(Without.Err).contains(u"verlangt ein Passwort"), Without.Err.constData());

    // With the password supplied through the environment, the same command must succeed with
    // nothing on standard error.
    Environment.insert(QStringLiteral("PGPASSWORD"), Password);
    const TRun With = RunCli({QStringLiteral("create-server-catalogue"), Address}, QByteArray(), Environment);
    QCOMPARE(QString::fromUtf8(With.Err), QString());
    QCOMPARE(With.ExitCode, 0);
}

// Drops both databases before the role that owns one of them. A server error only gives a warning
// so cleanup cannot fail the run, but it ends the remaining drops.
void TestCli::cleanupTestCase()
{
    if (ServerAddress().isEmpty())
        return;
    try {
        OnServer(ServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ServerName(QStringLiteral("catalogue"))),
                                   QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ServerName(QStringLiteral("pwdb"))),
                                   QStringLiteral("DROP ROLE IF EXISTS %1").arg(ServerName(QStringLiteral("pw")))});
    } catch (const EZavError &E) {
        qWarning("could not clean up the test server: %s", qPrintable(E.Message()));
    }
}

// Gives a main() with a non-GUI Qt application for this test class. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
