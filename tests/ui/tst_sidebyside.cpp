// "Profile nebeneinander..." driven through the real window and the dialog seam: where the
// command is offered and when, the boreholes ticked (the selected one at first, the start
// page's own selection untouched), the picture exported as PNG, PDF or SVG and printed, the
// open catalogue refused as target, a failed write named without leaving a file, and the
// edit of a shown page written before the boreholes are read.

#include "DetailsPage.h"
#include "LocaleGuard.h"
#include "SideBySideDialog.h"
#include "StartPage.h"
#include "WindowTestUtil.h"
#include "ZavProfileSideBySide.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The words of a PDF with the left edge and middle of their boxes, in points.
struct TWord
{
    QString Text;
    double X;
    // Y is the middle of the box's top and bottom, so with yMin 100 and yMax 110 it is 105. Words
    // on one line then agree within a point even when their glyph heights differ.
    double Y;
};

// Runs pdftotext with -bbox and writes its output to stdout ("-"). It waits up to 60 s and calls
// qFatal on a timeout or a non-zero exit, which ends the whole test run and not just one test.
// pdftotext must therefore be on the PATH. The pattern reads xMin, yMin, yMax and the text of each
// word tag and ignores xMax.
QList<TWord> PdfWords(const QString &APath)
{
    QProcess P;
    P.start(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, APath, u"-"_s});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -bbox failed");
    static const QRegularExpression Tag(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    QList<TWord> Words;
    for (const QRegularExpressionMatch &M : Tag.globalMatch(QString::fromUtf8(P.readAllStandardOutput())))
        Words.append({M.captured(4), M.captured(1).toDouble(), (M.captured(2).toDouble() + M.captured(3).toDouble()) / 2});
    return Words;
}

// Joins the words with single spaces, so a check for a phrase such as "ausgerichtet auf NN-Höhe"
// still matches when the PDF splits it into three words.
QString Joined(const QList<TWord> &AWords)
{
    QStringList Texts;
    for (const TWord &W : AWords)
        Texts.append(W.Text);
    return Texts.join(u' ');
}

// Returns the first word whose text matches exactly, or nullptr if none does. The pointer points
// into AWords, so it is valid only while that list lives.
const TWord *Word(const QList<TWord> &AWords, const QString &AText)
{
    for (const TWord &W : AWords) {
        if (W.Text == AText)
            return &W;
    }
    return nullptr;
}

// The rows of the dialog's list that are ticked, by name.
QStringList Ticked(const TSideBySideDialog &ADialog)
{
    QStringList Names;
    for (int I = 0; I < ADialog.lstBoreholes->count(); ++I) {
        if (ADialog.lstBoreholes->item(I)->checkState() == Qt::Checked)
            Names.append(ADialog.lstBoreholes->item(I)->text());
    }
    return Names;
}

// Only ever ticks a row and never unticks one. It aborts unless exactly one row carries that exact
// text, so a name that is missing or appears twice stops the run.
void Tick(TSideBySideDialog &ADialog, const QString &AName)
{
    const QList<QListWidgetItem *> Items = ADialog.lstBoreholes->findItems(AName, Qt::MatchExactly);
    if (Items.size() != 1)
        qFatal("no single row %s", qPrintable(AName));
    Items.first()->setCheckState(Qt::Checked);
}

// The three sample boreholes the tests tick. B1 is the row selected right after the sample opens.
const QString B1 = u"B 1 Hofgut Mühlbach"_s;
const QString B3 = u"RKS 3 Lehmgrube"_s;
const QString B5 = u"B 5 Kiesgrube Nord"_s;

} // namespace

class TestSideBySideDialog : public TWindowTest
{
    Q_OBJECT

private slots:
    void offeredWithBoreholes();
    void tickThreeAndExport_data();
    void tickThreeAndExport();
    void printThroughTheSeam();
    void openCatalogueIsRefused();
    void failedWriteLeavesNoFile();
    void shownEditIsWrittenFirst();

private:
    // "Beispielkatalog öffnen...": five boreholes, the first selected; the catalogue's path.
    QString OpenSample();
    // Runs "Profile nebeneinander..." with ADrive doing what the user does in the dialog.
    void RunDialog(const std::function<void(TSideBySideDialog &)> &ADrive);
};

// Queues Path as the answer to the next file dialog before triggering the command, so the sample
// catalogue is written into the test directory. The count of five rows confirms that it opened.
QString TestSideBySideDialog::OpenSample()
{
    const QString Path = FDir->filePath(u"Beispiel.sqlite"_s);
    FDialogs->FilePaths = {Path};
    CommandOf(*FForm, "OpenSampleCatalogue")->trigger();
    if (FForm->TabSheetStart->lvBoreholes->topLevelItemCount() != 5)
        qFatal("the sample catalogue did not open");
    return Path;
}

// The handler answers every modal dialog shown through the seam. Any dialog that is not the
// side-by-side dialog is rejected at once. ADrive runs while the dialog is open. The dialog is
// then rejected, so whatever it exported or printed happened from its buttons and not from its
// result. Shown proves the command really reached the dialog.
void TestSideBySideDialog::RunDialog(const std::function<void(TSideBySideDialog &)> &ADrive)
{
    bool Shown = false;
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *Dialog = qobject_cast<TSideBySideDialog *>(ADialog);
        if (!Dialog)
            return int(QDialog::Rejected);
        Shown = true;
        ADrive(*Dialog);
        return int(QDialog::Rejected);
    };
    CommandOf(*FForm, "CompareProfiles")->trigger();
    QVERIFY(Shown);
}

// Checks the enabling rule: disabled with no catalogue, still disabled with a catalogue that has
// no boreholes, and enabled once the sample's five are present.
void TestSideBySideDialog::offeredWithBoreholes()
{
    QAction *Command = CommandOf(*FForm, "CompareProfiles");
    QCOMPARE(Command->text(), u"Profile nebeneinander..."_s);
    QVERIFY(!Command->isEnabled());
    // A catalogue without boreholes has nothing to compare.
    OpenCatalogue(*FForm, *FDialogs, MakeCatalogue(FDir->path()));
    QVERIFY(!Command->isEnabled());
    OpenSample();
    QVERIFY(Command->isEnabled());
    // The start page's strip and context menu, and "Datei" after "Profil exportieren...".
    auto *Button = FForm->TabSheetStart->findChild<QToolButton *>(u"BtnCompareProfiles"_s);
    QVERIFY(Button);
    QCOMPARE(Button->defaultAction(), Command);
    QVERIFY(FForm->TabSheetStart->lvBoreholes->actions().contains(Command));
    // Takes the first menu-bar action to be "Datei".
    QMenu *Datei = FForm->menuBar()->actions().first()->menu();
    const QList<QAction *> Items = Datei->actions();
    const qsizetype At = Items.indexOf(Command);
    // At > 0 also makes sure there is an item before the command, so Items[At - 1] is valid.
    QVERIFY(At > 0);
    QCOMPARE(Items[At - 1], CommandOf(*FForm, "ExportProfile"));
}

void TestSideBySideDialog::tickThreeAndExport_data()
{
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<QByteArray>("Magic");
    // Each format is recognised by its first bytes: the PNG signature, the PDF header, and the XML
    // declaration an SVG starts with.
    QTest::newRow("PNG") << u"drei.png"_s << QByteArray("\x89PNG");
    QTest::newRow("PDF") << u"drei.pdf"_s << QByteArray("%PDF");
    QTest::newRow("SVG") << u"drei.svg"_s << QByteArray("<?xml");
}

void TestSideBySideDialog::tickThreeAndExport()
{
    QFETCH(QString, FileName);
    QFETCH(QByteArray, Magic);
    // German locale, so the decimal commas in heights and the "1:1000" scale text match the
    // expected captions.
    const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
    OpenSample();
    const QString Target = FDir->filePath(FileName);
    RunDialog([&](TSideBySideDialog &D) {
        QCOMPARE(D.objectName(), u"SideBySideDialog"_s);
        QCOMPARE(D.windowTitle(), u"Profile nebeneinander"_s);
        // The selected borehole, ticked at first; every control named, captions as buddies.
        QCOMPARE(Ticked(D), QStringList{B1});
        QCOMPARE(D.lstBoreholes->count(), 5);
        for (QWidget *W : D.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!W->objectName().isEmpty(), W->metaObject()->className());
        QCOMPARE(D.lblBoreholes->buddy(), D.lstBoreholes);
        QCOMPARE(D.lblScale->buddy(), D.cmbScale);
        QCOMPARE(D.lblPreview->buddy(), D.scrPreview);
        // Width of the preview with one column, compared below after two more columns are added.
        const QSize One = D.Preview->size();
        Tick(D, B3);
        Tick(D, B5);
        QCOMPARE(Ticked(D), (QStringList{B1, B3, B5}));
        // Drawn() holds one entry per ticked borehole, here three.
        QCOMPARE(D.Drawn().size(), 3);
        // Redrawn with three columns: wider.
        QVERIFY2(D.Preview->width() > One.width(), qPrintable(u"%1 %2"_s.arg(One.width()).arg(D.Preview->width())));
        // Heights 312,45 m to 142,8 m NN fit at 1:1000.
        QCOMPARE(D.cmbScale->currentText(), u"1:1000"_s);
        // The start page keeps its one selected row.
        QCOMPARE(FForm->TabSheetStart->lvBoreholes->selectedItems().size(), 1);
        // The target must be queued before the click, because the export button asks the save
        // dialog for its path.
        FDialogs->FilePaths = {Target};
        D.btnExport->click();
    });
    const TScriptedDialogs::TShown &Save = FDialogs->Shown.last();
    QCOMPARE(Save.Kind, u"save"_s);
    QCOMPARE(Save.Request.Filters.size(), 3);
    // The suggested file name is built from the ticked names in list order. It ends in ".pdf"
    // whatever format is then chosen.
    QVERIFY2(QFileInfo(Save.Request.Directory).fileName().startsWith(u"Profile B 1 Hofgut Mühlbach, RKS 3"_s),
             qPrintable(Save.Request.Directory));
    QVERIFY(QFileInfo(Save.Request.Directory).fileName().endsWith(u".pdf"_s));
    QCOMPARE(FDialogs->Messages(), QStringList());
    QVERIFY(FileBytes(Target).startsWith(Magic));
    if (FileName.endsWith(u".pdf"_s)) {
        const QList<TWord> Words = PdfWords(Target);
        const QString Text = Joined(Words);
        QVERIFY2(Text.contains(u"ausgerichtet auf NN-Höhe"_s), qPrintable(Text));
        // The names above their columns, left to right in the list's order.
        const TWord *Hofgut = Word(Words, u"Hofgut"_s);
        const TWord *Lehmgrube = Word(Words, u"Lehmgrube"_s);
        const TWord *Kiesgrube = Word(Words, u"Kiesgrube"_s);
        QVERIFY2(Hofgut && Lehmgrube && Kiesgrube, qPrintable(Text));
        // X grows from Hofgut to Lehmgrube to Kiesgrube, matching the order B1, B3, B5. Y agreeing
        // within 1 pt puts the three names on one line above their columns.
        QVERIFY(Hofgut->X < Lehmgrube->X && Lehmgrube->X < Kiesgrube->X);
        QVERIFY(std::abs(Hofgut->Y - Lehmgrube->Y) < 1 && std::abs(Lehmgrube->Y - Kiesgrube->Y) < 1);
    } else if (FileName.endsWith(u".png"_s)) {
        const QImage Image(Target);
        QVERIFY(!Image.isNull());
        // A loose bound only: the picture must not be extremely tall and narrow.
        QVERIFY(Image.width() > Image.height() / 4);
    }
}

// The same handler serves two dialogs. It is called again for the print dialog while the
// side-by-side dialog's handler is still running inside btnPrint's click. The print dialog is
// accepted after its printer is pointed at a PDF file, so the printed text can be read back.
void TestSideBySideDialog::printThroughTheSeam()
{
    OpenSample();
    const QString Pdf = FDir->filePath(u"gedruckt.pdf"_s);
    QString PrintTitle;
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        if (auto *Print = qobject_cast<QPrintDialog *>(ADialog)) {
            PrintTitle = Print->objectName();
            // The printer of this test is a PDF file.
            Print->printer()->setOutputFormat(QPrinter::PdfFormat);
            Print->printer()->setOutputFileName(Pdf);
            return int(QDialog::Accepted);
        }
        auto *Dialog = qobject_cast<TSideBySideDialog *>(ADialog);
        if (!Dialog)
            return int(QDialog::Rejected);
        // B1 is already ticked and B5 is added, so both names must appear in the printout.
        Tick(*Dialog, B5);
        Dialog->btnPrint->click();
        return int(QDialog::Rejected);
    };
    CommandOf(*FForm, "CompareProfiles")->trigger();
    QCOMPARE(PrintTitle, u"SideBySidePrintDialog"_s);
    QCOMPARE(FDialogs->Messages(), QStringList());
    const QString Text = Joined(PdfWords(Pdf));
    for (const char *Name : {"Hofgut", "Kiesgrube", "nebeneinander"})
        QVERIFY2(Text.contains(QString::fromLatin1(Name)), qPrintable(Text));
}

// Picking the open catalogue file as the export target must give an error whose heading names its
// native path. The file must stay byte for byte the same, the directory must gain or lose nothing,
// and the catalogue must stay open with five rows.
void TestSideBySideDialog::openCatalogueIsRefused()
{
    const QString Catalogue = OpenSample();
    const QByteArray Before = FileBytes(Catalogue);
    // Hidden and system files are listed too, so a leftover temporary or lock file would change
    // the listing.
    const QStringList Files = QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    RunDialog([&](TSideBySideDialog &D) {
        Tick(D, B3);
        FDialogs->FilePaths = {Catalogue};
        D.btnExport->click();
    });
    QCOMPARE(FDialogs->Shown.last().Kind, u"message"_s);
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    QCOMPARE(FDialogs->Shown.last().Heading, u"„%1“ wird nicht überschrieben"_s.arg(QDir::toNativeSeparators(Catalogue)));
    QVERIFY(FileBytes(Catalogue) == Before);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), Files);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 5);
}

void TestSideBySideDialog::failedWriteLeavesNoFile()
{
    OpenSample();
    // The directory "fehlt" does not exist, so the write fails.
    const QString Target = FDir->filePath(u"fehlt/nebeneinander.pdf"_s);
    const QStringList Files = QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    RunDialog([&](TSideBySideDialog &D) {
        FDialogs->FilePaths = {Target};
        D.btnExport->click();
        // The dialog stays usable after the message.
        QVERIFY(D.btnExport->isEnabled());
    });
    const TScriptedDialogs::TShown &Message = FDialogs->Shown.last();
    QCOMPARE(Message.Kind, u"message"_s);
    QCOMPARE(Message.MsgKind, TZavDialogs::mkError);
    // The path may appear in either the heading or the text of the message.
    QVERIFY2((Message.Heading + Message.Text).contains(Target), qPrintable(Message.Heading));
    QVERIFY(!QFileInfo::exists(Target));
    // AllEntries also catches a directory the failed export might have created.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), Files);
}

// The name on the details page is changed without saving. Opening the dialog must write that
// pending edit first, so the list and the drawing both show the new name.
void TestSideBySideDialog::shownEditIsWrittenFirst()
{
    OpenSample();
    CommandOf(*FForm, "EditBorehole")->trigger();
    FForm->TabSheetBHDetails->edtName->setText(u"B 1 neu vermessen"_s);
    RunDialog([&](TSideBySideDialog &D) {
        QCOMPARE(Ticked(D), QStringList{u"B 1 neu vermessen"_s});
        QCOMPARE(D.Drawn().size(), 1);
        QCOMPARE(D.Drawn().first().Borehole->Name(), u"B 1 neu vermessen"_s);
    });
    // After the command the main form is back on the start page.
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
}

QTEST_MAIN(TestSideBySideDialog)
#include "tst_sidebyside.moc"
