// A server catalogue under load, on the server ZAVREX_TEST_POSTGRESQL names (a superuser's
// postgresql:// address; run-tests.sh starts one): 4 client processes, each adding 500
// boreholes with 10 layers through the data module at the same time - every row must
// arrive and no identifier come twice - with the adds per second; and the borehole list
// of 20,000 boreholes read over the server (target: under 1 s). Without that variable the
// program says so and measures nothing.

#include "DMBorehole.h"
#include "ServerCatalogue.h"
#include "ZavDatabaseError.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Together these give 2000 boreholes and 20,000 layers per run of the client benchmark.
constexpr int Clients = 4;
constexpr int BoreholesPerClient = 500;
constexpr int LayersPerBorehole = 10;
constexpr int ListBoreholes = 20000;
// A process started with this argument, followed by a catalogue address, runs as a client rather
// than as the benchmark.
const char ClientFlag[] = "--zavrex-client=";

// Empty when the variable is unset; main then measures nothing.
QString ServerAddress()
{
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

// The prefix comes from the environment (default "zavtest_") and is followed by the process id,
// e.g. "zavtest_bench_clients_12345", so runs side by side do not share a database.
QString DatabaseName(const char *AName)
{
    return QStringLiteral("%1bench_%2_%3")
        .arg(qEnvironmentVariable("ZAVREX_TEST_DATABASE_PREFIX", QStringLiteral("zavtest_")), QString::fromLatin1(AName))
        .arg(QCoreApplication::applicationPid());
}

QString AddressOf(const QString &ADatabase)
{
    // Only the path of the server address is replaced, so the user, host and port stay:
    // ".../postgres" becomes ".../zavtest_bench_list_12345".
    QUrl Url(ServerAddress());
    Url.setPath(u'/' + ADatabase);
    return Url.toString();
}

// Each call opens its own connection and runs the statements one after another, in the given
// order.
void Exec(const QString &AAddress, const QStringList &AStatements)
{
    TZavConnection Conn;
    Conn.SetConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=") + AAddress);
    Conn.Open();
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
}

// A new database on the server with an empty catalogue; dropped with the object.
class TServerCatalogue
{
public:
    explicit TServerCatalogue(const char *AName)
        : FName(DatabaseName(AName))
    {
        // A leftover database of the same name is dropped first; FORCE ends any sessions still
        // connected to it.
        Exec(ServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName),
                               QStringLiteral("CREATE DATABASE %1").arg(FName)});
        // The tables are created over a connection to the new database, not the server's default
        // one.
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=") + Address());
        Conn.Open();
        CreateServerCatalogue(Conn);
    }
    ~TServerCatalogue()
    {
        // An exception escaping a destructor would end the program, so a failed drop is only
        // reported.
        try {
            Exec(ServerAddress(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName)});
        } catch (const EDatabaseError &E) {
            std::fprintf(stderr, "bench_server: %s\n", E.what());
        }
    }
    QString Address() const { return AddressOf(FName); }

private:
    QString FName;
};

// Reads the first column of the first row; used for the counts and maxima below.
int QueryInt(TDMBorehole &ADM, const QString &AStatement)
{
    TZavQuery Q(ADM.ConnBorehole);
    Q.SetSQL(AStatement);
    Q.Open();
    return Q.Fields(0).AsInteger();
}

// One client process: its boreholes and their layers, as a geologist adds them.
int RunClient(const QString &AAddress)
{
    TDMBorehole DM;
    if (!DM.ConnectToDatabase(AAddress)) {
        std::fprintf(stderr, "client: %s\n", qPrintable(DM.ConnectError()));
        return 1;
    }
    try {
        for (int B = 0; B < BoreholesPerClient; ++B) {
            // Each layer goes to the borehole just added, under the identifier the data module
            // allocated.
            const int LocID = DM.AddBorehole();
            for (int L = 0; L < LayersPerBorehole; ++L)
                DM.AddLayer(LocID, QStringLiteral("ZAVGEN"));
        }
    } catch (const EDatabaseError &E) {
        std::fprintf(stderr, "client: %s\n", E.what());
        return 1;
    }
    return 0;
}

void BM_FourClientsAdding(benchmark::State &AState)
{
    for (auto _ : AState) {
        // Every iteration starts from a fresh, empty catalogue.
        TServerCatalogue Catalogue("clients");
        std::vector<std::unique_ptr<QProcess>> Processes;
        const auto Start = std::chrono::steady_clock::now();
        for (int C = 0; C < Clients; ++C) {
            auto P = std::make_unique<QProcess>();
            P->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program with the client flag; main sends it to RunClient.
            P->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ClientFlag) + Catalogue.Address()});
            Processes.push_back(std::move(P));
        }
        bool Ok = true;
        for (auto &P : Processes)
            Ok = P->waitForFinished(600000) && P->exitStatus() == QProcess::NormalExit && P->exitCode() == 0 && Ok;
        // Measured from the first start to the last finish, process start-up included.
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        AState.SetIterationTime(Seconds);
        if (!Ok) {
            AState.SkipWithError("a client failed");
            break;
        }

        TDMBorehole DM;
        if (!DM.ConnectToDatabase(Catalogue.Address())) {
            AState.SkipWithError("cannot connect to check the rows");
            break;
        }
        const int Boreholes = Clients * BoreholesPerClient;
        const int Layers = Boreholes * LayersPerBorehole;
        // 2000 master rows with 2000 distinct LOCIDs and a maximum of 2000 mean no identifier was
        // given twice, and with positive identifiers none was skipped. The layer checks ask for
        // 20,000 distinct (LOCID, RECID) pairs and exactly 10 layers numbered up to 10 on each
        // borehole.
        const bool Complete =
            QueryInt(DM, QStringLiteral("SELECT COUNT(*) FROM S3STAMM")) == Boreholes
            && QueryInt(DM, QStringLiteral("SELECT COUNT(DISTINCT LOCID) FROM S3STAMM")) == Boreholes
            && QueryInt(DM, QStringLiteral("SELECT MAX(LOCID) FROM S3STAMM")) == Boreholes
            && QueryInt(DM, QStringLiteral("SELECT COUNT(*) FROM S3SCHDAT")) == Layers
            && QueryInt(DM, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT LOCID, RECID FROM S3SCHDAT) K")) == Layers
            && QueryInt(DM, QStringLiteral("SELECT COUNT(*) FROM (SELECT LOCID FROM S3SCHDAT GROUP BY LOCID "
                                           "HAVING COUNT(*) = %1 AND MAX(RECID) = %1) K").arg(LayersPerBorehole)) == Boreholes;
        if (!Complete) {
            AState.SkipWithError("rows lost or identifiers given twice");
            break;
        }
        // Example: 22,000 rows added in 11 s give 2000 adds per second.
        AState.counters["adds_per_s"] = double(Boreholes + Layers) / Seconds;
        AState.counters["boreholes_per_s"] = double(Boreholes) / Seconds;
    }
}
// One iteration timed by hand, reported in seconds.
BENCHMARK(BM_FourClientsAdding)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_OpenTblBorehole20000(benchmark::State &AState)
{
    TServerCatalogue Catalogue("list");
    // generate_series fills 20,000 master rows in one statement. ANALYZE refreshes the planner's
    // statistics, so the list query is planned for the table's real size.
    Exec(Catalogue.Address(),
         {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,ZCOORDB,ZCOORDE,KSYS,HSYS,EPSG) "
                         "SELECT 'ZAVGEN', i, 1, 'Bohrung ' || i, 'B' || i, 3400000 + i, 5600000 + i, 100.5, 15, 'GK3', 'NN', 31467 "
                         "FROM generate_series(1, %1) AS i")
              .arg(ListBoreholes),
          QStringLiteral("ANALYZE")});
    TDMBorehole DM;
    if (!DM.ConnectToDatabase(Catalogue.Address())) {
        AState.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : AState) {
        DM.OpenTblBorehole();
        // A short list would make the timing meaningless, so it stops the measurement.
        if (DM.QyStamm.RecordCount() != ListBoreholes) {
            AState.SkipWithError("rows missing from the list");
            break;
        }
    }
}
// Iterations repeat until at least 2 seconds have been measured.
BENCHMARK(BM_OpenTblBorehole20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Clients are recognised before benchmark::Initialize, which would report the client flag as
    // an unrecognised argument.
    for (int I = 1; I < argc; ++I) {
        if (std::strncmp(argv[I], ClientFlag, std::strlen(ClientFlag)) == 0) {
            QCoreApplication App(argc, argv);
            return RunClient(QString::fromUtf8(argv[I] + std::strlen(ClientFlag)));
        }
    }
    QCoreApplication App(argc, argv);
    // Initialize removes the arguments it understands from argv; anything left over is reported,
    // and the program then exits with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Exits with status 0, so a test run without a server does not fail.
    if (ServerAddress().isEmpty()) {
        std::printf("bench_server: ZAVREX_TEST_POSTGRESQL is not set, no PostgreSQL server to measure; skipped\n");
        return 0;
    }
    try {
        // A database error from setting up a catalogue ends the whole run with status 1.
        benchmark::RunSpecifiedBenchmarks();
    } catch (const EDatabaseError &E) {
        std::fprintf(stderr, "bench_server: %s\n", E.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
