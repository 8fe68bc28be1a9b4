// Loading the dictionary set, looking codes up and searching clear texts; building the set
// from a key in the exchange form of the full key's size (target under 0.5 s).

#include "BenchMain.h"
#include "RawResource.h"
#include "SyntheticSets.h"
#include "ZAVDictionaries.h"
#include "ZavConnection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TZAVDictionaries &BuiltIn()
{
    static std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
    return *Set;
}

// The synthetic set read once, for the look-up benchmarks.
const TZAVDictionaries &FullSizeSet()
{
    static const std::unique_ptr<TZAVDictionaries> Set = [] {
        QBuffer Buf;
        Buf.setData(SyntheticFullSet());
        Buf.open(QIODevice::ReadOnly);
        auto Result = std::make_unique<TZAVDictionaries>();
        Result->Clear();
        Result->ReadData(&Buf);
        return Result;
    }();
    return *Set;
}

void BM_LoadBuiltInSetFromResource(benchmark::State &State)
{
    for (auto _ : State) {
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
        benchmark::DoNotOptimize(Set.get());
    }
}
BENCHMARK(BM_LoadBuiltInSetFromResource)->Unit(benchmark::kMicrosecond);

// Reads the set in AData from memory, again and again.
void LoadSetFrom(benchmark::State &State, const QByteArray &AData)
{
    for (auto _ : State) {
        QBuffer Buf;
        Buf.setData(AData);
        Buf.open(QIODevice::ReadOnly);
        auto Set = std::make_unique<TZAVDictionaries>();
        Set->Clear();
        Set->ReadData(&Buf);
        benchmark::DoNotOptimize(Set->Count());
        // Releasing the set is not part of loading it.
        State.PauseTiming();
        Set.reset();
        State.ResumeTiming();
    }
    State.counters["bytes"] = double(AData.size());
}

void BM_LoadFullSizeSet(benchmark::State &State)
{
    LoadSetFrom(State, SyntheticFullSet());
}
BENCHMARK(BM_LoadFullSizeSet)->Unit(benchmark::kMillisecond);

// The full-size set as a file that says its lists own nothing: the reader then keeps
// track of every element it made, to free it all the same.
QByteArray SyntheticNotOwningSet()
{
    QBuffer In;
    In.setData(SyntheticFullSet());
    In.open(QIODevice::ReadOnly);
    TZAVDictionaries Set;
    Set.Clear();
    Set.ReadData(&In);
    const auto SetOwning = [&Set](bool AValue) {
        Set.SetOwnsObjects(AValue);
        for (int I = 0; I < Set.Count(); ++I)
            Set.Dictionary(I)->SetOwnsObjects(AValue);
    };
    SetOwning(false);
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    Set.WriteData(&Out);
    SetOwning(true); // the set read above is ours to free
    return Out.data();
}

void BM_LoadNotOwningFullSizeSet(benchmark::State &State)
{
    LoadSetFrom(State, SyntheticNotOwningSet());
}
BENCHMARK(BM_LoadNotOwningFullSizeSet)->Unit(benchmark::kMillisecond);

// The same set from a file, as the program opens a dictionary file.
void BM_LoadFullSizeSetFromFile(benchmark::State &State)
{
    const QString Path = QDir(BenchWorkDir()).filePath(QStringLiteral("full_set.dic"));
    {
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly) || F.write(SyntheticFullSet()) < 0) {
            State.SkipWithError("cannot write the set file");
            return;
        }
    }
    for (auto _ : State) {
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromFile(Path);
        benchmark::DoNotOptimize(Set->Count());
        State.PauseTiming();
        Set.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFullSizeSetFromFile)->Unit(benchmark::kMillisecond);

void BM_FindInStrat(benchmark::State &State)
{
    const TZAVDict *Strat = BuiltIn().GetDictionary(wbStrat);
    const QString Code = QStringLiteral("qh");
    const QString Graded = QStringLiteral("qh3"); // falls back to the code without grade
    for (auto _ : State) {
        benchmark::DoNotOptimize(Strat->Find(Code, true));
        benchmark::DoNotOptimize(Strat->Find(Graded, true));
    }
}
BENCHMARK(BM_FindInStrat);

void BM_FindInFullSizeDictionary(benchmark::State &State)
{
    const TZAVDictionaries &Set = FullSizeSet();
    const TZAVDict *Big = Set.Dictionary(6); // 7,125 entries, as S3STRAT
    const QString Code = QStringLiteral("c04711");
    for (auto _ : State)
        benchmark::DoNotOptimize(Big->Find(Code, true));
}
BENCHMARK(BM_FindInFullSizeDictionary);

void BM_FindClearTextOverAllDictionaries(benchmark::State &State)
{
    const TZAVDictionaries &Set = BuiltIn();
    const QString Text = QStringLiteral("ton");
    for (auto _ : State) {
        qsizetype Hits = 0;
        for (int I = 0; I < Set.Count(); ++I)
            Hits += Set.Dictionary(I)->FindClearText(Text, false).size();
        benchmark::DoNotOptimize(Hits);
    }
}
BENCHMARK(BM_FindClearTextOverAllDictionaries)->Unit(benchmark::kMicrosecond);

void BM_FindClearTextFullSize(benchmark::State &State)
{
    const TZAVDictionaries &Set = FullSizeSet();
    const QString Text = QStringLiteral("t 1");
    for (auto _ : State) {
        qsizetype Hits = 0;
        for (int I = 0; I < Set.Count(); ++I)
            Hits += Set.Dictionary(I)->FindClearText(Text, false).size();
        benchmark::DoNotOptimize(Hits);
    }
}
BENCHMARK(BM_FindClearTextFullSize)->Unit(benchmark::kMillisecond);

// A key in the exchange form as SQLite: 16,368 codes in 200 types over the 21 data fields
// and "diverse", the codes stored round-robin over the types as the survey's file is.
const QString &FullSizeExchangeKey()
{
    static const QString Path = [] {
        static const char *const Fields[22] = {"PETRO", "FARBE", "KSYS",  "HSYS",  "SART",  "KALKGEH", "STRAT", "GENESE",
                                               "BGRUPPE", "ZUSATZ", "BESCHBG", "BESCHBV", "ARFACH", "KFIND", "HFIND",
                                               "BART",  "BVER",  "BZW",   "VERTR", "BLAND", "TK25",  "diverse"};
        const QString P = QDir(BenchWorkDir()).filePath(QStringLiteral("key_exchange.sqlite"));
        TZavConnection Conn;
        Conn.OpenNew(P);
        TZavTransaction T(Conn);
        Conn.ExecRaw(QStringLiteral("CREATE TABLE Schluesseltypen (Nebentypbez TEXT, Datenfeld TEXT, Langtext TEXT, "
                                    "Bemerkung TEXT)"));
        Conn.ExecRaw(QStringLiteral("CREATE TABLE Woerterbuch (Typ TEXT, Kuerzel TEXT, Klartext TEXT, Attribute TEXT, "
                                    "Stand REAL, Bemerkung TEXT)"));
        for (int I = 0; I < 200; ++I)
            Conn.ExecRaw(QStringLiteral("INSERT INTO Schluesseltypen VALUES ('Typ_%1', '%2', 'Langtext %1', NULL)")
                             .arg(I)
                             .arg(QString::fromLatin1(Fields[I % 22])));
        Conn.ExecRaw(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<16367) "
            "INSERT INTO Woerterbuch SELECT 'Typ_' || (i % 200), printf('c%05d', (i*7919) % 16368), "
            "printf('Klartext %05d [x]', i), CASE i % 5 WHEN 1 THEN 'Quant_A' WHEN 2 THEN 'quant_m,Quant_S' "
            "WHEN 3 THEN '' ELSE NULL END, 44378.0, NULL FROM n"));
        T.Commit();
        return P;
    }();
    return Path;
}

void BM_BuildSetFromExchangeKey(benchmark::State &AState)
{
    const QString &Path = FullSizeExchangeKey();
    const TZAVDictionaries &Fallback = BuiltIn();
    int Entries = 0;
    for (auto _ : AState) {
        std::unique_ptr<TZAVDictionaries> Set = BuildSetFromDB(Path, &Fallback);
        AState.PauseTiming();
        Entries = 0;
        for (int I = 0; I < Set->Count(); ++I)
            Entries += Set->Dictionary(I)->Count();
        Set.reset();
        AState.ResumeTiming();
    }
    AState.counters["entries"] = Entries;
}
BENCHMARK(BM_BuildSetFromExchangeKey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunFileBenchmarks<QCoreApplication>(argc, argv, "bench_dictionaries");
}
