// "zavrex-cli import-access" killed at a spread of moments, from right after its start to
// its end: the target exists only when the take-over finished (a kill can come after the
// target took its place, then it is complete), and a draft a killed run leaves beside the
// target never stands in the way of the next take-over.

#include "ZavConnection.h"
#include "ZavQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Every table of a catalogue with its row count, "TABLE:n" joined by blanks.
QString RowCounts(const QString &APath)
{
    TZavConnection Conn;
    Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + APath);
    Conn.Open();
    QStringList Counts;
    for (const QString &Table : Conn.GetTableNames()) {
        TZavQuery Q(Conn);
        Q.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + Table);
        Q.Open();
        Counts.append(Table + u':' + Q.FieldByName(QStringLiteral("N")).AsString());
    }
    Counts.sort();
    return Counts.join(u' ');
}

} // namespace

class TestKilledImport : public QObject
{
    Q_OBJECT

private slots:
    void killedTakeOverLeavesNoTarget_data();
    void killedTakeOverLeavesNoTarget();
};

void TestKilledImport::killedTakeOverLeavesNoTarget_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("accdb") << QStringLiteral("boreholes.accdb");
    QTest::newRow("prefixed table names") << QStringLiteral("boreholes_prefixed.accdb");
}

void TestKilledImport::killedTakeOverLeavesNoTarget()
{
    QFETCH(QString, source);
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Source = QStringLiteral(ZAVREX_ACCESS_DATA "/") + source;
    const QString Target = Dir.filePath(QStringLiteral("Übernahme.sqlite"));
    // What a finished take-over holds, to tell a complete target from a half one.
    const QString Reference = Dir.filePath(QStringLiteral("Referenz/Übernahme.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(Reference).absolutePath()));
    QCOMPARE(QProcess::execute(QStringLiteral(ZAVREX_CLI_PATH), {QStringLiteral("import-access"), Source, Reference}), 0);
    const QString Complete = RowCounts(Reference);
    int Killed = 0;
    bool Finished = false;
    // Waiting before the kill is the behaviour under test: a growing delay walks the kill
    // through the whole take-over until the process ends on its own.
    for (int DelayMs = 0; !Finished && DelayMs < 60000; DelayMs = DelayMs < 10 ? DelayMs + 2 : DelayMs * 3 / 2) {
        QProcess Cli;
        Cli.start(QStringLiteral(ZAVREX_CLI_PATH), {QStringLiteral("import-access"), Source, Target});
        QVERIFY2(Cli.waitForStarted(10000), qPrintable(Cli.errorString()));
        if (Cli.waitForFinished(DelayMs)) {
            Finished = true;
            QCOMPARE(Cli.exitStatus(), QProcess::NormalExit);
            QVERIFY2(Cli.exitCode() == 0, Cli.readAllStandardError().constData());
            QVERIFY(QFileInfo(Target).isFile());
            break;
        }
        ::kill(pid_t(Cli.processId()), SIGKILL);
        QVERIFY(Cli.waitForFinished(10000));
        if (QFileInfo::exists(Target)) {
            // Killed while it was ending: the target took its place whole, or not at all.
            QCOMPARE(RowCounts(Target), Complete);
            Finished = true;
            break;
        }
        ++Killed;
        // Anything left is a hidden draft, marked as temporary.
        for (const QString &Name : QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(Name.startsWith(QStringLiteral(".Übernahme.sqlite.")) && Name.contains(QStringLiteral(".zavrex-tmp")),
                     qPrintable(Name));
        }
    }
    QVERIFY(Finished);
    QVERIFY2(Killed >= 3, "the take-over ended before it could be killed part-way");
    // The drafts of the killed runs did not stand in the way of the one that finished.
    QVERIFY(QDir(QFileInfo(Reference).absolutePath()).removeRecursively());
    const QStringList Left = QDir(Dir.path()).entryList(QDir::Files);
    QCOMPARE(Left, QStringList{QStringLiteral("Übernahme.sqlite")});
}

QTEST_GUILESS_MAIN(TestKilledImport)
#include "tst_killedimport.moc"
