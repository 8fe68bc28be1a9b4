#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class TAbstractZAV_Layer;
class TDMBorehole;
class TZavConnection;
class TZavQuery;

// Every column of every row a change touched, as the engine gave them, in each table it
// touched: what undo and redo put back or take away. Each table's rows are those of one
// condition (its scope); a table without rows is kept too, as the promise that the scope
// held none. Holds rows only, never pages or objects of the window.
class TZavRowImage
{
public:
    // The rows of each of ATables that meet AWhereSql (a condition in the engine layer's
    // dialect, colon-named parameters bound from ABind, names without colon). AWhat names
    // the record in messages ("Die Schicht (LOCID 3, RECID 2)"). Raises EDatabaseError.
    static TZavRowImage Take(TZavConnection &AConnection, const QStringList &ATables, const QString &AWhereSql,
                             const QVariantMap &ABind, const QString &AWhat);
    // A borehole's rows in every table of the catalogue's set that the data module deletes
    // with it (the master table, layers, water levels, samples and S3ARCHIV, S3PROFIL, ...).
    // An empty APrj_ID is the borehole whose PRJ_ID is NULL or empty.
    static TZavRowImage TakeBorehole(TDMBorehole &ADataModule, int ALocID, const QString &APrj_ID);
    // Rows of one table of a borehole by RECID (ATable as the data module names it), e.g. a
    // water level or a sample; AWhat as in messages ("Die Probe").
    static TZavRowImage TakeRecords(TDMBorehole &ADataModule, const QString &ATable, int ALocID,
                                    const QString &APrj_ID, const QList<int> &ARecIDs, const QString &AWhat);
    // A layer with its sublayers (those of the layer object, as the window deletes them), or
    // a sublayer alone.
    static TZavRowImage TakeLayer(TDMBorehole &ADataModule, int ALocID, const QString &APrj_ID,
                                  const TAbstractZAV_Layer &ALayer);

    // Inserts the rows again, with every value as taken, in one transaction (joined to an
    // outer one). Refused (EDatabaseError ekRowChanged, naming the record) when any scope
    // that had rows holds a row now: another user took the identifiers meanwhile; refused
    // (ekRowDeleted) when the borehole of a record image has no master row any more.
    // Nothing is written on refusal.
    void Restore(TZavConnection &AConnection) const;
    // Deletes exactly these rows in one transaction (joined to an outer one). Refused
    // (ekRowDeleted / ekRowChanged, naming the record) unless every scope holds exactly
    // the rows taken; nothing is deleted then.
    void Remove(TZavConnection &AConnection) const;
    // Whether every scope holds exactly the rows taken, value for value; else AWhy (when
    // given) says in German what differs, naming the record.
    bool MatchesStored(TZavConnection &AConnection, QString *AWhy = nullptr) const;

    const QString &What() const { return FWhat; }
    // Table names, in the order taken.
    QStringList Tables() const;
    int RowCount() const;
    // The columns and rows of ATable as taken (empty for a table not taken).
    QStringList Columns(const QString &ATable) const;
    QList<QList<QVariant>> Rows(const QString &ATable) const;

    // Whether two stored values are the same value: NULL only equals NULL, a double equals
    // only the same bits (so -0.0 is not 0.0), a text only the same text.
    static bool SameStored(const QVariant &A, const QVariant &B);

private:
    struct TTableRows
    {
        QString Table;
        QStringList Columns; // upper case
        QList<QList<QVariant>> Rows;
    };
    enum TDifference { dfNone, dfGone, dfChanged };

    // The rows of ATable in the scope as stored now.
    TTableRows ReadScope(TZavConnection &AConnection, const QString &ATable) const;
    // What differs between ATaken and the scope now; ADetail names table and column.
    TDifference Compare(const TTableRows &ATaken, const TTableRows &ANow, QString &ADetail) const;
    // Waits for other clients' writes to the boreholes of the rows, inside a transaction.
    void Serialize(TZavConnection &AConnection) const;
    // Binds FBind to the parameters of a statement holding the scope.
    void BindScope(TZavQuery &AQuery) const;

    QString FWhat;
    QString FWhereSql;
    QVariantMap FBind;
    QList<TTableRows> FTables;
    // For a record image: the borehole's master table and row, which must still exist for
    // a restore; FMasterName names it in messages.
    QString FMasterTable;
    QString FMasterWhere;
    QString FMasterName;
};
