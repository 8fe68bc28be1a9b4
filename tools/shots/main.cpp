// zavrex-shots: the window's pages as PNG files, made offscreen on a small sample
// catalogue, at the default and at the minimum window size:
//
//   zavrex-shots OUTDIR
//
// Writes OUTDIR/<page>-default.png and OUTDIR/<page>-minimum.png on the sample catalogue,
// the export and server connect dialogs, the opened "Datei" menu and the layer record
// sheet of the first borehole (layer-sheet.pdf) and its drawn profile (profile.png), three
// boreholes side by side (side-by-side.png) and their dialog (side-by-side-dialog*.png);
// for looking at layouts without a display, and for the README's pictures (docs/); the
// pictures of the manual go to OUTDIR/handbuch/ (docs/handbuch/), and the manual window
// itself to OUTDIR/manual*.png.

#include "DMBorehole.h"
#include "DMDict.h"
#include "DetailsPage.h"
#include "LayerPage.h"
#include "ExportDialog.h"
#include "OptionsDialog.h"
#include "ServerConnectDialog.h"
#include "SideBySideDialog.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"
#include "ZavLayerSheet.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavProfileSideBySide.h"
#include "QDStreamList.h"
#include "SampleCatalogue.h"
#include "SearchPanel.h"
#include "FormZAVDict.h"
#include "MainForm.h"
#include "ManualWindow.h"
#include "StartPage.h"
#include "ZavDialogs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Answers the one open dialog with the sample catalogue.
class TSampleDialogs : public TZavDialogs
{
public:
    explicit TSampleDialogs(const QString &APath)
        : FPath(APath)
    {
    }
    QString GetSaveFileName(QWidget *, const TFileRequest &) override { return QString(); }
    QString GetOpenFileName(QWidget *, const TFileRequest &) override { return FPath; }
    TButton MessageDlg(QWidget *, TMsgKind, const QString &AHeading, const QString &AText, int) override
    {
        std::fprintf(stderr, "zavrex-shots: %s %s\n", qUtf8Printable(AHeading), qUtf8Printable(AText));
        return mbOK;
    }
    bool InputQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
    bool PasswordQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
    int ExecDialog(QDialog *) override { return 0; }
    std::unique_ptr<TProgress> BeginProgress(QWidget *, const QString &) override { return nullptr; }

private:
    QString FPath;
};

void Grab(TZAV3MainForm &AForm, const QString &AOutDir, const QString &APage)
{
    for (const auto &[Suffix, Size] : {std::pair{QStringLiteral("default"), QSize(1229, 660)},
                                       std::pair{QStringLiteral("minimum"), QSize(500, 600)}}) {
        AForm.resize(Size);
        QApplication::processEvents();
        AForm.grab().save(QDir(AOutDir).filePath(APage + u'-' + Suffix + QStringLiteral(".png")));
    }
}

// A picture of the manual (docs/handbuch/): narrower than the default window, so that it
// fits the manual's page unscaled, and in 256 colours, so that it stays small; AHeight
// cuts off an empty lower part.
void GrabForManual(TZAV3MainForm &AForm, const QString &AOutDir, const QString &AName, int AHeight = 0)
{
    const QSize Before = AForm.size();
    AForm.resize(720, 600);
    QApplication::processEvents();
    QImage Shot = AForm.grab().toImage();
    if (AHeight > 0)
        Shot = Shot.copy(0, 0, Shot.width(), std::min(AHeight, Shot.height()));
    Shot = Shot.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QDir(AOutDir).mkpath(QStringLiteral("handbuch"));
    // For PNG the quality is the inverse of the compression: 0 packs tightest.
    Shot.save(QDir(AOutDir).filePath(QStringLiteral("handbuch/%1.png").arg(AName)), "PNG", 0);
    AForm.resize(Before);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // Neither the user's settings nor a kept dictionary set: the same pictures everywhere,
    // and no recent catalogue left behind in a folder about to go.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings does not follow the test mode: a folder of its own for this run.
    QTemporaryDir SettingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.path());
    const QStringList Args = App.arguments();
    if (Args.size() != 2) {
        std::fprintf(stderr, "usage: zavrex-shots OUTDIR\n");
        return 2;
    }
    const QString OutDir = Args[1];
    QDir().mkpath(OutDir);
    InstallGermanQtTranslations();

    QTemporaryDir Work;
    const QString Path = QDir(Work.path()).filePath(QStringLiteral("Beispielkatalog.sqlite"));
    WriteSampleCatalogue(Path);
    SetZavDialogs(std::make_unique<TSampleDialogs>(Path));
    auto Dict = std::make_unique<TDMDict>();
    DMDict = Dict.get();
    auto Borehole = std::make_unique<TDMBorehole>();
    DMBorehole = Borehole.get();
    {
        TZAV3MainForm Form;
        Form.show();
        GrabForManual(Form, OutDir, QStringLiteral("ohne-katalog"), 200);
        Form.OpenDatabaseExecute(nullptr);
        Grab(Form, OutDir, QStringLiteral("start"));
        GrabForManual(Form, OutDir, QStringLiteral("startseite"));
        // The layer record sheet of the selected borehole, and the export dialog.
        if (const TZAV_Profil *B = Form.ActiveBorehole()) {
            WriteLayerSheetFile(*DMBorehole, {B->LocID(), B->Prj_ID()}, QDir(OutDir).filePath(QStringLiteral("layer-sheet.pdf")));
            const TZavProfileRecord Record = ReadProfileRecord(*DMBorehole, B->LocID(), B->Prj_ID());
            WriteProfileFile(Record.Drawn(), TZavSignatureTable::Builtin(), 100,
                             QDir(OutDir).filePath(QStringLiteral("profile.png")));
        }
        {
            // As the window shows it: for spreadsheets.
            TZavCsvFormat Format = TZavCsvFormat::ForLocale(QLocale());
            Format.GuardFormulas = true;
            TExportDialog Export(&Form, Format, true, QStringLiteral("B 1 Hofgut Mühlbach"));
            Export.show();
            QApplication::processEvents();
            Export.grab().save(QDir(OutDir).filePath(QStringLiteral("export-dialog.png")));
        }
        {
            TServerConnectDialog Connect(&Form);
            Connect.show();
            QApplication::processEvents();
            Connect.grab().save(QDir(OutDir).filePath(QStringLiteral("server-connect-dialog.png")));
        }
        {
            TOptionsDialog Options(&Form);
            Options.show();
            QApplication::processEvents();
            Options.grab().save(QDir(OutDir).filePath(QStringLiteral("options-dialog.png")));
        }
        {
            // Three boreholes side by side, as "Exportieren..." writes them, and the dialog
            // at its own size and at its smallest.
            QList<TSideBySideDialog::TEntry> Entries;
            for (TObject *Object : *Form.Boreholes()) {
                const auto *B = static_cast<const TZAV_Profil *>(Object);
                Entries.append({B->LocID(), B->Prj_ID(), B->Name()});
            }
            const TZavSignatureTable Table = TZavSignatureTable::Builtin();
            TSideBySideDialog SideBySide(Form, *DMBorehole, Entries, 0, Table, OutDir);
            for (const int Row : {2, 4})
                SideBySide.lstBoreholes->item(Row)->setCheckState(Qt::Checked);
            WriteSideBySideFile(SideBySide.Drawn(), Table, SideBySide.Denominator(),
                                QDir(OutDir).filePath(QStringLiteral("side-by-side.png")));
            SideBySide.show();
            QApplication::processEvents();
            SideBySide.grab().save(QDir(OutDir).filePath(QStringLiteral("side-by-side-dialog.png")));
            SideBySide.resize(SideBySide.minimumSizeHint());
            QApplication::processEvents();
            SideBySide.grab().save(QDir(OutDir).filePath(QStringLiteral("side-by-side-dialog-minimum.png")));
        }
        // The "Datei" menu, opened.
        if (QMenu *Datei = Form.menuBar()->actions().constFirst()->menu()) {
            Datei->popup(Form.mapToGlobal(QPoint(0, Form.menuBar()->height())));
            QApplication::processEvents();
            Datei->grab().save(QDir(OutDir).filePath(QStringLiteral("menu-datei.png")));
            Datei->hide();
        }
        Form.EditBoreholeExecute(nullptr);
        Grab(Form, OutDir, QStringLiteral("details"));
        GrabForManual(Form, OutDir, QStringLiteral("stammdaten"));
        {
            // The hints of the checks, with the values put back before the page is left.
            TDetailsPage *Details = Form.TabSheetBHDetails;
            const QString Depth = Details->edtFinalDepth->text();
            const QString EPSG = Details->edtEPSG->text();
            Details->edtFinalDepth->setText(QStringLiteral("0"));
            Details->edtEPSG->setText(QStringLiteral("25832"));
            Grab(Form, OutDir, QStringLiteral("details-hints"));
            Details->edtFinalDepth->setText(Depth);
            Details->edtEPSG->setText(EPSG);
        }
        Form.BtnBackClick(nullptr);
        Form.ShowLayersExecute(nullptr);
        Grab(Form, OutDir, QStringLiteral("layers"));
        GrabForManual(Form, OutDir, QStringLiteral("schichten"));
        // The layer page with the search panel beside it, looking up a code.
        Form.ViewSearchPanelExecute(nullptr);
        Form.PanelSearch->rbAbbr->setChecked(true);
        Form.PanelSearch->edtSearch->setText(QStringLiteral("fs"));
        Grab(Form, OutDir, QStringLiteral("layers-search"));
        GrabForManual(Form, OutDir, QStringLiteral("suchfeld"));
        Form.ViewSearchPanelExecute(nullptr);
        Form.BtnBackClick(nullptr);
        Form.ShowWaterlevelsExecute(nullptr);
        Grab(Form, OutDir, QStringLiteral("waterlevels"));
        Form.BtnBackClick(nullptr);
        Form.ShowSamplesExecute(nullptr);
        Grab(Form, OutDir, QStringLiteral("samples"));
        Form.BtnBackClick(nullptr);
        {
            // The hints of the checks: a base above the one before and a typing error,
            // shown once the layer is written back. Last of the record pages, as it
            // changes the borehole the others show.
            Form.ShowLayersExecute(nullptr);
            TLayerPage *Layers = Form.TabSheetSchichten;
            Layers->lvLayers->setCurrentItem(Layers->lvLayers->topLevelItem(1));
            Layers->edtLayerDepth->setText(QLocale().toString(0.25));
            Layers->edtLayerPetro->setText(QStringLiteral("U,fx2,t"));
            Layers->lvLayers->setCurrentItem(Layers->lvLayers->topLevelItem(0));
            Grab(Form, OutDir, QStringLiteral("layers-hints"));
            Form.BtnBackClick(nullptr);
        }
        {
            // The manual at a small size: its beginning, a page with a picture and the
            // tables of the commands and of the messages.
            TManualWindow *Manual = ShowManualWindow(&Form);
            Manual->resize(800, 600);
            const std::pair<QString, QString> Views[] = {
                {QStringLiteral("manual"), QString()},
                {QStringLiteral("manual-startseite"), QStringLiteral("startseite")},
                {QStringLiteral("manual-befehle"), QStringLiteral("befehle-und-tastenkürzel")},
                {QStringLiteral("manual-meldungen"), QStringLiteral("meldungen-und-was-zu-tun-ist")}};
            for (const auto &[Name, Anchor] : Views) {
                Manual->ManualBrowser->setSource(TManualWindow::ManualSource().resolved(QUrl(u'#' + Anchor)));
                QApplication::processEvents();
                Manual->grab().save(QDir(OutDir).filePath(Name + QStringLiteral(".png")));
            }
            // At the smallest size of the main window, pictures shrink to the page.
            Manual->resize(500, 600);
            Manual->ManualBrowser->setSource(
                TManualWindow::ManualSource().resolved(QUrl(QStringLiteral("#den-beispielkatalog-ansehen"))));
            QApplication::processEvents();
            Manual->grab().save(QDir(OutDir).filePath(QStringLiteral("manual-narrow.png")));
            Manual->close();
        }
        Form.PageControl1->setCurrentIndex(TZAV3MainForm::piDictionaries);
        Form.PageControl1Change(nullptr);
        Grab(Form, OutDir, QStringLiteral("dictionaries"));
        TFormZAVDict Dialog(Form);
        Dialog.LBoxItems->setCurrentRow(0);
        Dialog.show();
        QApplication::processEvents();
        Dialog.grab().save(QDir(OutDir).filePath(QStringLiteral("dictionaries-dialog.png")));
        // Browsing one dictionary, narrowed by the filter.
        TFormZAVDictEntries Entries(*ZAV_Dictionaries->GetDictionary(wbPetro), &Dialog);
        Entries.edtFilter->setText(QStringLiteral("sand"));
        Entries.show();
        QApplication::processEvents();
        Entries.grab().save(QDir(OutDir).filePath(QStringLiteral("dictionaries-entries.png")));
    }
    DMBorehole = nullptr;
    DMDict = nullptr;
    return 0;
}
