/*
 * Builds the engine layer's error objects and the German texts users read about database failures.
 * ValueRefused picks one of three sentence forms by which of table and column are given, then
 * stores table, column, value and reason on the error so callers can read them; Reworded copies
 * those details under a new message. ShownValue prepares a value for such a sentence, and
 * EngineMessage cuts a server's text down to its first line. Each Is… predicate classifies a
 * QSqlError by its SQLite primary result code and is paired with a message function that names the
 * catalogue path.
 */
#include "ZavDatabaseError.h"

#include "ZavNumbers.h"

#include <QRegularExpression>
#include <QSqlError>

EDatabaseError::EDatabaseError(const QString &AMessage, const QString &AStatement, TKind AKind)
    : EZavError(AMessage)
    , FStatement(AStatement)
    , FKind(AKind)
{
}

EDatabaseError EDatabaseError::ValueRefused(const QString &ATable, const QString &AColumn, const QVariant &AValue,
                                            const QString &AReason, const QString &AStatement)
{
    QString Message;
    // Example: an empty column gives "Der Wert … kann nicht gespeichert werden"; a column without
    // a table names only the column; both given, e.g. ("PROJ", "NAME", …, "höchstens 20 Zeichen"),
    // give the third form.
    if (AColumn.isEmpty())
        Message = QStringLiteral("Der Wert „%1“ kann nicht gespeichert werden: %2").arg(ShownValue(AValue), AReason);
    else if (ATable.isEmpty())
        Message = QStringLiteral("Der Wert „%1“ passt nicht in die Spalte %2: %3").arg(ShownValue(AValue), AColumn, AReason);
    else
        Message = QStringLiteral("Der Wert „%1“ passt nicht in die Spalte %2 der Tabelle %3: %4")
                      .arg(ShownValue(AValue), AColumn, ATable, AReason);
    // The constructor takes only message, statement and kind, so the refused value's details are
    // set on the result afterwards.
    EDatabaseError Result(Message, AStatement, ekValueRefused);
    Result.FTable = ATable;
    Result.FColumn = AColumn;
    Result.FValue = AValue;
    Result.FReason = AReason;
    return Result;
}

EDatabaseError EDatabaseError::Reworded(const QString &AMessage) const
{
    // Statement and kind are passed to the constructor; the other four details are copied one by
    // one, so a new detail field must be added here too.
    EDatabaseError Result(AMessage, FStatement, FKind);
    Result.FTable = FTable;
    Result.FColumn = FColumn;
    Result.FValue = FValue;
    Result.FReason = FReason;
    return Result;
}

QString ShownValue(const QVariant &AValue)
{
    if (AValue.isNull())
        return QStringLiteral("NULL");
    // A double shows in the user's locale. A byte array shows only its size, because raw bytes are
    // nothing a message box can show.
    switch (AValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return GeneralNumber(AValue.toDouble());
    case QMetaType::QByteArray:
        return QStringLiteral("Binärwert von %1 Bytes").arg(AValue.toByteArray().size());
    default:
        break;
    }
    const QString Text = AValue.toString();
    // Enough to recognise the value; a message box is no place for a whole remark.
    constexpr qsizetype MaxShown = 50;
    QString Result;
    // One extra place is reserved for the ellipsis.
    Result.reserve(qMin(Text.size(), MaxShown + 1));
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // The check runs before each character, so a text of exactly 50 units keeps no ellipsis,
        // while one of 51 shows 50 followed by "…".
        if (Result.size() >= MaxShown) {
            Result += u'…';
            break;
        }
        const QChar C = Text[I];
        // A valid surrogate pair is copied whole, so the cut never splits a character; the pair
        // may take the result to 51 units.
        if (C.isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
            Result += C;
            Result += Text[++I];
        } else if (C.isSurrogate()) {
            // A lone surrogate would make the text invalid UTF-16, so it is shown as U+FFFD.
            Result += QChar(QChar::ReplacementCharacter);
        } else if (C.unicode() < 0x20) {
            // The control pictures: a line break or U+0000 stays visible.
            Result += QChar(char16_t(0x2400 + C.unicode()));
        } else {
            Result += C;
        }
    }
    return Result;
}

QString EngineMessage(const QSqlError &AError)
{
    QString Text = AError.databaseText();
    // Without an engine text, Qt's combined text is the best there is.
    if (Text.isEmpty())
        return AError.text();
    // libpq: "ERROR:  message\n(SQLSTATE)", possibly with DETAIL lines.
    static const QRegularExpression Severity(QStringLiteral("^(?:ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression State(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    // The server's further lines (DETAIL repeating a whole row, LINE quoting the
    // statement, libpq's explanations of a lost connection) add nothing the user can act
    // on; an empty SQLSTATE comes with a connection that broke.
    Text.remove(Severity);
    // The DETAIL, LINE and SQLSTATE lines are dropped by cutting at the first line break, before
    // the end-of-line code is removed.
    if (const qsizetype Eol = Text.indexOf(u'\n'); Eol >= 0)
        Text.truncate(Eol);
    Text.remove(State);
    // This removes the empty brackets left by a missing SQLSTATE.
    Text.remove(QStringLiteral("()"));
    return Text.trimmed();
}

bool IsBusyError(const QSqlError &AError)
{
    bool Ok = false;
    // An extended SQLite code keeps its primary code in the low eight bits, so the mask makes
    // extended busy and locked codes match too. A code that is not a number gives false.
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

QString WriteFailureMessage(const QString &APath, const QSqlError &AError)
{
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    // Only SQLITE_FULL gets the disk-full text; every other write failure, i.e. SQLITE_IOERR, gets
    // the I/O error text.
    if (Ok && Code == 13) // SQLITE_FULL
        return QStringLiteral("Der Datenträger des Bohrungskatalogs <%1> ist voll; die Änderung wurde nicht gespeichert. "
                              "Bitte Platz schaffen und noch einmal versuchen (%2)")
            .arg(APath, EngineMessage(AError));
    return QStringLiteral("Der Datenträger des Bohrungskatalogs <%1> meldet einen Ein-/Ausgabefehler; die Änderung wurde "
                          "nicht gespeichert (%2)")
        .arg(APath, EngineMessage(AError));
}

bool IsReadOnlyError(const QSqlError &AError)
{
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    return Ok && Code == 8; // SQLITE_READONLY
}

QString ReadOnlyMessage(const QString &APath)
{
    return QStringLiteral("Der Bohrungskatalog <%1> ist schreibgeschützt; er kann gelesen, aber nicht geändert werden. "
                          "Die Änderung wurde nicht gespeichert.")
        .arg(APath);
}

QString ConnectionLostMessage(const QString &AAddress)
{
    return QStringLiteral("Die Verbindung zum Server <%1> ist abgebrochen. Nichts wurde gespeichert; der nächste Versuch "
                          "verbindet neu.")
        .arg(AAddress);
}
