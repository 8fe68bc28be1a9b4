// The details page offscreen on real catalogues: values shown as stored and written back
// unchanged, typing under two locales, codes the lists cannot show, refused values, and
// the map sheet entered by its number.

#include "DMBorehole.h"
#include "DetailsPage.h"
#include "LocaleGuard.h"
#include "MainForm.h"
#include "StartPage.h"
#include "WindowTestUtil.h"
#include "ZAVDictionaries.h"

#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Expected clear text of a dictionary entry from the loaded set. A code the set lacks gives a
// marker text no control shows, so the comparison fails and names the code.
QString ClearText(const QString &ADictname, const QString &AAbbr)
{
    const TZAVAtom *Atom = ZAV_Dictionaries->GetDictionary(ADictname)->Find(AAbbr, false);
    return Atom ? Atom->ClearText() : u"<kein Eintrag %1>"_s.arg(AAbbr);
}

// Only line edits and combo boxes are passed in. A combo box with no current index reads as empty
// text.
QString Shown(QWidget *AControl)
{
    if (auto *Edit = qobject_cast<QLineEdit *>(AControl))
        return Edit->text();
    auto *Combo = qobject_cast<QComboBox *>(AControl);
    return Combo->currentIndex() < 0 ? QString() : Combo->currentText();
}

// As the user picks an entry from the popup: the index, then the signal of a choice.
void Choose(QComboBox *ACombo, int AIndex)
{
    // setCurrentIndex alone does not emit activated. The page reacts to the user's choice, so both
    // steps are needed to act like a pick from the popup.
    ACombo->setCurrentIndex(AIndex);
    Q_EMIT ACombo->activated(AIndex);
}

} // namespace

class TestDetailsPage : public TWindowTest
{
    Q_OBJECT

private slots:
    void storedValuesSurviveAVisit_data();
    void storedValuesSurviveAVisit();
    void codesSurviveWithoutDictionaries();
    void typedValuesFollowTheLocale_data();
    void typedValuesFollowTheLocale();
    void emptiedFieldsBecomeNull();
    void badNumberIsExplainedAndLosesNothing();
    void valueTooLargeForItsColumn();
    void textFieldsTakeWhatTheirColumnHolds();
    void mapSheetByNumber_data();
    void mapSheetByNumber();
    void pageIsBuiltAsListed();
    void mapSheetFromCoordinates_data();
    void mapSheetFromCoordinates();
    void hintsFollowTheTypedValues();
    void otherDecimalMarkAndAmbiguousNumbers();
    void wheelOverAPickListChangesNothing();
    void pickListsReadInGermanOrder_data();
    void pickListsReadInGermanOrder();
    void emptyEntryStoresNull_data();
    void emptyEntryStoresNull();
    void alikeEntriesShowTheirCodes_data();
    void alikeEntriesShowTheirCodes();
    void unknownCodeKeptWhileOthersChange();

private:
    // A catalogue with one borehole (LOCID 1) holding AValues, opened, its page shown.
    QString EditBorehole(const QString &AColumns = QString(), const QString &AValues = QString());
    // The details page as the main window holds it.
    TDetailsPage *Page() const { return FForm->TabSheetBHDetails; }
    void Back() { FForm->BtnBack->click(); }
};

QString TestDetailsPage::EditBorehole(const QString &AColumns, const QString &AValues)
{
    // Optional columns get a leading comma, so the INSERT stays valid with none given. For
    // example, "ANAME,EPSG" with "'Alt',25832" becomes (LOCID,RECID,PRJ_ID,ANAME,EPSG) VALUES
    // (1,1,'ZAVGEN','Alt',25832).
    const QString Columns = AColumns.isEmpty() ? QString() : u","_s + AColumns;
    const QString Values = AValues.isEmpty() ? QString() : u","_s + AValues;
    const QString Path = MakeCatalogue(
        FDir->path(), {u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID%1) VALUES (1,1,'ZAVGEN'%2)"_s.arg(Columns, Values)});
    OpenCatalogue(*FForm, *FDialogs, Path);
    CommandOf(*FForm, "EditBorehole")->trigger();
    // Only a warning: callers then fail on their own comparisons of the page's contents.
    if (FForm->PageControl1->currentIndex() != TZAV3MainForm::piDetails)
        qWarning("the details page was not shown");
    return Path;
}

void TestDetailsPage::storedValuesSurviveAVisit_data()
{
    // Each row stores one value in one column, then expects what the named control shows, and that
    // the stored value is unchanged after visits.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");  // an SQL literal
    QTest::addColumn<QString>("control"); // object name
    QTest::addColumn<QString>("shown");   // "dict:code" for a clear text
    QTest::newRow("name NULL") << u"ANAME"_s << u"NULL"_s << u"edtName"_s << QString();
    QTest::newRow("name with umlauts") << u"ANAME"_s << u"'Brunnen Müller, Weißach'"_s << u"edtName"_s
                                       << u"Brunnen Müller, Weißach"_s;
    QTest::newRow("X NULL") << u"XCOORD"_s << u"NULL"_s << u"edtXCoord"_s << QString();
    QTest::newRow("X 0") << u"XCOORD"_s << u"0.0"_s << u"edtXCoord"_s << u"0"_s;
    // Stored with a point, shown with a comma, because the test sets a German locale.
    QTest::newRow("final depth 12.5") << u"ZCOORDE"_s << u"12.5"_s << u"edtFinalDepth"_s << u"12,5"_s;
    QTest::newRow("X 3456789.5") << u"XCOORD"_s << u"3456789.5"_s << u"edtXCoord"_s << u"3456789,5"_s;
    // Shown rounded to 0,3, yet the stored value must keep all its digits, since visits must leave
    // quote() unchanged.
    QTest::newRow("X with more digits than shown") << u"XCOORD"_s << u"0.30000000000000004"_s << u"edtXCoord"_s
                                                   << u"0,3"_s;
    QTest::newRow("EPSG 25832") << u"EPSG"_s << u"25832"_s << u"edtEPSG"_s << u"25832"_s;
    QTest::newRow("EPSG NULL") << u"EPSG"_s << u"NULL"_s << u"edtEPSG"_s << QString();
    // For coordinate systems: a code whose clear text another entry shares shows its code in
    // parentheses; an EPSG number and a heading code are shown too.
    QTest::newRow("coordinate system offered, alike another")
        << u"KSYS"_s << u"'GK3'"_s << u"cmbCoordSys"_s << u"Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen (GK3)"_s;
    QTest::newRow("coordinate system an EPSG number") << u"KSYS"_s << u"'25832'"_s << u"cmbCoordSys"_s
                                                      << u"S3KSYS:25832"_s;
    QTest::newRow("coordinate system a heading") << u"KSYS"_s << u"'1.1.2'"_s << u"cmbCoordSys"_s
                                                 << u"Amtliche Koordinatensysteme in EPSG-Codes (1.1.2)"_s;
    QTest::newRow("confidentiality 2") << u"VERTR"_s << u"'2'"_s << u"cmbConfLevel"_s << u"S3VERT:2"_s;
    QTest::newRow("confidentiality V1") << u"VERTR"_s << u"'V1'"_s << u"cmbConfLevel"_s << u"S3VERT:V1"_s;
    // Codes the dictionary lacks are shown as stored, with the suffix. The trailing blank and the
    // lower case are kept, not trimmed or folded onto BW.
    QTest::newRow("federal state unknown") << u"BLAND"_s << u"'XX'"_s << u"cmbState"_s
                                           << u"XX (nicht im Wörterbuch)"_s;
    QTest::newRow("federal state with a trailing blank")
        << u"BLAND"_s << u"'BW '"_s << u"cmbState"_s << u"BW  (nicht im Wörterbuch)"_s;
    QTest::newRow("federal state in lower case") << u"BLAND"_s << u"'bw'"_s << u"cmbState"_s
                                                 << u"bw (nicht im Wörterbuch)"_s;
    QTest::newRow("federal state NULL") << u"BLAND"_s << u"NULL"_s << u"cmbState"_s << QString();
    QTest::newRow("map sheet the set lacks") << u"TK25"_s << u"'7221'"_s << u"cmbTK25"_s
                                             << u"7221 (nicht im Wörterbuch)"_s;
    QTest::newRow("purpose, a list of headings only") << u"BZW"_s << u"'GWM'"_s << u"cmbPurpose"_s
                                                      << u"GWM (nicht im Wörterbuch)"_s;
    QTest::newRow("map sheet offered") << u"TK25"_s << u"'7916'"_s << u"cmbTK25"_s << u"S3TK25:7916"_s;
    QTest::newRow("first map sheet") << u"TK25"_s << u"'0086'"_s << u"cmbTK25"_s << u"S3TK25:0086"_s;
    // An empty string shows as the empty entry. Since nothing may change, it must stay '' and not
    // become NULL.
    QTest::newRow("empty code") << u"HSYS"_s << u"''"_s << u"cmbHSys"_s << QString();
    QTest::newRow("height system offered") << u"HSYS"_s << u"'NN'"_s << u"cmbHSys"_s << u"S3HSYS:NN"_s;
}

void TestDetailsPage::storedValuesSurviveAVisit()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // German formatting, so stored points show as decimal commas.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // A "dict:code" expectation is turned into that entry's clear text. For example, "S3TK25:7916"
    // becomes the sheet's name as the set spells it.
    if (shown.contains(u':'))
        shown = ClearText(shown.section(u':', 0, 0), shown.section(u':', 1));
    const QString Path = EditBorehole(column, stored);
    // quote and typeof also catch changes in storage. For example, 0.0 rewritten as integer 0 or
    // '' as NULL would differ while looking alike as text.
    const QString Read = u"SELECT quote(%1), typeof(%1) FROM S3STAMM"_s.arg(column);
    const QStringList Before = Rows(Path, Read);
    QCOMPARE(Page()->LblLocID->text(), u"ID: 1"_s);
    QCOMPARE(Shown(Page()->findChild<QWidget *>(control)), shown);
    // Twice there and back: nothing changes.
    for (int Visit = 0; Visit < 2; ++Visit) {
        Back();
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
        QCOMPARE(Rows(Path, Read), Before);
        CommandOf(*FForm, "EditBorehole")->trigger();
        QCOMPARE(Shown(Page()->findChild<QWidget *>(control)), shown);
    }
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestDetailsPage::codesSurviveWithoutDictionaries()
{
    const QString Path = EditBorehole(u"KSYS,VERTR,TK25,BLAND"_s, u"'GK3','V1','7916','BW'"_s);
    Back();
    // As a program whose built-in set failed to load: no set, empty lists.
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
    for (QComboBox *Combo : Page()->findChildren<QComboBox *>())
        Combo->clear();
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(Page()->cmbCoordSys->currentText(), u"GK3 (nicht im Wörterbuch)"_s);
    Back();
    // The four codes come back exactly as stored, though no list could offer them.
    QCOMPARE(Rows(Path, u"SELECT KSYS, VERTR, TK25, BLAND FROM S3STAMM"_s), QStringList{u"GK3|V1|7916|BW"_s});
    // The start page still lists the borehole, showing the code itself.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colXYsys), u"GK3"_s);
}

void TestDetailsPage::typedValuesFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typedX");
    QTest::addColumn<QString>("typedDepth");
    QTest::newRow("de_DE") << u"de_DE"_s << u"3456789,5"_s << u"12,5"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"3456789.5"_s << u"12.5"_s;
}

void TestDetailsPage::typedValuesFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typedX);
    QFETCH(QString, typedDepth);
    // The locale decides the decimal mark typed. Both rows must store the same numbers.
    TLocaleGuard Guard{QLocale(locale)};
    const QString Path = EditBorehole();
    Page()->edtName->setText(u"Brunnen Ä 1"_s);
    Page()->edtXCoord->setText(typedX);
    Page()->edtFinalDepth->setText(typedDepth);
    Page()->edtEPSG->setText(u"25832"_s);
    // The user chooses a coordinate system.
    const int GK3 = IndexOfZAVAtom(u"GK3"_s, u"S3KSYS"_s, Page()->cmbCoordSys);
    QVERIFY(GK3 >= 0);
    Page()->cmbCoordSys->setCurrentIndex(GK3);
    Back();
    QCOMPARE(FDialogs->Messages(), QStringList());
    // quote() gives SQLite's own text for the REALs, so both locales compare against the same row.
    QCOMPARE(Rows(Path, u"SELECT ANAME, quote(XCOORD), quote(ZCOORDE), quote(EPSG), KSYS FROM S3STAMM"_s),
             QStringList{u"Brunnen Ä 1|3456789.5|12.5|25832|GK3"_s});
    // The list row shows what was saved.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colName), u"Brunnen Ä 1"_s);
    // The start page list shows X in the same form it was typed in under the current locale.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colX), typedX);
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(Page()->edtXCoord->text(), typedX);
    QCOMPARE(Page()->edtFinalDepth->text(), typedDepth);
    QCOMPARE(Page()->cmbCoordSys->currentIndex(), GK3);
}

void TestDetailsPage::emptiedFieldsBecomeNull()
{
    const QString Path = EditBorehole(u"ANAME,XCOORD,EPSG"_s, u"'B1',3.5,4326"_s);
    // Each emptied field must store NULL, not an empty string or zero.
    for (QLineEdit *Edit : {Page()->edtName, Page()->edtXCoord, Page()->edtEPSG})
        Edit->clear();
    Back();
    QCOMPARE(Rows(Path, u"SELECT ANAME, XCOORD, EPSG FROM S3STAMM"_s), QStringList{u"<null>|<null>|<null>"_s});
}

void TestDetailsPage::badNumberIsExplainedAndLosesNothing()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    const QString Path = EditBorehole(u"ANAME,XCOORD"_s, u"'Alt',1.5"_s);
    Page()->edtName->setText(u"Neu"_s);
    // A unit after the number makes the text no number in any locale.
    Page()->edtXCoord->setText(u"12,5 m"_s);
    Back();
    // Explained, naming the field and the value; the page stays with the user's text.
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The heading holds the explaining sentence. The check needs it to name both the field and the
    // text typed.
    const QString Message = FDialogs->Shown.last().Heading;
    QVERIFY2(Message.contains(u"X-Koordinate"_s) && Message.contains(u"12,5 m"_s), qPrintable(Message));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(Page()->edtXCoord->text(), u"12,5 m"_s);
    QCOMPARE(Page()->edtName->text(), u"Neu"_s);
    // Nothing was written, nor waits half-set in the row for the next move of the cursor.
    QCOMPARE(DMBorehole->QyStamm.State(), TZavDataSet::dsBrowse);
    // Moving the cursor would post an edit still pending. Moving it and then reading the file
    // shows nothing was posted.
    DMBorehole->QyStamm.First();
    QCOMPARE(Rows(Path, u"SELECT ANAME, XCOORD FROM S3STAMM"_s), QStringList{u"Alt|1,5"_s});

    // Corrected, the row is written whole.
    Page()->edtXCoord->setText(u"12,5"_s);
    Back();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    // Once corrected, both the new name and the new X are written together.
    QCOMPARE(Rows(Path, u"SELECT ANAME, XCOORD FROM S3STAMM"_s), QStringList{u"Neu|12,5"_s});
}

void TestDetailsPage::valueTooLargeForItsColumn()
{
    const QString Path = EditBorehole(u"ANAME,EPSG"_s, u"'Alt',25832"_s);
    Page()->edtName->setText(u"Neu"_s);
    // Eleven digits, too large for the EPSG column. The page must refuse it with a message instead
    // of writing it.
    Page()->edtEPSG->setText(u"99999999999"_s);
    FDialogs->Shown.clear();
    // Closing the window runs the same protocol: the window stays open.
    FForm->close();
    QVERIFY(FForm->isVisible());
    QCOMPARE(FDialogs->Messages().size(), 1);
    const QString Message = FDialogs->Shown.last().Heading;
    QVERIFY2(Message.contains(u"„EPSG“"_s) && Message.contains(u"99999999999"_s), qPrintable(Message));
    QCOMPARE(Rows(Path, u"SELECT ANAME, EPSG FROM S3STAMM"_s), QStringList{u"Alt|25832"_s});
    Page()->edtEPSG->setText(u"4326"_s);
    FForm->close();
    // Once the value fits, closing succeeds and writes both the name and EPSG.
    QVERIFY(!FForm->isVisible());
    QCOMPARE(Rows(Path, u"SELECT ANAME, EPSG FROM S3STAMM"_s), QStringList{u"Neu|4326"_s});
}

void TestDetailsPage::textFieldsTakeWhatTheirColumnHolds()
{
    const QString Path = EditBorehole();
    const QStringList Before = Rows(Path, u"SELECT quote(ANAME) FROM S3STAMM"_s);
    // A paste past the column's 254 characters is refused with a message, never cut.
    QLineEdit *Name = Page()->edtName;
    Name->setText(u"Alt"_s);
    // 300 characters, past the name column's 254.
    QGuiApplication::clipboard()->setText(QString(300, u'x'));
    Name->selectAll();
    Name->paste();
    // The too-long paste is refused whole; the field keeps "Alt" rather than a cut-off text.
    QCOMPARE(Name->text(), u"Alt"_s);
    // QTRY_COMPARE waits in the event loop, because the message may be shown only after the paste
    // returns.
    QTRY_COMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Heading.contains(u"„Name“"_s), qPrintable(FDialogs->Shown.last().Heading));
    // Exactly 254 characters fit and are taken as pasted.
    QGuiApplication::clipboard()->setText(QString(254, u'x'));
    Name->selectAll();
    Name->paste();
    QCOMPARE(Name->text(), QString(254, u'x'));
    // Past the limit by other ways than typing, the catalogue refuses it, the field named;
    // "Abbrechen" keeps the page and the text.
    Name->setText(QString(255, u'x'));
    // Lets any queued reaction to the text change run before the record of dialogs is cleared.
    QCoreApplication::processEvents();
    FDialogs->Shown.clear();
    // Cancel keeps the page and the text, and writes nothing.
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    Back();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Heading.startsWith(u"Der Wert „xxx"_s)
                 && FDialogs->Shown.last().Heading.contains(u"im Feld „Name“"_s),
             qPrintable(FDialogs->Shown.last().Heading));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(Name->text(), QString(255, u'x'));
    QCOMPARE(Rows(Path, u"SELECT quote(ANAME) FROM S3STAMM"_s), Before);
    // "Änderungen verwerfen" shows the stored values again and leaves.
    FDialogs->Buttons = {TZavDialogs::mbDiscard};
    Back();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QCOMPARE(Rows(Path, u"SELECT quote(ANAME) FROM S3STAMM"_s), Before);
}

void TestDetailsPage::mapSheetByNumber_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored"); // quote(TK25) afterwards
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    // Built in the order Messages() joins a shown message, "heading | text". The refusal names the
    // entered number inside its heading.
    const auto Refused = [](const QString &ANumber) {
        return u"TK 25: <%1> ist keine Blattnummer. Erwartet werden vier Ziffern, Reihe und Spalte eines Blattes in "
               u"Deutschland, etwa <7916>. | TK 25 Eingabe fehlerhaft"_s.arg(ANumber);
    };
    QTest::newRow("found") << true << u"7916"_s << u"'7916'"_s << u"Villingen-Schwenningen (W)"_s << QString();
    QTest::newRow("the first sheet") << true << u"0086"_s << u"'0086'"_s << u"virtuelles Blatt Nr.: 0086"_s
                                     << QString();
    QTest::newRow("a sheet the set lacks") << true << u"7221"_s << u"'7221'"_s << u"7221 (nicht im Wörterbuch)"_s
                                           << QString();
    // A sheet number in the grid is accepted even if the set lacks it. 9999 and 5057 fall outside
    // the grid and are refused.
    QTest::newRow("a sheet on the south edge") << true << u"8830"_s << u"'8830'"_s
                                               << u"8830 (nicht im Wörterbuch)"_s << QString();
    QTest::newRow("outside the area") << true << u"9999"_s << u"NULL"_s << QString() << Refused(u"9999"_s);
    QTest::newRow("column past the east edge") << true << u"5057"_s << u"NULL"_s << QString() << Refused(u"5057"_s);
    // A trailing blank or three digits are refused rather than trimmed or padded.
    QTest::newRow("trailing blank") << true << u"7221 "_s << u"NULL"_s << QString() << Refused(u"7221 "_s);
    QTest::newRow("three digits") << true << u"721"_s << u"NULL"_s << QString() << Refused(u"721"_s);
    QTest::newRow("nothing typed") << true << QString() << u"NULL"_s << QString() << Refused(QString());
    // No input is queued, so InputQuery returns false as a cancel would. Nothing is shown or
    // stored.
    QTest::newRow("cancelled") << false << QString() << u"NULL"_s << QString() << QString();
}

void TestDetailsPage::mapSheetByNumber()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    const QString Path = EditBorehole();
    // Only confirmed rows queue an answer for the input dialog.
    if (confirmed)
        FDialogs->Inputs = {entered};
    Page()->BtnEnterTKNo->click();
    const TScriptedDialogs::TShown *Input = nullptr;
    // Takes the last input dialog recorded; the check fails if there was none.
    for (const auto &S : FDialogs->Shown) {
        if (S.Kind == u"input"_s)
            Input = &S;
    }
    QVERIFY(Input);
    QCOMPARE(Input->Heading, u"TK 25 Nummer eingeben"_s);
    QCOMPARE(Input->Text, u"TK 25"_s);
    // On a borehole with no sheet, the dialog starts empty.
    QCOMPARE(Input->Preset, QString());
    QCOMPARE(FDialogs->Messages(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(Shown(Page()->cmbTK25), shown);
    // A sheet the set lacks is named among the hints, and only there.
    const QString Hint = u"Stammdaten: TK 25: „%1“ steht nicht im Wörterbuch."_s.arg(entered);
    // The hint line names the number exactly when the control shows it as missing from the set.
    QCOMPARE(Page()->lblDetailsHints->Lines().contains(Hint), shown.contains(u"nicht im Wörterbuch"_s));
    Back();
    QCOMPARE(Rows(Path, u"SELECT quote(TK25) FROM S3STAMM"_s), QStringList{stored});
    // On the next visit the stored sheet shows again, and the dialog starts with the stored
    // number.
    if (stored != u"NULL"_s) {
        // The next time the page shows it again, and the dialog starts with the number.
        CommandOf(*FForm, "EditBorehole")->trigger();
        QCOMPARE(Shown(Page()->cmbTK25), shown);
        Page()->BtnEnterTKNo->click();
        QCOMPARE(FDialogs->Shown.last().Preset, entered);
    }
}

void TestDetailsPage::pageIsBuiltAsListed()
{
    EditBorehole();
    // Tab order as the fields are listed.
    QList<QWidget *> Order{Page()->edtName,      Page()->cmbState,    Page()->cmbTK25,     Page()->BtnEnterTKNo,
                           Page()->BtnTK25FromCoords, Page()->edtXCoord,    Page()->edtYCoord,   Page()->edtEPSG,     Page()->cmbCoordSys,
                           Page()->cmbCoordFind, Page()->edtZCoordB,  Page()->edtFinalDepth, Page()->cmbHSys,
                           Page()->cmbHFind,     Page()->cmbArfach,   Page()->cmbType,     Page()->cmbTech,
                           Page()->cmbPurpose,   Page()->cmbConfLevel};
    // Each field's Tab successor, as NextByTab finds it, must be the next one in the list.
    for (qsizetype I = 1; I < Order.size(); ++I)
        QCOMPARE(NextByTab(Order[I - 1])->objectName(), Order[I]->objectName());
    // Each field has its caption as buddy.
    for (QWidget *Field : Order) {
        // The two buttons beside the map sheet have no caption label of their own.
        if (Field == Page()->BtnEnterTKNo || Field == Page()->BtnTK25FromCoords)
            continue;
        bool HasCaption = false;
        for (QLabel *Label : Page()->findChildren<QLabel *>())
            HasCaption = HasCaption || Label->buddy() == Field;
        QVERIFY2(HasCaption, qPrintable(Field->objectName()));
    }
}

void TestDetailsPage::mapSheetFromCoordinates_data()
{
    QTest::addColumn<QString>("values"); // XCOORD, YCOORD, EPSG as stored
    QTest::addColumn<QString>("selected"); // the sheet's code, empty for none
    QTest::addColumn<QString>("message");

    const QString Caption = u" | TK 25 aus Koordinaten"_s;
    // The first three rows use one point each in UTM 32, Gauss-Krüger and geographic coordinates.
    // For the geographic row, X is longitude and Y latitude.
    QTest::newRow("UTM 32: a sheet of the set") << u"459765.221,5323110.047,25832"_s << u"7916"_s << QString();
    QTest::newRow("Gauss-Krüger: a sheet the set lacks") << u"3468215.4,5432187.9,31467"_s << u"6917"_s << QString();
    QTest::newRow("geographic: Stuttgart-Nordost, the set lacks it") << u"9.25,48.75,4326"_s << u"7221"_s
                                                                     << QString();
    // EPSG 0 is treated as having no EPSG code.
    QTest::newRow("no EPSG code") << u"459765.221,5323110.047,0"_s << QString()
                                  << u"Für die Berechnung der TK 25 wird ein EPSG-Code benötigt."_s + Caption;
    QTest::newRow("no coordinates")
        << u"NULL,5323110.047,25832"_s << QString()
        << u"Für die Berechnung der TK 25 werden X- und Y-Koordinate als Zahlen benötigt."_s + Caption;
    // Paris-like coordinates in EPSG 4326. The message gives the point back as latitude first,
    // with German decimal commas.
    QTest::newRow("outside Germany")
        << u"2.35,48.85,4326"_s << QString()
        << u"Der Punkt 48,8500° N, 2,3500° O liegt außerhalb Deutschlands: dort gibt es kein Blatt der TK 25."_s
               + Caption;
    QTest::newRow("unknown EPSG code") << u"1,2,99999"_s << QString()
                                       << u"Der EPSG-Code 99999 ist unbekannt."_s + Caption;
}

void TestDetailsPage::mapSheetFromCoordinates()
{
    QFETCH(QString, values);
    QFETCH(QString, selected);
    QFETCH(QString, message);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    const QString Path = EditBorehole(u"XCOORD,YCOORD,EPSG"_s, values);
    QCOMPARE(Page()->BtnTK25FromCoords->text(), u"Aus Koordinaten"_s);
    Page()->BtnTK25FromCoords->click();
    QCOMPARE(FDialogs->Messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // Whether the expected sheet is in the set decides between its clear text and the code with
    // the "not in dictionary" suffix.
    const bool InSet = !selected.isEmpty() && ZAV_Dictionaries->GetDictionary(u"S3TK25"_s)->Find(selected, false);
    QCOMPARE(Shown(Page()->cmbTK25), selected.isEmpty() ? QString()
                                     : InSet           ? ClearText(u"S3TK25"_s, selected)
                                                       : u"%1 (nicht im Wörterbuch)"_s.arg(selected));
    Back();
    // A refused calculation leaves TK25 NULL; otherwise the sheet code found is stored.
    QCOMPARE(Rows(Path, u"SELECT TK25 FROM S3STAMM"_s), QStringList{selected.isEmpty() ? u"<null>"_s : selected});
}

void TestDetailsPage::hintsFollowTheTypedValues()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    const QString Path = EditBorehole(u"XCOORD,YCOORD,EPSG,ZCOORDE"_s, u"3468215.4,5432187.9,31467,25"_s);
    TZavHintLine *Hints = Page()->lblDetailsHints;
    // The stored values raise no warning, so the hint line is hidden at first.
    QVERIFY(!Hints->isVisible());

    Page()->edtFinalDepth->clear();
    // Typed key by key, so the hints are updated on each keystroke.
    QTest::keyClicks(Page()->edtFinalDepth, u"-2,5"_s);
    QVERIFY(Hints->isVisible());
    QCOMPARE(Hints->Lines(), QStringList{u"Stammdaten: Die Endteufe (-2,5 m) ist nicht größer als 0."_s});

    // X and Y swapped in a geographic system: the point lands far from Germany.
    Page()->edtXCoord->setText(u"48,06"_s);
    Page()->edtYCoord->setText(u"8,46"_s);
    Page()->edtEPSG->setText(u"4326"_s);
    QCOMPARE(Hints->Lines(),
             QStringList({u"Stammdaten: Die Endteufe (-2,5 m) ist nicht größer als 0."_s,
                          u"Stammdaten: Die Koordinaten liegen außerhalb des plausiblen Bereichs von EPSG 4326: "
                          u"umgerechnet 8,4600° N, 48,0600° O, nicht in Deutschland."_s}));
    QVERIFY(Hints->toolTip().contains(u"EPSG 4326"_s));

    // Only warnings: leaving the page writes the values as typed.
    Back();
    // Hints are only warnings. Leaving writes the values, including the negative depth.
    QCOMPARE(Rows(Path, u"SELECT ZCOORDE, XCOORD, EPSG FROM S3STAMM"_s), QStringList{u"-2,5|48,06|4326"_s});
    CommandOf(*FForm, "EditBorehole")->trigger();
    QVERIFY(Hints->isVisible());
    Page()->edtFinalDepth->setText(u"12"_s);
    Page()->edtXCoord->setText(u"8,46"_s);
    Page()->edtYCoord->setText(u"48,06"_s);
    // Once every value is plausible, the hint line hides and holds no lines.
    QVERIFY(!Hints->isVisible());
    QCOMPARE(Hints->Lines(), QStringList());
}

void TestDetailsPage::otherDecimalMarkAndAmbiguousNumbers()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    const QString Path = EditBorehole(u"XCOORD,YCOORD,ZCOORDB"_s, u"1.5,0.30000000000000004,NULL"_s);
    const QString Read = u"SELECT quote(XCOORD), quote(YCOORD), quote(ZCOORDB), quote(ZCOORDE) FROM S3STAMM"_s;
    // A point once, not before three digits, is a decimal mark; "2.500" is 2,5 or 2500.
    Page()->edtXCoord->setText(u"3.95"_s);
    Page()->edtFinalDepth->setText(u"2.500"_s);
    // Cancel keeps the page, so the first read below shows nothing written at all.
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    Back();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QCOMPARE(FDialogs->Shown.last().Heading,
             u"Der Wert „2.500“ im Feld „Endteufe [m] u. Ansatzpunkt“ kann nicht gespeichert werden: 2,5 oder 2500?"_s);
    // Y stays exactly as stored; quote() shows the REAL with enough digits to tell it apart from
    // 0.3.
    QCOMPARE(Rows(Path, Read), QStringList{u"1.5|3.00000000000000044408e-01|NULL|NULL"_s});
    Page()->edtFinalDepth->setText(u"2,5"_s);
    Back();
    // Only the edited columns changed; Y keeps all its digits.
    QCOMPARE(Rows(Path, Read), QStringList{u"3.95|3.00000000000000044408e-01|NULL|2.5"_s});
    // An equality test against the original literal confirms Y kept every digit.
    QCOMPARE(Rows(Path, u"SELECT YCOORD = 0.30000000000000004 FROM S3STAMM"_s), QStringList{u"1"_s});
}

void TestDetailsPage::wheelOverAPickListChangesNothing()
{
    const QString Path = EditBorehole(u"KSYS,HSYS"_s, u"'GK3','NN'"_s);
    const QString Read = u"SELECT quote(KSYS), quote(HSYS) FROM S3STAMM"_s;
    const QStringList Before = Rows(Path, Read);
    QComboBox *Combo = Page()->cmbCoordSys;
    const int Shown = Combo->currentIndex();
    auto Wheel = [](QWidget *AWidget) {
        // A one-notch wheel turn, delta -120, sent to the combo box while it does not have focus.
        QWheelEvent Event(QPointF(5, 5), AWidget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(AWidget, &Event);
    };
    // The page scrolls over the list; the list keeps its entry, and nothing is written.
    QVERIFY(!Combo->hasFocus());
    Wheel(Combo);
    QCOMPARE(Combo->currentIndex(), Shown);
    // StrongFocus lets clicking and Tab focus the list, while a wheel over it does not.
    QCOMPARE(Combo->focusPolicy(), Qt::StrongFocus);
    Back();
    QCOMPARE(Rows(Path, Read), Before);
}

void TestDetailsPage::pickListsReadInGermanOrder_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("dictname");
    // Rows with an expected first entry also pin the sort order against a known text.
    QTest::addColumn<QString>("first"); // the first entry after the empty one; empty for none
    QTest::newRow("Bundesland") << u"cmbState"_s << u"S3BLAND"_s << u"Baden-Württemberg"_s;
    QTest::newRow("Koordinatensystem") << u"cmbCoordSys"_s << u"S3KSYS"_s << QString();
    QTest::newRow("Koordinatenfindung") << u"cmbCoordFind"_s << u"S3KFIND"_s << u"andere Art der Bestimmung"_s;
    QTest::newRow("Höhenfindung") << u"cmbHFind"_s << u"S3HFIND"_s << u"3D-GPS-Handgerät"_s;
    QTest::newRow("Höhensystem") << u"cmbHSys"_s << u"S3HSYS"_s << u"Deutsches Haupthöhennetz 2016 (DHHN2016) "_s;
    QTest::newRow("TK 25") << u"cmbTK25"_s << u"S3TK25"_s << u"Villingen-Schwenningen (W)"_s;
    QTest::newRow("Fachbereich") << u"cmbArfach"_s << u"S3FACH"_s << QString();
    QTest::newRow("Art der Bohrung") << u"cmbType"_s << u"S3BART"_s << QString();
    QTest::newRow("techn. Verfahren") << u"cmbTech"_s << u"S3ASBBV"_s << QString();
    QTest::newRow("Zweck der Bohrung") << u"cmbPurpose"_s << u"S3BZW"_s << QString();
    QTest::newRow("Vertraulichkeit") << u"cmbConfLevel"_s << u"S3VERT"_s << QString();
}

void TestDetailsPage::pickListsReadInGermanOrder()
{
    QFETCH(QString, control);
    QFETCH(QString, dictname);
    QFETCH(QString, first);
    // An English locale does not change the order of German texts.
    TLocaleGuard Guard{QLocale(u"en_US"_s)};
    EditBorehole();
    const auto *Combo = Page()->findChild<QComboBox *>(control);
    QVERIFY(Combo);
    QVERIFY(Combo->count() >= 1);
    // Entry 0 is the empty entry with no code behind it.
    QCOMPARE(Combo->itemText(0), QString());
    QCOMPARE(CodeOfItem(Combo, 0), QVariant());
    QStringList Texts;
    QStringList Codes;
    for (int I = 1; I < Combo->count(); ++I) {
        Texts.append(Combo->itemText(I));
        Codes.append(CodeOfItem(Combo, I).toString());
    }
    // A German collator, ignoring case, must find each text not after the next.
    QCollator German{QLocale(u"de_DE"_s)};
    German.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype I = 1; I < Texts.size(); ++I)
        QVERIFY2(German.compare(Texts[I - 1], Texts[I]) <= 0, qPrintable(Texts[I - 1] + u" / "_s + Texts[I]));
    if (!first.isEmpty())
        QCOMPARE(Texts.value(0), first);
    // Every entry to choose is there once more, under a text no other code shares.
    const TZAVDict *Dict = ZAV_Dictionaries->GetDictionary(dictname);
    for (int I = 0; I < Dict->Count(); ++I) {
        const QString Abbr = Dict->Atom(I)->Abbr();
        // A heading is a code with a dot that still reads as a number above 0 once the dots are
        // removed. For example, "1.1.2" becomes 112, while "GK3" has no dot. Headings must be
        // missing from the list and every other code present.
        const bool Heading = Abbr.contains(u'.') && QString(Abbr).remove(u'.').toUInt() > 0;
        QVERIFY2(Heading == !Codes.contains(Abbr), qPrintable(Abbr));
    }
    // Entries whose texts match, ignoring case, must carry the same code.
    for (qsizetype I = 0; I < Texts.size(); ++I) {
        for (qsizetype J = I + 1; J < Texts.size(); ++J) {
            if (Texts[I].compare(Texts[J], Qt::CaseInsensitive) == 0)
                QCOMPARE(Codes[I], Codes[J]);
        }
    }
}

void TestDetailsPage::emptyEntryStoresNull_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::newRow("Bundesland") << u"cmbState"_s << u"BLAND"_s;
    QTest::newRow("TK 25") << u"cmbTK25"_s << u"TK25"_s;
    QTest::newRow("Koordinatensystem") << u"cmbCoordSys"_s << u"KSYS"_s;
    QTest::newRow("Koordinatenfindung") << u"cmbCoordFind"_s << u"KFIND"_s;
    QTest::newRow("Höhensystem") << u"cmbHSys"_s << u"HSYS"_s;
    QTest::newRow("Höhenfindung") << u"cmbHFind"_s << u"HFIND"_s;
    QTest::newRow("Fachbereich") << u"cmbArfach"_s << u"ARFACH"_s;
    QTest::newRow("Art der Bohrung") << u"cmbType"_s << u"BART"_s;
    QTest::newRow("techn. Verfahren") << u"cmbTech"_s << u"BVER"_s;
    QTest::newRow("Zweck der Bohrung") << u"cmbPurpose"_s << u"BZW"_s;
    QTest::newRow("Vertraulichkeit") << u"cmbConfLevel"_s << u"VERTR"_s;
}

void TestDetailsPage::emptyEntryStoresNull()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    // Entries and codes no entry matches: only the cleared list changes.
    const QString Columns = u"BLAND,TK25,KSYS,KFIND,HSYS,HFIND,ARFACH,BART,BVER,BZW,VERTR"_s;
    // Every column holds a value, so one changed column stands out. ' V1' with a leading blank
    // matches no entry.
    const QString Path = EditBorehole(Columns, u"'BW','7916','GK3','BG','NN','B','A','BS','RK','GWM',' V1'"_s);
    QStringList Read;
    for (const QString &C : Columns.split(u','))
        Read.append(u"quote(%1)"_s.arg(C));
    const QString Select = u"SELECT %1 FROM S3STAMM"_s.arg(Read.join(u", "_s));
    // The expected row is the stored one with only the chosen list's column set to NULL.
    QStringList Expected = Rows(Path, Select).value(0).split(u'|');
    Expected[Columns.split(u',').indexOf(column)] = u"NULL"_s;

    auto *Combo = Page()->findChild<QComboBox *>(control);
    QVERIFY(Combo);
    // Entry 0 is the empty entry.
    Choose(Combo, 0);
    QCOMPARE(Combo->currentText(), QString());
    Back();
    QCOMPARE(Rows(Path, Select), QStringList{Expected.join(u'|')});
    // The stored type must be null, not an empty text.
    QCOMPARE(Rows(Path, u"SELECT typeof(%1) FROM S3STAMM"_s.arg(column)), QStringList{u"null"_s});
    // Shown again as the empty entry; leaving once more writes nothing.
    CommandOf(*FForm, "EditBorehole")->trigger();
    // On the next visit the list shows the empty entry, and leaving again writes nothing.
    QCOMPARE(Page()->findChild<QComboBox *>(control)->currentIndex(), 0);
    Back();
    QCOMPARE(Rows(Path, Select), QStringList{Expected.join(u'|')});
}

void TestDetailsPage::alikeEntriesShowTheirCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    // GK3 and 31467 share a clear text, so each entry carries its own code in parentheses. DBRE
    // has a text no other code shares and shows it bare.
    QTest::newRow("GK3 reads as EPSG 31467") << u"GK3"_s << u"Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen (GK3)"_s;
    QTest::newRow("EPSG 31467 reads as GK3")
        << u"31467"_s << u"Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen (31467)"_s;
    QTest::newRow("a text of its own") << u"DBRE"_s << u"Referenznetz der Deutschen Bahn (DB_REF), Bessel-DHDN"_s;
}

void TestDetailsPage::alikeEntriesShowTheirCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    const QString Path = EditBorehole();
    QComboBox *Combo = Page()->cmbCoordSys;
    const int Index = Combo->findText(shown);
    // Index 0 is the empty entry, so a match must come later in the list.
    QVERIFY2(Index > 0, qPrintable(shown));
    // The entry read must have exactly this code behind it.
    QCOMPARE(CodeOfItem(Combo, Index).toString(), code);
    // The entry the user reads is the code stored.
    Choose(Combo, Index);
    Back();
    QCOMPARE(Rows(Path, u"SELECT KSYS FROM S3STAMM"_s), QStringList{code});
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(Combo->currentText(), shown);
}

void TestDetailsPage::unknownCodeKeptWhileOthersChange()
{
    // 'XÄX ' ends in a blank, four characters long, and no entry matches it. 7221 is a sheet the
    // set lacks.
    const QString Path = EditBorehole(u"ANAME,BLAND,TK25"_s, u"'alt','XÄX ','7221'"_s);
    const QString Read = u"SELECT quote(BLAND), typeof(BLAND), length(BLAND), TK25, ANAME FROM S3STAMM"_s;
    // Shown as stored, blank included, before the suffix; hence the double space.
    QCOMPARE(Page()->cmbState->currentText(), u"XÄX  (nicht im Wörterbuch)"_s);
    QCOMPARE(Page()->cmbTK25->currentText(), u"7221 (nicht im Wörterbuch)"_s);
    QCOMPARE(Page()->lblDetailsHints->Lines(),
             QStringList({u"Stammdaten: Bundesland: „XÄX “ steht nicht im Wörterbuch."_s,
                          u"Stammdaten: TK 25: „7221“ steht nicht im Wörterbuch."_s}));
    // Another entry chosen and the old one chosen again: the list is as shown, nothing to write.
    const int Shown = Page()->cmbState->currentIndex();
    // While BW is chosen, the hint about the state code goes away and only the map sheet hint
    // remains.
    Choose(Page()->cmbState, IndexOfZAVAtom(u"BW"_s, u"S3BLAND"_s, Page()->cmbState));
    QCOMPARE(Page()->lblDetailsHints->Lines(), QStringList{u"Stammdaten: TK 25: „7221“ steht nicht im Wörterbuch."_s});
    // Choosing the old entry again must bring back the very code stored, so leaving writes only
    // the new name.
    Choose(Page()->cmbState, Shown);
    Page()->edtName->setText(u"neu"_s);
    Back();
    // The code is kept byte for byte: quoted with its blank, as text, length 4.
    QCOMPARE(Rows(Path, Read), QStringList{u"'XÄX '|text|4|7221|neu"_s});
    // Chosen for good: the entry's code is stored, and the code no entry matched is gone.
    CommandOf(*FForm, "EditBorehole")->trigger();
    Choose(Page()->cmbState, IndexOfZAVAtom(u"BW"_s, u"S3BLAND"_s, Page()->cmbState));
    Back();
    // Choosing BW for good stores its two-letter code.
    QCOMPARE(Rows(Path, Read), QStringList{u"'BW'|text|2|7221|neu"_s});
    CommandOf(*FForm, "EditBorehole")->trigger();
    // With XÄX no longer stored, its entry is gone from the list.
    QCOMPARE(Page()->cmbState->findText(u"XÄX  (nicht im Wörterbuch)"_s), -1);
}

QTEST_MAIN(TestDetailsPage)
#include "tst_detailspage.moc"
