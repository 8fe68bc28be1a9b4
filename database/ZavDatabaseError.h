#pragma once

#include "ZavError.h"

#include <QString>

class QSqlError;

// The error every operation of the engine layer raises: the engine's message (or one of
// ours, in German) and the statement that failed, empty when there is none.
class EDatabaseError : public EZavError
{
public:
    // What went wrong, where a caller reacts differently: another program holds the file,
    // the file cannot take what is written (disk full, I/O error), the server connection
    // broke (the next statement reconnects), the server wants a password or refused the
    // one given, or a row was changed or deleted by another user since it was read.
    enum TKind { ekOther, ekBusy, ekWriteFailed, ekConnectionLost, ekLoginFailed, ekRowChanged, ekRowDeleted };

    explicit EDatabaseError(const QString &AMessage, const QString &AStatement = QString(), TKind AKind = ekOther);

    // The statement the engine refused, as it was given to the engine layer.
    const QString &Statement() const { return FStatement; }
    TKind Kind() const { return FKind; }

private:
    QString FStatement;
    TKind FKind = ekOther;
};

// The engine's own text of a QtSql error, or Qt's when the engine gave none; a server's
// "ERROR:" prefix and its SQLSTATE suffix are dropped.
QString EngineMessage(const QSqlError &AError);

// True when the engine gave up waiting for another connection's lock (SQLITE_BUSY or
// SQLITE_LOCKED, also as extended codes).
bool IsBusyError(const QSqlError &AError);
// What the user reads when the catalogue APath is locked by another program; the engine's
// text follows in brackets.
QString BusyMessage(const QString &APath, const QString &AEngineText);

// True when the engine could not write the file (SQLITE_FULL, SQLITE_IOERR).
bool IsWriteFailure(const QSqlError &AError);
