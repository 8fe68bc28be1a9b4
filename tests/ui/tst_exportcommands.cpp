// "Schichtenverzeichnis drucken..." and "Bohrungen exportieren..." driven through the real
// window: what the dialogs ask, the files written, the edit of a shown page written first,
// a failure named in a message that leaves no file, file names suggested from any borehole
// name, and CSV text that a spreadsheet would run as a formula. The sheet names every
// master value as the details page does; the export dialog starts with the table and
// folder of the last export, after a restart too.

#include "AppSettings.h"
#include "DetailsPage.h"
#include "ExportDialog.h"
#include "LocaleGuard.h"
#include "StartPage.h"
#include "WindowTestUtil.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The lines of page 1 as pdftotext -layout sets them, blanks made one and ligatures
// ("ﬁ") their letters: a caption and the value beside it read as one line.
QStringList PdfLines(const QString &APath)
{
    // Pages are limited to the first one with -f 1 -l 1, and "-" sends the text to standard
    // output. The process is read only after it ends, so all of its output arrives in one piece.
    QProcess P;
    P.start(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-enc"_s, u"UTF-8"_s, APath, u"-"_s});
    // waitForFinished returns false on a timeout or when pdftotext cannot be started; qFatal then
    // stops the whole test program, not just the current test.
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -layout failed");
    QStringList Lines;
    for (const QString &Line : QString::fromUtf8(P.readAllStandardOutput()).split(u'\n'))
        Lines.append(Line.normalized(QString::NormalizationForm_KC).simplified());
    return Lines;
}

// Reads every page without -layout. simplified() turns each run of whitespace, line breaks
// included, into one blank, so a phrase the PDF breaks over two lines still matches a contains()
// check.
QString PdfText(const QString &APath)
{
    QProcess P;
    P.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, APath, u"-"_s});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(P.readAllStandardOutput()).simplified();
}

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data supplies the rows for the test
// of the same name. The tests reach the window through FForm. They script its dialogs through
// FDialogs: FilePaths answers save dialogs, OnDialog answers other modal dialogs, and Shown
// records each dialog in order.
class TestExportCommands : public TWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void commandsNeedACatalogue();
    void printSheetOfTheSelectedBorehole();
    void sheetShowsWhatTheDetailsPageShows();
    void printWritesTheShownEditFirst();
    void exportChoosesKindAndScope_data();
    void exportChoosesKindAndScope();
    void exportRemembersTableAndFolder_data();
    void exportRemembersTableAndFolder();
    void failedExportIsNamedAndLeavesNoFile();
    void writingOverTheOpenCatalogueIsRefused_data();
    void writingOverTheOpenCatalogueIsRefused();
    void suggestedFileNames_data();
    void suggestedFileNames();
    void longNamesAreCutBetweenCharacters_data();
    void longNamesAreCutBetweenCharacters();
    void longNamedBoreholeCanBeSaved();
    void csvGuardsFormulas_data();
    void csvGuardsFormulas();
    void profileOfTheSelectedBorehole_data();
    void profileOfTheSelectedBorehole();
    void profileNeedsAKnownSuffix();

private:
    // Builds a catalogue with two boreholes of one layer each in the test folder, opens it in the
    // window and returns its path. Several tests use that path to reopen the catalogue or read it
    // back.
    QString OpenTwoBoreholes();
};

void TestExportCommands::init()
{
    // The base init runs first, so the window and folder exist before the settings are cleared.
    TWindowTest::init();
    // The settings live as long as this program: each test starts with no export noted.
    ZavUserSettings().remove(u"Export"_s);
}

QString TestExportCommands::OpenTwoBoreholes()
{
    // B1 (LOCID 1) has a layer down to 2.5 coded 'mS,fs2,g'; Brunnen Süd (LOCID 2) has one down to
    // 4. The tests expect B1 to be the selected borehole once the catalogue is open.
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
    // Without an open catalogue none of the three commands can be triggered.
    QVERIFY(!CommandOf(*FForm, "PrintLayerSheet")->isEnabled());
    QVERIFY(!CommandOf(*FForm, "ExportBoreholes")->isEnabled());
    QVERIFY(!CommandOf(*FForm, "ExportProfile")->isEnabled());
    OpenTwoBoreholes();
    // All are offered in the borehole list's context menu.
    const QList<QAction *> Menu = FForm->TabSheetStart->lvBoreholes->actions();
    for (const char *Name : {"PrintLayerSheet", "ExportBoreholes", "ExportProfile"}) {
        QVERIFY2(CommandOf(*FForm, Name)->isEnabled(), Name);
        QVERIFY2(Menu.contains(CommandOf(*FForm, Name)), Name);
    }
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
    // The suggestion is the prefix "Schichtenverzeichnis", a blank, the selected borehole's name
    // and ".pdf".
    QVERIFY(FDialogs->Shown.last().Request.Directory.endsWith(u"Schichtenverzeichnis B1.pdf"_s));

    FDialogs->FilePaths = {Pdf};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    // Every PDF file begins with the bytes "%PDF".
    QVERIFY(FileBytes(Pdf).startsWith("%PDF"));
    const QString Text = PdfText(Pdf);
    // The petrography code of B1's layer comes out as clear text on the sheet.
    QVERIFY2(Text.contains(u"Mittelsand, schwach feinsandig, kiesig"_s), qPrintable(Text));
    // Under the German locale the depth 2.5 is printed with a decimal comma and two decimals.
    QVERIFY(Text.contains(u"2,50"_s));
    // Only the selected borehole is printed; the other borehole's name must not appear.
    QVERIFY(!Text.contains(u"Brunnen Süd"_s));
}

void TestExportCommands::sheetShowsWhatTheDetailsPageShows()
{
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    // Codes of the built-in set beside codes it lacks (BART, BVER, BZW).
    OpenCatalogue(*FForm, *FDialogs,
                  MakeCatalogue(FDir->path(),
                                {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,YCOORD,EPSG,KSYS,KFIND,ZCOORDB,"
                                  "ZCOORDE,HSYS,HFIND,BLAND,TK25,ARFACH,BART,BVER,BZW,VERTR) VALUES ('ZAVGEN',1,1,"
                                  "'Brunnen Nord',3456789.125,5432109.5,31467,'GK3','D25',312.25,12.5,'HN','B','BW',"
                                  "'7916','BD','B','X','GWM','V1')"_s}));
    // Opens the details page of the selected borehole, the only one in this catalogue.
    CommandOf(*FForm, "EditBorehole")->trigger();
    // Every captioned field of the page with what it shows.
    QList<std::pair<QString, QString>> Shown;
    // Labels without a line edit or combo box as buddy carry no value and are skipped by the
    // continue below.
    for (const QLabel *Label : FForm->TabSheetBHDetails->findChildren<QLabel *>()) {
        QString Value;
        if (const auto *Edit = qobject_cast<const QLineEdit *>(Label->buddy()))
            Value = Edit->text();
        else if (const auto *Combo = qobject_cast<const QComboBox *>(Label->buddy()))
            // The page marks a code the set lacks; the sheet prints the code.
            Value = Combo->currentText().remove(u" (nicht im Wörterbuch)"_s);
        else
            continue;
        // The '&' marks the keyboard shortcut in a caption; the PDF prints the caption without it.
        Shown.append({Label->text().remove(u'&'), Value});
    }
    // Collects the captions once, for the check and its failure message.
    const auto Captions = [&] {
        QStringList Result;
        for (const auto &Pair : std::as_const(Shown))
            Result.append(Pair.first);
        return Result;
    }();
    // Both of these fields must be found among the labels; otherwise the comparison below would
    // not cover them.
    QVERIFY2(Captions.contains(u"Bestimmungsart der Koordinaten"_s) && Captions.contains(u"Bestimmungsart der Höhe"_s),
             qPrintable(Captions.join(u", ")));

    const QString Pdf = QDir(FDir->path()).filePath(u"Nord.pdf"_s);
    FDialogs->FilePaths = {Pdf};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    // Only page 1 is read, in layout mode, so each caption and its value stand on one line.
    const QStringList Lines = PdfLines(Pdf);
    for (const auto &[Caption, Value] : std::as_const(Shown)) {
        // Every master column was filled in the INSERT, so an empty value means a field the page
        // left blank.
        QVERIFY2(!Value.isEmpty(), qPrintable(Caption));
        // The sheet adds the code after a clear text.
        const auto Line = std::find_if(Lines.cbegin(), Lines.cend(), [&](const QString &L) {
            // A caption "C" with value "V" matches the line "C V" or a line that starts with "C V
            // (", where the code follows the clear text in brackets.
            return L == Caption + u' ' + Value || L.startsWith(Caption + u' ' + Value + u" ("_s);
        });
        QVERIFY2(Line != Lines.cend(), qPrintable(u"„%1 %2“ not in:\n%3"_s.arg(Caption, Value, Lines.join(u'\n'))));
    }
}

void TestExportCommands::printWritesTheShownEditFirst()
{
    OpenTwoBoreholes();
    CommandOf(*FForm, "EditBorehole")->trigger();
    // The new name is typed into the page but not saved by the test.
    FForm->TabSheetBHDetails->edtName->setText(u"B1 neu vermessen"_s);
    const QString Pdf = QDir(FDir->path()).filePath(u"neu.pdf"_s);
    FDialogs->FilePaths = {Pdf};
    CommandOf(*FForm, "PrintLayerSheet")->trigger();
    // Printing leaves the details page and returns to the start page.
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    // The sheet carries the typed name, so the edit was stored before the sheet was drawn.
    QVERIFY(PdfText(Pdf).contains(u"B1 neu vermessen"_s));
}

void TestExportCommands::exportChoosesKindAndScope_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("onlySelected");
    // The first eight fields of each data row, with rows joined by '|'.
    QTest::addColumn<QString>("expected");
    // German CSV uses ';' between fields and a decimal comma; the en_US row below uses ',' and
    // '.'. With "all", both boreholes give a row in LOCID order.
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
    // Every modal dialog is answered here; any dialog other than the export dialog is rejected.
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *Dialog = qobject_cast<TExportDialog *>(ADialog);
        if (!Dialog)
            return int(QDialog::Rejected);
        FormatShown = Dialog->lblExportFormat->text();
        // Picks the layer table by its visible text and the scope chosen by the row.
        Dialog->cmbExportKind->setCurrentIndex(Dialog->cmbExportKind->findText(u"Schichten"_s));
        (onlySelected ? Dialog->rbExportSelected : Dialog->rbExportAll)->setChecked(true);
        return int(QDialog::Accepted);
    };
    const QString Csv = QDir(FDir->path()).filePath(u"Schichten.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    // The format the locale yields gives the separator used below, and its description must appear
    // in the dialog's format label.
    const TZavCsvFormat Format = TZavCsvFormat::ForLocale(locale);
    QVERIFY2(FormatShown.contains(Format.Description()), qPrintable(FormatShown));

    // The file starts with the UTF-8 byte order mark, then the header's first column, LOCID.
    QVERIFY(FileBytes(Csv).startsWith("\xEF\xBB\xBFLOCID"));
    // Rows end in CR LF; SkipEmptyParts drops the empty piece after the last row ending.
    QStringList Lines = QString::fromUtf8(FileBytes(Csv)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QVERIFY(Lines.size() >= 2);
    // Removes the header row so that only data rows are compared.
    Lines.removeFirst();
    // The first eight columns of each row: borehole, identifiers, depths.
    for (QString &L : Lines)
        L = L.section(Format.Separator, 0, 7);
    QCOMPARE(Lines.join(u'|'), expected);
}

void TestExportCommands::exportRemembersTableAndFolder_data()
{
    QTest::addColumn<bool>("folderRemoved");
    QTest::newRow("folder still there") << false;
    QTest::newRow("folder removed: the catalogue's folder") << true;
}

void TestExportCommands::exportRemembersTableAndFolder()
{
    QFETCH(bool, folderRemoved);
    const QString Catalogue = OpenTwoBoreholes();
    const QString Folder = QDir(FDir->path()).filePath(u"Ablage"_s);
    QVERIFY(QDir().mkpath(Folder));
    // The table the dialog starts with, recorded each time it opens.
    QStringList Offered; // the table the dialog starts with, each time
    // The first export switches to "Wasserstände"; Choose is cleared later so the second dialog
    // keeps whatever table it starts with.
    QString Choose = u"Wasserstände"_s;
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *Dialog = qobject_cast<TExportDialog *>(ADialog);
        if (!Dialog)
            return int(QDialog::Rejected);
        Offered.append(Dialog->cmbExportKind->currentText());
        if (!Choose.isEmpty())
            Dialog->cmbExportKind->setCurrentIndex(Dialog->cmbExportKind->findText(Choose));
        return int(QDialog::Accepted);
    };
    const QString Csv = QDir(Folder).filePath(u"Pegel.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    QVERIFY(FileBytes(Csv).startsWith("\xEF\xBB\xBFLOCID"));
    // With no export noted (see init), the dialog starts with the master data table.
    QCOMPARE(Offered, QStringList{u"Bohrungen (Stammdaten)"_s});

    // The program started anew.
    FForm.reset();
    FForm = std::make_unique<TZAV3MainForm>();
    FForm->show();
    OpenCatalogue(*FForm, *FDialogs, Catalogue);
    // The folder is removed after the catalogue is open and before the export, so the noted folder
    // no longer exists when the dialog suggests a path.
    if (folderRemoved)
        QVERIFY(QDir(Folder).removeRecursively());
    Choose.clear();
    // The save dialog is cancelled; only its suggestion is checked.
    FDialogs->FilePaths = {QString()};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    QCOMPARE(Offered.last(), u"Wasserstände"_s);
    QCOMPARE(FDialogs->Shown.last().Kind, u"save"_s);
    const QFileInfo Suggested(FDialogs->Shown.last().Request.Directory);
    // The suggested file name is the table's name with ".csv".
    QCOMPARE(Suggested.fileName(), u"Wasserstände.csv"_s);
    // If the noted folder is gone, the suggestion falls back to the catalogue's folder.
    QCOMPARE(Suggested.absolutePath(), folderRemoved ? QFileInfo(Catalogue).absolutePath() : Folder);
}

void TestExportCommands::failedExportIsNamedAndLeavesNoFile()
{
    OpenTwoBoreholes();
    // The export dialog is accepted as it starts.
    FDialogs->OnDialog = [](QDialog *) { return int(QDialog::Accepted); };
    // The subfolder "fehlt" is never created, so the file cannot be written there.
    const QString Csv = QDir(FDir->path()).filePath(u"fehlt/Bohrungen.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    QCOMPARE(FDialogs->Shown.last().Kind, u"message"_s);
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    // The heading names the command, the text what went wrong.
    QCOMPARE(FDialogs->Shown.last().Heading, u"„Bohrungen exportieren“ wurde nicht ausgeführt"_s);
    // The message text names the full path that could not be written.
    QVERIFY2(FDialogs->Shown.last().Text.contains(Csv), qPrintable(FDialogs->Shown.last().Text));
    QVERIFY(!QFileInfo::exists(Csv));
    // The catalogue stays open and usable.
    QVERIFY(CommandOf(*FForm, "ExportBoreholes")->isEnabled());
}

void TestExportCommands::writingOverTheOpenCatalogueIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("variant");
    // Three commands times three ways of naming the catalogue file give nine rows.
    for (const char *Command : {"PrintLayerSheet", "ExportBoreholes", "ExportProfile"}) {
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
        // A symbolic link with a .csv name points at the catalogue, so the chosen name differs
        // from the catalogue's but leads to the same file.
        QVERIFY(QFile::link(Catalogue, Target));
    } else if (variant == u"hard link") {
        Target = QDir(FDir->path()).filePath(u"Zweiter Name.pdf"_s);
        // POSIX link() adds a second directory entry for the same file and returns 0 on success.
        QCOMPARE(::link(QFile::encodeName(Catalogue).constData(), QFile::encodeName(Target).constData()), 0);
    }
    // The bytes and the directory listing are taken before the command, so the checks below can
    // show that nothing was written and no extra file was left behind.
    const QByteArray Before = FileBytes(Catalogue);
    const QStringList Files = QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    FDialogs->OnDialog = [](QDialog *) { return int(QDialog::Accepted); };
    FDialogs->FilePaths = {Target};
    CommandOf(*FForm, command.toLatin1().constData())->trigger();

    QCOMPARE(FDialogs->Shown.last().Kind, u"message"_s);
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    // The heading quotes the path as chosen, in native separators, not the catalogue path it
    // resolves to.
    QCOMPARE(FDialogs->Shown.last().Heading, u"„%1“ wird nicht überschrieben"_s.arg(QDir::toNativeSeparators(Target)));
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"der geöffnete Bohrungskatalog"_s), qPrintable(FDialogs->Shown.last().Text));
    QVERIFY(FileBytes(Catalogue) == Before);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), Files);
    // The link is still a link and was not replaced by a regular file.
    if (variant == u"symbolic link")
        QVERIFY(QFileInfo(Target).isSymLink());
    // Still open and whole.
    QCOMPARE(Rows(Catalogue, u"SELECT ANAME FROM S3STAMM ORDER BY LOCID"_s), (QStringList{u"B1"_s, u"Brunnen Süd"_s}));
    QVERIFY(CommandOf(*FForm, command.toLatin1().constData())->isEnabled());
}

void TestExportCommands::suggestedFileNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString Sheet = u"Schichtenverzeichnis"_s;
    QTest::newRow("plain, umlauts kept") << Sheet << u"Brunnen Süd"_s << u"Schichtenverzeichnis Brunnen Süd.pdf"_s;
    // Each of '/', '\\' and ':' becomes '_'.
    QTest::newRow("path separators") << Sheet << u"a/b\\c:d"_s << u"Schichtenverzeichnis a_b_c_d.pdf"_s;
    // Each of * ? " < > | becomes '_': "B*1?\"<x>|" gives B, _, 1, _, _, _, x, _, _ in that order,
    // that is "B_1___x__".
    QTest::newRow("invalid in file names") << Sheet << u"B*1?\"<x>|"_s << u"Schichtenverzeichnis B_1___x__.pdf"_s;
    // Tabs and line breaks become blanks, runs of blanks become one, and the trailing "\r\n" is
    // dropped at the end.
    QTest::newRow("line breaks and tabs") << Sheet << u"Feld 3,\nÖstliche\tAue\r\n"_s
                                          << u"Schichtenverzeichnis Feld 3, Östliche Aue.pdf"_s;
    // DEL, NEL and the Unicode line and paragraph separators are treated like line breaks: each
    // becomes a blank.
    QTest::newRow("DEL, NEL, line and paragraph separator")
        << Sheet << u"A\u007fB\u0085C\u2028D\u2029E"_s << u"Schichtenverzeichnis A B C D E.pdf"_s;
    // Soft hyphen, zero width space, right-to-left override and byte order mark are removed
    // without leaving a blank, so the word closes up again.
    QTest::newRow("invisible format characters") << Sheet << u"Br\u00adun\u200bnen\u202e\ufeff"_s
                                                 << u"Schichtenverzeichnis Brunnen.pdf"_s;
    // " ..Brunnen. . " loses the leading blank and dots and the trailing ". . ", leaving
    // "Brunnen".
    QTest::newRow("dots and blanks at the ends") << Sheet << u" ..Brunnen. . "_s << u"Schichtenverzeichnis Brunnen.pdf"_s;
    // When nothing of the name is left, the third argument, "Bohrung 7", takes its place.
    QTest::newRow("empty name: the fallback") << Sheet << QString() << u"Schichtenverzeichnis Bohrung 7.pdf"_s;
    QTest::newRow("only control characters: the fallback")
        << Sheet << u"\n\r\t\u007f\u2028"_s << u"Schichtenverzeichnis Bohrung 7.pdf"_s;
    QTest::newRow("only dots: the fallback") << Sheet << u".."_s << u"Schichtenverzeichnis Bohrung 7.pdf"_s;
    // Without a prefix there is no leading blank before the fallback.
    QTest::newRow("no prefix, no name") << QString() << QString() << u"Bohrung 7.pdf"_s;
}

void TestExportCommands::suggestedFileNames()
{
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The arguments are prefix, borehole name, fallback name and suffix without its dot.
    QCOMPARE(ZavSuggestedFileName(prefix, name, u"Bohrung 7"_s, u"pdf"_s), expected);
}

void TestExportCommands::longNamesAreCutBetweenCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("unit");
    QTest::newRow("10,000 letters") << QString(10000, u'x') << u"Schichten xxx"_s << u"x"_s;
    QTest::newRow("three bytes each in UTF-8") << u"水"_s.repeated(1000) << u"Schichten 水水水"_s << u"水"_s;
    // Each emoji is a surrogate pair in UTF-16, so a cut between the two code units would leave
    // half a character.
    QTest::newRow("emoji: two code units each") << u"🪨"_s.repeated(1000) << u"Schichten 🪨"_s << u"🪨"_s;
    // Each unit is a letter followed by a combining mark, and the cut must not separate them.
    QTest::newRow("letter with combining mark") << u"o\u0308"_s.repeated(1000) << u"Schichten o\u0308"_s
                                                << u"o\u0308"_s;
}

void TestExportCommands::longNamesAreCutBetweenCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QString, unit);
    const QString Result = ZavSuggestedFileName(u"Schichten"_s, name, u"Bohrung 7"_s, u"csv"_s);
    // size() counts UTF-16 code units; the lower bound shows the long name was shortened rather
    // than replaced by the fallback.
    QVERIFY2(Result.size() <= 100 && Result.size() > 20, qPrintable(Result));
    // Besides the code unit limit, the name must stay within 255 bytes once encoded as UTF-8.
    QVERIFY2(Result.toUtf8().size() <= 255, qPrintable(Result));
    QVERIFY2(Result.startsWith(start) && Result.endsWith(u".csv"_s), qPrintable(Result));
    // Whole characters only: the name part is a run of the unit.
    const QString Part = Result.mid(10).chopped(4);
    // If the part were 85 code units of emoji, 85 / 2 = 42 units would give 84 code units and the
    // comparison would fail; only whole units match.
    QCOMPARE(Part, unit.repeated(Part.size() / unit.size()));
}

void TestExportCommands::longNamedBoreholeCanBeSaved()
{
    // A name another program stored, past the template's length check.
    const QString Name = u"Brunnen\n\u007f\u0085\u2028\u2029/"_s + QString(10000, u'x');
    // With ignore_check_constraints on, SQLite skips CHECK constraints during the insert.
    const QString Path = MakeCatalogue(
        FDir->path(), {u"PRAGMA ignore_check_constraints = ON"_s,
                       u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'%1')"_s.arg(Name)});
    OpenCatalogue(*FForm, *FDialogs, Path);
    // The export dialog is set to the selected borehole; any other dialog is simply accepted.
    FDialogs->OnDialog = [](QDialog *ADialog) {
        if (auto *Dialog = qobject_cast<TExportDialog *>(ADialog))
            Dialog->rbExportSelected->setChecked(true);
        return int(QDialog::Accepted);
    };
    for (const char *Command : {"PrintLayerSheet", "ExportBoreholes", "ExportProfile"}) {
        // Each save dialog is cancelled; only the request it was opened with is checked.
        FDialogs->FilePaths = {QString()};
        CommandOf(*FForm, Command)->trigger();
        QCOMPARE(FDialogs->Shown.last().Kind, u"save"_s);
        const TZavDialogs::TFileRequest Request = FDialogs->Shown.last().Request;
        const QString FileName = QFileInfo(Request.Directory).fileName();
        QVERIFY2(FileName.size() <= 100, qPrintable(FileName));
        // The breaks and controls after "Brunnen" collapse into one blank and the slash becomes
        // '_', so each name continues "Brunnen _xxx".
        QVERIFY2(FileName.startsWith(u"Schichtenverzeichnis Brunnen _xxx"_s) ||
                     FileName.startsWith(u"Bohrungen Brunnen _xxx"_s) || FileName.startsWith(u"Profil Brunnen _xxx"_s),
                 qPrintable(FileName));
        QCOMPARE(QFileInfo(Request.Directory).absolutePath(), QFileInfo(Path).absolutePath());
        // The save dialog as the window opens it takes the name: its button is enabled.
        QFileDialog Dialog(nullptr, Request.Caption, Request.Directory);
        Dialog.setOption(QFileDialog::DontUseNativeDialog);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        Dialog.setNameFilters(Request.Filters);
        Dialog.show();
        auto *Buttons = Dialog.findChild<QDialogButtonBox *>();
        QVERIFY(Buttons && Buttons->button(QDialogButtonBox::Save));
        // QTRY_VERIFY retries until a timeout, because the button's state may be set only after
        // the dialog has processed events.
        QTRY_VERIFY(Buttons->button(QDialogButtonBox::Save)->isEnabled());
    }
}

void TestExportCommands::csvGuardsFormulas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    // A text field that begins with =, +, - or @ gets a leading apostrophe.
    QTest::newRow("equals sign") << u"=1+1"_s << u"'=1+1"_s;
    QTest::newRow("plus") << u"+Gr"_s << u"'+Gr"_s;
    QTest::newRow("minus") << u"-Rand"_s << u"'-Rand"_s;
    QTest::newRow("at sign") << u"@Ziel"_s << u"'@Ziel"_s;
    // A leading tab is guarded the same way.
    QTest::newRow("tab") << u"\tTab"_s << u"'\tTab"_s;
    // A leading carriage return is guarded too, and the field is also put in double quotes because
    // it holds a line break.
    QTest::newRow("carriage return, quoted") << u"\rCR"_s << u"\"'\rCR\""_s;
    QTest::newRow("plain text stays") << u"Brunnen Süd"_s << u"Brunnen Süd"_s;
    // Signs that do not start the field are left as they are.
    QTest::newRow("sign inside stays") << u"B-1=2"_s << u"B-1=2"_s;
}

void TestExportCommands::csvGuardsFormulas()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    // XCOORD is a negative number: it starts with a minus but is written without an apostrophe.
    OpenCatalogue(*FForm, *FDialogs,
                  MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD) "
                                               "VALUES ('ZAVGEN',1,1,'%1',-3.5)"_s.arg(name)}));
    QString FormatShown;
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        if (auto *Dialog = qobject_cast<TExportDialog *>(ADialog))
            FormatShown = Dialog->lblExportFormat->text();
        return int(QDialog::Accepted);
    };
    const QString Csv = QDir(FDir->path()).filePath(u"Bohrungen.csv"_s);
    FDialogs->FilePaths = {Csv};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    // The dialog's format label mentions the apostrophe guard.
    QVERIFY2(FormatShown.contains(u"Apostroph"_s), qPrintable(FormatShown));
    const QString Text = QString::fromUtf8(FileBytes(Csv));
    // LOCID, PRJ_ID, ANAME, SHORTNAME, XCOORD: the number as it is.
    const QString Row = u"\r\n1;ZAVGEN;%1;;-3,5;"_s.arg(field);
    QVERIFY2(Text.contains(Row), qPrintable(Text.left(400)));
}

void TestExportCommands::profileOfTheSelectedBorehole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    // Each row pairs a file name with the bytes the file must start with: "%PDF" for PDF, an XML
    // declaration for SVG, and the PNG signature, which starts with byte 0x89 followed by "PNG".
    QTest::newRow("PDF") << u"Profil B1.pdf"_s << QByteArray("%PDF");
    QTest::newRow("SVG") << u"Profil B1.svg"_s << QByteArray("<?xml");
    QTest::newRow("PNG") << u"Profil B1.png"_s << QByteArray("\x89PNG");
}

void TestExportCommands::profileOfTheSelectedBorehole()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    OpenTwoBoreholes();
    // The typed name of a shown page is written first, then drawn.
    CommandOf(*FForm, "EditBorehole")->trigger();
    FForm->TabSheetBHDetails->edtName->setText(u"B1 neu vermessen"_s);
    const QString Path = QDir(FDir->path()).filePath(name);
    FDialogs->FilePaths = {Path};
    CommandOf(*FForm, "ExportProfile")->trigger();
    // No message of any kind was shown.
    QCOMPARE(FDialogs->Messages(), QStringList());
    // The first save request, found from the start of the recorded dialogs.
    const auto Save = std::find_if(FDialogs->Shown.cbegin(), FDialogs->Shown.cend(),
                                   [](const TScriptedDialogs::TShown &AShown) { return AShown.Kind == u"save"; });
    QVERIFY(Save != FDialogs->Shown.cend());
    QCOMPARE(Save->Heading, u"Profil exportieren"_s);
    // The suggestion carries the typed name and ".pdf" in every row, since it is made before the
    // path with its suffix is chosen.
    QVERIFY2(Save->Request.Directory.endsWith(u"Profil B1 neu vermessen.pdf"_s), qPrintable(Save->Request.Directory));
    QVERIFY(FileBytes(Path).startsWith(start));
    // The PDF's text and the SVG's XML both hold the typed name; the PNG row is checked only by
    // its signature.
    if (start == "%PDF") {
        const QString Text = PdfText(Path);
        QVERIFY2(Text.contains(u"B1 neu vermessen"_s), qPrintable(Text));
        QVERIFY2(Text.contains(u"2,50"_s), qPrintable(Text));
    } else if (start == "<?xml") {
        QVERIFY(QString::fromUtf8(FileBytes(Path)).contains(u"B1 neu vermessen"_s));
    }
}

void TestExportCommands::profileNeedsAKnownSuffix()
{
    OpenTwoBoreholes();
    // ".txt" is none of the suffixes the profile export writes.
    const QString Path = QDir(FDir->path()).filePath(u"Profil.txt"_s);
    FDialogs->FilePaths = {Path};
    CommandOf(*FForm, "ExportProfile")->trigger();
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    QVERIFY2(FDialogs->Shown.last().Text.contains(u".pdf, .svg oder .png"_s), qPrintable(FDialogs->Shown.last().Text));
    // The refused suffix leaves no file behind.
    QVERIFY(!QFileInfo::exists(Path));
}

// QTEST_MAIN creates the application object and runs the test slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
