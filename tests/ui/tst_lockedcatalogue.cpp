// A catalogue held locked by another program (the sqlite3 shell inside BEGIN EXCLUSIVE)
// while the user adds a borehole or a layer: the window waits the busy timeout, then says
// in German that another program uses the catalogue, and nothing is half written. Leaving
// a page or closing the window meanwhile asks: retry, discard or stay.

#include "DetailsPage.h"
#include "StartPage.h"
#include "WindowTestUtil.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The sqlite3 shell holding an exclusive lock on a file; ended in every case.
class TLockHolder
{
public:
    // False when sqlite3 could not take the lock; AError tells why.
    bool Lock(const QString &APath, QString &AError)
    {
        // -bail: a failed BEGIN ends the shell instead of printing the marker.
        FProcess.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), APath});
        if (!FProcess.waitForStarted(10000)) {
            AError = FProcess.errorString();
            return false;
        }
        FProcess.write("BEGIN EXCLUSIVE;\n.print GESPERRT\n");
        QByteArray Out;
        while (!Out.contains("GESPERRT")) {
            if (!FProcess.waitForReadyRead(10000)) {
                AError = QString::fromLocal8Bit(FProcess.readAllStandardError());
                return false;
            }
            Out += FProcess.readAllStandardOutput();
        }
        return true;
    }
    void Release()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.write("ROLLBACK;\n.quit\n");
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }
    ~TLockHolder() { Release(); }

private:
    QProcess FProcess;
};

} // namespace

using namespace Qt::StringLiterals;

class TestLockedCatalogue : public TWindowTest
{
    Q_OBJECT

private slots:
    void addWhileLocked_data();
    void addWhileLocked();
    void leaveWhileLocked_data();
    void leaveWhileLocked();
};

void TestLockedCatalogue::addWhileLocked_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("table");
    QTest::newRow("Neue Bohrung") << u"NewBorehole"_qs << u"S3STAMM"_qs;
    QTest::newRow("Neue Schicht") << u"NewLayer"_qs << u"S3SCHDAT"_qs;
}

void TestLockedCatalogue::addWhileLocked()
{
    QFETCH(QString, command);
    QFETCH(QString, table);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("sqlite3 (Debian package sqlite3) is needed to lock a catalogue from another process");
    const QString Path = MakeCatalogue(
        FDir->path(),
        {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'Erste')"_s,
         u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
         "VALUES ('ZAVGEN',1,1,0,1,0,2.5,'mS')"_s});
    OpenCatalogue(*FForm, *FDialogs, Path);
    QTreeWidget *List = FForm->TabSheetStart->lvBoreholes;
    QCOMPARE(List->topLevelItemCount(), 1);
    if (command == u"NewLayer")
        CommandOf(*FForm, "ShowLayers")->trigger();
    const QString RowsOf = u"SELECT LOCID, RECID FROM %1 ORDER BY LOCID, RECID"_s.arg(table);
    const QStringList RowsBefore = Rows(Path, RowsOf);
    const QStringList ListBefore = ListRowTexts(List);
    const int PageBefore = FForm->PageControl1->currentIndex();

    TLockHolder Holder;
    QString Why;
    QVERIFY2(Holder.Lock(Path, Why), qPrintable(Why));
    FDialogs->Shown.clear();
    QElapsedTimer Clock;
    Clock.start();
    CommandOf(*FForm, command.toLatin1().constData())->trigger();
    const qint64 Waited = Clock.elapsed();
    Holder.Release();

    // The busy timeout (5 s) is the behaviour under test.
    QVERIFY2(Waited >= 4500 && Waited < 30000, qPrintable(QString::number(Waited)));
    QCOMPARE(FDialogs->Messages().size(), 1);
    const QString Text = FDialogs->Shown.last().Heading + FDialogs->Shown.last().Text;
    QVERIFY2(Text.contains(u"von einem anderen Programm benutzt"_s) && Text.contains(Path), qPrintable(Text));
    // The engine's own words stay available as the detail.
    QVERIFY2(Text.contains(u"locked"_s), qPrintable(Text));
    // Nothing half written, the list as it was, the catalogue still open.
    QCOMPARE(Rows(Path, RowsOf), RowsBefore);
    QCOMPARE(ListRowTexts(List), ListBefore);
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Path);

    // Usable again once the other program let go: the same command now adds its row.
    FDialogs->Shown.clear();
    if (FForm->PageControl1->currentIndex() != PageBefore && command == u"NewLayer")
        CommandOf(*FForm, "ShowLayers")->trigger();
    CommandOf(*FForm, command.toLatin1().constData())->trigger();
    QCOMPARE(FDialogs->Messages().size(), 0);
    QCOMPARE(Rows(Path, RowsOf).size(), RowsBefore.size() + 1);
}

void TestLockedCatalogue::leaveWhileLocked_data()
{
    QTest::addColumn<bool>("close"); // the window closed, else the page left
    QTest::addColumn<int>("choice");
    for (const bool Close : {false, true}) {
        const char *Way = Close ? "closing" : "leaving";
        QTest::addRow("%s, retry", Way) << Close << int(TZavDialogs::mbRetry);
        QTest::addRow("%s, discard", Way) << Close << int(TZavDialogs::mbDiscard);
        QTest::addRow("%s, cancel", Way) << Close << int(TZavDialogs::mbCancel);
    }
}

void TestLockedCatalogue::leaveWhileLocked()
{
    QFETCH(bool, close);
    QFETCH(int, choice);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("sqlite3 (Debian package sqlite3) is needed to lock a catalogue from another process");
    const QString Path =
        MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'Erste')"_s});
    OpenCatalogue(*FForm, *FDialogs, Path);
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    FForm->TabSheetBHDetails->edtName->setText(u"Meine"_s);
    const QString Name = u"SELECT ANAME FROM S3STAMM"_s;

    TLockHolder Holder;
    QString Why;
    QVERIFY2(Holder.Lock(Path, Why), qPrintable(Why));
    FDialogs->Shown.clear();
    FDialogs->Buttons = {TZavDialogs::TButton(choice)};
    // While the question is up, the other program lets go.
    FDialogs->OnMessage = [&](const TScriptedDialogs::TShown &) { Holder.Release(); };
    if (close)
        FForm->close();
    else
        FForm->BtnBack->click();
    FDialogs->OnMessage = nullptr;

    QCOMPARE(FDialogs->Messages().size(), 1);
    const auto &Asked = FDialogs->Shown.last();
    QCOMPARE(Asked.Heading, u"Die Eingaben konnten nicht gespeichert werden"_s);
    QVERIFY2(Asked.Text.contains(u"von einem anderen Programm benutzt"_s), qPrintable(Asked.Text));
    QCOMPARE(Asked.Buttons, TZavDialogs::mbRetry | TZavDialogs::mbDiscard | TZavDialogs::mbCancel);
    const bool Stays = choice == TZavDialogs::mbCancel;
    QCOMPARE(FForm->isVisible(), !close || Stays);
    if (!close)
        QCOMPARE(FForm->PageControl1->currentIndex(), int(Stays ? TZAV3MainForm::piDetails : TZAV3MainForm::piStart));
    QCOMPARE(Rows(Path, Name), QStringList{choice == TZavDialogs::mbRetry ? u"Meine"_s : u"Erste"_s});
    if (!Stays)
        return;
    // Stayed: the typed value is still there, and written once the catalogue is free.
    QCOMPARE(FForm->TabSheetBHDetails->edtName->text(), u"Meine"_s);
    FDialogs->Shown.clear();
    if (close)
        FForm->close();
    else
        FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(Rows(Path, Name), QStringList{u"Meine"_s});
    QCOMPARE(FForm->isVisible(), !close);
}

QTEST_MAIN(TestLockedCatalogue)
#include "tst_lockedcatalogue.moc"
