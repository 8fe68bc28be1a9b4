#pragma once

// One table of engines for the tests: every test function of a class runs once per
// engine (QtTest's global data, so the engine stands in every line of the output, e.g.
// "queryWalksRows(PostgreSQL)"), each on a fresh, empty borehole catalogue.
//
// SQLite: a file from the embedded template in a temporary folder. PostgreSQL: the test
// server named by ZAVREX_TEST_POSTGRESQL (a postgresql:// address of a superuser); each
// test program makes databases of its own there (names from the program and its process
// id, so that programs running at once never share one) and drops them at the end.
// Without that variable the server rows are skipped; with it, a server that cannot be
// reached fails them.
//
// Use:
//   void initTestCase_data() { AddEngineRows(); }
//   void init() { ENGINE_INIT(); ... }
//   ENGINE_ONLY(TZavEngine::SQLite, "about SQLite files");   // at the top of a test
//   ZAVREX_ENGINE_TEST_MAIN(TestClass)                       // instead of QTEST_..._MAIN

#include "DatabaseTemplate.h"
#include "ServerCatalogue.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <mutex>

inline QString EngineName(TZavEngine AEngine)
{
    return AEngine == TZavEngine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// The test server's address; empty when none is given.
inline QString TestServerAddress()
{
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

inline const char *NoServerReason()
{
    return "ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server (run-tests.sh starts one)";
}

// The engine of the test function now running.
inline TZavEngine &CurrentEngineSlot()
{
    static TZavEngine Engine = TZavEngine::SQLite;
    return Engine;
}
inline TZavEngine CurrentEngine()
{
    return CurrentEngineSlot();
}
inline bool OnServer()
{
    return CurrentEngine() == TZavEngine::PostgreSQL;
}

// The body of initTestCase_data().
inline void AddEngineRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("SQLite") << int(TZavEngine::SQLite);
    QTest::newRow("PostgreSQL") << int(TZavEngine::PostgreSQL);
}

// In init(): takes the engine of the row, and skips server rows without a server.
#define ENGINE_INIT()                                                                                                  \
    do {                                                                                                               \
        QFETCH_GLOBAL(int, engine);                                                                                    \
        CurrentEngineSlot() = TZavEngine(engine);                                                                      \
        if (CurrentEngine() == TZavEngine::PostgreSQL && TestServerAddress().isEmpty())                               \
            QSKIP(NoServerReason());                                                                                   \
    } while (false)

// At the top of a test that is about one engine only.
#define ENGINE_ONLY(AEngine, AReason)                                                                                  \
    do {                                                                                                               \
        if (CurrentEngine() != (AEngine))                                                                              \
            QSKIP("only for " #AEngine ": " AReason);                                                                  \
    } while (false)


// Runs statements on a catalogue as another program would: its own connection, the
// statements as given, in the engine's own dialect.
inline void ExecOn(const QString &AAddress, const QStringList &AStatements)
{
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(AAddress));
    Conn.Open();
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
}

// The databases this program made on the test server. A database is lent to one
// catalogue at a time and emptied before it is lent again.
class TTestServer
{
public:
    static TTestServer &Instance()
    {
        static TTestServer Server;
        return Server;
    }

    // The address of the server's database ADatabase.
    static QString AddressOf(const QString &ADatabase)
    {
        QUrl Url(TestServerAddress());
        Url.setPath(u'/' + ADatabase);
        return Url.toString();
    }

    // Lends a database holding a new, empty catalogue; its address.
    QString Acquire()
    {
        std::lock_guard<std::mutex> Lock(FMutex);
        QString Name;
        {
            for (qsizetype I = 0; I < FDatabases.size() && Name.isEmpty(); ++I) {
                if (!FLent[I]) {
                    FLent[I] = true;
                    Name = FDatabases[I];
                }
            }
            if (Name.isEmpty()) {
                Name = QStringLiteral("%1%2_%3_%4")
                           .arg(qEnvironmentVariable("ZAVREX_TEST_DATABASE_PREFIX", QStringLiteral("zavtest_")),
                                QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower())
                           .arg(QCoreApplication::applicationPid())
                           .arg(FDatabases.size() + 1);
                ExecOn(TestServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name),
                                             QStringLiteral("CREATE DATABASE %1").arg(Name)});
                FDatabases.append(Name);
                FLent.append(true);
                FFresh.append(true);
            }
        }
        const QString Address = AddressOf(Name);
        TZavConnection Conn;
        Conn.SetConnectionString(ConnectionStringFor(Address));
        Conn.Open();
        const qsizetype At = FDatabases.indexOf(Name);
        if (!FFresh[At]) {
            // Whatever the last test made or renamed goes; so do its locks and sessions.
            Conn.ExecRaw(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
            Conn.ExecRaw(QStringLiteral("DROP SCHEMA public CASCADE"));
            Conn.ExecRaw(QStringLiteral("CREATE SCHEMA public"));
        }
        FFresh[At] = false;
        CreateServerCatalogue(Conn);
        return Address;
    }

    void Release(const QString &AAddress)
    {
        std::lock_guard<std::mutex> Lock(FMutex);
        for (qsizetype I = 0; I < FDatabases.size(); ++I)
            if (AddressOf(FDatabases[I]) == AAddress)
                FLent[I] = false;
    }

    // Drops every database made; at the end of the program, while QtSql still works.
    void DropAll()
    {
        std::lock_guard<std::mutex> Lock(FMutex);
        for (const QString &Name : std::as_const(FDatabases)) {
            try {
                ExecOn(TestServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name)});
            } catch (const EDatabaseError &E) {
                qWarning("could not drop the test database %s: %s", qPrintable(Name), qPrintable(E.Message()));
            }
        }
        FDatabases.clear();
        FLent.clear();
        FFresh.clear();
    }

private:
    std::mutex FMutex;
    QStringList FDatabases;
    QList<bool> FLent;
    QList<bool> FFresh;
};

// A fresh, empty borehole catalogue of the current engine, kept while the object lives.
class TTestCatalogue
{
public:
    explicit TTestCatalogue(const QString &AFileName = QStringLiteral("catalogue.accdb"))
        : TTestCatalogue(CurrentEngine(), AFileName)
    {
    }
    TTestCatalogue(TZavEngine AEngine, const QString &AFileName = QStringLiteral("catalogue.accdb"))
        : FEngine(AEngine)
    {
        if (FEngine == TZavEngine::PostgreSQL) {
            if (TestServerAddress().isEmpty())
                throw EDatabaseError(QString::fromLatin1(NoServerReason()));
            FAddress = TTestServer::Instance().Acquire();
        } else {
            FDir = std::make_unique<QTemporaryDir>();
            FAddress = QDir(FDir->path()).filePath(AFileName);
            WriteDatabaseTemplate(FAddress, BuiltinDatabaseTemplate());
        }
    }
    ~TTestCatalogue()
    {
        if (FEngine == TZavEngine::PostgreSQL)
            TTestServer::Instance().Release(FAddress);
    }
    TTestCatalogue(const TTestCatalogue &) = delete;
    TTestCatalogue &operator=(const TTestCatalogue &) = delete;

    TZavEngine Engine() const { return FEngine; }
    // What TDMBorehole::ConnectToDatabase takes: the file path or the server address.
    const QString &Address() const { return FAddress; }
    // The connection string of TZavConnection.
    QString ConnectionString() const { return ConnectionStringFor(FAddress); }
    // The folder of a file catalogue; empty on a server.
    QString Folder() const { return FDir ? FDir->path() : QString(); }
    // Runs statements of the engine's dialect as another program would.
    void Exec(const QStringList &AStatements) const { ExecOn(FAddress, AStatements); }

private:
    TZavEngine FEngine;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FAddress;
};

// The main of a test program run against the table of engines.
template <typename TTest>
int RunEngineTests(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    App.setAttribute(Qt::AA_Use96Dpi, true);
    TTest Test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int Result = QTest::qExec(&Test, argc, argv);
    TTestServer::Instance().DropAll();
    return Result;
}

#define ZAVREX_ENGINE_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        return RunEngineTests<TestObject>(argc, argv);                                                                 \
    }
