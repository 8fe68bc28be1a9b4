/*
 * Opens a whole table as an editable data set, optionally narrowed by a caller's condition. DoOpen
 * reads the engine's row address first, then every column, and tags the rows with the table name.
 */
#include "ZavTable.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDialect.h"

TZavTable::TZavTable(TZavConnection &AConnection)
    : TZavDataSet(AConnection)
{
}

void TZavTable::SetTableName(const QString &ATableName)
{
    Close();
    FTableName = ATableName;
}

void TZavTable::SetFilter(const QString &ACondition)
{
    Close();
    FFilter = ACondition;
}

TZavDataSet::TZavRows TZavTable::DoOpen()
{
    if (FTableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Kein Tabellenname angegeben"));
    const TZavEngine Engine = Connection().Engine();
    const QString RowId = RowIdColumn(Engine);
    QString Statement = QStringLiteral("SELECT %1, * FROM %2").arg(RowId, QuoteIdentifier(FTableName, Engine));
    // The condition goes in as raw text inside parentheses, so an OR within it stays inside the
    // WHERE.
    if (!FFilter.isEmpty())
        Statement += QStringLiteral(" WHERE (%1)").arg(FFilter);
    // Storage order; a server keeps none unless asked.
    if (!FFilter.isEmpty() || Engine == TZavEngine::PostgreSQL)
        Statement += QStringLiteral(" ORDER BY ") + RowId;
    TZavRows Rows;
    // No parameters; the flag is the same one TZavQuery::DoOpen passes when the row address leads
    // the columns.
    FetchRows(Connection(), Statement, Statement, {}, true, Rows);
    Rows.Table = FTableName;
    return Rows;
}
