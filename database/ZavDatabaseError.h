#pragma once

#include "ZavError.h"

#include <QString>
#include <QVariant>

class QSqlError;

// The error every operation of the engine layer raises: the engine's message (or one of
// ours, in German) and the statement that failed, empty when there is none.
class EDatabaseError : public EZavError
{
public:
    // What went wrong, where a caller reacts differently: another program holds the file,
    // the file cannot take what is written (disk full, I/O error), the server connection
    // broke (the next statement reconnects), the server wants a password or refused the
    // one given, a row was changed or deleted by another user since it was read, a value
    // does not fit its column (refused before it reached the engine), or the catalogue may
    // only be read (a write-protected file or folder, a login without the right to write).
    enum TKind { ekOther, ekBusy, ekWriteFailed, ekConnectionLost, ekLoginFailed, ekRowChanged, ekRowDeleted,
                 ekValueRefused, ekReadOnly };

    explicit EDatabaseError(const QString &AMessage, const QString &AStatement = QString(), TKind AKind = ekOther);

    // A value that column AColumn of ATable cannot take (ekValueRefused); AReason says why
    // in a few German words without the value ("höchstens 20 Zeichen"). The message names
    // table, column and value in one sentence; without a column it names only the value.
    static EDatabaseError ValueRefused(const QString &ATable, const QString &AColumn, const QVariant &AValue,
                                       const QString &AReason, const QString &AStatement = QString());
    // The same error, kind and details kept, with another message (a caller adding where
    // the value came from).
    EDatabaseError Reworded(const QString &AMessage) const;

    // The statement the engine refused, as it was given to the engine layer.
    const QString &Statement() const { return FStatement; }
    TKind Kind() const { return FKind; }

    // Of a refused value (ekValueRefused; empty otherwise): the table and column as the
    // connected database's schema names them (a server's in upper case), the value as it
    // was to be bound, and the reason.
    const QString &Table() const { return FTable; }
    const QString &Column() const { return FColumn; }
    const QVariant &Value() const { return FValue; }
    const QString &Reason() const { return FReason; }

private:
    QString FStatement;
    TKind FKind = ekOther;
    QString FTable;
    QString FColumn;
    QVariant FValue;
    QString FReason;
};

// A value as a message shows it: a long text shortened, a character that cannot be shown
// replaced, a number in the user's locale.
QString ShownValue(const QVariant &AValue);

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
// What the user reads when the file APath cannot take a write: its disk is full
// (SQLITE_FULL) or it failed to read or write (SQLITE_IOERR); the engine's text follows.
QString WriteFailureMessage(const QString &APath, const QSqlError &AError);

// True when SQLite refused to write because the file was opened read-only or cannot be
// written (SQLITE_READONLY, also as extended codes).
bool IsReadOnlyError(const QSqlError &AError);
// What the user reads when a write reaches the catalogue APath that may only be read.
QString ReadOnlyMessage(const QString &APath);

// What the user reads when the connection to the server AAddress broke: the same for a
// crash, a stopped server and a lost network.
QString ConnectionLostMessage(const QString &AAddress);
