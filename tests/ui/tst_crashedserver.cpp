// The server of an open catalogue crashes (stopped at once, without a checkpoint) while
// the details page holds typed values: one German message, the values kept, and the
// first retry once the server is back writes them. Starts a private server of its own
// with tests/server/postgresql.sh; needs ZAVREX_TEST_POSTGRESQL like every server test
// (run-tests.sh provides it), and is skipped without.

#include "DetailsPage.h"
#include "PrivateServer.h"
#include "ServerCatalogue.h"
#include "WindowTestUtil.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The private server and its folder live for the whole test program through initTestCase and
// cleanupTestCase. TWindowTest still gives each data row a new window.
class TestCrashedServer : public TWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void crashWhileTyping_data();
    void crashWhileTyping();

private:
    QString StoredName();

    QTemporaryDir FServerDir;
    QString FServer;
};

void TestCrashedServer::initTestCase()
{
    // Without the variable, FServer stays empty and crashWhileTyping skips every row.
    if (qEnvironmentVariableIsEmpty("ZAVREX_TEST_POSTGRESQL"))
        return;
    QVERIFY(FServerDir.isValid());
    // An empty result means the server did not start, and the whole test case fails here.
    FServer = StartPrivateServer(FServerDir);
    QVERIFY2(!FServer.isEmpty(), "the private server starts");
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(FServer));
    Conn.Open();
    // The catalogue tables are made once on the new server. Each row then only resets the borehole
    // rows.
    CreateServerCatalogue(Conn);
}

void TestCrashedServer::cleanupTestCase()
{
    // The server is stopped only if initTestCase started it.
    if (!FServer.isEmpty())
        RunServerScript(u"stop"_s, FServerDir.filePath(u"db"_s));
}

QString TestCrashedServer::StoredName()
{
    // Rows are joined with ';', so zero or several matching rows also show up in the comparison.
    return RowsOn(ConnectionStringFor(FServer), u"SELECT ANAME FROM S3STAMM WHERE LOCID=1"_s).join(u';');
}

void TestCrashedServer::crashWhileTyping_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("retry"); // retried until the server is back, else stayed
    QTest::newRow("stay, then leave once the server is back") << true << false;
    QTest::newRow("retry until the server is back") << true << true;
    QTest::newRow("nothing typed: left without a word") << false << false;
}

void TestCrashedServer::crashWhileTyping()
{
    if (FServer.isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server (run-tests.sh starts one)");
    QFETCH(bool, typed);
    QFETCH(bool, retry);
    {
        TZavConnection Conn;
        Conn.SetConnectionString(ConnectionStringFor(FServer));
        Conn.Open();
        // Every row starts from a single borehole 'Erste' at LOCID 1, whatever an earlier row
        // wrote.
        Conn.ExecRaw(u"DELETE FROM S3STAMM"_s);
        Conn.ExecRaw(u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'Erste')"_s);
    }
    FForm->OpenCatalogueFile(FServer);
    QCOMPARE(FDialogs->Messages(), QStringList());
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QLineEdit *Name = FForm->TabSheetBHDetails->edtName;
    if (typed)
        Name->setText(u"Nach dem Absturz"_s);

    const QString Dir = FServerDir.filePath(u"db"_s);
    // The crash script must report something; an empty output fails the row before the window is
    // touched.
    QVERIFY(!RunServerScript(u"crash"_s, Dir).isEmpty());
    bool Resumed = false;
    // If the row ends early, on return or on a failed check, the server is resumed. The next row
    // then finds it running. Resumed marks the paths that resume it themselves.
    const auto Resume = qScopeGuard([&] {
        if (!Resumed)
            RunServerScript(u"resume"_s, Dir);
    });
    // With nothing typed, leaving the page must not try to write. So no message appears even
    // though the server is down.
    if (!typed) {
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages(), QStringList());
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
        return;
    }
    // The first part of the expected message. It names the server as TZavServerAddress::Display
    // shows it.
    const QString Lost = u"Die Verbindung zum Server <%1> ist abgebrochen. Nichts wurde gespeichert; der nächste Versuch "
                         "verbindet neu."_s.arg(TZavServerAddress::Parse(FServer).Display());
    if (retry) {
        // Retried while the server is still down: asked again; the server comes back
        // while the second question is up, and that retry writes.
        FDialogs->Buttons = {TZavDialogs::mbRetry, TZavDialogs::mbRetry};
        // Runs while a message is up. Shown only records messages here, so a size of 2 means the
        // second question, and the server comes back before that retry is answered.
        FDialogs->OnMessage = [&](const TScriptedDialogs::TShown &) {
            if (FDialogs->Shown.size() == 2) {
                Resumed = true;
                QVERIFY(!RunServerScript(u"resume"_s, Dir).isEmpty());
            }
        };
    } else {
        // Cancel answers the first and only question, so the page must stay.
        FDialogs->Buttons = {TZavDialogs::mbCancel};
    }
    FForm->BtnBack->click();
    // Dropped right after use, so the lambda holding references to this row's locals is not called
    // later.
    FDialogs->OnMessage = nullptr;
    QCOMPARE(FDialogs->Messages().size(), retry ? 2 : 1);
    // Every entry of Shown is checked as the save-failure message, so nothing else may have been
    // shown.
    for (const auto &Asked : std::as_const(FDialogs->Shown)) {
        QCOMPARE(Asked.Heading, u"Die Eingaben konnten nicht gespeichert werden"_s);
        QVERIFY2(Asked.Text.startsWith(Lost), qPrintable(Asked.Text));
        QCOMPARE(Asked.Buttons, TZavDialogs::mbRetry | TZavDialogs::mbDiscard | TZavDialogs::mbCancel);
    }
    if (!retry) {
        // After Cancel, the details page and the typed name are still there. The server is then
        // resumed and leaving is tried again, this time without a question.
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
        QCOMPARE(Name->text(), u"Nach dem Absturz"_s);
        Resumed = true;
        QVERIFY(!RunServerScript(u"resume"_s, Dir).isEmpty());
        FDialogs->Shown.clear();
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages(), QStringList());
    }
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    // Either way, the name typed before the crash is what the server holds at the end.
    QCOMPARE(StoredName(), u"Nach dem Absturz"_s);
}

QTEST_MAIN(TestCrashedServer)
#include "tst_crashedserver.moc"
