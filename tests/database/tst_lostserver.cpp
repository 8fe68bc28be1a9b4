// A server connection that breaks: a server that crashes and comes back, and a network
// that silently stops carrying packets. Both need the test server named by
// ZAVREX_TEST_POSTGRESQL (without it they are skipped); the crash starts a private server
// of its own in a temporary folder, with tests/server/postgresql.sh.

#include "PrivateServer.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"
#include "ZavReader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString ServerAddress()
{
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

#define NEED_SERVER()                                                                                                  \
    do {                                                                                                               \
        if (ServerAddress().isEmpty())                                                                                 \
            QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server (run-tests.sh starts one)");           \
    } while (false)

QString LostMessage(const QString &AAddress)
{
    return u"Die Verbindung zum Server <%1> ist abgebrochen. Nichts wurde gespeichert; der nächste Versuch verbindet neu."_s
        .arg(TZavServerAddress::Parse(AAddress).Display());
}

// A TCP relay on 127.0.0.1 to the test server (its socket or its TCP address). Cut() stops
// it reading and writing without closing anything, as a network that drops every packet
// would look to both ends; only the kernel's timeouts can notice. Its receive buffer is
// small, so that a large statement soon meets a closed window.
class TTcpRelay
{
public:
    explicit TTcpRelay(const QString &AServer)
    {
        const QUrl Url(AServer);
        const QUrlQuery Query(Url);
        FHost = Query.hasQueryItem(u"host"_s) ? Query.queryItemValue(u"host"_s) : Url.host();
        FPort = Query.hasQueryItem(u"port"_s) ? Query.queryItemValue(u"port"_s).toInt() : Url.port(5432);
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        const int Small = 4096;
        setsockopt(FListener, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Len = sizeof Addr;
        if (bind(FListener, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) != 0 || listen(FListener, 8) != 0
            || getsockname(FListener, reinterpret_cast<sockaddr *>(&Addr), &Len) != 0)
            return;
        FListenPort = ntohs(Addr.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TTcpRelay()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        for (int Fd : FSockets)
            close(Fd);
        close(FListener);
    }
    int Port() const { return FListenPort; }
    void Cut() { FCut = true; }

private:
    int ConnectToServer() const
    {
        if (FHost.startsWith(u'/')) {
            const QByteArray Path = QStringLiteral("%1/.s.PGSQL.%2").arg(FHost).arg(FPort).toLocal8Bit();
            sockaddr_un Addr{};
            Addr.sun_family = AF_UNIX;
            if (size_t(Path.size()) >= sizeof Addr.sun_path)
                return -1;
            std::memcpy(Addr.sun_path, Path.constData(), size_t(Path.size()));
            const int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(Fd, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) == 0)
                return Fd;
            close(Fd);
            return -1;
        }
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_port = htons(quint16(FPort));
        inet_pton(AF_INET, FHost == u"localhost" ? "127.0.0.1" : qPrintable(FHost), &Addr.sin_addr);
        const int Fd = socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(Fd, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) == 0)
            return Fd;
        close(Fd);
        return -1;
    }
    // FSockets holds pairs: client, server.
    void Run()
    {
        while (!FStop) {
            if (FCut) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            std::vector<pollfd> Fds{{FListener, POLLIN, 0}};
            for (int Fd : FSockets)
                Fds.push_back({Fd, POLLIN, 0});
            if (poll(Fds.data(), Fds.size(), 50) <= 0)
                continue;
            if (Fds[0].revents & POLLIN) {
                const int Client = accept(FListener, nullptr, nullptr);
                const int Server = Client < 0 ? -1 : ConnectToServer();
                if (Server < 0) {
                    if (Client >= 0)
                        close(Client);
                } else {
                    FSockets.push_back(Client);
                    FSockets.push_back(Server);
                }
                continue;
            }
            for (size_t I = 1; I < Fds.size() && !FCut; ++I) {
                if (!(Fds[I].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const size_t Index = I - 1;
                const int Peer = FSockets[Index ^ 1];
                char Buffer[65536];
                const ssize_t N = read(Fds[I].fd, Buffer, sizeof Buffer);
                if (N <= 0) {
                    // One end closed: pass that on by closing both.
                    shutdown(Peer, SHUT_RDWR);
                    shutdown(Fds[I].fd, SHUT_RDWR);
                    continue;
                }
                for (ssize_t Done = 0; Done < N;) {
                    const ssize_t W = write(Peer, Buffer + Done, size_t(N - Done));
                    if (W <= 0)
                        break;
                    Done += W;
                }
            }
        }
    }

    QString FHost;
    int FPort = 0;
    int FListener = -1;
    int FListenPort = 0;
    std::vector<int> FSockets;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FCut{false};
};

} // namespace

class TestLostServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void crashedServerReconnects_data();
    void crashedServerReconnects();
    void silentNetworkIsNoticed();

private:
    QTemporaryDir FServerDir;
    QString FServer; // the private server's address
};

void TestLostServer::initTestCase()
{
    if (ServerAddress().isEmpty())
        return;
    QVERIFY(FServerDir.isValid());
    FServer = StartPrivateServer(FServerDir);
    QVERIFY2(!FServer.isEmpty(), "the private server starts");
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(FServer));
    Conn.Open();
    Conn.ExecRaw(u"CREATE TABLE notes (id integer, txt text)"_s);
}

void TestLostServer::cleanupTestCase()
{
    if (!FServer.isEmpty())
        RunServerScript(u"stop"_s, FServerDir.filePath(u"db"_s));
}

void TestLostServer::crashedServerReconnects_data()
{
    QTest::addColumn<std::function<void(TZavConnection &, int)>>("write");
    QTest::newRow("raw statement") << std::function<void(TZavConnection &, int)>([](TZavConnection &AConn, int AId) {
        AConn.ExecRaw(u"INSERT INTO notes (id, txt) VALUES (%1, 'roh')"_s.arg(AId));
    });
    QTest::newRow("query with parameters") << std::function<void(TZavConnection &, int)>([](TZavConnection &AConn, int AId) {
        TZavQuery Q(AConn);
        Q.SetSQL(u"INSERT INTO notes (id, txt) VALUES (:Id, :Txt)"_s);
        Q.ParamByName(u"Id"_s).SetValue(AId);
        Q.ParamByName(u"Txt"_s).SetValue(u"Grundwasser über Ton"_s);
        Q.ExecSQL();
    });
    QTest::newRow("inside a transaction") << std::function<void(TZavConnection &, int)>([](TZavConnection &AConn, int AId) {
        TZavTransaction T(AConn);
        AConn.ExecRaw(u"INSERT INTO notes (id, txt) VALUES (%1, 'eins')"_s.arg(AId));
        AConn.ExecRaw(u"UPDATE notes SET txt = 'zwei' WHERE id = %1"_s.arg(AId));
        T.Commit();
    });
}

void TestLostServer::crashedServerReconnects()
{
    NEED_SERVER();
    QFETCH(std::function<void(TZavConnection &, int)>, write);
    static int NextId = 0;
    const int Id = ++NextId * 10;
    const QString Dir = FServerDir.filePath(u"db"_s);
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(FServer));
    Conn.Open();
    write(Conn, Id);

    QVERIFY(!RunServerScript(u"crash"_s, Dir).isEmpty());
    // A failed check must not leave the next row without its server.
    bool Resumed = false;
    const auto Resume = qScopeGuard([&] {
        if (!Resumed)
            RunServerScript(u"resume"_s, Dir);
    });
    try {
        write(Conn, Id + 1);
        QFAIL("a write reached a server that is down");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekConnectionLost);
        QCOMPARE(E.Message(), LostMessage(FServer));
    }
    QVERIFY(Conn.ConnectionLost());
    QVERIFY(Conn.Connected());
    // While the server is still down, a retry fails the same way.
    try {
        write(Conn, Id + 1);
        QFAIL("a write reached a server that is down");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekConnectionLost);
        QCOMPARE(E.Message(), LostMessage(FServer));
    }

    Resumed = true;
    QVERIFY(!RunServerScript(u"resume"_s, Dir).isEmpty());
    write(Conn, Id + 1);
    QVERIFY(!Conn.ConnectionLost());
    TZavReader R(Conn, u"SELECT count(*) FROM notes WHERE id IN (%1, %2)"_s.arg(Id).arg(Id + 1));
    QVERIFY(R.Next());
    QCOMPARE(R.Value(0).toInt(), 2);
}

void TestLostServer::silentNetworkIsNoticed()
{
    NEED_SERVER();
    TTcpRelay Relay(ServerAddress());
    QVERIFY(Relay.Port() > 0);
    QUrl Url(ServerAddress());
    QUrlQuery Query(Url);
    Query.removeAllQueryItems(u"host"_s);
    Query.removeAllQueryItems(u"port"_s);
    Url.setQuery(Query);
    Url.setHost(u"127.0.0.1"_s);
    Url.setPort(Relay.Port());
    const QString Address = Url.toString();

    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(Address));
    Conn.Open();
    Conn.ExecRaw(u"CREATE TEMP TABLE relayed (txt text)"_s);
    Conn.ExecRaw(u"INSERT INTO relayed VALUES ('vorher')"_s);

    Relay.Cut();
    // More than any socket buffer holds, so the statement is still being sent when the
    // peer's window closes.
    const QString Large(4 * 1024 * 1024, u'x');
    QElapsedTimer Timer;
    Timer.start();
    try {
        Conn.ExecRaw(u"INSERT INTO relayed VALUES ('%1')"_s.arg(Large));
        QFAIL("a statement went through a cut connection");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekConnectionLost);
        QCOMPARE(E.Message(), LostMessage(Address));
    }
    QVERIFY2(Timer.elapsed() < 30000, qPrintable(u"noticed after %1 ms"_s.arg(Timer.elapsed())));
    QVERIFY(Conn.ConnectionLost());
}

QTEST_GUILESS_MAIN(TestLostServer)
#include "tst_lostserver.moc"
