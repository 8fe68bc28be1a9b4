/*
 * Runs one parameterless statement at construction on a forward-only QSqlQuery. Next then hands
 * out its rows one at a time, and Value, Text and IndexOf read the current row. Every engine error
 * goes through the connection's RaiseEngineError.
 */
#include "ZavReader.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QSqlError>
#include <QSqlRecord>

TZavReader::TZavReader(TZavConnection &AConnection, const QString &AStatement)
    : FConnection(AConnection)
    , FStatement(AStatement)
    , FQuery(AConnection.Database())
{
    const TZavEngineStatement Statement = TranslateStatement(AStatement, AConnection.Engine());
    // Nothing binds values here, so a statement with ":Name" parameters is refused before it runs.
    if (!Statement.ParamNames.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Anweisung enthält Parameter"), AStatement);
    // Set before exec, so that rows can be streamed rather than kept for moving backwards.
    FQuery.setForwardOnly(true);
    if (!FQuery.prepare(Statement.Text) || !FQuery.exec())
        FConnection.RaiseEngineError(FQuery.lastError(), AStatement);
    // By this point the statement has already run; a command is rejected only afterwards.
    if (!FQuery.isSelect())
        throw EDatabaseError(QStringLiteral("Die Anweisung liefert keine Datenmenge"), AStatement);
    FFieldCount = FQuery.record().count();
}

bool TZavReader::Next()
{
    if (FQuery.next())
        return true;
    if (FQuery.lastError().isValid())
        FConnection.RaiseEngineError(FQuery.lastError(), FStatement);
    // Finished, so the read lock goes at once.
    FQuery.finish();
    return false;
}

QVariant TZavReader::Value(int AIndex) const
{
    // QSQLITE gives NULL as a null QVariant typed QString; keep it untyped.
    const QVariant V = FQuery.value(AIndex);
    return V.isNull() ? QVariant() : V;
}

QString TZavReader::Text(int AIndex) const
{
    const QVariant V = FQuery.value(AIndex);
    return V.isNull() ? QString() : V.toString();
}

int TZavReader::IndexOf(const QString &AFieldName) const
{
    const QSqlRecord Record = FQuery.record();
    for (int I = 0; I < Record.count(); ++I) {
        if (Record.fieldName(I).compare(AFieldName, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}
