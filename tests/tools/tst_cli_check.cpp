// zavrex-cli check and tk25 end to end: the program runs on real catalogues made from the
// template, as a user runs it.

#include "DatabaseTestUtil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the program under a German locale, so numbers in hints read "4,5".
TRun RunCli(const QStringList &AArgs)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"LC_ALL"_s, u"de_DE.UTF-8"_s);
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    if (!P.waitForStarted() || !P.waitForFinished(120000)) {
        P.kill();
        P.waitForFinished();
        return R;
    }
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

// Borehole 1 is in order: Gauss-Krüger coordinates in Baden, final depth 10, layers down to it.
const QStringList CleanBorehole = {
    u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,YCOORD,EPSG,ZCOORDE) "
    u"VALUES ('ZAVGEN',1,1,'B 1',3468215.4,5432187.9,31467,10)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHFROM,DEPTHTO,PETRO,FARBE) "
    u"VALUES ('ZAVGEN',1,1,1,0,0,4.5,'mS,fs2','bn'), ('ZAVGEN',1,2,2,0,4.5,10,'G,s','grbnst')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,SART,PETRO) VALUES ('ZAVGEN',1,3,2,1,'B3','X')"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW) VALUES ('ZAVGEN',1,1,3.2)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES ('ZAVGEN',1,1,'P1',1,1.5)"_s,
};

// Borehole 2 has one finding of each kind of record, borehole 3 none but no final depth.
const QStringList FaultyBoreholes = {
    u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,YCOORD,EPSG,ZCOORDE) "
    u"VALUES ('ZAVGEN',2,1,'B 2',48.06,8.46,4326,0)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHFROM,DEPTHTO,PETRO) "
    u"VALUES ('ZAVGEN',2,1,1,0,0,5,'mS,xq'), ('ZAVGEN',2,2,2,0,5,5,'mS,xq')"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',2,1)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVZBEG,INVZEND) VALUES ('ZAVGEN',2,1,3,2.5)"_s,
    u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',3,1,'B 3')"_s,
};

} // namespace

class TestCliCheck : public QObject
{
    Q_OBJECT

private slots:
    void checkWithoutHints();
    void checkListsEveryHint();
    void checkOfAFileThatIsNoCatalogue();
    void checkUsage();
    void tk25_data();
    void tk25();

private:
    QTemporaryDir FDir;
};

void TestCliCheck::checkWithoutHints()
{
    const QString Path = MakeDatabase(FDir.path(), u"sauber.sqlite"_s);
    OnFile(Path, CleanBorehole);
    const TRun R = RunCli({u"check"_s, Path});
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.Out, QString());
    QCOMPARE(R.ExitCode, 0);
}

void TestCliCheck::checkListsEveryHint()
{
    const QString Path = MakeDatabase(FDir.path(), u"fehlerhaft.sqlite"_s);
    OnFile(Path, CleanBorehole + FaultyBoreholes);
    const TRun R = RunCli({u"check"_s, Path});
    QCOMPARE(R.Err, QString());
    const QStringList Expected = {
        u"B 2 (ID 2)\tStammdaten\tDie Endteufe (0 m) ist nicht größer als 0."_s,
        u"B 2 (ID 2)\tStammdaten\tDie Koordinaten liegen außerhalb des plausiblen Bereichs von EPSG 4326: umgerechnet "
        u"8,4600° N, 48,0600° O, nicht in Deutschland."_s,
        u"B 2 (ID 2)\tSchicht 1\tPetrologie: unbekanntes Kürzel „xq“"_s,
        u"B 2 (ID 2)\tSchicht 2\tBasis 5 m liegt nicht tiefer als die Basis der Schicht darüber (5 m)."_s,
        u"B 2 (ID 2)\tSchicht 2\tPetrologie: unbekanntes Kürzel „xq“"_s,
        u"B 2 (ID 2)\tWasserstand 1\tKeine Tiefe angegeben."_s,
        u"B 2 (ID 2)\tProbe 1\tUnterkante (2,5 m) liegt über der Oberkante (3 m)."_s,
    };
    QCOMPARE(R.Out.split(u'\n', Qt::SkipEmptyParts), Expected);
    // Hints are no failure: 3, not the 1 of a catalogue that cannot be read.
    QCOMPARE(R.ExitCode, 3);
}

void TestCliCheck::checkOfAFileThatIsNoCatalogue()
{
    const QString Path = FDir.filePath(u"kein Katalog.sqlite"_s);
    QVERIFY(MakeBadTarget(u"text"_s, Path));
    const TRun R = RunCli({u"check"_s, Path});
    QCOMPARE(R.ExitCode, 1);
    QCOMPARE(R.Out, QString());
    QVERIFY2(R.Err.startsWith(u"zavrex-cli: Katalog „%1“ kann nicht geöffnet werden: "_s.arg(Path)), qPrintable(R.Err));
}

void TestCliCheck::checkUsage()
{
    for (const QStringList &Args : {QStringList{u"check"_s}, QStringList{u"check"_s, u"a"_s, u"b"_s}}) {
        const TRun R = RunCli(Args);
        QCOMPARE(R.ExitCode, 2);
        QVERIFY2(R.Err.startsWith(u"zavrex-cli: check: KATALOG erwartet."_s), qPrintable(R.Err));
    }
}

void TestCliCheck::tk25_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("geographic") << QStringList{u"4326"_s, u"8.46"_s, u"48.06"_s} << 0 << u"7916\n"_s << QString();
    QTest::newRow("decimal comma") << QStringList{u"4326"_s, u"8,46"_s, u"48,06"_s} << 0 << u"7916\n"_s << QString();
    QTest::newRow("UTM 32") << QStringList{u"25832"_s, u"459765.221"_s, u"5323110.047"_s} << 0 << u"7916\n"_s
                            << QString();
    QTest::newRow("Gauss-Krüger 3") << QStringList{u"31467"_s, u"3468215.4"_s, u"5432187.9"_s} << 0 << u"6917\n"_s
                                    << QString();
    QTest::newRow("outside Germany")
        << QStringList{u"4326"_s, u"2.35"_s, u"48.85"_s} << 1 << QString()
        << u"zavrex-cli: Der Punkt 48,8500° N, 2,3500° O liegt außerhalb Deutschlands: dort gibt es kein Blatt der "
           u"TK 25.\n"_s;
    QTest::newRow("unknown EPSG code") << QStringList{u"99999"_s, u"1"_s, u"2"_s} << 1 << QString()
                                       << u"zavrex-cli: Der EPSG-Code 99999 ist unbekannt.\n"_s;
    QTest::newRow("EPSG 0, the column default") << QStringList{u"0"_s, u"1"_s, u"2"_s} << 1 << QString()
                                                << u"zavrex-cli: Der EPSG-Code 0 ist unbekannt.\n"_s;
    QTest::newRow("letters") << QStringList{u"4326"_s, u"x"_s, u"48"_s} << 2 << QString()
                             << u"zavrex-cli: tk25: EPSG, X und Y als Zahlen erwartet.\n"_s;
    QTest::newRow("too few") << QStringList{u"4326"_s, u"8"_s} << 2 << QString()
                             << u"zavrex-cli: tk25: EPSG, X und Y als Zahlen erwartet.\n"_s;
}

void TestCliCheck::tk25()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const TRun R = RunCli(QStringList{u"tk25"_s} + args);
    QCOMPARE(R.Out, out);
    // A usage error adds the usage text after its message.
    QVERIFY2(R.Err.startsWith(err) && R.Err.isEmpty() == err.isEmpty(), qPrintable(R.Err));
    QCOMPARE(R.ExitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
