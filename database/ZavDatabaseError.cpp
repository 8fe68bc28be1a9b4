#include "ZavDatabaseError.h"

#include <QSqlError>

EDatabaseError::EDatabaseError(const QString &AMessage, const QString &AStatement, TKind AKind)
    : EZavError(AMessage)
    , FStatement(AStatement)
    , FKind(AKind)
{
}

QString EngineMessage(const QSqlError &AError)
{
    const QString Text = AError.databaseText();
    return Text.isEmpty() ? AError.text() : Text;
}

bool IsBusyError(const QSqlError &AError)
{
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    return Ok && (Code == 5 || Code == 6); // SQLITE_BUSY, SQLITE_LOCKED
}

QString BusyMessage(const QString &APath, const QString &AEngineText)
{
    return QStringLiteral("Der Bohrungskatalog <%1> wird gerade von einem anderen Programm benutzt und ist gesperrt. "
                          "Bitte warten, bis das andere Programm ihn freigibt, und dann noch einmal versuchen (%2)")
        .arg(APath, AEngineText);
}

bool IsWriteFailure(const QSqlError &AError)
{
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    return Ok && (Code == 10 || Code == 13); // SQLITE_IOERR, SQLITE_FULL
}
