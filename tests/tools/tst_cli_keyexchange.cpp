// zavrex-cli build-dictionary on a key in the exchange form: the report, --map and --skip,
// wrong options, and sources that cannot be read.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Result of one run. ExitCode stays -1 when the program did not start, did not finish within the
// time limit or ended by a crash, and Out and Err then stay empty.
struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Starts the program at ZAVREX_CLI_PATH and waits up to two minutes. If it does not start or does
// not finish in time, it kills it and returns the empty TRun, so the test fails on the exit code
// instead of hanging.
TRun RunCli(const QStringList &AArgs)
{
    QProcess P;
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    if (!P.waitForStarted() || !P.waitForFinished(120000)) {
        P.kill();
        // Waiting after kill reaps the killed process before P is destroyed, so QProcess is not
        // torn down with the process still running.
        P.waitForFinished();
        return R;
    }
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    // Only a normal exit yields the program's code; a crash is reported as -1, which no row
    // expects.
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

QString Fixture(const QString &AName)
{
    // Every fixture lies in the folder the build passes in as ZAVREX_KEY_EXCHANGE_DATA.
    return QDir(QStringLiteral(ZAVREX_KEY_EXCHANGE_DATA)).filePath(AName);
}

} // namespace

class TestCliKeyExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mapping_data();
    void mapping();
    void wrongOptions_data();
    void wrongOptions();
    void unreadableSources_data();
    void unreadableSources();

private:
    // The entry count of ATable in the dictionary file AFile, as "dictionaries" lists it.
    int CountIn(const QString &AFile, const QString &ATable);

    // One folder for the whole object: each row writes its own target into it, and it is removed
    // with the test object.
    QTemporaryDir FDir;
};

void TestCliKeyExchange::initTestCase()
{
    // initTestCase failing stops every test, since all targets are paths inside FDir.
    QVERIFY(FDir.isValid());
}

int TestCliKeyExchange::CountIn(const QString &AFile, const QString &ATable)
{
    // An empty output from a failed run matches no line, so the result is then -1.
    const TRun Listed = RunCli({u"--dictionary"_s, AFile, u"dictionaries"_s});
    for (const QString &Line : Listed.Out.split(u'\n')) {
        // The trailing tab keeps a table from matching a longer name that begins with it; for a
        // line "S3PETRO\t229" the second field gives 229.
        if (Line.startsWith(ATable + u'\t'))
            return Line.section(u'\t', 1).toInt();
    }
    return -1;
}

void TestCliKeyExchange::mapping_data()
{
    // Columns: the source fixture, the options, the table whose count is checked, that count, and
    // the report lines that must appear.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("reported");

    // Lines every row reports whatever options it gives, since none of the rows maps or skips
    // PETRO, BVER or BART.
    const QStringList Always{u"Datenfeld PETRO: 226 Einträge → S3PETRO"_s, u"Datenfeld BVER: 0 Einträge → S3ASBBV"_s,
                             u"S3BART aus dem Satz in Gebrauch beibehalten (Datenfeld BART ohne Einträge)"_s};
    // With no options, diverse also goes to S3PETRO, so its 226 PETRO entries and 3 diverse
    // entries give 229. FREMDFELD has no dictionary, so its 2 entries are dropped.
    QTest::newRow("defaults, Access 2000")
        << u"key_exchange.mdb"_s << QStringList() << u"S3PETRO"_s << 229
        << Always + QStringList{u"Datenfeld diverse: 3 Einträge → S3PETRO"_s,
                                u"Datenfeld FREMDFELD: 2 Einträge nicht übernommen (kein Wörterbuch zugeordnet)"_s};
    QTest::newRow("unknown field mapped, Access 2010")
        << u"key_exchange.accdb"_s << QStringList{u"--map"_s, u"FREMDFELD=S3ZUSAT"_s} << u"S3ZUSAT"_s << 19
        << Always + QStringList{u"Datenfeld FREMDFELD: 2 Einträge → S3ZUSAT"_s};
    // Skipping diverse leaves S3PETRO with exactly the 226 PETRO entries.
    QTest::newRow("diverse skipped, SQLite")
        << u"key_exchange.sqlite"_s << QStringList{u"--skip"_s, u"diverse"_s} << u"S3PETRO"_s << 226
        << Always + QStringList{u"Datenfeld diverse: 3 Einträge nicht übernommen (ausgelassen)"_s};
    // The table is given as s3kalk but is reported and counted as S3KALK, so the table name is
    // matched without regard to case. Skipping NIRGENDS, a field the file lacks, only adds a
    // report line and still exits 0.
    QTest::newRow("both, table in lower case, after the arguments")
        << u"key_exchange.sqlite"_s
        << QStringList{u"--skip"_s, u"FREMDFELD"_s, u"--map"_s, u"diverse=s3kalk"_s, u"--skip"_s, u"NIRGENDS"_s}
        << u"S3KALK"_s << 25
        << Always + QStringList{u"Datenfeld diverse: 3 Einträge → S3KALK"_s,
                                u"Datenfeld FREMDFELD: 2 Einträge nicht übernommen (ausgelassen)"_s,
                                u"Zuordnung für Datenfeld NIRGENDS nicht verwendet: nicht in der Datei"_s};
}

void TestCliKeyExchange::mapping()
{
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(QStringList, reported);

    // Each row writes its own file, named after its data tag with spaces turned into underscores,
    // e.g. "diverse_skipped,_SQLite.WB3".
    const QString Target = FDir.filePath(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_') + u".WB3"_s);
    QStringList Args{u"build-dictionary"_s};
    // Options before the arguments, except in the last row.
    if (options.contains(u"NIRGENDS"_s))
        Args << Fixture(source) << Target << options;
    else
        Args << options << Fixture(source) << Target;
    const TRun R = RunCli(Args);
    // Standard error is checked first, so any warning fails the row even when the exit code is 0.
    QCOMPARE(R.Err, QString());
    QCOMPARE(R.ExitCode, 0);
    // Each expected line must appear as a whole line in any order; further lines are allowed.
    const QStringList Lines = R.Out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &Line : reported)
        QVERIFY2(Lines.contains(Line), qPrintable(u"missing: "_s + Line + u"\n"_s + R.Out));
    QCOMPARE(CountIn(Target, table), count);
    // S3FARBE holds 61 entries in every row, whatever is mapped or skipped.
    QCOMPARE(CountIn(Target, u"S3FARBE"_s), 61);
}

void TestCliKeyExchange::wrongOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A valid key source, so each row fails only because of its options.
    const QString Key = Fixture(u"key_exchange.sqlite"_s);
    QTest::newRow("--map without =") << QStringList{u"--map"_s, u"PETRO"_s, Key, u"a.WB3"_s} << 2
                                     << u"--map erwartet DATENFELD=TABELLE, nicht „PETRO“"_s;
    QTest::newRow("--map to no dictionary") << QStringList{u"--map"_s, u"PETRO=S3XYZ"_s, Key, u"a.WB3"_s} << 2
                                            << u"„S3XYZ“ ist keines der 21 Wörterbücher"_s;
    QTest::newRow("--skip at the end") << QStringList{Key, u"a.WB3"_s, u"--skip"_s} << 2 << u"--skip ohne Angabe"_s;
    QTest::newRow("other option") << QStringList{u"--mapping"_s, Key, u"a.WB3"_s} << 2
                                  << u"unbekannte Option „--mapping“"_s;
    // A readable Access catalogue that is not in the exchange form: the options are fine, the
    // source is refused with 1.
    QTest::newRow("--map on a catalogue")
        << QStringList{u"--map"_s, u"PETRO=S3PETRO"_s, QStringLiteral(ZAVREX_ACCESS_DATA "/catalogue.accdb"), u"a.WB3"_s}
        << 1 << u"ist kein Schlüssel in der Austauschform"_s;
}

void TestCliKeyExchange::wrongOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The placeholder a.WB3 becomes a path in FDir, so the check below looks at the same place the
    // program would have written.
    for (QString &A : args) {
        if (A == u"a.WB3")
            A = FDir.filePath(A);
    }
    const TRun R = RunCli(QStringList{u"build-dictionary"_s} + args);
    QCOMPARE(R.ExitCode, exitCode);
    QVERIFY2(R.Err.contains(message), qPrintable(R.Err));
    // No rejected call may leave even a partial target behind.
    QVERIFY(!QFile::exists(FDir.filePath(u"a.WB3"_s)));
}

void TestCliKeyExchange::unreadableSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QFile Access(Fixture(u"key_exchange.accdb"_s));
    // QVERIFY in a data function returns early, so the rows are not added when the fixture cannot
    // be read.
    QVERIFY(Access.open(QIODevice::ReadOnly));
    // Pages past the catalogue filled with noise: libmdb would print its own complaints.
    QByteArray Noisy = Access.readAll();
    // Every byte from offset 8192 on is overwritten with a value computed from its offset, so each
    // run produces the same damaged file.
    for (qsizetype I = 8192; I < Noisy.size(); ++I)
        Noisy[I] = char((I * 7919) % 253);
    // A null QByteArray: nothing is created, so the file is missing.
    QTest::newRow("missing file") << u"fehlt.accdb"_s << QByteArray() << u"Die Datei „%1“ wurde nicht gefunden."_s;
    QTest::newRow("folder") << u"ordner.mdb"_s << QByteArray("/") << u"„%1“ ist ein Ordner, keine Datenbankdatei."_s;
    QTest::newRow("text file") << u"liste.csv"_s << QByteArray("Typ;Kuerzel\n") << u"Die Datei „%1“ ist eine Textdatei, keine Datenbank."_s;
    QTest::newRow("damaged Access file") << u"rauschen.accdb"_s << Noisy
                                         << u"Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden."_s;
}

void TestCliKeyExchange::unreadableSources()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString Path = FDir.filePath(name);
    // The content "/" marks the row where a folder is made at the path instead of a file.
    if (content == "/") {
        QVERIFY(QDir().mkpath(Path));
    } else if (!content.isNull()) {
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(content);
    }
    const QString Target = FDir.filePath(u"nichts.WB3"_s);
    const TRun R = RunCli({u"build-dictionary"_s, Path, Target});
    QCOMPARE(R.ExitCode, 1);
    QCOMPARE(R.Out, QString());
    // The whole of standard error is compared exactly: prefix, path and the row's reason with %1
    // filled in. Any extra complaint, such as from libmdb, fails the row.
    QCOMPARE(R.Err, u"zavrex-cli: Katalog „%1“ kann nicht gelesen werden: %2\n"_s.arg(Path, message.arg(Path)));
    // A refused source must not leave an empty or partial dictionary file.
    QVERIFY(!QFile::exists(Target));
}

QTEST_GUILESS_MAIN(TestCliKeyExchange)
#include "tst_cli_keyexchange.moc"
