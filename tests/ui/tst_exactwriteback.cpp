// Edit one field, change one column: each page of the window writes back exactly the
// columns of the fields whose text the user changed, and nothing when nothing was changed.
// Every other cell of the catalogue keeps its stored value bit for bit: NULL, empty text,
// doubles of 17 digits, dates before 1900, time differences of 0 and below, umlauts, and
// the columns no page shows. Runs on a catalogue file and on a server catalogue.

#include "DetailsPage.h"
#include "EngineTable.h"
#include "ExactCell.h"
#include "LayerPage.h"
#include "LocaleGuard.h"
#include "SamplePage.h"
#include "StartPage.h"
#include "WaterlevelPage.h"
#include "WindowTestUtil.h"
#include "ZAVDict.h"
#include "ZAVDictionaries.h"
#include "ZAV_Layer.h"
#include "ZAV_WaterlevelsSamples.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tables Snapshot reads, in this order. A table left out of this list is never compared, so a
// write into it would pass unseen.
const QStringList CatalogueTables = {u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s};

// Borehole 1 holds the rows edited; borehole 2 is there to stay untouched. In the rows
// edited, next to the fields: NULL, empty text, doubles of 17 digits, dates before 1900,
// time differences below and at 0, umlauts, and columns no page shows.
const QStringList FixtureStatements = {
    u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME, SHORTNAME, LONGNAME, XCOORD, YCOORD, ZCOORDB, ZCOORDE, "
    "EPSG, TK25, ARFACH, KFIND, KSYS, HFIND, HSYS, BART, BVER, BZW, VERTR, BLAND, NOTIZSTM, DATUM, ERFDATUM, "
    "AENDERUNG, RECHTS, PLZ, GRUNDWASS, ORTSBEZ) VALUES ('ZAVGEN', 1, 1, 'Brunnen Müller, Weißach', '', "
    "'Lange Bezeichnung Öl', 3456789.1234567891, 0.12345678901234567, NULL, 3.3333333333333335, NULL, NULL, 'B', "
    "'', 'GK3', NULL, 'NN', NULL, '', 'XY', 'V1', 'XX', 'Notiz äöüß', -18000.25, 45413.75, NULL, "
    "12345.678901234567, 0, -1, '')"_s,
    u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME, XCOORD, DATUM) VALUES ('ZAVGEN', 2, 1, 'Zweite', "
    "0.30000000000000004, -1.5)"_s,
    // A layer, its sublayer and a second layer.
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, SART, STRAT, PETRO, "
    "GENESE, FARBE, ZUSATZ, ERGBEM, BESCHBG, BESCHBV, GRUPPE, KALKGEH, INTGRUPPE, INTKLASSE, INTNOTIZ, GUID) "
    "VALUES ('ZAVGEN', 1, 1, NULL, 1, 0, 0.12345678901234567, 3.3333333333333335, NULL, 'qh', 'mS,fs2', NULL, '', "
    "'Öl', 'Bemerkung: Größe ä', NULL, '', 'SU*', NULL, 'IG', '', 'Interne Notiz ü', '{0F0E-ÄÖ}')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, SART, STRAT, PETRO, "
    "GENESE, FARBE, ZUSATZ, ERGBEM, BESCHBG, BESCHBV, GRUPPE, KALKGEH, INTGRUPPE, INTKLASSE, INTNOTIZ, GUID) "
    "VALUES ('ZAVGEN', 1, 2, 3, 1, 1, NULL, NULL, 'B3', NULL, NULL, '', 'bn', '', NULL, 'x', NULL, '', 'k', NULL, "
    "'Kl ä', '', NULL)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, PETRO, FARBE, INTNOTIZ) "
    "VALUES ('ZAVGEN', 1, 3, 2, 0, 3.3333333333333335, 12345.678901234567, '', NULL, 'ß')"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID, LOCID, RECID, GW, GWF, GWS, GWV, GWR, GWDATUM, GWZEIT, GWATT, GWFLUR, PUMPVER, "
    "ENTNAHME, ABSENKUNG, MESSZEIT, DATUMW, ANALYSEJN, ANLNR, NOTIZ, GWPKONT, GWDECK, GUID) VALUES ('ZAVGEN', 1, 1, "
    "0.12345678901234567, NULL, -1.25, 12345.678901234567, NULL, -18000.25, -5, 'Ä-Att', 3.3333333333333335, '', "
    "NULL, 0.1, 0, -1.5, 'J', '', 'Notiz öäü', NULL, 'Deckschicht ß', NULL)"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID, LOCID, RECID, GW, GWF, GWS, GWV, GWR, GWDATUM, GWZEIT, GWATT, GWFLUR, PUMPVER, "
    "NOTIZ) VALUES ('ZAVGEN', 1, 2, NULL, 3.3333333333333335, NULL, 0, 12345.678901234567, 45413.75, 0, '', "
    "-18000.25, 'P', NULL)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, INVNAME, PART, PMAT, PENTG, PUNT, PLAB, "
    "PLABNR, PERG, NOTIZ, GUID) VALUES ('ZAVGEN', 1, 1, 'P-Ä-1', 0.12345678901234567, NULL, 'Probe Ü', '', NULL, "
    "'Kern', NULL, 'Labor ß', '', NULL, 'Notiz ä', NULL)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, INVNAME, PART, NOTIZ) VALUES ('ZAVGEN', "
    "1, 2, NULL, NULL, 12345.678901234567, '', 'x', '')"_s,
};

// Typed as a field shows it: the user retypes what is there.
const QString RetypeShown = u"<wie angezeigt>"_s;

// The dictionary of each pick list of the details page.
QString DictionaryOf(const QString &AField)
{
    // Keys are the object names PutInto looks up on the details page; values are the dictionary
    // names handed to IndexOfZAVAtom.
    static const QMap<QString, QString> Dictionaries = {
        {u"cmbState"_s, u"S3BLAND"_s},   {u"cmbTK25"_s, u"S3TK25"_s},      {u"cmbCoordSys"_s, u"S3KSYS"_s},
        {u"cmbCoordFind"_s, u"S3KFIND"_s}, {u"cmbHSys"_s, u"S3HSYS"_s},    {u"cmbHFind"_s, u"S3HFIND"_s},
        {u"cmbArfach"_s, u"S3FACH"_s},   {u"cmbType"_s, u"S3BART"_s},      {u"cmbTech"_s, u"S3ASBBV"_s},
        {u"cmbPurpose"_s, u"S3BZW"_s},   {u"cmbConfLevel"_s, u"S3VERT"_s}};
    // A field not in the map gets an empty dictionary name.
    return Dictionaries.value(AField);
}

// Page index to the table whose row that page edits; any other page, piDetails among them, falls
// to S3STAMM.
QString TableOf(int APage)
{
    switch (APage) {
    case TZAV3MainForm::piLayers: return u"S3SCHDAT"_s;
    case TZAV3MainForm::piWaterlevels: return u"S3GRUNDW"_s;
    case TZAV3MainForm::piSamples: return u"S3PROBEN"_s;
    default: return u"S3STAMM"_s;
    }
}

// The record edited, for the row names.
QString RecordWord(int APage, int ARecID)
{
    switch (APage) {
    // RECID 2 is the row with LAYERCNTR 1 under LAYERID 1 in the fixture, hence its own name;
    // RECIDs 1 and 3 are layers.
    case TZAV3MainForm::piLayers: return ARecID == 2 ? u"Unterschicht 2"_s : u"Schicht %1"_s.arg(ARecID);
    case TZAV3MainForm::piWaterlevels: return u"Wasserstand %1"_s.arg(ARecID);
    case TZAV3MainForm::piSamples: return u"Probe %1"_s.arg(ARecID);
    default: return u"Bohrung"_s;
    }
}

// The cells of a catalogue's rows: "TABLE LOCID/RECID" to "COLUMN=cell" in column order.
using TSnapshot = QMap<QString, QStringList>;

// For example RowKey("S3GRUNDW", 1, 2) gives "S3GRUNDW 1/2". Snapshot and the test build keys the
// same way, so the edited row is found again.
QString RowKey(const QString &ATable, int ALocID, int ARecID)
{
    return u"%1 %2/%3"_s.arg(ATable).arg(ALocID).arg(ARecID);
}

} // namespace

// Data-driven window test: the single test function runs once per edit row, and the whole set
// repeats for each engine row added in initTestCase_data.
class TestExactWriteBack : public TWindowTest
{
    Q_OBJECT

private slots:
    // Global data: every row of editedFieldChangesItsColumnOnly_data runs once for each engine row
    // AddEngineRows adds.
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();

    void editedFieldChangesItsColumnOnly_data();
    void editedFieldChangesItsColumnOnly();

private:
    // The fixture in a new catalogue of the engine, opened in the window with pick lists
    // that offer entries for every list.
    void OpenFixture();
    // The dictionaries in use, with entries for the lists the built-in set leaves empty.
    void OfferEveryList();
    // Every row of the catalogue's tables, read with QtSql alone, as the engine gives them.
    TSnapshot Snapshot() const;
    // Shows APage with the record ARecID active.
    void ShowRecord(int APage, int ARecID);
    // RECID of the record active on a list page; -1 when nothing is active or the page has no
    // list.
    int ActiveRecID(int APage) const;
    // The row list of the layer, water level or sample page; nullptr for any other page.
    QTreeWidget *ListOf(int APage) const;
    // Puts AText into the field AName of APage alone; for a pick list, chooses its entry AText.
    void PutInto(int APage, const QString &AName, const QString &AText);
    // Types AText over what AEdit holds, key by key.
    static void TypeOver(QLineEdit *AEdit, const QString &AText);

    // Created anew in init for each data row and released in cleanup, so no edit reaches the next
    // row.
    std::unique_ptr<TTestCatalogue> FCatalogue;
    // Entries added to a dictionary that does not own its entries.
    std::vector<std::unique_ptr<TZAVAtom>> FAtoms;
};

// The catalogue object is made after the base init, for every data row.
void TestExactWriteBack::init()
{
    ENGINE_INIT();
    TWindowTest::init();
    FCatalogue = std::make_unique<TTestCatalogue>(u"Katalog.sqlite"_s);
}

// FAtoms is cleared last, so entries that non-owning dictionaries still point at stay alive while
// the base cleanup and the catalogue release run.
void TestExactWriteBack::cleanup()
{
    TWindowTest::cleanup();
    FCatalogue.reset();
    FAtoms.clear();
}

void TestExactWriteBack::OfferEveryList()
{
    // The window's dictionary set is replaced as a whole at the end, so every list below must be
    // filled before the handover.
    std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
    QVERIFY(Set);
    struct TEntry
    {
        QString Dictname, Abbr, ClearText;
    };
    // Two entries per list, so a pick can always move to an entry other than the stored one:
    // cmbType from NULL to BS, cmbTech from empty text to RK, cmbPurpose from a code not offered
    // to GWM.
    const TEntry Entries[] = {{u"S3BART"_s, u"BK"_s, u"Kernbohrung"_s},
                              {u"S3BART"_s, u"BS"_s, u"Schlitzsondierung"_s},
                              {u"S3ASBBV"_s, u"RK"_s, u"Rammkernbohrung"_s},
                              {u"S3ASBBV"_s, u"SP"_s, u"Spülbohrung"_s},
                              {u"S3BZW"_s, u"GWM"_s, u"Grundwassermessstelle"_s},
                              {u"S3BZW"_s, u"BG"_s, u"Baugrunderkundung"_s}};
    for (const TEntry &E : Entries) {
        TZAVDict *Dict = Set->GetDictionary(E.Dictname);
        QVERIFY2(Dict, qPrintable(E.Dictname));
        auto Atom = std::make_unique<TZAVAtom>(E.Abbr, E.ClearText);
        // The dictionary holds only the pointer; ownership is settled right after.
        Dict->Add(Atom.get());
        // An owning dictionary deletes the entry itself, so the unique_ptr lets go; otherwise
        // FAtoms keeps the entry until cleanup.
        if (Dict->OwnsObjects())
            Atom.release();
        else
            FAtoms.push_back(std::move(Atom));
        // Sorted after each addition, so the pick list order stays alphabetical with the new codes
        // among the old.
        Dict->SortAlphabet();
    }
    // The set moves into the window; Set is empty after this line.
    FForm->ReplaceDictionaries(std::move(Set), u"Testsatz"_s);
}

void TestExactWriteBack::OpenFixture()
{
    // The rows go in before the window opens the file, so the window reads them on open.
    FCatalogue->Exec(FixtureStatements);
    OfferEveryList();
    // A failed QVERIFY in OfferEveryList returns from that helper only; this check keeps the
    // window from opening with the wrong pick lists.
    if (QTest::currentTestFailed())
        return;
    FForm->OpenCatalogueFile(FCatalogue->Address());
    // Opening must raise no message, and the start list must show both boreholes, LOCID 1 and 2.
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
}

// Reads through a connection of its own, separate from the window's, so it sees what the catalogue
// stores and not what the window holds.
TSnapshot TestExactWriteBack::Snapshot() const
{
    TSnapshot Result;
    TZavConnection Conn;
    Conn.SetConnectionString(FCatalogue->ConnectionString());
    Conn.Open();
    for (const QString &Table : CatalogueTables) {
        QSqlQuery Q(Conn.Database());
        Q.setForwardOnly(true);
        // qFatal, not QVERIFY, because QVERIFY returns without a value and cannot be used in a
        // function that returns a TSnapshot.
        if (!Q.exec(u"SELECT * FROM %1 ORDER BY LOCID, RECID"_s.arg(Table)))
            qFatal("cannot read %s: %s", qPrintable(Table), qPrintable(Q.lastError().text()));
        // The column names of the result, taken once per table and used for each row.
        const QSqlRecord Record = Q.record();
        while (Q.next()) {
            QStringList Cells;
            // A server folds the names to lower case.
            for (int I = 0; I < Record.count(); ++I)
                Cells.append(Record.fieldName(I).toUpper() + u'=' + DescribedCell(Q.value(I)));
            // Rows are keyed by LOCID and RECID. A key met twice would overwrite a row and hide it
            // from the comparison, so it stops the run.
            const QString Key = RowKey(Table, Q.value(u"LOCID"_s).toInt(), Q.value(u"RECID"_s).toInt());
            if (Result.contains(Key))
                qFatal("the fixture holds %s twice", qPrintable(Key));
            Result.insert(Key, Cells);
        }
    }
    return Result;
}

QTreeWidget *TestExactWriteBack::ListOf(int APage) const
{
    switch (APage) {
    // The three list pages each name their tree differently.
    case TZAV3MainForm::piLayers: return FForm->TabSheetSchichten->lvLayers;
    case TZAV3MainForm::piWaterlevels: return FForm->TabSheetWaterlevels->List;
    case TZAV3MainForm::piSamples: return FForm->TabSheetSamples->List;
    default: return nullptr;
    }
}

int TestExactWriteBack::ActiveRecID(int APage) const
{
    switch (APage) {
    // Layers and sublayers come through ActiveLayer; the other two pages give a TObject that is
    // cast to its record type.
    case TZAV3MainForm::piLayers: {
        const TAbstractZAV_Layer *Layer = FForm->TabSheetSchichten->ActiveLayer();
        return Layer ? Layer->RecID() : -1;
    }
    case TZAV3MainForm::piWaterlevels: {
        const TObject *Record = FForm->TabSheetWaterlevels->ActiveRecord();
        return Record ? static_cast<const TZAV_Groundwater *>(Record)->RecID() : -1;
    }
    case TZAV3MainForm::piSamples: {
        const TObject *Record = FForm->TabSheetSamples->ActiveRecord();
        return Record ? static_cast<const TZAV_Sample *>(Record)->RecID() : -1;
    }
    default: return -1;
    }
}

void TestExactWriteBack::ShowRecord(int APage, int ARecID)
{
    // One command per page; any page other than the first three opens the samples page.
    const char *Command = APage == TZAV3MainForm::piDetails      ? "EditBorehole"
                          : APage == TZAV3MainForm::piLayers      ? "ShowLayers"
                          : APage == TZAV3MainForm::piWaterlevels ? "ShowWaterlevels"
                                                                  : "ShowSamples";
    CommandOf(*FForm, Command)->trigger();
    // The command must have switched to the page asked for, or the field lookup below searches the
    // wrong page.
    QCOMPARE(FForm->PageControl1->currentIndex(), APage);
    if (APage == TZAV3MainForm::piDetails) {
        // The details page must show borehole 1, the row keyed with LOCID 1.
        QCOMPARE(FForm->TabSheetBHDetails->LblLocID->text(), u"ID: 1"_s);
        return;
    }
    // The rows stand in the order of their RECIDs.
    QTreeWidget *List = ListOf(APage);
    // Borehole 1 has three layer rows (two layers and the sublayer) and two rows each of water
    // levels and samples.
    QCOMPARE(List->topLevelItemCount(), APage == TZAV3MainForm::piLayers ? 3 : 2);
    // The row at index RECID - 1 is chosen, which holds only while rows stand in RECID order; the
    // ActiveRecID check below catches any other order.
    List->setCurrentItem(List->topLevelItem(ARecID - 1));
    QCOMPARE(ActiveRecID(APage), ARecID);
}

void TestExactWriteBack::TypeOver(QLineEdit *AEdit, const QString &AText)
{
    // Focus first, so the key events reach the field the way a user's keys would.
    AEdit->setFocus();
    // With all text selected, the first key replaces it whole. On an empty field nothing is
    // selected and the keys simply fill it, as for ZCOORDB going from NULL to "312,75".
    AEdit->selectAll();
    // Emptying is a Backspace over the selection, since no character key is sent for empty text.
    if (AText.isEmpty())
        QTest::keyClick(AEdit, Qt::Key_Backspace);
    // Key by key, umlauts too (QTest::keyClicks takes ASCII only).
    for (const QChar C : AText)
        QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

void TestExactWriteBack::PutInto(int APage, const QString &AName, const QString &AText)
{
    // The lookup is bound to the widget of that page, so a field of the same name on another page
    // is never taken.
    QWidget *Field = FForm->PageControl1->widget(APage)->findChild<QWidget *>(AName);
    QVERIFY2(Field, qPrintable(u"no field %1"_s.arg(AName)));
    // A hidden or disabled field could not be changed by a user, so a row that edits one would
    // test nothing real.
    QVERIFY2(Field->isVisible() && Field->isEnabled(), qPrintable(u"%1 cannot be edited"_s.arg(AName)));
    if (auto *Combo = qobject_cast<QComboBox *>(Field)) {
        // Looks up the entry by its code AText in the field's dictionary; -1 when the list does
        // not offer it.
        const int Index = IndexOfZAVAtom(AText, DictionaryOf(AName), Combo);
        QVERIFY2(Index >= 0, qPrintable(u"%1 offers no entry %2"_s.arg(AName, AText)));
        // Setting the index already shown emits no change signal, so such a row would prove
        // nothing about the write-back.
        QVERIFY2(Index != Combo->currentIndex(), qPrintable(u"%1 shows %2 already"_s.arg(AName, AText)));
        Combo->setCurrentIndex(Index);
        return;
    }
    auto *Edit = qobject_cast<QLineEdit *>(Field);
    QVERIFY(Edit);
    // RetypeShown takes the text as shown, for example XCOORD stored with 17 digits but shown with
    // 15. Typing that same text must write nothing back, not the rounded value.
    const QString Typed = AText == RetypeShown ? Edit->text() : AText;
    TypeOver(Edit, Typed);
    // The field must hold exactly what was typed, or the keys did not arrive as meant.
    QCOMPARE(Edit->text(), Typed);
}

void TestExactWriteBack::editedFieldChangesItsColumnOnly_data()
{
    // page is a TZAV3MainForm page index.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("recid");      // the record edited; 1 for the borehole
    QTest::addColumn<QString>("field");  // object name; empty: nothing is typed
    QTest::addColumn<QString>("text");   // what is typed; for a pick list the code chosen
    QTest::addColumn<QString>("column"); // the one column that changes; empty: none
    // The value the column must hold afterwards; unused when column is empty.
    QTest::addColumn<QVariant>("stored");
    // Each edit row is run once per way of leaving the record.
    QTest::addColumn<bool>("otherRow"); // left by choosing another row, else by going back

    struct TEdit
    {
        int Page;
        int RecID;
        QString Field;
        QString Text;
        QString Column;
        QVariant Stored;
        QString What; // what the row is about
    };
    // Null, a default QVariant, is the stored value expected where a column ends up NULL; None, an
    // empty string, marks no field and no column.
    const QVariant Null;
    const QString None;
    using P = TZAV3MainForm;
    // Each row types into one field. An empty Column means the catalogue must stay as it was, as
    // for "nothing touched" and the retyped rows. The expected GWDATUM for "13.03.2024 08:30" is
    // the whole day number of "date alone" plus 8.5 / 24, the fraction of a day for 08:30.
    const TEdit Edits[] = {
        // The master row.
        {P::piDetails, 1, None, None, None, Null, u"nothing touched"_s},
        {P::piDetails, 1, u"edtName"_s, u"Brunnen Ärger 2"_s, u"ANAME"_s, u"Brunnen Ärger 2"_s, u"umlauts"_s},
        {P::piDetails, 1, u"edtName"_s, QString(), u"ANAME"_s, Null, u"emptied"_s},
        {P::piDetails, 1, u"edtXCoord"_s, u"3456789,5"_s, u"XCOORD"_s, 3456789.5, u"comma"_s},
        {P::piDetails, 1, u"edtXCoord"_s, RetypeShown, None, Null, u"17 digits, 15 shown, retyped"_s},
        {P::piDetails, 1, u"edtYCoord"_s, u"5432109.25"_s, u"YCOORD"_s, 5432109.25, u"point"_s},
        {P::piDetails, 1, u"edtZCoordB"_s, u"312,75"_s, u"ZCOORDB"_s, 312.75, u"into NULL"_s},
        {P::piDetails, 1, u"edtFinalDepth"_s, u"12345,678901234567"_s, u"ZCOORDE"_s, 12345.678901234567,
         u"17 digits typed"_s},
        {P::piDetails, 1, u"edtFinalDepth"_s, QString(), u"ZCOORDE"_s, Null, u"emptied"_s},
        {P::piDetails, 1, u"edtEPSG"_s, u"25832"_s, u"EPSG"_s, 25832, u"into NULL"_s},
        {P::piDetails, 1, u"cmbState"_s, u"BW"_s, u"BLAND"_s, u"BW"_s, u"from a code not offered"_s},
        {P::piDetails, 1, u"cmbTK25"_s, u"7916"_s, u"TK25"_s, u"7916"_s, u"from NULL"_s},
        {P::piDetails, 1, u"cmbCoordSys"_s, u"25832"_s, u"KSYS"_s, u"25832"_s, u"from another entry"_s},
        {P::piDetails, 1, u"cmbCoordFind"_s, u"BG"_s, u"KFIND"_s, u"BG"_s, u"from empty text"_s},
        {P::piDetails, 1, u"cmbHSys"_s, u"NHN"_s, u"HSYS"_s, u"NHN"_s, u"from another entry"_s},
        {P::piDetails, 1, u"cmbHFind"_s, u"B"_s, u"HFIND"_s, u"B"_s, u"from NULL"_s},
        {P::piDetails, 1, u"cmbArfach"_s, u"A"_s, u"ARFACH"_s, u"A"_s, u"from another entry"_s},
        {P::piDetails, 1, u"cmbType"_s, u"BS"_s, u"BART"_s, u"BS"_s, u"from NULL"_s},
        {P::piDetails, 1, u"cmbTech"_s, u"RK"_s, u"BVER"_s, u"RK"_s, u"from empty text"_s},
        {P::piDetails, 1, u"cmbPurpose"_s, u"GWM"_s, u"BZW"_s, u"GWM"_s, u"from a code not offered"_s},
        {P::piDetails, 1, u"cmbConfLevel"_s, u"V2"_s, u"VERTR"_s, u"V2"_s, u"from another entry"_s},
        // A layer.
        {P::piLayers, 1, None, None, None, Null, u"nothing touched"_s},
        {P::piLayers, 1, u"edtLayerDepth"_s, u"4,5"_s, u"DEPTHTO"_s, 4.5, u"comma"_s},
        {P::piLayers, 1, u"edtLayerDepth"_s, RetypeShown, None, Null, u"17 digits, 15 shown, retyped"_s},
        {P::piLayers, 1, u"edtLayerPetro"_s, u"G,ms2"_s, u"PETRO"_s, u"G,ms2"_s, u"over a text"_s},
        {P::piLayers, 1, u"edtLayerColor"_s, u"bn"_s, u"FARBE"_s, u"bn"_s, u"over empty text"_s},
        {P::piLayers, 1, u"edtLayerGenese"_s, u"fl"_s, u"GENESE"_s, u"fl"_s, u"into NULL"_s},
        {P::piLayers, 1, u"edtLayerStrati"_s, QString(), u"STRAT"_s, u""_s, u"emptied"_s},
        {P::piLayers, 1, u"edtZusatz"_s, u"Sand ä"_s, u"ZUSATZ"_s, u"Sand ä"_s, u"umlauts"_s},
        {P::piLayers, 1, u"edtErgbem"_s, u"neu: Größe"_s, u"ERGBEM"_s, u"neu: Größe"_s, u"umlauts"_s},
        {P::piLayers, 1, u"edtBeschBV"_s, u"fest"_s, u"BESCHBV"_s, u"fest"_s, u"over empty text"_s},
        {P::piLayers, 1, u"edtBeschBG"_s, u"hart"_s, u"BESCHBG"_s, u"hart"_s, u"into NULL"_s},
        {P::piLayers, 1, u"edtGruppe"_s, u"GW"_s, u"GRUPPE"_s, u"GW"_s, u"over a text"_s},
        {P::piLayers, 1, u"edtKalkgeh"_s, u"k0"_s, u"KALKGEH"_s, u"k0"_s, u"into NULL"_s},
        // Its sublayer.
        {P::piLayers, 2, None, None, None, Null, u"nothing touched"_s},
        {P::piLayers, 2, u"edtSART"_s, u"ag"_s, u"SART"_s, u"ag"_s, u"over a text"_s},
        {P::piLayers, 2, u"edtLayerPetro"_s, u"G"_s, u"PETRO"_s, u"G"_s, u"into NULL"_s},
        {P::piLayers, 2, u"edtLayerColor"_s, QString(), u"FARBE"_s, u""_s, u"emptied"_s},
        {P::piLayers, 2, u"edtLayerGenese"_s, u"gl"_s, u"GENESE"_s, u"gl"_s, u"over empty text"_s},
        {P::piLayers, 2, u"edtLayerStrati"_s, u"qp"_s, u"STRAT"_s, u"qp"_s, u"into NULL"_s},
        {P::piLayers, 2, u"edtZusatz"_s, u"Öl"_s, u"ZUSATZ"_s, u"Öl"_s, u"over empty text"_s},
        {P::piLayers, 2, u"edtErgbem"_s, u"Ergebnis ü"_s, u"ERGBEM"_s, u"Ergebnis ü"_s, u"into NULL"_s},
        {P::piLayers, 2, u"edtBeschBV"_s, u"x"_s, u"BESCHBV"_s, u"x"_s, u"into NULL"_s},
        {P::piLayers, 2, u"edtBeschBG"_s, u"y"_s, u"BESCHBG"_s, u"y"_s, u"over a text"_s},
        {P::piLayers, 2, u"edtGruppe"_s, u"SE"_s, u"GRUPPE"_s, u"SE"_s, u"over empty text"_s},
        {P::piLayers, 2, u"edtKalkgeh"_s, u"k+"_s, u"KALKGEH"_s, u"k+"_s, u"over a text"_s},
        // Water levels: the first with a date before 1900 and a negative time difference,
        // the second with a time difference of 0.
        {P::piWaterlevels, 1, None, None, None, Null, u"nothing touched"_s},
        {P::piWaterlevels, 2, None, None, None, Null, u"nothing touched"_s},
        {P::piWaterlevels, 1, u"edtWLDepth"_s, u"3,5"_s, u"GW"_s, 3.5, u"comma"_s},
        {P::piWaterlevels, 1, u"edtWLGWF"_s, u"2.75"_s, u"GWF"_s, 2.75, u"point, into NULL"_s},
        {P::piWaterlevels, 1, u"edtWLGWS"_s, QString(), u"GWS"_s, Null, u"emptied"_s},
        {P::piWaterlevels, 1, u"edtWLGWV"_s, u"-0,5"_s, u"GWV"_s, -0.5, u"negative"_s},
        {P::piWaterlevels, 1, u"edtWLGWV"_s, RetypeShown, None, Null, u"17 digits, retyped"_s},
        {P::piWaterlevels, 1, u"edtWLGWR"_s, u"12345,678901234567"_s, u"GWR"_s, 12345.678901234567,
         u"17 digits typed"_s},
        {P::piWaterlevels, 1, u"edtWLDatum"_s, u"13.03.2024 08:30"_s, u"GWDATUM"_s, 45364 + 8.5 / 24,
         u"date and time"_s},
        {P::piWaterlevels, 1, u"edtWLDatum"_s, RetypeShown, None, Null, u"before 1900, retyped"_s},
        {P::piWaterlevels, 1, u"edtWLDatum"_s, QString(), u"GWDATUM"_s, Null, u"before 1900 emptied"_s},
        {P::piWaterlevels, 1, u"edtWLDeltat"_s, u"0"_s, u"GWZEIT"_s, 0, u"to 0"_s},
        {P::piWaterlevels, 1, u"edtWLDeltat"_s, RetypeShown, None, Null, u"negative, retyped"_s},
        {P::piWaterlevels, 2, u"edtWLDepth"_s, u"0"_s, u"GW"_s, 0.0, u"0 into NULL"_s},
        {P::piWaterlevels, 2, u"edtWLGWF"_s, u"1,5"_s, u"GWF"_s, 1.5, u"over 17 digits"_s},
        {P::piWaterlevels, 2, u"edtWLGWS"_s, u"-2,25"_s, u"GWS"_s, -2.25, u"negative into NULL"_s},
        {P::piWaterlevels, 2, u"edtWLGWV"_s, QString(), u"GWV"_s, Null, u"0 emptied"_s},
        {P::piWaterlevels, 2, u"edtWLGWR"_s, u"7"_s, u"GWR"_s, 7.0, u"whole number"_s},
        {P::piWaterlevels, 2, u"edtWLDatum"_s, u"01.01.1850 06:00"_s, u"GWDATUM"_s, -18260.25,
         u"before 1900 with a time"_s},
        {P::piWaterlevels, 2, u"edtWLDatum"_s, u"13.03.2024"_s, u"GWDATUM"_s, 45364.0, u"date alone"_s},
        {P::piWaterlevels, 2, u"edtWLDeltat"_s, u"-5"_s, u"GWZEIT"_s, -5, u"negative over 0"_s},
        {P::piWaterlevels, 2, u"edtWLDeltat"_s, QString(), u"GWZEIT"_s, Null, u"0 emptied"_s},
        {P::piWaterlevels, 2, u"edtWLDeltat"_s, RetypeShown, None, Null, u"0, retyped"_s},
        // Samples.
        {P::piSamples, 1, None, None, None, Null, u"nothing touched"_s},
        {P::piSamples, 1, u"edtSampleTop"_s, u"1,5"_s, u"INVZBEG"_s, 1.5, u"over 17 digits"_s},
        {P::piSamples, 1, u"edtSampleTop"_s, RetypeShown, None, Null, u"17 digits, retyped"_s},
        {P::piSamples, 1, u"edtSampleBottom"_s, u"2.5"_s, u"INVZEND"_s, 2.5, u"point, into NULL"_s},
        {P::piSamples, 1, u"edtSampleName"_s, u"Probe Ö 2"_s, u"INVNAME"_s, u"Probe Ö 2"_s, u"umlauts"_s},
        {P::piSamples, 1, u"edtSampleName"_s, QString(), u"INVNAME"_s, Null, u"emptied"_s},
        {P::piSamples, 2, u"edtSampleTop"_s, u"0"_s, u"INVZBEG"_s, 0.0, u"0 into NULL"_s},
        {P::piSamples, 2, u"edtSampleBottom"_s, QString(), u"INVZEND"_s, Null, u"17 digits emptied"_s},
        {P::piSamples, 2, u"edtSampleName"_s, u"Neu"_s, u"INVNAME"_s, u"Neu"_s, u"over empty text"_s},
    };
    // Details rows yield one data row each, list pages two: one left by going back, one by
    // choosing another row.
    for (const TEdit &E : Edits) {
        // A row with no field shows "-" in its name.
        const QString Field = E.Field.isEmpty() ? u"-"_s : E.Field;
        // The details page has no rows to choose among.
        for (bool OtherRow : {false, true}) {
            if (OtherRow && E.Page == P::piDetails)
                continue;
            // Names the data row, for example "Schicht 1, edtLayerDepth: comma (Zurück)".
            QTest::addRow("%s, %s: %s (%s)", qPrintable(RecordWord(E.Page, E.RecID)), qPrintable(Field),
                          qPrintable(E.What), OtherRow ? "andere Zeile" : "Zurück")
                << E.Page << E.RecID << E.Field << E.Text << E.Column << E.Stored << OtherRow;
        }
    }
}

void TestExactWriteBack::editedFieldChangesItsColumnOnly()
{
    QFETCH(int, page);
    QFETCH(int, recid);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(bool, otherRow);
    // German number format for the whole test function: "3456789,5" is read as 3456789.5, while
    // the rows with a point check the other separator.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // The catalogue is filled and opened anew for every data row.
    OpenFixture();
    // OpenFixture's failed checks return only from it, so the test stops here.
    if (QTest::currentTestFailed())
        return;
    // The baseline is taken after the window has opened the catalogue, so anything written on open
    // would already be in it.
    const TSnapshot Before = Snapshot();
    const QString Key = RowKey(TableOf(page), 1, recid);
    // The edited row must exist, or the expected change below could not be placed.
    QVERIFY2(Before.contains(Key), qPrintable(Key));

    ShowRecord(page, recid);
    // No field means the record is only shown and then left.
    if (!field.isEmpty() && !QTest::currentTestFailed())
        PutInto(page, field, text);
    if (QTest::currentTestFailed())
        return;
    // The record is left either by choosing another row of the same list or by going back to the
    // start page; the comparison afterwards is the same for both.
    if (otherRow) {
        // The rows around the one edited: the first, or the second after it.
        const int Other = recid == 1 ? 2 : 1;
        ListOf(page)->setCurrentItem(ListOf(page)->topLevelItem(Other - 1));
        QCOMPARE(ActiveRecID(page), Other);
    } else {
        FForm->BtnBack->click();
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    }
    // Leaving the record must raise no message.
    QCOMPARE(FDialogs->Messages(), QStringList());

    // The expected state is the baseline with at most one cell replaced.
    TSnapshot Expected = Before;
    if (!column.isEmpty()) {
        QStringList &Cells = Expected[Key];
        // The search runs backwards from the last cell. The '=' in the prefix keeps a column from
        // matching a longer name: "GW=" does not match "GWF=…".
        qsizetype At = Cells.size() - 1;
        while (At >= 0 && !Cells[At].startsWith(column + u'='))
            --At;
        QVERIFY2(At >= 0, qPrintable(u"%1 has no column %2"_s.arg(Key, column)));
        // A stored value equal to the typed one would let a missing write pass, so such a row
        // fails up front.
        QVERIFY2(Cells[At] != column + u'=' + DescribedCell(stored), "the fixture holds the value typed already");
        Cells[At] = column + u'=' + DescribedCell(stored);
    }
    const TSnapshot After = Snapshot();
    // No row may have been added or removed, in any of the four tables.
    QCOMPARE(After.keys(), Expected.keys());
    QStringList Differences;
    for (auto It = Expected.cbegin(); It != Expected.cend(); ++It) {
        // After is const, so operator[] gives a copy and adds no key.
        const QStringList &Now = After[It.key()];
        for (qsizetype I = 0; I < It.value().size(); ++I) {
            // value(I) gives an empty string past the end, so a shorter row shows up as
            // differences instead of an out-of-range read.
            if (Now.value(I) != It.value()[I])
                Differences.append(u"%1: stored %2, expected %3"_s.arg(It.key(), Now.value(I), It.value()[I]));
        }
    }
    // Every differing cell is listed at once, each on its own line.
    QVERIFY2(Differences.isEmpty(), qPrintable(Differences.join(u"\n    "_s)));
}

// A main of its own, so the server catalogues can be dropped after all tests have run.
int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    TestExactWriteBack Test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int Result = QTest::qExec(&Test, argc, argv);
    // Runs once after every data row and engine row; the test result is returned unchanged.
    TTestServer::Instance().DropAll();
    return Result;
}

#include "tst_exactwriteback.moc"
