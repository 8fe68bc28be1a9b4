// Row images taken before a change and put back after it: every column of every row, in
// every table of the borehole's set, exactly as it was (NULL, empty text, doubles bit for
// bit, dates, integers), on a catalogue file and on a server catalogue; and refused,
// naming the record, when another connection got there first.

#include "DMBorehole.h"
#include "EngineTable.h"
#include "ExactCell.h"
#include "ZAV_Layer.h"
#include "ZAV_Profil.h"
#include "ZavRowImage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Borehole NEU/1 has rows in every table the window shows and in two it does not; the
// borehole without project key (LOCID 5: PRJ_ID NULL in one row, empty in another) and
// borehole 1 of no project share identifiers with it and must stay out of its image.
// "%NEGZERO%" stands for -0.0 written so that the engine keeps its sign if it can.
const QStringList Fixture = {
    u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME, SHORTNAME, LONGNAME, XCOORD, YCOORD, ZCOORDB, ZCOORDE, "
    "ARNUM, DATUM, BZEITA, NOTIZSTM) VALUES ('NEU', 1, 1, 'Brunnen Müller', '', NULL, 0.30000000000000004, "
    "1e-300, %NEGZERO%, 3.3333333333333335, 2147483647, -18000.25, 45413.75, 'Notiz äöüß')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, PETRO, FARBE, ZUSATZ) "
    "VALUES ('NEU', 1, 1, 0, 1, 0, 0, 0.30000000000000004, 'mS,fs2', '', NULL)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, PETRO, FARBE) "
    "VALUES ('NEU', 1, 2, 0, 1, 1, 0.1, NULL, 'U', NULL)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHFROM, DEPTHTO, PETRO) "
    "VALUES ('NEU', 1, 3, 0, 2, 0, 0.30000000000000004, 12.5, 'G')"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID, LOCID, RECID, GW, GWDATUM, GWZEIT, GWATT, GWFLUR) "
    "VALUES ('NEU', 1, 1, 1e-300, -1.5, 0, NULL, %NEGZERO%)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, INVNAME, PERG) "
    "VALUES ('NEU', 1, 1, '', 0.1, 0.30000000000000004, 'Probe Ü', NULL)"_s,
    u"INSERT INTO S3ARCHIV (PRJ_ID, LOCID, RECID, TGB, ARCHIV, ORDNER, LITERATUR) "
    "VALUES ('NEU', 1, 1, '', 'Keller 3', -32768, NULL)"_s,
    u"INSERT INTO S3PROFIL (PRJ_ID, LOCID, RECID, PROFTYP, PROFBAS, DATUMPTI, BEARBEIT) "
    "VALUES ('NEU', 1, 7, NULL, 1e308, 0.5, '')"_s,
    u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME) VALUES (NULL, 5, 1, 'Ohne Projekt')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHTO) "
    "VALUES ('', 5, 1, 0, 1, 0, 4.25)"_s,
    u"INSERT INTO S3ARCHIV (PRJ_ID, LOCID, RECID, ARCHIV) VALUES (NULL, 5, 1, 'Regal')"_s,
    u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME) VALUES ('ALT', 1, 1, 'Andere')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHTO) "
    "VALUES ('ALT', 1, 1, 0, 1, 0, 2)"_s,
};

} // namespace

// Each test runs once per engine row and starts from a freshly filled catalogue and a new data
// module, so no test depends on what another left behind.
class TestRowImage : public QObject
{
    Q_OBJECT

private slots:
    // Adding the engine rows here runs every test once for each engine: catalogue file and server.
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();

    void boreholeDeleteUndoneAndRedone_data();
    void boreholeDeleteUndoneAndRedone();
    void layerWithSublayerUndoneAndRedone_data();
    void layerWithSublayerUndoneAndRedone();
    void restoreRefusedWhenIdentifierTaken_data();
    void restoreRefusedWhenIdentifierTaken();
    void removeRefusedWhenRowsChanged_data();
    void removeRefusedWhenRowsChanged();

private:
    // Every row of every table of the set, one line per row ("TABLE: COL=cell; ..."),
    // sorted: equal lists are equal catalogues, however the engine orders its rows.
    QStringList Snapshot() const;
    // The cell of column AColumn of the fixture's master row of NEU/1.
    QString MasterCell(const QString &AColumn) const;

    // Reset in cleanup, the data module before the catalogue.
    std::unique_ptr<TTestCatalogue> FCatalogue;
    std::unique_ptr<TDMBorehole> FDM;
};

void TestRowImage::init()
{
    ENGINE_INIT();
    FCatalogue = std::make_unique<TTestCatalogue>();
    // On the file engine -0.0 is written as a literal; on the server the value is cast from text.
    // MasterCell later checks that the server kept the sign.
    const QString NegZero = OnServer() ? u"CAST('-0' AS double precision)"_s : u"-0.0"_s;
    QStringList Statements;
    // Each statement is taken by value, so replace edits a copy and Fixture stays unchanged for
    // the next test.
    for (QString Statement : Fixture)
        Statements.append(Statement.replace(u"%NEGZERO%"_s, NegZero));
    // The whole fixture is executed before the data module connects, so FDM's first read sees
    // every row.
    FCatalogue->Exec(Statements);
    FDM = std::make_unique<TDMBorehole>();
    QVERIFY(FDM->ConnectToDatabase(FCatalogue->Address()));
}

void TestRowImage::cleanup()
{
    // The data module and its connection go before the catalogue they point to.
    FDM.reset();
    FCatalogue.reset();
}

QStringList TestRowImage::Snapshot() const
{
    QStringList Result;
    // Uses its own connection rather than FDM's, so the snapshot sees the catalogue as another
    // user would.
    TZavConnection Conn;
    Conn.SetConnectionString(FCatalogue->ConnectionString());
    Conn.Open();
    for (const QString &Table : FDM->BoreholeTablenames()) {
        QSqlQuery Q(Conn.Database());
        Q.setForwardOnly(true);
        // An unreadable table stops the run, since a partial snapshot could compare equal by
        // mistake.
        if (!Q.exec(u"SELECT * FROM %1"_s.arg(Table)))
            qFatal("cannot read %s: %s", qPrintable(Table), qPrintable(Q.lastError().text()));
        // The record is read once for the field names; the values come row by row.
        const QSqlRecord Record = Q.record();
        while (Q.next()) {
            QStringList Cells;
            // A server folds the names to lower case.
            for (int I = 0; I < Record.count(); ++I)
                Cells.append(Record.fieldName(I).toUpper() + u'=' + DescribedCell(Q.value(I)));
            Result.append(Table + u": "_s + Cells.join(u"; "_s));
        }
    }
    // Sorting removes the engine's row order from the comparison, so only the contents count.
    Result.sort();
    return Result;
}

QString TestRowImage::MasterCell(const QString &AColumn) const
{
    for (const QString &Line : Snapshot()) {
        // The line for NEU/1's master row. Borehole 5 and ALT/1 have S3STAMM rows too, but their
        // PRJ_ID is not 'NEU'.
        if (Line.startsWith(u"S3STAMM: "_s) && Line.contains(u"PRJ_ID=TEXT 'NEU'"_s)) {
            // 9 is the length of "S3STAMM: ", so the split sees only the "COL=cell" parts.
            for (const QString &Cell : Line.mid(9).split(u"; "_s))
                if (Cell.startsWith(AColumn + u'='))
                    return Cell.mid(AColumn.size() + 1);
        }
    }
    // An empty string if the column or the row is missing, which makes the QCOMPARE fail.
    return {};
}

void TestRowImage::boreholeDeleteUndoneAndRedone_data()
{
    QTest::addColumn<QString>("prj");
    QTest::addColumn<int>("locId");
    QTest::addColumn<QStringList>("tablesWithRows");

    // NEU/1 has 8 rows in all: 1 master, 3 layers, 1 water level, 1 sample, 1 archive and 1
    // profile row.
    QTest::newRow("project NEU: every table of the window, S3ARCHIV and S3PROFIL")
        << u"NEU"_s << 1
        << QStringList{u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s, u"S3ARCHIV"_s, u"S3PROFIL"_s};
    // A null project key must take in borehole 5's rows whether their PRJ_ID is NULL (S3STAMM,
    // S3ARCHIV) or '' (S3SCHDAT), and must leave out NEU/1 and ALT/1, which share its identifiers.
    QTest::newRow("no project key: PRJ_ID NULL and empty") << QString() << 5
                                                            << QStringList{u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3ARCHIV"_s};
}

void TestRowImage::boreholeDeleteUndoneAndRedone()
{
    QFETCH(QString, prj);
    QFETCH(int, locId);
    QFETCH(QStringList, tablesWithRows);

    // The awkward values are really stored as meant (a server keeps the sign of zero).
    QCOMPARE(MasterCell(u"YCOORD"_s), u"REAL 1e-300 (01a56e1fc2f8f359)"_s);
    QCOMPARE(MasterCell(u"XCOORD"_s), u"REAL 0.30000000000000004 (3fd3333333333334)"_s);
    // Only the server is required to keep the sign of zero.
    if (OnServer())
        QCOMPARE(MasterCell(u"ZCOORDB"_s), u"REAL 0 (8000000000000000)"_s);

    const QStringList Before = Snapshot();
    // Taken before the delete; the image holds every column of every row of the set.
    const TZavRowImage Image = TZavRowImage::TakeBorehole(*FDM, locId, prj);
    // A table has rows in the image exactly when the borehole has rows in it, so no row of another
    // borehole sharing LOCID or PRJ_ID is caught.
    for (const QString &Table : FDM->BoreholeTablenames())
        QCOMPARE(!Image.Rows(Table).isEmpty(), tablesWithRows.contains(Table));

    QVERIFY(FDM->DeleteBorehole(locId, prj, true));
    const QStringList Deleted = Snapshot();
    // The delete removes exactly the rows in the image: 8 for NEU/1, 3 for borehole 5.
    QCOMPARE(Deleted.size(), Before.size() - Image.RowCount());

    Image.Restore(FDM->ConnBorehole);
    // Restored bit for bit, including NULLs, empty texts and the doubles' last bits.
    QCOMPARE(Snapshot(), Before);
    QString Why;
    // Why is filled on a mismatch and printed if this check fails.
    QVERIFY2(Image.MatchesStored(FDM->ConnBorehole, &Why), qPrintable(Why));

    // Redo of the delete, then undo again: the same two states, exactly.
    Image.Remove(FDM->ConnBorehole);
    QCOMPARE(Snapshot(), Deleted);
    // With the rows gone, the image no longer matches what is stored.
    QVERIFY(!Image.MatchesStored(FDM->ConnBorehole));
    Image.Restore(FDM->ConnBorehole);
    QCOMPARE(Snapshot(), Before);
}

void TestRowImage::layerWithSublayerUndoneAndRedone_data()
{
    QTest::addColumn<bool>("sublayerAlone");
    QTest::addColumn<QList<int>>("recIds");

    // RECID 1 (LAYERID 1, LAYERCNTR 0) has one sublayer, RECID 2 (LAYERCNTR 1); taking the layer
    // takes both.
    QTest::newRow("layer 1 takes its sublayer with it") << false << QList<int>{1, 2};
    QTest::newRow("sublayer alone") << true << QList<int>{2};
}

void TestRowImage::layerWithSublayerUndoneAndRedone()
{
    QFETCH(bool, sublayerAlone);
    QFETCH(QList<int>, recIds);

    // The layers as the window holds them.
    TZAV_Profil Borehole;
    // The borehole is read through the same queries the window uses, so TakeLayer gets the layer
    // objects it will meet in use.
    Borehole.SetLocID(1);
    Borehole.SetPrj_ID(u"NEU"_s);
    QVERIFY(Borehole.ReadLayersFromDB(&FDM->QyLayers, &FDM->QySublayers, FDM->S3SchichtTablename()));
    // Items(0) is the first layer, RECID 1; the checks below confirm it and its one sublayer.
    auto *Layer = static_cast<TZAV_Layer *>(Borehole.Items(0));
    QCOMPARE(Layer->RecID(), 1);
    QCOMPARE(Layer->SubLayers()->Count(), 1);
    const TAbstractZAV_Layer *Taken =
        sublayerAlone ? static_cast<TAbstractZAV_Layer *>(Layer->SubLayers()->Items(0)) : Layer;

    const QStringList Before = Snapshot();
    // Reads the rows belonging to the given layer or sublayer object from the database.
    const TZavRowImage Image = TZavRowImage::TakeLayer(*FDM, 1, u"NEU"_s, *Taken);
    QCOMPARE(Image.RowCount(), recIds.size());
    {
        // As the window deletes a layer: its sublayers with it, in one transaction.
        TZavTransaction Transaction(FDM->ConnBorehole);
        // Deletes from the highest RECID down, sublayer before layer, inside one transaction.
        for (qsizetype I = recIds.size() - 1; I >= 0; --I)
            QVERIFY(FDM->DeleteLayer(1, u"NEU"_s, recIds[I]));
        Transaction.Commit();
    }
    const QStringList Deleted = Snapshot();
    // Nothing beyond the imaged rows may be deleted, so the snapshot shrinks by exactly their
    // count.
    QCOMPARE(Deleted.size(), Before.size() - recIds.size());

    Image.Restore(FDM->ConnBorehole);
    QCOMPARE(Snapshot(), Before);
    Image.Remove(FDM->ConnBorehole);
    QCOMPARE(Snapshot(), Deleted);
}

void TestRowImage::restoreRefusedWhenIdentifierTaken_data()
{
    QTest::addColumn<bool>("wholeBorehole");
    QTest::addColumn<QString>("otherStatement");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");

    // Each row pairs a change made by another connection with the message and error kind Restore
    // must raise.
    QTest::newRow("borehole: another user's new borehole took the LOCID")
        << true << u"INSERT INTO S3STAMM (PRJ_ID, LOCID, RECID, ANAME) VALUES ('NEU', 1, 1, 'Neu angelegt')"_s
        << u"Die Bohrung (LOCID 1) im Projekt „NEU“ kann nicht wiederhergestellt werden: ihre Kennung ist "
           "inzwischen vergeben."_s
        << int(EDatabaseError::ekRowChanged);
    QTest::newRow("borehole: a row of another program in S3ARCHIV under its key, master row free")
        << true << u"INSERT INTO S3ARCHIV (PRJ_ID, LOCID, RECID, ARCHIV) VALUES ('NEU', 1, 9, 'Fremd')"_s
        << u"Die Bohrung (LOCID 1) im Projekt „NEU“ kann nicht wiederhergestellt werden: ihre Kennung ist "
           "inzwischen vergeben."_s
        << int(EDatabaseError::ekRowChanged);
    QTest::newRow("layer: another user's new layer took the RECID")
        << false
        << u"INSERT INTO S3SCHDAT (PRJ_ID, LOCID, RECID, INTV, LAYERID, LAYERCNTR, DEPTHTO) "
           "VALUES ('NEU', 1, 3, 0, 2, 0, 20)"_s
        << u"Die Schicht (LOCID 1, RECID 3) im Projekt „NEU“ kann nicht wiederhergestellt werden: ihre Kennung ist "
           "inzwischen vergeben."_s
        << int(EDatabaseError::ekRowChanged);
    QTest::newRow("layer: another user deleted the borehole")
        << false << u"DELETE FROM S3STAMM WHERE PRJ_ID = 'NEU' AND LOCID = 1"_s
        << u"Die Schicht (LOCID 1, RECID 3) im Projekt „NEU“ kann nicht wiederhergestellt werden: die Bohrung "
           "(LOCID 1) im Projekt „NEU“ wurde inzwischen von einem anderen Benutzer gelöscht."_s
        << int(EDatabaseError::ekRowDeleted);
}

void TestRowImage::restoreRefusedWhenIdentifierTaken()
{
    QFETCH(bool, wholeBorehole);
    QFETCH(QString, otherStatement);
    QFETCH(QString, message);
    QFETCH(int, kind);

    // For the layer rows only RECID 3 (layer 2, no sublayer) is taken, with "Die Schicht" as the
    // record's name in messages.
    const TZavRowImage Image =
        wholeBorehole ? TZavRowImage::TakeBorehole(*FDM, 1, u"NEU"_s)
                      : TZavRowImage::TakeRecords(*FDM, FDM->S3SchichtTablename(), 1, u"NEU"_s, {3}, u"Die Schicht"_s);
    if (wholeBorehole)
        QVERIFY(FDM->DeleteBorehole(1, u"NEU"_s, true));
    else
        QVERIFY(FDM->DeleteLayer(1, u"NEU"_s, 3));
    // Runs on the catalogue's own connection, not FDM's, like another user's change.
    FCatalogue->Exec({otherStatement});
    // The state to compare after the refused restore: the other user's change in place, nothing
    // from the image.
    const QStringList Meanwhile = Snapshot();

    try {
        Image.Restore(FDM->ConnBorehole);
        QFAIL("the restore was not refused");
    } catch (const EDatabaseError &E) {
        // The message names the record and the cause, as the user would read it.
        QCOMPARE(E.Message(), message);
        QCOMPARE(int(E.Kind()), kind);
    }
    // Never merged, nothing half-written, and the connection still works.
    QCOMPARE(Snapshot(), Meanwhile);
    // The failed restore leaves no transaction open on FDM's connection.
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    // The connection is still usable after the refusal.
    QVERIFY(FDM->OpenTblBorehole());
}

void TestRowImage::removeRefusedWhenRowsChanged_data()
{
    QTest::addColumn<QString>("otherStatement");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("kind");

    // Every expected text starts with this name of the record.
    const QString Record = u"Die Bohrung (LOCID 1) im Projekt „NEU“"_s;
    QTest::newRow("a text in a table the window does not show")
        << u"UPDATE S3ARCHIV SET ARCHIV = 'Keller 4' WHERE LOCID = 1 AND PRJ_ID = 'NEU'"_s
        << Record + u" wurde inzwischen von einem anderen Benutzer geändert (Tabelle S3ARCHIV, Spalte ARCHIV)."_s
        << int(EDatabaseError::ekRowChanged);
    QTest::newRow("NULL became an empty text")
        << u"UPDATE S3GRUNDW SET GWATT = '' WHERE LOCID = 1 AND PRJ_ID = 'NEU'"_s
        << Record + u" wurde inzwischen von einem anderen Benutzer geändert (Tabelle S3GRUNDW, Spalte GWATT)."_s
        << int(EDatabaseError::ekRowChanged);
    // 0.3 and 0.30000000000000004 differ only in the last bit (3fd3333333333333 against
    // 3fd3333333333334), so the check must compare bits, not printed values.
    QTest::newRow("a double off by its last bit")
        << u"UPDATE S3SCHDAT SET DEPTHTO = 0.3 WHERE LOCID = 1 AND PRJ_ID = 'NEU' AND RECID = 1"_s
        << Record + u" wurde inzwischen von einem anderen Benutzer geändert (Tabelle S3SCHDAT, Spalte DEPTHTO)."_s
        << int(EDatabaseError::ekRowChanged);
    QTest::newRow("a sample deleted")
        << u"DELETE FROM S3PROBEN WHERE LOCID = 1 AND PRJ_ID = 'NEU'"_s
        << Record + u" wurde inzwischen von einem anderen Benutzer gelöscht (Tabelle S3PROBEN)."_s
        << int(EDatabaseError::ekRowDeleted);
    // A row added under the borehole's key counts as a change, even though no imaged row was
    // touched.
    QTest::newRow("a water level added")
        << u"INSERT INTO S3GRUNDW (PRJ_ID, LOCID, RECID, GW) VALUES ('NEU', 1, 2, 3.5)"_s
        << Record + u" wurde inzwischen von einem anderen Benutzer geändert (Tabelle S3GRUNDW: neue Zeilen)."_s
        << int(EDatabaseError::ekRowChanged);
}

void TestRowImage::removeRefusedWhenRowsChanged()
{
    QFETCH(QString, otherStatement);
    QFETCH(QString, why);
    QFETCH(int, kind);

    const TZavRowImage Image = TZavRowImage::TakeBorehole(*FDM, 1, u"NEU"_s);
    QString Why;
    // The untouched image must match first, so a later mismatch can only come from the other
    // statement.
    QVERIFY2(Image.MatchesStored(FDM->ConnBorehole, &Why), qPrintable(Why));
    FCatalogue->Exec({otherStatement});
    const QStringList Meanwhile = Snapshot();

    // Why must name the table and, for a changed value, the column.
    QVERIFY(!Image.MatchesStored(FDM->ConnBorehole, &Why));
    QCOMPARE(Why, why);
    try {
        // Remove checks the stored rows first and refuses instead of deleting rows it did not see.
        Image.Remove(FDM->ConnBorehole);
        QFAIL("the remove was not refused");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().startsWith(u"Die Bohrung (LOCID 1) im Projekt „NEU“ kann nicht entfernt werden: sie wurde "
                                        "inzwischen von einem anderen Benutzer"_s),
                 qPrintable(E.Message()));
        QCOMPARE(int(E.Kind()), kind);
    }
    // Nothing was deleted: the other user's change stands as it was.
    QCOMPARE(Snapshot(), Meanwhile);
    QVERIFY(!FDM->ConnBorehole.InTransaction());
}

ZAVREX_ENGINE_TEST_MAIN(TestRowImage)
#include "tst_rowimage.moc"
