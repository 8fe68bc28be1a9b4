#include "ZavDatabaseError.h"

#include <QRegularExpression>
#include <QSqlError>

EDatabaseError::EDatabaseError(const QString &AMessage, const QString &AStatement, TKind AKind)
    : EZavError(AMessage)
    , FStatement(AStatement)
    , FKind(AKind)
{
}

QString EngineMessage(const QSqlError &AError)
{
    QString Text = AError.databaseText();
    if (Text.isEmpty())
        return AError.text();
    // libpq: "ERROR:  message\n(SQLSTATE)", possibly with DETAIL lines.
    static const QRegularExpression Severity(QStringLiteral("^(?:ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression State(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    // The server's further lines (DETAIL repeating a whole row, LINE quoting the
    // statement, libpq's explanations of a lost connection) add nothing the user can act
    // on; an empty SQLSTATE comes with a connection that broke.
    Text.remove(Severity);
    if (const qsizetype Eol = Text.indexOf(u'\n'); Eol >= 0)
        Text.truncate(Eol);
    Text.remove(State);
    Text.remove(QStringLiteral("()"));
    return Text.trimmed();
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
