// The window on large catalogues: opening 20,000 boreholes through "Öffnen..." until the
// list holds and has painted every row (target: under 0.5 s); the layer page of a
// borehole with 1,000 layers and 2,000 sublayers (target: under 0.3 s); one keystroke in
// "Petrologie" to its updated clear text (target: under 0.2 ms); one keystroke in the
// search panel to the complete result list (target: under 5 ms on a full-size set); with
// the drawn profile beside the layers, one keystroke in "B 1" of the sample catalogue to
// its redrawn profile (target: under 1 ms) and the layer page of a 200-layer borehole
// (target: at most 10 % slower than with the profile hidden).

#include "BenchMain.h"
#include "DMBorehole.h"
#include "SyntheticSets.h"
#include "DatabaseTemplate.h"
#include "LayerPage.h"
#include "MainForm.h"
#include "ProfileView.h"
#include "SampleCatalogue.h"
#include "SearchPanel.h"
#include "StartPage.h"
#include "ZAVDictionaries.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr int Boreholes = 20000;

// Stands in for the program's dialogs so nothing waits for a user. The open dialog returns Path,
// save dialogs return an empty name, queries decline, dialogs return 0 and no progress object is
// made. Any message box throws EDatabaseError carrying its heading, so an error stops the
// benchmark instead of blocking it.
class TOpenDialogs : public TZavDialogs
{
public:
    // Returned by GetOpenFileName, so it must be set before OpenDatabaseExecute runs.
    QString Path;
    QString GetSaveFileName(QWidget *, const TFileRequest &) override { return QString(); }
    QString GetOpenFileName(QWidget *, const TFileRequest &) override { return Path; }
    TButton MessageDlg(QWidget *, TMsgKind, const QString &AHeading, const QString &, int) override
    {
        throw EDatabaseError(AHeading);
    }
    bool InputQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
    bool PasswordQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
    int ExecDialog(QDialog *) override { return 0; }
    std::unique_ptr<TProgress> BeginProgress(QWidget *, const QString &) override { return nullptr; }
};

// Rewrites bench.sqlite on every call with Boreholes rows. ZCOORDE is 15+i%40, so for example i=41
// gives 16; XCOORD steps by 0.25.
QString MakeCatalogue()
{
    const QString P = QDir(BenchWorkDir()).filePath(QStringLiteral("bench.sqlite"));
    WriteDatabaseTemplate(P, BuiltinDatabaseTemplate());
    TZavConnection Conn;
    Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + P);
    Conn.Open();
    TZavTransaction T(Conn);
    Conn.ExecRaw(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                "INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,ZCOORDB,ZCOORDE,"
                                "KSYS,HSYS,TK25,BLAND) SELECT 'ZAVGEN', i, 1, 'Bohrung '||i, 'B'||i, 3400000+i*0.25, "
                                "5600000+i, 100.5, 15+i%40, 'GK3', 'NN', '7916', 'BW' FROM n")
                     .arg(Boreholes));
    T.Commit();
    return P;
}

// The dialogs and DMBorehole are installed before the window is made. The window is destroyed in
// the inner block before both are cleared again.
void BM_OpenCatalogueIntoTheList(benchmark::State &AState)
{
    auto Dialogs = std::make_unique<TOpenDialogs>();
    Dialogs->Path = MakeCatalogue();
    SetZavDialogs(std::move(Dialogs));
    TDMBorehole DM;
    DMBorehole = &DM;
    {
        TZAV3MainForm Form;
        Form.show();
        QApplication::processEvents();
        for (auto _ : AState) {
            // Every iteration reopens the same catalogue through the open command. processEvents
            // lets the list fill and paint before its row count is checked.
            Form.OpenDatabaseExecute(nullptr);
            QApplication::processEvents();
            if (Form.TabSheetStart->lvBoreholes->topLevelItemCount() != Boreholes)
                AState.SkipWithError("not every borehole listed");
        }
    }
    DMBorehole = nullptr;
    SetZavDialogs(nullptr);
}
BENCHMARK(BM_OpenCatalogueIntoTheList)->Iterations(10)->Unit(benchmark::kMillisecond);

// A catalogue whose borehole 1 has ALayers layers (1,000 unless given) of ASublayers
// sublayers each, opened in a window.
struct TLayerFixture
{
    // Not owning: SetZavDialogs takes the object, and this pointer only reaches its Path.
    TOpenDialogs *Dialogs = nullptr;
    std::unique_ptr<TDMBorehole> DM;
    std::unique_ptr<TZAV3MainForm> Form;

    // Builds the file only if it is missing, under a name carrying both counts, so each size gets
    // its own file and reuses it later. m runs 0..ASublayers, so each layer gives 1+ASublayers
    // rows: j=0 is the layer with DEPTHTO i*0.5, and j>0 are sublayers with SART 'Ls' and no
    // depth. RECID is i*3+j, so layer 1 gets 3, 4 and 5. The defaults give 1,000 × 3 = 3,000 rows.
    explicit TLayerFixture(int ALayers = 1000, int ASublayers = 2)
    {
        const QString P =
            QDir(BenchWorkDir()).filePath(QStringLiteral("layers-%1-%2.sqlite").arg(ALayers).arg(ASublayers));
        if (!QFileInfo::exists(P)) {
            WriteDatabaseTemplate(P, BuiltinDatabaseTemplate());
            TZavConnection Conn;
            Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + P);
            Conn.Open();
            TZavTransaction T(Conn);
            Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'B1')"));
            Conn.ExecRaw(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1), m(j) AS (SELECT 0 UNION ALL "
                "SELECT j+1 FROM m WHERE j<%2) INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE,"
                "DEPTHTO,PETRO,FARBE,GENESE,STRAT,SART) SELECT 'ZAVGEN', 1, i*3+j, 0, i, j, 'ERST', "
                "CASE WHEN j=0 THEN i*0.5 END, 'mS,fs2,g3,u', 'bngr', 'f', 'qh', CASE WHEN j>0 THEN 'Ls' END FROM n, m")
                             .arg(ALayers)
                             .arg(ASublayers));
            T.Commit();
        }
        auto D = std::make_unique<TOpenDialogs>();
        Dialogs = D.get();
        Dialogs->Path = P;
        SetZavDialogs(std::move(D));
        DM = std::make_unique<TDMBorehole>();
        // Points the global data module at DM before the window is made, as in the other
        // benchmarks.
        DMBorehole = DM.get();
        Form = std::make_unique<TZAV3MainForm>();
        Form->show();
        Form->OpenDatabaseExecute(nullptr);
        QApplication::processEvents();
    }
    // Teardown runs in reverse order of setup: the window first, then the global pointer, then the
    // data module, then the dialogs.
    ~TLayerFixture()
    {
        Form.reset();
        DMBorehole = nullptr;
        DM.reset();
        SetZavDialogs(nullptr);
    }
};

void BM_ShowLayersOfALongBorehole(benchmark::State &AState)
{
    TLayerFixture F;
    for (auto _ : AState) {
        F.Form->ShowLayersExecute(nullptr);
        QApplication::processEvents();
        // 3,000 is the fixture's 1,000 layers plus 2,000 sublayers.
        if (F.Form->TabSheetSchichten->lvLayers->topLevelItemCount() != 3000)
            AState.SkipWithError("not every layer listed");
        // Going back to the start page is untimed; it lets the next iteration show the layers
        // afresh.
        AState.PauseTiming();
        F.Form->BtnBackClick(nullptr);
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_ShowLayersOfALongBorehole)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInPetrology(benchmark::State &AState)
{
    TLayerFixture F;
    // With full_size=1 the petrography dictionary of the global set is grown before the layer page
    // is shown.
    if (AState.range(0) == 1)
        GrowToFullSizePetrography(ZAV_Dictionaries->GetDictionary(wbPetro));
    F.Form->ShowLayersExecute(nullptr);
    QLineEdit *Edit = F.Form->TabSheetSchichten->edtLayerPetro;
    const QString Texts[2] = {QStringLiteral("mS,fs2,g3,u4,h"), QStringLiteral("mS,fs2,g3,u4,h,")};
    int N = 0;
    // ++N % 2 yields 1, 0, 1, …, so the edit alternates between two texts and every setText is a
    // real change.
    for (auto _ : AState)
        Edit->setText(Texts[++N % 2]); // the change handler translates and sets the label
}
BENCHMARK(BM_KeystrokeInPetrology)->Arg(0)->Arg(1)->ArgNames({"full_size"})->Unit(benchmark::kMicrosecond);

void BM_KeystrokeInSearch(benchmark::State &AState)
{
    auto Dialogs = std::make_unique<TOpenDialogs>();
    SetZavDialogs(std::move(Dialogs));
    TDMBorehole DM;
    DMBorehole = &DM;
    {
        TZAV3MainForm Form;
        Form.show();
        // The window's own set goes back in place before the window goes.
        TZAVDictionaries *const Own = ZAV_Dictionaries;
        // With full_size=1 the global set is swapped for a synthetic one owned by FullSize. Own is
        // put back before the block ends, and so before FullSize is freed.
        std::unique_ptr<TZAVDictionaries> FullSize;
        if (AState.range(0) == 1) {
            QBuffer Buf;
            Buf.setData(SyntheticFullSet());
            Buf.open(QIODevice::ReadOnly);
            FullSize = std::make_unique<TZAVDictionaries>();
            FullSize->Clear();
            FullSize->ReadData(&Buf);
            ZAV_Dictionaries = FullSize.get();
        }
        // Regroups the panel from whichever set is now global.
        Form.PanelSearch->RebuildGroups(ZAV_Dictionaries);
        Form.ViewSearchPanelExecute(nullptr);
        const bool Abbr = AState.range(1) == 1;
        (Abbr ? Form.PanelSearch->rbAbbr : Form.PanelSearch->rbCleartext)->setChecked(true);
        // Each pair differs by one character, so every keystroke alternates between a shorter and
        // a longer search string.
        const std::array<QString, 2> Texts = Abbr ? std::array<QString, 2>{QStringLiteral("c0004"), QStringLiteral("c00042")}
                                                  : std::array<QString, 2>{QStringLiteral("ton"), QStringLiteral("tonn")};
        int N = 0;
        for (auto _ : AState)
            Form.PanelSearch->edtSearch->setText(Texts[size_t(++N % 2)]); // every change searches
        ZAV_Dictionaries = Own;
    }
    DMBorehole = nullptr;
    SetZavDialogs(nullptr);
}
// The layer page of a borehole of 200 layers, shown and painted; profile=0 with the profile
// hidden, for comparison.
void BM_ShowLayersWithProfile(benchmark::State &AState)
{
    // No sublayers: m yields only j=0, so the catalogue holds exactly 200 layer rows.
    TLayerFixture F(200, 0);
    TLayerPage *Page = F.Form->TabSheetSchichten;
    // Set once before the loop; profile=0 hides the view for the whole run.
    Page->ProfileView->setHidden(AState.range(0) == 0);
    for (auto _ : AState) {
        F.Form->ShowLayersExecute(nullptr);
        QApplication::processEvents(); // lays the page out and paints it
        if (Page->lvLayers->topLevelItemCount() != 200)
            AState.SkipWithError("not every layer listed");
        // The drawn layer count is checked only when the profile is shown.
        if (AState.range(0) == 1 && Page->ProfileView->Layout().LayerCount() != 200)
            AState.SkipWithError("not every layer drawn");
        AState.PauseTiming();
        F.Form->BtnBackClick(nullptr);
        // Pending events are run while timing is paused, so leftover work from going back is not
        // counted in the next iteration.
        QApplication::processEvents();
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_ShowLayersWithProfile)->Arg(0)->Arg(1)->ArgNames({"profile"})->Iterations(30)->Unit(benchmark::kMillisecond);

// One keystroke in "Petrologie" of the first layer of "B 1" in the sample catalogue, its
// clear text and the profile beside it repainted.
void BM_KeystrokeWithProfile(benchmark::State &AState)
{
    auto Dialogs = std::make_unique<TOpenDialogs>();
    Dialogs->Path = QDir(BenchWorkDir()).filePath(QStringLiteral("sample.sqlite"));
    WriteSampleCatalogue(Dialogs->Path);
    SetZavDialogs(std::move(Dialogs));
    TDMBorehole DM;
    DMBorehole = &DM;
    {
        TZAV3MainForm Form;
        // A fixed window size keeps the profile's layout the same from run to run.
        Form.resize(1229, 660);
        Form.show();
        Form.OpenDatabaseExecute(nullptr);
        QTreeWidget *Boreholes = Form.TabSheetStart->lvBoreholes;
        // Every cell of every row is searched for "B 1". If none matches, the check further down
        // skips the benchmark with an error.
        for (int I = 0; I < Boreholes->topLevelItemCount(); ++I) {
            for (int C = 0; C < Boreholes->columnCount(); ++C) {
                if (Boreholes->topLevelItem(I)->text(C) == QStringLiteral("B 1"))
                    Boreholes->setCurrentItem(Boreholes->topLevelItem(I));
            }
        }
        Form.ShowLayersExecute(nullptr);
        QApplication::processEvents();
        TLayerPage *Page = Form.TabSheetSchichten;
        if (!Page->ActiveLayer() || Page->ProfileView->Layout().LayerCount() == 0)
            AState.SkipWithError("B 1 not shown with its profile");
        // profile=0: hidden, for comparison.
        Page->ProfileView->setHidden(AState.range(0) == 0);
        // The layer's own petrography text with ",t" appended and without, so the keystrokes
        // alternate between the two.
        const QString Texts[2] = {Page->edtLayerPetro->text() + QStringLiteral(",t"), Page->edtLayerPetro->text()};
        int N = 0;
        for (auto _ : AState) {
            Page->edtLayerPetro->setText(Texts[++N % 2]);
            // repaint() paints at once rather than scheduling an update, so painting falls inside
            // the timed loop.
            Page->LblPetroClear->repaint();
            if (AState.range(0) == 1)
                Page->ProfileView->viewport()->repaint();
        }
    }
    DMBorehole = nullptr;
    SetZavDialogs(nullptr);
}
BENCHMARK(BM_KeystrokeWithProfile)->Arg(0)->Arg(1)->ArgNames({"profile"})->Unit(benchmark::kMicrosecond);

// The four combinations of full_size and abbr.
BENCHMARK(BM_KeystrokeInSearch)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"full_size", "abbr"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the window benchmarks need no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunFileBenchmarks<QApplication>(argc, argv, "bench_mainform");
}
