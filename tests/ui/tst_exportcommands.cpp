// "Schichtenverzeichnis drucken..." and "Bohrungen exportieren..." driven through the real
// window: what the dialogs ask, the files written, the edit of a shown page written first,
// and a failure named in a message that leaves no file.

#include "DetailsPage.h"
#include "ExportDialog.h"
#include "LocaleGuard.h"
#include "StartPage.h"
#include "WindowTestUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString PdfText(const QString &APath)
{
    QProcess P;
    P.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, APath, u"-"_s});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(P.readAllStandardOutput()).simplified();
}

} // namespace

class TestExportCommands : public TWindowTest
{
    Q_OBJECT

private slots:
    void commandsNeedACatalogue();
    void printSheetOfTheSelectedBorehole();
    void printWritesTheShownEditFirst();
    void exportChoosesKindAndScope_data();
    void exportChoosesKindAndScope();
    void failedExportIsNamedAndLeavesNoFile();
    void writingOverTheOpenCatalogueIsRefused_data();
    void writingOverTheOpenCatalogueIsRefused();

private:
    QString OpenTwoBoreholes();
};

QString TestExportCommands::OpenTwoBoreholes()
{
    const QString Path = MakeCatalogue(
        FDir->path(),
        {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,ZCOORDE) VALUES ('ZAVGEN',1,1,'B1',10)"_s,
         u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',2,1,'Brunnen Süd')"_s,
         u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES ('ZAVGEN',1,1,0,1,0,2.5,'mS,fs2,g')"_s,
         u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES ('ZAVGEN',2,1,0,1,0,4,'T,u')"_s});
    OpenCatalogue(*FForm, *FDialogs, Path);
    return Path;
}

void TestExportCommands::commandsNeedACatalogue()
{
    QVERIFY(!CommandOf(*FForm, "PrintLayerSheet")->isEnabled());
    QVERIFY(!CommandOf(*FForm, "ExportBoreholes")->isEnabled());
    OpenTwoBoreholes();
    QVERIFY(CommandOf(*FForm, "PrintLayerSheet")->isEnabled());
    QVERIFY(CommandOf(*FForm, "ExportBoreholes")->isEnabled());
    // Both are offered in the borehole list's context menu.
    const QList<QAction *> Menu = FForm->TabSheetStart->lvBoreholes->actions();
    QVERIFY(Menu.contains(CommandOf(*FForm, "PrintLayerSheet")));
    QVERIFY(Menu.contains(CommandOf(*FForm, "ExportBoreholes")));
}

void TestExportCommands::printSheetOfTheSelectedBorehole()
{
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    OpenTwoBoreholes();
    const QString Pdf = QDir(FDir->path()).filePath(u"B1.pdf"_s);
    // Cancelled: nothing written.
    FDialogs->FilePaths = {QString()};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    QVERIFY(!QFileInfo::exists(Pdf));
    QCOMPARE(FDialogs->Shown.last().Kind, u"save"_s);
    QCOMPARE(FDialogs->Shown.last().Heading, u"Schichtenverzeichnis speichern"_s);
    QVERIFY(FDialogs->Shown.last().Request.Directory.endsWith(u"Schichtenverzeichnis B1.pdf"_s));

    FDialogs->FilePaths = {Pdf};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    QVERIFY(FileBytes(Pdf).startsWith("%PDF"));
    const QString Text = PdfText(Pdf);
    QVERIFY2(Text.contains(u"Mittelsand, schwach feinsandig, kiesig"_s), qPrintable(Text));
    QVERIFY(Text.contains(u"2,50"_s));
    QVERIFY(!Text.contains(u"Brunnen Süd"_s));
}

void TestExportCommands::printWritesTheShownEditFirst()
{
    OpenTwoBoreholes();
    CommandOf(*FForm, "EditBorehole")->trigger();
    FForm->TabSheetBHDetails->edtName->setText(u"B1 neu vermessen"_s);
    const QString Pdf = QDir(FDir->path()).filePath(u"neu.pdf"_s);
    FDialogs->FilePaths = {Pdf};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(PdfText(Pdf).contains(u"B1 neu vermessen"_s));
}

void TestExportCommands::exportChoosesKindAndScope_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("onlySelected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("de_DE, all boreholes")
        << QLocale(QLocale::German, QLocale::Germany) << false
        << u"1;ZAVGEN;B1;1;1;0;0;2,5|2;ZAVGEN;Brunnen Süd;1;1;0;0;4"_s;
    QTest::newRow("en_US, the selected one") << QLocale(QLocale::English, QLocale::UnitedStates) << true
                                             << u"1,ZAVGEN,B1,1,1,0,0,2.5"_s;
}

void TestExportCommands::exportChoosesKindAndScope()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, onlySelected);
    QFETCH(QString, expected);
    const TLocaleGuard Guard(locale);
    OpenTwoBoreholes();
    QString FormatShown;
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *Dialog = qobject_cast<TExportDialog *>(ADialog);
        if (!Dialog)
            return int(QDialog::Rejected);
        FormatShown = Dialog->lblExportFormat->text();
        Dialog->cmbExportKind->setCurrentIndex(Dialog->cmbExportKind->findText(u"Schichten"_s));
        (onlySelected ? Dialog->rbExportSelected : Dialog->rbExportAll)->setChecked(true);
        return int(QDialog::Accepted);
    };
    const QString Csv = QDir(FDir->path()).filePath(u"Schichten.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    const TZavCsvFormat Format = TZavCsvFormat::ForLocale(locale);
    QVERIFY2(FormatShown.contains(Format.Description()), qPrintable(FormatShown));

    QVERIFY(FileBytes(Csv).startsWith("\xEF\xBB\xBFLOCID"));
    QStringList Lines = QString::fromUtf8(FileBytes(Csv)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QVERIFY(Lines.size() >= 2);
    Lines.removeFirst();
    // The first eight columns of each row: borehole, identifiers, depths.
    for (QString &L : Lines)
        L = L.section(Format.Separator, 0, 7);
    QCOMPARE(Lines.join(u'|'), expected);
}

void TestExportCommands::failedExportIsNamedAndLeavesNoFile()
{
    OpenTwoBoreholes();
    FDialogs->OnDialog = [](QDialog *) { return int(QDialog::Accepted); };
    const QString Csv = QDir(FDir->path()).filePath(u"fehlt/Bohrungen.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    QCOMPARE(FDialogs->Shown.last().Kind, u"message"_s);
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    QVERIFY2(FDialogs->Shown.last().Heading.contains(Csv), qPrintable(FDialogs->Shown.last().Heading));
    QVERIFY(!QFileInfo::exists(Csv));
    // The catalogue stays open and usable.
    QVERIFY(CommandOf(*FForm, "ExportBoreholes")->isEnabled());
}

void TestExportCommands::writingOverTheOpenCatalogueIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("variant");
    for (const char *Command : {"PrintLayerSheet", "ExportBoreholes"}) {
        for (const char *Variant : {"the file itself", "symbolic link", "hard link"})
            QTest::addRow("%s, %s", Command, Variant) << QString::fromLatin1(Command) << QString::fromLatin1(Variant);
    }
}

void TestExportCommands::writingOverTheOpenCatalogueIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, variant);
    const QString Catalogue = OpenTwoBoreholes();
    QString Target = Catalogue;
    if (variant == u"symbolic link") {
        Target = QDir(FDir->path()).filePath(u"Verweis.csv"_s);
        QVERIFY(QFile::link(Catalogue, Target));
    } else if (variant == u"hard link") {
        Target = QDir(FDir->path()).filePath(u"Zweiter Name.pdf"_s);
        QCOMPARE(::link(QFile::encodeName(Catalogue).constData(), QFile::encodeName(Target).constData()), 0);
    }
    const QByteArray Before = FileBytes(Catalogue);
    const QStringList Files = QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    FDialogs->OnDialog = [](QDialog *) { return int(QDialog::Accepted); };
    FDialogs->FilePaths = {Target};
    CommandOf(*FForm, command.toLatin1().constData())->trigger();

    QCOMPARE(FDialogs->Shown.last().Kind, u"message"_s);
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    QCOMPARE(FDialogs->Shown.last().Heading, u"„%1“ wird nicht überschrieben"_s.arg(QDir::toNativeSeparators(Target)));
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"der geöffnete Bohrungskatalog"_s), qPrintable(FDialogs->Shown.last().Text));
    QVERIFY(FileBytes(Catalogue) == Before);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), Files);
    if (variant == u"symbolic link")
        QVERIFY(QFileInfo(Target).isSymLink());
    // Still open and whole.
    QCOMPARE(Rows(Catalogue, u"SELECT ANAME FROM S3STAMM ORDER BY LOCID"_s), (QStringList{u"B1"_s, u"Brunnen Süd"_s}));
    QVERIFY(CommandOf(*FForm, command.toLatin1().constData())->isEnabled());
}

QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
