// zavrex-cli against hostile input: endless lines, missing and damaged files, wrong options,
// a target database that serves something else, a password on the command line. Each case
// names its exit code and its message, and what must stay untouched.

#include "DatabaseTestUtil.h"
#include "ZavDatabaseError.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TRun
{
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

TRun RunCli(const QStringList &AArgs, const QByteArray &AInput)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"LC_ALL"_s, u"de_DE.UTF-8"_s);
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    if (!P.waitForStarted())
        return R;
    // Written while the program reads, so a long input cannot fill the pipe and stall both.
    qsizetype Written = 0;
    while (Written < AInput.size()) {
        const qint64 N = P.write(AInput.constData() + Written, qMin<qsizetype>(AInput.size() - Written, 1 << 16));
        if (N < 0)
            break;
        Written += N;
        P.waitForBytesWritten(120000);
    }
    P.closeWriteChannel();
    if (!P.waitForFinished(120000)) {
        P.kill();
        P.waitForFinished();
        return R;
    }
    R.Out = P.readAllStandardOutput();
    R.Err = QString::fromUtf8(P.readAllStandardError());
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

QString ServerAddress()
{
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

QString ServerDatabase()
{
    return u"%1tst_cli_hostile_%2"_s.arg(qEnvironmentVariable("ZAVREX_TEST_DATABASE_PREFIX", u"zavtest_"_s))
        .arg(QCoreApplication::applicationPid());
}

QString DatabaseAddress(const QString &ADatabase)
{
    QUrl Url(ServerAddress());
    Url.setPath(u'/' + ADatabase);
    return Url.toString();
}

void OnServer(const QString &AAddress, const QStringList &AStatements)
{
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(AAddress));
    Conn.Open();
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
}

QStringList ServerTables(const QString &AAddress)
{
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(AAddress));
    Conn.Open();
    QStringList Tables = Conn.GetTableNames();
    Tables.sort();
    return Tables;
}

const QString NoHintBorehole = u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',3,1,'B 3')"_s;
const QString HintBorehole = u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,ZCOORDE) VALUES ('ZAVGEN',2,1,'B 2',0)"_s;

QByteArray Repeated(char AByte, qsizetype ACount)
{
    return QByteArray(ACount, AByte);
}

} // namespace

class TestCliHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileInput_data();
    void hostileInput();
    void helpNamesTheExitCodes();
    void cleanupTestCase();

private:
    QTemporaryDir FDir;
};

void TestCliHostile::initTestCase()
{
    QVERIFY(FDir.isValid());
    OnFile(MakeDatabase(FDir.path(), u"ohne.sqlite"_s), {NoHintBorehole});
    OnFile(MakeDatabase(FDir.path(), u"mit.sqlite"_s), {NoHintBorehole, HintBorehole});
    // Cut in the middle, as an interrupted copy leaves it.
    const QString Cut = MakeDatabase(FDir.path(), u"abgeschnitten.sqlite"_s);
    OnFile(Cut, {NoHintBorehole, HintBorehole});
    QFile F(Cut);
    QVERIFY(F.resize(F.size() / 2));
    if (!ServerAddress().isEmpty()) {
        OnServer(ServerAddress(), {u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(ServerDatabase()),
                                   u"CREATE DATABASE %1"_s.arg(ServerDatabase())});
        OnServer(DatabaseAddress(ServerDatabase()),
                 {u"CREATE TABLE messwerte (id integer PRIMARY KEY, wert double precision)"_s,
                  u"INSERT INTO messwerte VALUES (1, 2.5)"_s});
    }
}

void TestCliHostile::hostileInput_data()
{
    QTest::addColumn<QStringList>("args"); // "%D" stands for the test folder
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err"); // the start of standard error; empty: none at all
    QTest::addColumn<QStringList>("errAlso"); // further parts the message must hold
    QTest::addColumn<bool>("needsServer");

    const QString Long = u"zavrex-cli: translate: Zeile %1 ist länger als 64 KiB und wird übersprungen.\n"_s;
    QTest::newRow("endless line, then a valid one")
        << QStringList{u"translate"_s, u"petro"_s} << Repeated('a', 200 * 1024) + "\nG\n" << 1 << QByteArray("\nKies\n")
        << Long.arg(1) << QStringList() << false;
    QTest::newRow("long line between, CR LF endings")
        << QStringList{u"translate"_s, u"petro"_s} << "G\r\n" + Repeated('x', 64 * 1024 + 1) + "\r\nmS\r\n" << 1
        << QByteArray("Kies\n\nMittelsand\n") << Long.arg(2) << QStringList() << false;
    QTest::newRow("endless last line without line break")
        << QStringList{u"translate"_s, u"petro"_s} << "G\n" + Repeated('\0', 300 * 1024) << 1 << QByteArray("Kies\n\n")
        << Long.arg(2) << QStringList() << false;
    QTest::newRow("two long lines, each reported")
        << QStringList{u"translate"_s, u"petro"_s}
        << Repeated('a', 70000) + "\n" + Repeated('b', 70000) + "\nG" << 1 << QByteArray("\n\nKies\n")
        << Long.arg(1) + Long.arg(2) << QStringList() << false;
    QTest::newRow("missing Access source")
        << QStringList{u"import-access"_s, u"%D/fehlt.accdb"_s, u"%D/neu.sqlite"_s} << QByteArray() << 1 << QByteArray()
        << u"zavrex-cli: Die Access-Datei „%D/fehlt.accdb“ wurde nicht gefunden.\n"_s << QStringList() << false;
    QTest::newRow("truncated catalogue for check")
        << QStringList{u"check"_s, u"%D/abgeschnitten.sqlite"_s} << QByteArray() << 1 << QByteArray()
        << u"zavrex-cli: Katalog „%D/abgeschnitten.sqlite“ kann nicht geöffnet werden: Die Datenbank "
           u"<%D/abgeschnitten.sqlite> ist beschädigt"_s
        << QStringList{u"sqlite3 \"%D/abgeschnitten.sqlite\" \".recover\""_s} << false;
    QTest::newRow("missing catalogue for check")
        << QStringList{u"check"_s, u"%D/fehlt.sqlite"_s} << QByteArray() << 1 << QByteArray()
        << u"zavrex-cli: Katalog „%D/fehlt.sqlite“ kann nicht geöffnet werden: Die Datenbankdatei <%D/fehlt.sqlite> "
           u"wurde nicht gefunden"_s
        << QStringList() << false;
    QTest::newRow("check with hints")
        << QStringList{u"check"_s, u"%D/mit.sqlite"_s} << QByteArray() << 3
        << QByteArray("B 2 (ID 2)\tStammdaten\tDie Endteufe (0 m) ist nicht gr\xc3\xb6\xc3\x9f" "er als 0.\n")
        << QString() << QStringList() << false;
    QTest::newRow("check without hints") << QStringList{u"check"_s, u"%D/ohne.sqlite"_s} << QByteArray() << 0
                                         << QByteArray() << QString() << QStringList() << false;
    QTest::newRow("unknown option of a command")
        << QStringList{u"check"_s, u"--schnell"_s, u"%D/ohne.sqlite"_s} << QByteArray() << 2 << QByteArray()
        << u"zavrex-cli: check: unbekannte Option „--schnell“.\n"_s << QStringList{u"Aufruf: zavrex-cli"_s} << false;
    QTest::newRow("unknown option before the command")
        << QStringList{u"--verbose"_s, u"dictionaries"_s} << QByteArray() << 2 << QByteArray()
        << u"zavrex-cli: Unbekannte Option „--verbose“.\n"_s << QStringList{u"Aufruf: zavrex-cli"_s} << false;
    QTest::newRow("\"--\" ends the options")
        << QStringList{u"translate"_s, u"petro"_s, u"--"_s, u"--x"_s} << QByteArray() << 0 << QByteArray(" bis  bis steinig\n")
        << QString() << QStringList() << false;
    const QStringList PasswordHelp{u"fragt zavrex-cli im Terminal"_s, u"~/.pgpass"_s};
    QTest::newRow("address with user:password")
        << QStringList{u"copy"_s, u"%D/ohne.sqlite"_s, u"postgresql://zavrex:geheim@db.example/katalog"_s}
        << QByteArray() << 2 << QByteArray()
        << u"zavrex-cli: Die Serveradresse <postgresql://zavrex@db.example/katalog> enthält ein Passwort"_s
        << PasswordHelp << false;
    QTest::newRow("address with a password parameter")
        << QStringList{u"create-server-catalogue"_s, u"postgresql://zavrex@/katalog?host=/tmp&password=geheim"_s}
        << QByteArray() << 2 << QByteArray() << u"zavrex-cli: Die Serveradresse <"_s << PasswordHelp << false;
    QTest::newRow("copy into a database with its own table")
        << QStringList{u"copy"_s, u"%D/mit.sqlite"_s, u"%S"_s} << QByteArray() << 1 << QByteArray()
        << u"zavrex-cli: Die Datenbank <"_s
        << QStringList{u"enthält Tabellen, die zu keinem Bohrungskatalog gehören (messwerte)"_s} << true;
}

void TestCliHostile::hostileInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    QFETCH(QStringList, errAlso);
    QFETCH(bool, needsServer);
    if (needsServer && ServerAddress().isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server");
    const QString Server = needsServer ? DatabaseAddress(ServerDatabase()) : QString();
    const auto Placed = [this, &Server](QString AText) {
        return AText.replace(u"%D"_s, FDir.path()).replace(u"%S"_s, Server);
    };
    for (QString &A : args)
        A = Placed(A);
    const QString FilesBefore = FolderState(FDir.path());

    const TRun R = RunCli(args, input);
    QCOMPARE(R.ExitCode, exitCode);
    QCOMPARE(R.Out, out);
    if (err.isEmpty())
        QCOMPARE(R.Err, QString());
    else
        QVERIFY2(R.Err.startsWith(Placed(err)), qPrintable(R.Err));
    for (const QString &Part : std::as_const(errAlso))
        QVERIFY2(R.Err.contains(Placed(Part)), qPrintable(R.Err));
    // A password given is never repeated.
    QVERIFY2(!R.Err.contains(u"geheim"_s), qPrintable(R.Err));
    // Nothing made or changed beside the inputs, none of them touched.
    QCOMPARE(FolderState(FDir.path()), FilesBefore);
    if (needsServer)
        QCOMPARE(ServerTables(Server), QStringList{u"messwerte"_s});
}

void TestCliHostile::helpNamesTheExitCodes()
{
    const TRun Main = RunCli({u"--help"_s}, QByteArray());
    QCOMPARE(Main.ExitCode, 0);
    const TRun Check = RunCli({u"check"_s, u"--help"_s}, QByteArray());
    QCOMPARE(Check.ExitCode, 0);
    QVERIFY2(Check.Out.startsWith("Aufruf: zavrex-cli [--dictionary DATEI] check KATALOG\n"), Check.Out.constData());
    for (const TRun &R : {Main, Check}) {
        QCOMPARE(R.Err, QString());
        for (const char *Code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "})
            QVERIFY2(R.Out.contains(Code), R.Out.constData());
    }
    QVERIFY2(Main.Out.contains("~/.pgpass"), Main.Out.constData());
}

void TestCliHostile::cleanupTestCase()
{
    if (ServerAddress().isEmpty())
        return;
    try {
        OnServer(ServerAddress(), {u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(ServerDatabase())});
    } catch (const EZavError &E) {
        qWarning("could not clean up the test server: %s", qPrintable(E.Message()));
    }
}

QTEST_GUILESS_MAIN(TestCliHostile)
#include "tst_cli_hostile.moc"
