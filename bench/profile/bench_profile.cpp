// Painting the drawn column onto an image, as a window's paint event does. Targets: a
// 200-layer borehole in under 6 ms, "B 1" of the sample catalogue in under 1 ms.

#include "BenchMain.h"
#include "DMBorehole.h"
#include "SampleCatalogue.h"
#include "ZAVDictionaries.h"
#include "ZavProfilePainter.h"
#include "ZavProfileRecord.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

void LoadBuiltinSet()
{
    if (!ZAV_Dictionaries)
        ZAV_Dictionaries = LoadDictionariesFromResource().release();
}

// 200 layers of 0.5 m with codes as real records carry them, a sublayer every tenth,
// water levels and samples.
std::unique_ptr<TZAV_Profil> Borehole200()
{
    static const char *const Petro[] = {"mS,fs2,g", "U,t,fs", "G,s,u2", "T,u", "^k", "Mu,h", "X,g,s", "^s", "fS,ms", "H,u"};
    static const char *const Farbe[] = {"bn", "gr", "hbn", "dgr", "ge", "ol"};
    auto B = std::make_unique<TZAV_Profil>();
    B->SetName(QStringLiteral("Tiefbohrung"));
    for (int I = 0; I < 200; ++I) {
        auto *L = new TZAV_Layer((I + 1) * 0.5);
        L->SetPetro(QString::fromLatin1(Petro[I % 10]));
        L->SetFarbe(QString::fromLatin1(Farbe[I % 6]));
        L->SetStrat(QStringLiteral("qh"));
        if (I % 10 == 0) {
            auto *S = new TZAV_SubLayer;
            S->SetPetro(QStringLiteral("X"));
            L->SubLayers()->Add(S);
        }
        B->Add(L);
    }
    for (int I = 0; I < 5; ++I) {
        auto *W = new TZAV_Groundwater;
        W->SetDepth(10 + I * 15);
        W->SetGWR(9.5 + I * 15);
        W->SetDateMeasured(45413 + I);
        B->Waterlevels()->Add(W);
        auto *S = new TZAV_Sample;
        S->SetName(QStringLiteral("P%1").arg(I + 1));
        S->SetTopDepth(5 + I * 20);
        S->SetBottomDepth(5.5 + I * 20);
        B->Samples()->Add(S);
    }
    return B;
}

// Paints ABorehole whole at AScale onto an image of the layout's size, at 96 dpi.
void PaintWhole(benchmark::State &AState, const TZavDrawnBorehole &ABorehole, double ADenominator)
{
    const TZavSignatureTable Table = TZavSignatureTable::Builtin();
    const auto [From, To] = TZavProfileLayout::FullRange(ABorehole);
    const TZavProfileLayout Layout(ABorehole, {ADenominator, 96 / 25.4}, From, To);
    QImage Image(int(std::ceil(Layout.Bounds().width())), int(std::ceil(Layout.Bounds().height())),
                 QImage::Format_ARGB32_Premultiplied);
    Image.setDotsPerMeterX(3780);
    Image.setDotsPerMeterY(3780);
    Image.fill(Qt::white);
    const TZavProfilePainter Painter(Table);
    for (auto _ : AState) {
        QPainter P(&Image);
        Painter.Paint(P, Layout, {3, -1, -1});
    }
    AState.counters["px"] = double(Image.width()) * Image.height();
}

// The whole 200-layer borehole in a window 1,000 pixels high (1:378).
void BM_Paint200LayersWindow(benchmark::State &AState)
{
    LoadBuiltinSet();
    const auto B = Borehole200();
    PaintWhole(AState, {B.get(), 250.0, 100.0}, 378);
}
BENCHMARK(BM_Paint200LayersWindow)->Unit(benchmark::kMillisecond);

// The same at 1:100: a picture a metre tall.
void BM_Paint200Layers100(benchmark::State &AState)
{
    LoadBuiltinSet();
    const auto B = Borehole200();
    PaintWhole(AState, {B.get(), 250.0, 100.0}, 100);
}
BENCHMARK(BM_Paint200Layers100)->Unit(benchmark::kMillisecond);

// "B 1" of the sample catalogue, read from a written copy, at 1:100.
void BM_PaintSampleB1(benchmark::State &AState)
{
    LoadBuiltinSet();
    const QString Path = QDir(BenchWorkDir()).filePath(QStringLiteral("Beispielkatalog.sqlite"));
    WriteSampleCatalogue(Path);
    TDMBorehole DM;
    if (!DM.ConnectToDatabase(Path))
        throw EDatabaseError(QStringLiteral("cannot connect to the sample catalogue"));
    const TZavProfileRecord Record = ReadProfileRecord(DM, 1, QStringLiteral("ZAVGEN"));
    PaintWhole(AState, Record.Drawn(), 100);
}
BENCHMARK(BM_PaintSampleB1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Painting needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunFileBenchmarks<QGuiApplication>(argc, argv, "bench_profile");
}
