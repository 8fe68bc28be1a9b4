// Server addresses as users type them: parsed into what libpq needs, shown without the
// password, refused with a message when malformed.

#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void notAServer();
    void connectFailureNamesTheServer();
};

void TestServerAddress::parse_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("shown");

    QTest::newRow("user, host, database")
        << u"postgresql://geo@server.example/bohrungen"_s << u"server.example"_s << 0 << u"bohrungen"_s << u"geo"_s
        << QString() << QStringList() << u"postgresql://geo@server.example/bohrungen"_s;
    QTest::newRow("port and password; the password is never shown")
        << u"postgresql://geo:geheim@10.0.0.5:5433/kat"_s << u"10.0.0.5"_s << 5433 << u"kat"_s << u"geo"_s << u"geheim"_s
        << QStringList() << u"postgresql://geo@10.0.0.5:5433/kat"_s;
    QTest::newRow("socket folder and port as parameters")
        << u"postgresql://postgres@/kat?host=/tmp/pg&port=54329"_s << u"/tmp/pg"_s << 54329 << u"kat"_s << u"postgres"_s
        << QString() << QStringList() << u"postgresql://postgres@/kat?host=/tmp/pg&port=54329"_s;
    QTest::newRow("encoded umlaut user and further libpq options")
        << u"postgres://J%C3%BCrgen@h/db?sslmode=require&connect_timeout=3"_s << u"h"_s << 0 << u"db"_s << u"Jürgen"_s
        << QString() << QStringList{u"sslmode=require"_s, u"connect_timeout=3"_s}
        << u"postgresql://Jürgen@h/db?sslmode=require&connect_timeout=3"_s;
    QTest::newRow("password as a parameter is not shown either")
        << u"postgresql://h/db?user=u&password=pw"_s << u"h"_s << 0 << u"db"_s << u"u"_s << u"pw"_s << QStringList()
        << u"postgresql://u@h/db"_s;
}

void TestServerAddress::parse()
{
    QFETCH(QString, address);
    QVERIFY(TZavServerAddress::IsServerAddress(address));
    const TZavServerAddress A = TZavServerAddress::Parse(address);
    QTEST(A.Host, "host");
    QTEST(A.Port, "port");
    QTEST(A.Database, "database");
    QTEST(A.User, "user");
    QTEST(A.Password, "password");
    QTEST(A.Options, "options");
    QTEST(A.Display(), "shown");
    // What is shown opens the same catalogue again.
    const TZavServerAddress Again = TZavServerAddress::Parse(A.Display());
    QCOMPARE(Again.Host, A.Host);
    QCOMPARE(Again.Port, A.Port);
    QCOMPARE(Again.Database, A.Database);
    QCOMPARE(Again.User, A.User);
    QCOMPARE(Again.Options, A.Options);
}

void TestServerAddress::refused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("no database") << u"postgresql://geo:geheim@server/"_s;
    QTest::newRow("malformed port, with a password") << u"postgresql://geo:geheim@server:99x/db"_s;
    QTest::newRow("bad port") << u"postgresql://geo@server/db?port=70000"_s;
    QTest::newRow("option value that would start another libpq key") << u"postgresql://h/db?sslmode=a%20host=evil"_s;
    QTest::newRow("option key with odd characters") << u"postgresql://h/db?ssl-mode=x"_s;
}

void TestServerAddress::refused()
{
    QFETCH(QString, address);
    try {
        TZavServerAddress::Parse(address);
        QFAIL("accepted");
    } catch (const EDatabaseError &E) {
        // The message reaches the window and the terminal: never with the password.
        QVERIFY2(!E.Message().contains(u"geheim"_s), qPrintable(E.Message()));
    }
    QVERIFY(!TZavServerAddress::Shown(address).contains(u"geheim"_s));
}

void TestServerAddress::notAServer()
{
    for (const QString &Path : {u"/home/geo/katalog.accdb"_s, u"C:/daten/postgresql.accdb"_s, u"postgresql:/x"_s})
        QVERIFY2(!TZavServerAddress::IsServerAddress(Path), qPrintable(Path));
}

void TestServerAddress::connectFailureNamesTheServer()
{
    // A socket folder with no server: the connect fails at once, with the address (no
    // password) in the message, and leaves the connection closed.
    TZavConnection Conn;
    Conn.SetConnectionString(u"Provider=PostgreSQL;Data Source=postgresql://geo:geheim@/kat?host=/nonexistent-folder&port=1"_s);
    try {
        Conn.Open();
        QFAIL("connected to nothing");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"postgresql://geo@/kat"_s), qPrintable(E.Message()));
        QVERIFY(!E.Message().contains(u"geheim"_s));
    }
    QVERIFY(!Conn.Connected());
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
