#pragma once

#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"
#include "ZavTable.h"

#include <QString>
#include <QStringList>

// Names of the four tables the system uses, the optional prefix of databases made
// elsewhere, and the statement of the borehole list.
extern const QString S3StammTable;   // "S3STAMM"
extern const QString S3SchichtTable; // "S3SCHDAT"
extern const QString S3GrundWTable;  // "S3GRUNDW"
extern const QString S3ProbenTable;  // "S3PROBEN"
extern const QString GEODIN_Prefix;  // "GEODIN_LOC_"
// The connection string of TZavConnection, "%s" standing for the database path.
extern const QString ConnectTemplate;
// The same for a catalogue on a server, "%s" standing for its postgresql:// address.
extern const QString ServerConnectTemplate;
// The master query; "%s" is the master table name.
extern const QString cmdTemplate;

// The borehole data module: owns the one connection to the borehole database,
// resolves the table names at connect, opens the borehole list, allocates identifiers,
// inserts, deletes and duplicates rows, each borehole addressed by project and LOCID.
// The model reads and updates through the query objects and table names it lends.
// Engine errors raise EDatabaseError; only a failed connect is a false result.
class TDMBorehole
{
public:
    TDMBorehole();
    virtual ~TDMBorehole();
    TDMBorehole(const TDMBorehole &) = delete;
    TDMBorehole &operator=(const TDMBorehole &) = delete;

    // Components. The connection comes first: the data sets are made on it.
    TZavConnection ConnBorehole;
    TZavQuery QyStamm;          // the borehole list; its current row is edited by the details page
    TZavQuery QyDynamic;        // look-ups and inserts here; lent to read samples and water levels
    TZavQuery ADOCommandDelete; // every delete (run with ExecSQL)
    TZavQuery QyLayers;         // lent to read layers and to update layers, sublayers, samples, water levels
    TZavQuery QySublayers;      // lent to read sublayers
    TZavTable tblStamm;         // the whole master table, for duplication

    // The names under which the four tables are addressed in every statement; the setters
    // only store.
    const QString &S3Tablename() const { return FS3Tablename; }
    const QString &S3SchichtTablename() const { return FS3SchichtTablename; }
    const QString &S3GrundWTablename() const { return FS3GrundWTablename; }
    const QString &S3ProbenTablename() const { return FS3ProbenTablename; }
    void SetS3Tablename(const QString &AValue) { FS3Tablename = AValue; }
    void SetS3SchichtTablename(const QString &AValue) { FS3SchichtTablename = AValue; }
    void SetS3GrundWTablename(const QString &AValue) { FS3GrundWTablename = AValue; }
    void SetS3ProbenTablename(const QString &AValue) { FS3ProbenTablename = AValue; }
    // The connected database's path; empty until a connect succeeded completely.
    const QString &Filename() const { return FFilename; }
    // Why the last ConnectToDatabase returned false, in German; empty after a success.
    const QString &ConnectError() const { return FConnectError; }
    // Its kind; ekLoginFailed when the server wants a (different) password.
    EDatabaseError::TKind ConnectErrorKind() const { return FConnectErrorKind; }
    // Whether the catalogue lies on a server rather than in a file.
    bool IsServer() const { return ConnBorehole.IsServer(); }

    // Closes the connection, opens AFilename (a file path, or a postgresql:// address of a
    // server catalogue, whose password ConnBorehole.SetPassword gives) and resolves each table name (current name,
    // default name, "GEODIN_LOC_" + default, compared without regard to case). True when
    // connected and all four tables found; the connection stays open when a table is
    // missing. A damaged file, or one holding triggers, is refused and left closed.
    virtual bool ConnectToDatabase(const QString &AFilename);
    // (Re)opens QyStamm over all master rows; its AfterOpen runs as part of the opening.
    virtual bool OpenTblBorehole();

    // A borehole is addressed by its key, project (APrj_ID as read from its master row;
    // empty: PRJ_ID NULL or empty) and LOCID: projects of one catalogue share LOCIDs.

    // Deletes the borehole's rows in every table of the catalogue's set (with
    // DeleteChilds; without, only its master row), master row last, all in one
    // transaction; true when a master row was deleted.
    virtual bool DeleteBorehole(int ALocID, const QString &APrj_ID, bool DeleteChilds);
    // Inserts a master row (RECID 1, PRJ_ID "ZAVGEN"); yields its new LOCID, one more than
    // the largest LOCID in any table of the set, so no rows left behind are inherited.
    virtual int AddBorehole();
    // Copies the master row of the borehole under a new LOCID (as AddBorehole allocates),
    // named "Kopie von " + its name, with GUID and BMLID NULL (each names one record);
    // yields the new LOCID. A borehole without master row raises EDatabaseError
    // (ekRowDeleted) and nothing is inserted.
    virtual int DuplicateBorehole(int SourceLocID, const QString &APrj_ID);
    // The adds of child rows refuse a borehole without master row (deleted by another
    // user meanwhile): EDatabaseError of kind ekRowDeleted. An empty APrj_ID inserts rows
    // without PRJ_ID.
    // Inserts a layer one metre below the deepest layer bottom; yields its RECID.
    virtual int AddLayer(int ALocID, const QString &APrj_ID);
    // Inserts an empty water level / sample row; yields its RECID.
    virtual int AddWaterlevel(int ALocID, const QString &APrj_ID);
    virtual int AddSample(int ALocID, const QString &APrj_ID);
    // Inserts a sublayer of the layer that row ARecID belongs to (a layer row or one of
    // its sublayers); yields its RECID.
    virtual int AddSublayer(int ALocID, int ARecID, const QString &APrj_ID);
    // Delete the one row (key, RECID); true then. A row that is gone raises
    // EDatabaseError (ekRowDeleted); one stored more than once (catalogues taken over
    // from Access have no unique key) is refused (ekOther) and nothing is deleted.
    virtual bool DeleteLayer(int ALocID, const QString &APrj_ID, int ARecID);
    virtual bool DeleteWaterlevel(int ALocID, const QString &APrj_ID, int ARecID);
    virtual bool DeleteSample(int ALocID, const QString &APrj_ID, int ARecID);

    // The tables of the set other than the master, layer, water-level and sample tables
    // that hold rows of the borehole, named as the catalogue names them (in set order).
    QStringList OtherTablesOfBorehole(int ALocID, const QString &APrj_ID);
    // The catalogue's set: the four tables above and those of the other "S3" tables of a
    // borehole catalogue (S3ARCHIV, S3PROFIL, ...) the connected one has, each as "S3..."
    // or else "GEODIN_LOC_S3...", with LOCID and PRJ_ID columns.
    QStringList BoreholeTablenames() const;

protected:
    // Sets the four table names to their defaults.
    void DataModuleCreate();

private:
    double LookUpFloat(const QString &AStatement, const QString &AFieldname);
    int LookUpMax(const QString &AStatement, const QString &AFieldname);
    void InsertRow(const QString &AStatement);
    int DeleteRows(const QString &AStatement);
    int CountRows(const QString &AStatement);
    // One more than the largest LOCID in any table of the set.
    int NewLocID();
    int AddChildRow(const QString &ATablename, int ALocID, const QString &APrj_ID);
    // Raises EDatabaseError (ekRowDeleted) when the borehole has no master row.
    void CheckBoreholeExists(int ALocID, const QString &APrj_ID);
    // AWhat names the record in messages ("Die Schicht").
    bool DeleteChildRow(const QString &ATablename, int ALocID, const QString &APrj_ID, int ARecID,
                        const QString &AWhat);
    // Of the other tables of the set those the connected catalogue has, resolved at connect.
    void ResolveOtherTables(const QStringList &ATables);

    QString FS3Tablename;
    QString FS3SchichtTablename;
    QString FS3ProbenTablename;
    QString FS3GrundWTablename;
    QStringList FOtherTablenames;
    QString FFilename;
    QString FConnectError;
    EDatabaseError::TKind FConnectErrorKind = EDatabaseError::ekOther;
};

// The one instance, made at start-up after the dictionary data module and before the main
// window, kept until the program ends.
extern TDMBorehole *DMBorehole;
