#include "DMBorehole.h"

#include "ZavDatabaseError.h"
#include "ZavFormat.h"

const QString S3StammTable = QStringLiteral("S3STAMM");
const QString S3SchichtTable = QStringLiteral("S3SCHDAT");
const QString S3GrundWTable = QStringLiteral("S3GRUNDW");
const QString S3ProbenTable = QStringLiteral("S3PROBEN");
const QString GEODIN_Prefix = QStringLiteral("GEODIN_LOC_");
const QString ConnectTemplate = QStringLiteral("Provider=SQLite;Busy Timeout=5000;Data Source=%s");
const QString ServerConnectTemplate = QStringLiteral("Provider=PostgreSQL;Data Source=%s");
const QString cmdTemplate = QStringLiteral(
    "SELECT LOCID, RECID, PRJ_ID, ANAME, SHORTNAME, XCOORD, YCOORD, ZCOORDB, ZCOORDE, TK25, ARFACH, KFIND, KSYS, "
    "HFIND, HSYS, BART, BVER, BZW, VERTR, BLAND, EPSG FROM %s");

TDMBorehole *DMBorehole = nullptr;

namespace {

// The module's statements, in the Access dialect the engine layer translates. A "%s"
// after WHERE takes a borehole's key condition (BoreholeKeyCondition).
const QString QMaxLocIDOfTable = QStringLiteral("SELECT MAX(LOCID) AS M FROM %s");
const QString QMaxLocID = QStringLiteral("SELECT MAX(M) AS MAXID FROM (%s) AS LOCIDS");
const QString QInsertBorehole = QStringLiteral("INSERT INTO %s (LOCID,RECID,PRJ_ID) VALUES (%d,1,\"ZAVGEN\")");
const QString QMaxRecID = QStringLiteral("SELECT MAX(RECID) AS MAXID FROM %s WHERE %s");
const QString QMaxLayerID = QStringLiteral("SELECT MAX(LAYERID) AS MAXID FROM %s WHERE %s");
const QString QMaxDepth = QStringLiteral("SELECT MAX(DEPTHTO) AS MAXDEPTH FROM %s WHERE %s");
const QString QInsertLayer = QStringLiteral(
    "INSERT INTO %s (LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE,DEPTHTO) VALUES (%d,%d,0,%d,0,\"ERST\",%g)");
const QString QInsertLayerPrj = QStringLiteral(
    "INSERT INTO %s (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE,DEPTHTO) VALUES (%s,%d,%d,0,%d,0,\"ERST\",%g)");
const QString QLayerIDOfRow = QStringLiteral("SELECT LAYERID FROM %s WHERE %s AND (RECID=%d)");
const QString QMaxLayerCntr = QStringLiteral("SELECT MAX(LAYERCNTR) AS MAXCNTR FROM %s WHERE %s AND (LAYERID=%d)");
const QString QInsertSublayer = QStringLiteral(
    "INSERT INTO %s (LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE) VALUES (%d,%d,0,%d,%d,\"ERST\")");
const QString QInsertSublayerPrj = QStringLiteral(
    "INSERT INTO %s (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE) VALUES (%s,%d,%d,0,%d,%d,\"ERST\")");
const QString QInsertChild = QStringLiteral("INSERT INTO %s (LOCID,RECID) VALUES (%d,%d)");
const QString QInsertChildPrj = QStringLiteral("INSERT INTO %s (PRJ_ID,LOCID,RECID) VALUES (%s,%d,%d)");
const QString QDeleteBoreholeRows = QStringLiteral("DELETE * FROM %s WHERE %s");
const QString QDeleteRow = QStringLiteral("DELETE * FROM %s WHERE %s AND (RECID=%d)");
const QString QCountBorehole = QStringLiteral("SELECT COUNT(*) AS NROWS FROM %s WHERE %s");
const QString QCountRow = QStringLiteral("SELECT COUNT(*) AS NROWS FROM %s WHERE %s AND (RECID=%d)");

const QString CopyPrefix = QStringLiteral("Kopie von ");

// The tables of the catalogue's set besides the four the system works on; a borehole's
// rows there are deleted with it, and their LOCIDs are never handed out again.
const QStringList OtherS3Tables{
    QStringLiteral("S3ARCHIV"), QStringLiteral("S3ASBBL"),  QStringLiteral("S3ASBFI"),  QStringLiteral("S3ASBRO"),
    QStringLiteral("S3ASBSE"),  QStringLiteral("S3ASBSTM"), QStringLiteral("S3ASBVF"),  QStringLiteral("S3PROFIL"),
    QStringLiteral("S3SCHTIT"), QStringLiteral("S3SNDDAT"), QStringLiteral("S3SNDREG")};

// How messages name a record: "Die Schicht (LOCID 3, RECID 2) im Projekt „NEU“".
QString RecordName(const QString &AWhat, const QString &APrj_ID, int ALocID, int ARecID = -1)
{
    QString Result = ARecID < 0 ? QStringLiteral("%1 (LOCID %2)").arg(AWhat).arg(ALocID)
                                : QStringLiteral("%1 (LOCID %2, RECID %3)").arg(AWhat).arg(ALocID).arg(ARecID);
    if (!APrj_ID.isEmpty())
        Result += QStringLiteral(" im Projekt „%1“").arg(APrj_ID);
    return Result;
}

} // namespace

TDMBorehole::TDMBorehole()
    : QyStamm(ConnBorehole)
    , QyDynamic(ConnBorehole)
    , ADOCommandDelete(ConnBorehole)
    , QyLayers(ConnBorehole)
    , QySublayers(ConnBorehole)
    , tblStamm(ConnBorehole)
{
    DataModuleCreate();
    // A catalogue found damaged during work is closed by the engine layer; it is then no
    // longer the connected one.
    ConnBorehole.OnDamaged = [this] { FFilename.clear(); };
}

TDMBorehole::~TDMBorehole() = default;

void TDMBorehole::DataModuleCreate()
{
    FS3Tablename = S3StammTable;
    FS3SchichtTablename = S3SchichtTable;
    FS3GrundWTablename = S3GrundWTable;
    FS3ProbenTablename = S3ProbenTable;
}

bool TDMBorehole::ConnectToDatabase(const QString &AFilename)
{
    FFilename.clear();
    FOtherTablenames.clear();
    const bool Server = TZavServerAddress::IsServerAddress(AFilename);
    QString ConnectStr = Server ? ServerConnectTemplate : ConnectTemplate;
    ConnectStr.replace(QStringLiteral("%s"), AFilename);
    ConnBorehole.Close();
    ConnBorehole.SetConnectionString(ConnectStr);
    FConnectError.clear();
    FConnectErrorKind = EDatabaseError::ekOther;
    try {
        ConnBorehole.Open();
    } catch (const EDatabaseError &E) {
        // A failed connect is a false result; the window may show why.
        FConnectError = E.Message();
        FConnectErrorKind = E.Kind();
    }
    if (!ConnBorehole.Connected())
        return false;

    // A borehole catalogue has no triggers: one that inserts or changes rows behind every
    // statement of ours would add rows the user never asked for.
    const QStringList Triggers = ConnBorehole.GetTriggerNames();
    if (!Triggers.isEmpty()) {
        FConnectError = QStringLiteral("Die Datenbank enthält Trigger (%1); ein Bohrungskatalog hat keine, "
                                       "sie wird deshalb nicht verwendet.")
                            .arg(Triggers.join(QStringLiteral(", ")));
        ConnBorehole.Close();
        return false;
    }

    const QStringList Tables = ConnBorehole.GetTableNames();
    auto Found = [&Tables](const QString &AName) { return Tables.contains(AName, Qt::CaseInsensitive); };
    // Each table by itself; a name from an earlier database stays while this one has it.
    auto Resolve = [&Found](QString &AName, const QString &ADefault) {
        if (Found(AName))
            return;
        if (Found(ADefault))
            AName = ADefault;
        else if (Found(GEODIN_Prefix + ADefault))
            AName = GEODIN_Prefix + ADefault;
    };
    Resolve(FS3Tablename, S3StammTable);
    Resolve(FS3SchichtTablename, S3SchichtTable);
    Resolve(FS3GrundWTablename, S3GrundWTable);
    Resolve(FS3ProbenTablename, S3ProbenTable);

    QStringList Missing;
    for (const QString *Name : {&FS3Tablename, &FS3SchichtTablename, &FS3GrundWTablename, &FS3ProbenTablename}) {
        if (!Found(*Name))
            Missing.append(*Name);
    }
    if (!Missing.isEmpty()) {
        FConnectError = Missing.size() == 1
                            ? QStringLiteral("Die Datenbank ist kein Bohrungskatalog: es fehlt die Tabelle %1.")
                                  .arg(Missing.constFirst())
                            : QStringLiteral("Die Datenbank ist kein Bohrungskatalog: es fehlen die Tabellen %1.")
                                  .arg(Missing.join(QStringLiteral(", ")));
        return false;
    }
    try {
        ResolveOtherTables(Tables);
    } catch (const EDatabaseError &E) {
        FConnectError = E.Message();
        FConnectErrorKind = E.Kind();
        return false;
    }
    // A server address is kept without its password.
    FFilename = Server ? ConnBorehole.DatabasePath() : AFilename;
    return true;
}

void TDMBorehole::ResolveOtherTables(const QStringList &ATables)
{
    // As the four are resolved: the default name first, else the prefixed one. A table
    // without the key columns holds no rows of a borehole.
    for (const QString &Default : OtherS3Tables) {
        QString Name;
        if (ATables.contains(Default, Qt::CaseInsensitive))
            Name = Default;
        else if (ATables.contains(GEODIN_Prefix + Default, Qt::CaseInsensitive))
            Name = GEODIN_Prefix + Default;
        if (!Name.isEmpty() && ConnBorehole.ColumnInfo(Name, QStringLiteral("LOCID")).Exists
            && ConnBorehole.ColumnInfo(Name, QStringLiteral("PRJ_ID")).Exists)
            FOtherTablenames.append(Name);
    }
}

QStringList TDMBorehole::BoreholeTablenames() const
{
    return QStringList{FS3Tablename, FS3SchichtTablename, FS3GrundWTablename, FS3ProbenTablename} + FOtherTablenames;
}

bool TDMBorehole::OpenTblBorehole()
{
    QyStamm.Close();
    QString Statement = ZavFormat(cmdTemplate, {FS3Tablename});
    // A server keeps no insertion order, and moves a row with every update; there the
    // identifiers, handed out in ascending order, stand in for it, so the list stays put
    // and the borehole added last still comes last.
    if (ConnBorehole.IsServer())
        Statement += QStringLiteral(" ORDER BY LOCID, RECID");
    QyStamm.SetSQL(Statement);
    // A borehole is its project and LOCID: another user's change of a column not written
    // here is no conflict.
    QStringList Key{QStringLiteral("LOCID")};
    if (ConnBorehole.ColumnInfo(FS3Tablename, QStringLiteral("PRJ_ID")).Exists)
        Key.prepend(QStringLiteral("PRJ_ID"));
    QyStamm.SetKeyFields(Key);
    QyStamm.Open();
    return QyStamm.Active();
}

double TDMBorehole::LookUpFloat(const QString &AStatement, const QString &AFieldname)
{
    QyDynamic.Close();
    QyDynamic.SetSQL(AStatement);
    QyDynamic.Open();
    return QyDynamic.FieldByName(AFieldname).AsFloat(); // NULL (no rows) reads as 0
}

int TDMBorehole::LookUpMax(const QString &AStatement, const QString &AFieldname)
{
    QyDynamic.Close();
    QyDynamic.SetSQL(AStatement);
    QyDynamic.Open();
    return QyDynamic.FieldByName(AFieldname).AsInteger(); // NULL (no rows) reads as 0
}

void TDMBorehole::InsertRow(const QString &AStatement)
{
    QyDynamic.Close();
    QyDynamic.SetSQL(AStatement);
    QyDynamic.ExecSQL();
}

int TDMBorehole::DeleteRows(const QString &AStatement)
{
    ADOCommandDelete.SetSQL(AStatement);
    return ADOCommandDelete.ExecSQL();
}

int TDMBorehole::CountRows(const QString &AStatement)
{
    // A query of its own: QyDynamic may be lent out, and the deletes' component shows
    // the last delete.
    TZavQuery Query(ConnBorehole);
    Query.SetSQL(AStatement);
    Query.Open();
    return Query.FieldByName(QStringLiteral("NROWS")).AsInteger();
}

int TDMBorehole::NewLocID()
{
    // Rows an older program left in another table of the set (S3ARCHIV, ...) must not
    // become the rows of a new borehole.
    QStringList Parts;
    for (const QString &Table : BoreholeTablenames())
        Parts.append(ZavFormat(QMaxLocIDOfTable, {Table}));
    return LookUpMax(ZavFormat(QMaxLocID, {Parts.join(QStringLiteral(" UNION ALL "))}), QStringLiteral("MAXID")) + 1;
}

void TDMBorehole::CheckBoreholeExists(int ALocID, const QString &APrj_ID)
{
    // Rows of a borehole another user deleted meanwhile would belong to nothing and
    // never be shown.
    if (CountRows(ZavFormat(QCountBorehole, {FS3Tablename, BoreholeKeyCondition(APrj_ID, ALocID)})) == 0)
        throw EDatabaseError(RecordName(QStringLiteral("Die Bohrung"), APrj_ID, ALocID)
                                 + QStringLiteral(" wurde inzwischen von einem anderen Benutzer gelöscht; "
                                                  "es wurde nichts angelegt"),
                             QString(), EDatabaseError::ekRowDeleted);
}

int TDMBorehole::AddBorehole()
{
    // The look-up and the insert run under one write lock, so that two programs adding to
    // one file cannot both take the same LOCID.
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(FS3Tablename, 0);
    const int LocID = NewLocID();
    InsertRow(ZavFormat(QInsertBorehole, {FS3Tablename, LocID}));
    Transaction.Commit();
    return LocID;
}

int TDMBorehole::DuplicateBorehole(int SourceLocID, const QString &APrj_ID)
{
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(FS3Tablename, 0);
    const int LocID = NewLocID();

    tblStamm.Close();
    tblStamm.SetTableName(FS3Tablename);
    // Reads only the rows of the source, in storage order, so the walk below finds the
    // same first row without loading a large catalogue (20,000 rows took 0.7 s).
    tblStamm.SetFilter(BoreholeKeyCondition(APrj_ID, SourceLocID));
    tblStamm.Open();
    tblStamm.First();
    if (tblStamm.Eof())
        throw EDatabaseError(RecordName(QStringLiteral("Die Bohrung"), APrj_ID, SourceLocID)
                                 + QStringLiteral(" gibt es nicht mehr (inzwischen von einem anderen Benutzer gelöscht); "
                                                  "es wurde nichts kopiert"),
                             QString(), EDatabaseError::ekRowDeleted);
    const QString SourceName = tblStamm.FieldByName(QStringLiteral("ANAME")).AsString();
    QList<QVariant> Values;
    for (int I = 0; I < tblStamm.FieldCount(); ++I)
        Values.append(tblStamm.Fields(I).Value());
    tblStamm.Append();
    // The stored values as they are: a copy must not pass through the locale conversion
    // of typed input (a date kept as ISO text, '12,5' in a number column).
    for (int I = 0; I < Values.size(); ++I)
        tblStamm.SetFieldStored(I, Values[I]);
    tblStamm.SetFieldValue(QStringLiteral("LOCID"), LocID);
    tblStamm.SetFieldValue(QStringLiteral("ANAME"), CopyPrefix + SourceName);
    // Each of these names one record everywhere; a copy is another record.
    for (const QString &Column : {QStringLiteral("GUID"), QStringLiteral("BMLID")}) {
        if (tblStamm.FindField(Column))
            tblStamm.SetFieldNull(Column);
    }
    tblStamm.Post();
    Transaction.Commit();
    return LocID;
}

int TDMBorehole::AddLayer(int ALocID, const QString &APrj_ID)
{
    const QString &Table = FS3SchichtTablename;
    const QString Key = BoreholeKeyCondition(APrj_ID, ALocID);
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(Table, ALocID);
    CheckBoreholeExists(ALocID, APrj_ID);
    const int RecID = LookUpMax(ZavFormat(QMaxRecID, {Table, Key}), QStringLiteral("MAXID")) + 1;
    const int NewLayerID = LookUpMax(ZavFormat(QMaxLayerID, {Table, Key}), QStringLiteral("MAXID")) + 1;
    const double MaxDepth = LookUpFloat(ZavFormat(QMaxDepth, {Table, Key}), QStringLiteral("MAXDEPTH")) + 1.0;
    if (APrj_ID.isEmpty())
        InsertRow(ZavFormat(QInsertLayer, {Table, ALocID, RecID, NewLayerID, MaxDepth}));
    else
        InsertRow(ZavFormat(QInsertLayerPrj, {Table, SQLQuoted(APrj_ID), ALocID, RecID, NewLayerID, MaxDepth}));
    Transaction.Commit();
    return RecID;
}

int TDMBorehole::AddSublayer(int ALocID, int ARecID, const QString &APrj_ID)
{
    const QString &Table = FS3SchichtTablename;
    const QString Key = BoreholeKeyCondition(APrj_ID, ALocID);
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(Table, ALocID);
    CheckBoreholeExists(ALocID, APrj_ID);
    const int RecID = LookUpMax(ZavFormat(QMaxRecID, {Table, Key}), QStringLiteral("MAXID")) + 1;
    QyDynamic.Close();
    QyDynamic.SetSQL(ZavFormat(QLayerIDOfRow, {Table, Key, ARecID}));
    QyDynamic.Open();
    // Another program may have deleted the layer: a sublayer of no layer is never shown.
    if (QyDynamic.RecordCount() == 0)
        throw EDatabaseError(RecordName(QStringLiteral("Die Schicht"), APrj_ID, ALocID, ARecID)
                             + QStringLiteral(" wurde nicht gefunden; die Unterschicht wurde nicht angelegt"));
    const int ParentLayerID = QyDynamic.FieldByName(QStringLiteral("LAYERID")).AsInteger();
    const int NewLayerCntr =
        LookUpMax(ZavFormat(QMaxLayerCntr, {Table, Key, ParentLayerID}), QStringLiteral("MAXCNTR")) + 1;
    if (APrj_ID.isEmpty())
        InsertRow(ZavFormat(QInsertSublayer, {Table, ALocID, RecID, ParentLayerID, NewLayerCntr}));
    else
        InsertRow(ZavFormat(QInsertSublayerPrj, {Table, SQLQuoted(APrj_ID), ALocID, RecID, ParentLayerID, NewLayerCntr}));
    Transaction.Commit();
    return RecID;
}

int TDMBorehole::AddChildRow(const QString &ATablename, int ALocID, const QString &APrj_ID)
{
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(ATablename, ALocID);
    CheckBoreholeExists(ALocID, APrj_ID);
    const int RecID =
        LookUpMax(ZavFormat(QMaxRecID, {ATablename, BoreholeKeyCondition(APrj_ID, ALocID)}), QStringLiteral("MAXID")) + 1;
    if (APrj_ID.isEmpty())
        InsertRow(ZavFormat(QInsertChild, {ATablename, ALocID, RecID}));
    else
        InsertRow(ZavFormat(QInsertChildPrj, {ATablename, SQLQuoted(APrj_ID), ALocID, RecID}));
    Transaction.Commit();
    return RecID;
}

int TDMBorehole::AddWaterlevel(int ALocID, const QString &APrj_ID)
{
    return AddChildRow(FS3GrundWTablename, ALocID, APrj_ID);
}

int TDMBorehole::AddSample(int ALocID, const QString &APrj_ID)
{
    return AddChildRow(FS3ProbenTablename, ALocID, APrj_ID);
}

bool TDMBorehole::DeleteBorehole(int ALocID, const QString &APrj_ID, bool DeleteChilds)
{
    const QString Key = BoreholeKeyCondition(APrj_ID, ALocID);
    // One transaction: a failing delete leaves the whole borehole in place instead of a
    // borehole without layers.
    TZavTransaction Transaction(ConnBorehole);
    // Waits for another user's write to this borehole's rows to finish, and keeps them
    // out until the rows are gone (they check that the borehole still exists).
    for (const QString *Table : {&FS3SchichtTablename, &FS3ProbenTablename, &FS3GrundWTablename})
        ConnBorehole.SerializeOn(*Table, ALocID);
    if (DeleteChilds) {
        for (const QString &Table : QStringList{FS3SchichtTablename, FS3ProbenTablename, FS3GrundWTablename} + FOtherTablenames)
            DeleteRows(ZavFormat(QDeleteBoreholeRows, {Table, Key}));
    }
    const int Deleted = DeleteRows(ZavFormat(QDeleteBoreholeRows, {FS3Tablename, Key}));
    Transaction.Commit();
    return Deleted > 0;
}

QStringList TDMBorehole::OtherTablesOfBorehole(int ALocID, const QString &APrj_ID)
{
    const QString Key = BoreholeKeyCondition(APrj_ID, ALocID);
    QStringList Result;
    for (const QString &Table : std::as_const(FOtherTablenames)) {
        if (CountRows(ZavFormat(QCountBorehole, {Table, Key})) > 0)
            Result.append(Table);
    }
    return Result;
}

bool TDMBorehole::DeleteChildRow(const QString &ATablename, int ALocID, const QString &APrj_ID, int ARecID,
                                 const QString &AWhat)
{
    const QString Key = BoreholeKeyCondition(APrj_ID, ALocID);
    TZavTransaction Transaction(ConnBorehole);
    ConnBorehole.SerializeOn(ATablename, ALocID);
    const QString Count = ZavFormat(QCountRow, {ATablename, Key, ARecID});
    // Counted first: a catalogue taken over from Access may hold a row twice, and one
    // delete would then take both.
    const int Rows = CountRows(Count);
    if (Rows == 0)
        throw EDatabaseError(RecordName(AWhat, APrj_ID, ALocID, ARecID)
                                 + QStringLiteral(" wurde inzwischen von einem anderen Benutzer gelöscht"),
                             Count, EDatabaseError::ekRowDeleted);
    if (Rows > 1)
        throw EDatabaseError(RecordName(AWhat, APrj_ID, ALocID, ARecID)
                                 + QStringLiteral(" ist im Katalog doppelt gespeichert (%1 Zeilen mit diesen Kennungen) "
                                                  "und wurde deshalb nicht gelöscht")
                                       .arg(Rows),
                             Count);
    const int Deleted = DeleteRows(ZavFormat(QDeleteRow, {ATablename, Key, ARecID}));
    // A program without our lock may have written meanwhile (a server): the transaction
    // rolls back.
    if (Deleted != 1)
        throw EDatabaseError(RecordName(AWhat, APrj_ID, ALocID, ARecID)
                                 + QStringLiteral(" wurde inzwischen von einem anderen Benutzer geändert und deshalb nicht gelöscht"),
                             ADOCommandDelete.SQL(), Deleted == 0 ? EDatabaseError::ekRowDeleted : EDatabaseError::ekOther);
    Transaction.Commit();
    return true;
}

bool TDMBorehole::DeleteLayer(int ALocID, const QString &APrj_ID, int ARecID)
{
    return DeleteChildRow(FS3SchichtTablename, ALocID, APrj_ID, ARecID, QStringLiteral("Die Schicht"));
}

bool TDMBorehole::DeleteWaterlevel(int ALocID, const QString &APrj_ID, int ARecID)
{
    return DeleteChildRow(FS3GrundWTablename, ALocID, APrj_ID, ARecID, QStringLiteral("Der Wasserstand"));
}

bool TDMBorehole::DeleteSample(int ALocID, const QString &APrj_ID, int ARecID)
{
    return DeleteChildRow(FS3ProbenTablename, ALocID, APrj_ID, ARecID, QStringLiteral("Die Probe"));
}
