#pragma once

#include "ZavDialect.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

class TZavConnection;

// A forward-only cursor over the rows of one statement in the callers' dialect, read one
// row at a time: for work over whole tables (exports) that must not hold every row in
// memory as a data set does. Engine errors raise EDatabaseError. Keep it short-lived: an
// unfinished read keeps writers out of the database.
class TZavReader
{
public:
    TZavReader(TZavConnection &AConnection, const QString &AStatement);
    TZavReader(const TZavReader &) = delete;
    TZavReader &operator=(const TZavReader &) = delete;

    // Moves to the next row; false after the last one.
    bool Next();
    // The value of column AIndex on the current row, as the engine gave it, or a null
    // QVariant for NULL.
    QVariant Value(int AIndex) const;
    // NULL and empty text read as empty text.
    QString Text(int AIndex) const;
    int FieldCount() const { return FFieldCount; }
    // The index of a column (compared without regard to case); -1 when there is none.
    int IndexOf(const QString &AFieldName) const;

private:
    TZavConnection &FConnection;
    QString FStatement;
    QSqlQuery FQuery;
    int FFieldCount = 0;
};
