// Exports of a large catalogue: 20,000 boreholes with 10 layers each, their codes drawn
// from a few dozen real code strings (target: the layers with clear texts to CSV in under
// 3 s), and one layer record sheet of a borehole with 200 layers.

#include "BenchMain.h"
#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "ZAVDictionaries.h"
#include "ZavCsvExport.h"
#include "ZavDatabaseError.h"
#include "ZavLayerSheet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// LOCIDs 1 to 20,000 in S3STAMM; with LayersPerBorehole the cross join of n and m in Catalogue
// yields 200,000 rows in S3SCHDAT.
constexpr int Boreholes = 20000;
constexpr int LayersPerBorehole = 10;

// Code strings as layer records carry them; each layer takes one of each by its number.
const char *const Petro[] = {"mS,fs2,g", "U,t,fs", "G,s,u'", "fS,ms", "T,u", "Mu,h", "X,g,s", "mS,gs,fg'",
                             "U,fs',t'", "Lö", "S,g'", "fS,u2", "G,x,s"};
const char *const Farbe[] = {"bn", "gr", "hbn", "dgr", "ge", "bnge", "rt", "ol", "sw"};
const char *const Strat[] = {"qh", "qw", "qp", "tmi", "jo", "kmSt", "ro"};
const char *const Genese[] = {"f", "g", "l", "a", "y", "pl"};

// Builds an SQL CASE that picks one of AItems by (i*7+j*3) % ACount. It only works inside a query
// whose CTEs define i (borehole) and j (layer). Example with the 13 Petro strings: i=1, j=2 gives
// 13 % 13 = 0, so "mS,fs2,g". Single quotes are doubled, so "u'" becomes 'u'''.
QString Choices(const char *const *AItems, int ACount)
{
    QStringList Cases;
    for (int I = 0; I < ACount; ++I)
        Cases.append(QStringLiteral("WHEN %1 THEN '%2'").arg(I).arg(QString::fromLatin1(AItems[I]).replace(u'\'', QStringLiteral("''"))));
    return QStringLiteral("CASE ((i*7+j*3) % %1) %2 END").arg(ACount).arg(Cases.join(u' '));
}

// The static local builds export.sqlite once per process from the built-in template and fills it
// in one transaction. Later calls only return the path, so every benchmark here shares the same
// file.
const QString &Catalogue()
{
    static const QString Path = [] {
        const QString P = QDir(BenchWorkDir()).filePath(QStringLiteral("export.sqlite"));
        WriteDatabaseTemplate(P, BuiltinDatabaseTemplate());
        TZavConnection Conn;
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + P);
        Conn.Open();
        TZavTransaction T(Conn);
        // A shared CTE prefix. The S3STAMM insert reads only n, while the S3SCHDAT insert
        // cross-joins n and m.
        const QString Numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1), "
                                               "m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<%2) ")
                                    .arg(Boreholes)
                                    .arg(LayersPerBorehole);
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,YCOORD,ZCOORDB,ZCOORDE,KSYS,HSYS,BLAND) ") +
                     Numbers +
                     QStringLiteral("SELECT 'ZAVGEN', i, 1, 'Bohrung '||i, 3400000+i, 5600000+i, 100.5, 15, 'GK3', 'NN', 'BW' FROM n"));
        // DEPTHTO is j*1.5, so layer 10 ends at 15 m, the ZCOORDE given to every borehole above.
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT,GENESE,ZUSATZ) ") +
                     Numbers +
                     QStringLiteral("SELECT 'ZAVGEN', i, j, 0, j, 0, j*1.5, %1, %2, %3, %4, 'Bemerkung '||j FROM n, m")
                         .arg(Choices(Petro, std::size(Petro)), Choices(Farbe, std::size(Farbe)),
                              Choices(Strat, std::size(Strat)), Choices(Genese, std::size(Genese))));
        T.Commit();
        return P;
    }();
    return Path;
}

// Throws rather than returning null, so a catalogue that cannot be opened stops the benchmark at
// setup.
std::unique_ptr<TDMBorehole> Connected()
{
    auto DM = std::make_unique<TDMBorehole>();
    if (!DM->ConnectToDatabase(Catalogue()))
        throw EDatabaseError(QStringLiteral("cannot connect to the catalogue"));
    return DM;
}

// Fills the global set only when it is empty and releases ownership to it. The set stays for the
// whole process and is shared by every benchmark that calls this.
void LoadBuiltinSet()
{
    if (!ZAV_Dictionaries)
        ZAV_Dictionaries = LoadDictionariesFromResource().release();
}

// The whole layer table with clear texts into a file, as "Bohrungen exportieren..." does.
void BM_ExportLayersCsv(benchmark::State &AState)
{
    LoadBuiltinSet();
    auto DM = Connected();
    const QString Out = QDir(BenchWorkDir()).filePath(QStringLiteral("layers.csv"));
    qint64 Rows = 0;
    // Each iteration overwrites the same file, and Rows keeps the count of the last run only.
    for (auto _ : AState)
        Rows = ExportCsvFile(*DM, TZavExportKind::Layers, TZavCsvFormat::ForLocale(QLocale(QLocale::German)), Out);
    AState.counters["rows"] = double(Rows);
    // Read from the file left on disk after the loop, so it is the size of a single export.
    AState.counters["MB"] = double(QFile(Out).size()) / 1e6;
}
BENCHMARK(BM_ExportLayersCsv)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportBoreholesCsv(benchmark::State &AState)
{
    LoadBuiltinSet();
    auto DM = Connected();
    for (auto _ : AState) {
        // The buffer is dropped at the end of each iteration, so only writing into memory is timed
        // and no disk is involved.
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        WriteCsvExport(*DM, TZavExportKind::Boreholes, TZavCsvFormat::ForLocale(QLocale(QLocale::German)), Buffer);
    }
}
BENCHMARK(BM_ExportBoreholesCsv)->Iterations(3)->Unit(benchmark::kMillisecond);

// A sheet of 200 layers: about eight pages.
void BM_LayerSheet200(benchmark::State &AState)
{
    LoadBuiltinSet();
    auto DM = Connected();
    // LOCID 30000 lies outside 1 to 20,000, so this borehole never clashes with the catalogue's
    // rows.
    DM->ConnBorehole.ExecRaw(QStringLiteral(
        "INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN', 30000, 1, 'Tiefbohrung')"));
    DM->ConnBorehole.ExecRaw(QStringLiteral(
        "WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<200) "
        "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT) "
        "SELECT 'ZAVGEN', 30000, j, 0, j, 0, j*0.5, 'mS,fs2,g', 'bn', 'qh' FROM m"));
    int Pages = 0;
    for (auto _ : AState) {
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Pages = WriteLayerSheet(*DM, {30000, QStringLiteral("ZAVGEN")}, Buffer);
    }
    AState.counters["pages"] = Pages;
    // Removing the rows again keeps the shared catalogue as Catalogue built it, for the other
    // benchmarks in the same process.
    DM->ConnBorehole.ExecRaw(QStringLiteral("DELETE FROM S3SCHDAT WHERE LOCID=30000"));
    DM->ConnBorehole.ExecRaw(QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=30000"));
}
BENCHMARK(BM_LayerSheet200)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunFileBenchmarks<QGuiApplication>(argc, argv, "bench_export");
}
