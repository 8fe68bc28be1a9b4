#include "ZavConnection.h"

#include "ZavDataSet.h"
#include "ZavDatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString DataSourceKey = QStringLiteral("Data Source=");
constexpr int DefaultBusyTimeout = 5000;

struct TConnectSettings
{
    QString Path;
    int BusyTimeout = DefaultBusyTimeout;
    TZavEngine Engine = TZavEngine::SQLite;
};

TConnectSettings ParseConnectionString(const QString &AConnectionString)
{
    const qsizetype At = AConnectionString.indexOf(DataSourceKey, 0, Qt::CaseInsensitive);
    if (At < 0)
        throw EDatabaseError(QStringLiteral("Verbindungszeichenfolge ohne \"Data Source\": %1").arg(AConnectionString));
    TConnectSettings Result;
    Result.Path = AConnectionString.mid(At + DataSourceKey.size());
    const QStringList Options = AConnectionString.left(At).split(u';', Qt::SkipEmptyParts);
    for (const QString &Option : Options) {
        const qsizetype Eq = Option.indexOf(u'=');
        const QString Key = Option.left(Eq).trimmed();
        const QString Value = Eq < 0 ? QString() : Option.mid(Eq + 1).trimmed();
        if (Key.compare(u"Provider", Qt::CaseInsensitive) == 0) {
            if (Value.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
                Result.Engine = TZavEngine::PostgreSQL;
            else if (Value.compare(u"SQLite", Qt::CaseInsensitive) != 0)
                throw EDatabaseError(QStringLiteral("Unbekannter Provider <%1>").arg(Value));
        } else if (Key.compare(u"Busy Timeout", Qt::CaseInsensitive) == 0) {
            bool Ok = false;
            Result.BusyTimeout = Value.toInt(&Ok);
            if (!Ok || Result.BusyTimeout < 0)
                throw EDatabaseError(QStringLiteral("Ungültiger Busy Timeout <%1>").arg(Value));
        } else {
            throw EDatabaseError(QStringLiteral("Unbekannte Option <%1> in der Verbindungszeichenfolge").arg(Key));
        }
    }
    if (Result.Path.isEmpty())
        throw EDatabaseError(QStringLiteral("Verbindungszeichenfolge ohne Dateipfad"));
    return Result;
}

// Splits an SQLite script at ";" outside quotes, brackets and comments.
QStringList SplitScript(const QString &AScript)
{
    QStringList Result;
    QString Current;
    const qsizetype N = AScript.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = AScript[I];
        const QChar Next = I + 1 < N ? AScript[I + 1] : QChar();
        if (C == u'-' && Next == u'-') {
            while (I < N && AScript[I] != u'\n')
                ++I;
            Current += u'\n';
            continue;
        }
        if (C == u'/' && Next == u'*') {
            const qsizetype E = AScript.indexOf(QStringLiteral("*/"), I + 2);
            I = E < 0 ? N : E + 1;
            Current += u' ';
            continue;
        }
        if (C == u'\'' || C == u'"' || C == u'`' || C == u'[') {
            const QChar Close = C == u'[' ? QChar(u']') : C;
            Current += C;
            for (++I; I < N; ++I) {
                Current += AScript[I];
                if (AScript[I] == Close)
                    break;
            }
            continue;
        }
        if (C == u';') {
            if (!Current.trimmed().isEmpty())
                Result.append(Current.trimmed());
            Current.clear();
            continue;
        }
        Current += C;
    }
    if (!Current.trimmed().isEmpty())
        Result.append(Current.trimmed());
    return Result;
}

QString DamagedMessage(const QString &APath, const QString &AReason)
{
    return QStringLiteral("Die Datenbank <%1> ist beschädigt (%2). Mit sqlite3 \"%1\" \".recover\" lassen sich "
                          "ihre Zeilen vielleicht retten.")
        .arg(APath, AReason);
}

bool IsDamageError(const QSqlError &AError)
{
    // SQLITE_CORRUPT, also as an extended code.
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok);
    return (Ok && (Code & 0xFF) == 11) || AError.databaseText().contains(QStringLiteral("malformed"));
}

// What a failed statement was doing, for the sentence before an engine text the user
// cannot act on by itself.
enum class TStatementAim { Read, Write, Other };

TStatementAim AimOf(const QString &AStatement)
{
    static const QRegularExpression FirstWord(QStringLiteral(R"(^[\s(]*(\w+))"));
    static const QRegularExpression Changes(QStringLiteral(R"(\b(?:INSERT|UPDATE|DELETE)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString Word = FirstWord.match(AStatement).captured(1).toUpper();
    if (Word == u"SELECT" || Word == u"VALUES")
        return TStatementAim::Read;
    if (Word == u"WITH")
        return Changes.match(AStatement).hasMatch() ? TStatementAim::Write : TStatementAim::Read;
    if (Word == u"INSERT" || Word == u"UPDATE" || Word == u"DELETE" || Word == u"REPLACE" || Word == u"COMMIT"
        || Word == u"END")
        return TStatementAim::Write;
    return TStatementAim::Other;
}

// An engine text the user can do nothing about, after a German sentence saying what was
// being done.
QString EngineFailureMessage(const QString &APath, const QString &AStatement, const QString &AEngineText)
{
    switch (AimOf(AStatement)) {
    case TStatementAim::Read:
        return QStringLiteral("Beim Lesen aus dem Bohrungskatalog <%1> meldet die Datenbank einen Fehler: %2")
            .arg(APath, AEngineText);
    case TStatementAim::Write:
        return QStringLiteral("Beim Speichern in den Bohrungskatalog <%1> meldet die Datenbank einen Fehler: %2")
            .arg(APath, AEngineText);
    case TStatementAim::Other:
        break;
    }
    return QStringLiteral("Die Datenbank <%1> meldet einen Fehler: %2").arg(APath, AEngineText);
}

QString MissingTableMessage(const QString &APath, const QString &ATable)
{
    return QStringLiteral("Die Tabelle „%1“ fehlt im Bohrungskatalog <%2>").arg(ATable, APath);
}

bool IsNotADatabase(const QSqlError &AError)
{
    bool Ok = false;
    return (AError.nativeErrorCode().toInt(&Ok) & 0xFF) == 26 && Ok; // SQLITE_NOTADB
}

QString NotADatabaseMessage(const QString &APath)
{
    return QStringLiteral("Die Datei <%1> ist keine SQLite-Datenbank und damit kein Bohrungskatalog").arg(APath);
}

// Why a file could not be opened, in German for the common reasons the user can act on;
// the engine's own text follows where it adds something.
QString OpenFailureMessage(const QString &APath, const QSqlError &AError)
{
    const QString Engine = EngineMessage(AError);
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    if (IsNotADatabase(AError))
        return NotADatabaseMessage(APath);
    if (IsBusyError(AError))
        return BusyMessage(APath, Engine);
    if (Ok && Code == 14) // SQLITE_CANTOPEN
        return QStringLiteral("Die Datei <%1> kann nicht geöffnet werden, vielleicht fehlt die Berechtigung (%2)")
            .arg(APath, Engine);
    if (IsWriteFailure(AError))
        return WriteFailureMessage(APath, AError);
    return QStringLiteral("Beim Öffnen des Bohrungskatalogs <%1> meldet die Datenbank einen Fehler: %2").arg(APath, Engine);
}

// Whether this user may write APath (a file or a folder). Root may write anything that
// is not on a read-only file system.
bool MayWrite(const QString &APath)
{
    return access(QFile::encodeName(APath).constData(), W_OK) == 0;
}

} // namespace

TZavConnection::TZavConnection()
{
    static std::atomic<int> Counter{0};
    FConnectionName = QStringLiteral("zavrex-%1").arg(++Counter);
}

TZavConnection::~TZavConnection()
{
    Close();
}

void TZavConnection::SetConnectionString(const QString &AConnectionString)
{
    FConnectionString = AConnectionString;
}

void TZavConnection::Open()
{
    Close();
    const TConnectSettings Settings = ParseConnectionString(FConnectionString);
    FEngine = Settings.Engine;
    if (FEngine == TZavEngine::PostgreSQL)
        OpenServer(Settings.Path);
    else
        OpenPath(Settings.Path, Settings.BusyTimeout, false);
}

void TZavConnection::OpenNew(const QString &APath)
{
    Close();
    FEngine = TZavEngine::SQLite;
    if (QFileInfo::exists(APath))
        throw EDatabaseError(QStringLiteral("Die Datei <%1> existiert bereits").arg(APath));
    OpenPath(APath, DefaultBusyTimeout, true);
}

void TZavConnection::OpenPath(const QString &APath, int ABusyTimeout, bool ACreate)
{
    FPath = APath;
    const QFileInfo Info(APath);
    if (!ACreate) {
        // SQLite would take an empty file for an empty database and would report a folder
        // only at the first statement; neither is a catalogue.
        if (!Info.exists())
            throw EDatabaseError(QStringLiteral("Die Datenbankdatei <%1> wurde nicht gefunden").arg(APath));
        if (!Info.isFile())
            throw EDatabaseError(QStringLiteral("<%1> ist keine Datei").arg(APath));
        if (Info.size() == 0)
            throw EDatabaseError(QStringLiteral("Die Datei <%1> ist leer").arg(APath));
    }

    // SQLite writes its journal beside the file: without the right to write the folder as
    // well, the first write would fail with a less helpful message.
    FReadOnly = !ACreate && (!MayWrite(Info.absoluteFilePath()) || !MayWrite(Info.absolutePath()));
    // A file: URI with "mode=rw" opens without creating; built by QUrl so that "#", "?",
    // "%" and non-ASCII characters of the path survive (a raw "file:" text would not).
    const QString Uri = QUrl::fromLocalFile(Info.absoluteFilePath()).toString(QUrl::FullyEncoded)
        + (ACreate ? QStringLiteral("?mode=rwc") : FReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
    FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDatabase.setDatabaseName(Uri);
    FDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(ABusyTimeout));
    if (!FDatabase.open()) {
        const QSqlError Error = FDatabase.lastError();
        Close();
        throw EDatabaseError(OpenFailureMessage(APath, Error));
    }
    try {
        // The file is data from elsewhere: its views and triggers must not run functions
        // with side effects. Then the first read proves the file is a database.
        ExecRaw(QStringLiteral("PRAGMA trusted_schema=OFF"));
        {
            QSqlQuery Probe(FDatabase);
            if (!Probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                const QSqlError Error = Probe.lastError();
                if (IsDamageError(Error))
                    throw EDatabaseError(DamagedMessage(APath, EngineMessage(Error)), Probe.lastQuery());
                throw EDatabaseError(OpenFailureMessage(APath, Error), Probe.lastQuery());
            }
        }
        if (!ACreate)
            CheckIntegrity();
    } catch (...) {
        Close();
        throw;
    }
}


bool TZavServerAddress::IsServerAddress(const QString &AText)
{
    return AText.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
        || AText.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

TZavServerAddress TZavServerAddress::Parse(const QString &AText)
{
    if (!IsServerAddress(AText))
        throw EDatabaseError(QStringLiteral("<%1> ist keine Serveradresse (postgresql://...)").arg(AText));
    const QUrl Url(AText, QUrl::StrictMode);
    if (!Url.isValid()) {
        // Qt repeats the whole address after "; source was", password and all.
        QString Reason = Url.errorString();
        Reason.truncate(Reason.indexOf(QStringLiteral("; source was")) < 0 ? Reason.size()
                                                                            : Reason.indexOf(QStringLiteral("; source was")));
        throw EDatabaseError(QStringLiteral("Die Serveradresse ist ungültig (%1)").arg(Reason));
    }
    TZavServerAddress Result;
    Result.Host = Url.host(QUrl::FullyDecoded);
    Result.Port = Url.port(0);
    Result.User = Url.userName(QUrl::FullyDecoded);
    Result.Password = Url.password(QUrl::FullyDecoded);
    Result.Database = Url.path(QUrl::FullyDecoded);
    if (Result.Database.startsWith(u'/'))
        Result.Database.remove(0, 1);
    const QUrlQuery Query(Url);
    for (const auto &[Key, Value] : Query.queryItems(QUrl::FullyDecoded)) {
        if (Key == u"host") {
            Result.Host = Value;
        } else if (Key == u"port") {
            bool Ok = false;
            Result.Port = Value.toInt(&Ok);
            if (!Ok || Result.Port <= 0 || Result.Port > 65535)
                throw EDatabaseError(QStringLiteral("Ungültiger Port <%1> in der Serveradresse").arg(Value));
        } else if (Key == u"dbname") {
            Result.Database = Value;
        } else if (Key == u"user") {
            Result.User = Value;
        } else if (Key == u"password") {
            Result.Password = Value;
        } else if (Key == u"schema") {
            if (Value.isEmpty())
                throw EDatabaseError(QStringLiteral("Der Parameter <schema> der Serveradresse nennt kein Schema"));
            Result.Schema = Value;
        } else {
            // libpq's conninfo would take a blank or quote as the start of the next key.
            if (Key.contains(QRegularExpression(QStringLiteral("[^a-z_]"))) || Value.contains(QRegularExpression(QStringLiteral("[\\s';\\\\]"))))
                throw EDatabaseError(QStringLiteral("Ungültiger Parameter <%1> in der Serveradresse").arg(Key));
            Result.Options.append(Key + u'=' + Value);
        }
    }
    if (Result.Database.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Serveradresse <%1> nennt keine Datenbank").arg(Result.Display()));
    return Result;
}

QString TZavServerAddress::Shown(const QString &ALocation)
{
    if (!IsServerAddress(ALocation))
        return ALocation;
    try {
        return Parse(ALocation).Display();
    } catch (const EDatabaseError &) {
        return QStringLiteral("postgresql://...");
    }
}

QString ConnectionStringFor(const QString &ALocation)
{
    return TZavServerAddress::IsServerAddress(ALocation) ? QStringLiteral("Provider=PostgreSQL;Data Source=") + ALocation
                                                         : QStringLiteral("Provider=SQLite;Data Source=") + ALocation;
}

QString TZavServerAddress::Display() const
{
    QUrl Url;
    Url.setScheme(QStringLiteral("postgresql"));
    QUrlQuery Query;
    if (Host.startsWith(u'/'))
        Query.addQueryItem(QStringLiteral("host"), Host);
    else
        Url.setHost(Host);
    if (!User.isEmpty())
        Url.setUserName(User);
    if (Port > 0) {
        if (Host.startsWith(u'/'))
            Query.addQueryItem(QStringLiteral("port"), QString::number(Port));
        else
            Url.setPort(Port);
    }
    Url.setPath(u'/' + Database);
    for (const QString &Option : Options) {
        const qsizetype Eq = Option.indexOf(u'=');
        Query.addQueryItem(Option.left(Eq), Option.mid(Eq + 1));
    }
    if (!Schema.isEmpty())
        Query.addQueryItem(QStringLiteral("schema"), Schema);
    if (!Query.isEmpty())
        Url.setQuery(Query);
    return Url.toString(QUrl::DecodeReserved);
}

namespace {

// SQLSTATE classes of a broken connection: connection exception (08) and a server that
// shut down or is starting (57P01..57P03).
bool IsConnectionState(const QString &AState)
{
    return AState.startsWith(QStringLiteral("08")) || AState == u"57P01" || AState == u"57P02" || AState == u"57P03";
}

// The schema of an address: whether the server has it, then made the search path.
const QString SchemaExistsStatement = QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = '%1'");
const QString SearchPathStatement = QStringLiteral("SET search_path TO \"%1\"");

// libpq names no SQLSTATE for a refused login; its text, and the server's (which may come
// in the server's language), are all there is.
bool IsLoginFailure(const QString &AText)
{
    static const QStringList Marks{QStringLiteral("no password supplied"), QStringLiteral("password authentication failed"),
                                   QStringLiteral("28P01"), QStringLiteral("Passwort-Authentifizierung"),
                                   QStringLiteral("kein Passwort angegeben")};
    for (const QString &Mark : Marks) {
        if (AText.contains(Mark, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void TZavConnection::OpenServer(const QString &AAddress)
{
    const TZavServerAddress Address = TZavServerAddress::Parse(AAddress);
    FPath = Address.Display();
    FSchema = Address.Schema;
    FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnectionName);
    if (!FDatabase.isValid()) {
        Close();
        throw EDatabaseError(QStringLiteral("Der PostgreSQL-Treiber von Qt fehlt (Paket libqt6sql6-psql)"));
    }
    FDatabase.setHostName(Address.Host);
    if (Address.Port > 0)
        FDatabase.setPort(Address.Port);
    FDatabase.setDatabaseName(Address.Database);
    FDatabase.setUserName(Address.User);
    FDatabase.setPassword(Address.Password.isEmpty() ? FPassword : Address.Password);
    QStringList Options = Address.Options;
    // A network that silently stops carrying packets is noticed within about 20 s, while
    // waiting for an answer (keepalives) as while sending (tcp_user_timeout); without
    // them a statement would wait for ever. libpq ignores them on a local socket.
    static const QStringList Defaults{QStringLiteral("connect_timeout=10"), QStringLiteral("keepalives=1"),
                                      QStringLiteral("keepalives_idle=5"), QStringLiteral("keepalives_interval=5"),
                                      QStringLiteral("keepalives_count=3"), QStringLiteral("tcp_user_timeout=20000")};
    for (const QString &Default : Defaults) {
        const QString Key = Default.left(Default.indexOf(u'=') + 1);
        if (std::none_of(Options.cbegin(), Options.cend(), [&Key](const QString &AOption) { return AOption.startsWith(Key); }))
            Options.append(Default);
    }
    Options.append(QStringLiteral("application_name=Zavrex"));
    FDatabase.setConnectOptions(Options.join(u';'));
    try {
        Reconnect();
    } catch (...) {
        Close();
        throw;
    }
}

void TZavConnection::Reconnect()
{
    // The old handle may still count as open after its server went away; a transaction
    // of it is gone with it.
    const bool WasLost = FLost;
    FDatabase.close();
    FBaseTables.clear();
    FTransactionDepth = 0;
    ++FGeneration;
    if (!FDatabase.open()) {
        const QString Reason = EngineMessage(FDatabase.lastError());
        if (IsLoginFailure(Reason))
            throw EDatabaseError(QStringLiteral("Der Server <%1> hat die Anmeldung abgelehnt (%2)").arg(FPath, Reason),
                                 QString(), EDatabaseError::ekLoginFailed);
        if (WasLost)
            throw EDatabaseError(ConnectionLostMessage(FPath), QString(), EDatabaseError::ekConnectionLost);
        throw EDatabaseError(QStringLiteral("Keine Verbindung zum Server <%1>: %2").arg(FPath, Reason), QString(),
                             EDatabaseError::ekConnectionLost);
    }
    FLost = false;
    // A row another user holds is waited for, but not for ever; the server's notices
    // (e.g. on a rollback outside a transaction) are no business of the user.
    ExecRaw(QStringLiteral("SET lock_timeout = '10s'"));
    ExecRaw(QStringLiteral("SET client_min_messages = warning"));
    if (!FSchema.isEmpty()) {
        // A schema that does not exist would silently leave no current schema, so every
        // table would read as missing.
        QString Quoted = FSchema;
        Quoted.replace(u'"', QStringLiteral("\"\""));
        QString Literal = FSchema;
        Literal.replace(u'\'', QStringLiteral("''"));
        QSqlQuery Exists(FDatabase);
        const QString Probe = SchemaExistsStatement.arg(Literal);
        if (!Exists.exec(Probe))
            RaiseEngineError(Exists.lastError(), Probe);
        if (!Exists.next())
            throw EDatabaseError(QStringLiteral("Das Schema „%1“ gibt es auf dem Server <%2> nicht").arg(FSchema, FPath));
        ExecRaw(SearchPathStatement.arg(Quoted));
    }
    // One round trip: a standby, a read-only session, or a login that may not change the
    // master table (no master table yet: the catalogue is still to be made, so writable).
    QSqlQuery Check(FDatabase);
    const QString Statement = QStringLiteral(
        "SELECT pg_is_in_recovery() OR current_setting('transaction_read_only') = 'on' "
        "OR coalesce(NOT has_table_privilege(to_regclass('s3stamm'), 'UPDATE'), false)");
    if (!Check.exec(Statement) || !Check.next())
        RaiseEngineError(Check.lastError(), Statement);
    FReadOnly = Check.value(0).toBool();
}

bool TZavConnection::ServerGone()
{
    if (!FDatabase.isOpen())
        return true;
    // libpq marks its handle bad once the socket failed: the probe then fails at once.
    QSqlQuery Probe(FDatabase);
    if (Probe.exec(QStringLiteral("SELECT 1")))
        return false;
    const QString State = Probe.lastError().nativeErrorCode();
    return State.isEmpty() || IsConnectionState(State);
}

void TZavConnection::MarkLost()
{
    // The rows of open data sets stay readable; the next statement reconnects. Closing
    // drops the dead handle, which QtSql would otherwise keep calling open.
    FTransactionDepth = 0;
    FBaseTables.clear();
    FDatabase.close();
    FLost = true;
}

void TZavConnection::RaiseServerError(const QSqlError &AError, const QString &AStatement)
{
    const QString Message = EngineMessage(AError);
    const QString State = AError.nativeErrorCode();
    // A server that crashed or was stopped at once, and a network that timed out, leave
    // no SQLSTATE: only libpq's own text ("server closed the connection unexpectedly").
    if (!FDatabase.isOpen() || IsConnectionState(State) || (State.isEmpty() && ServerGone())) {
        MarkLost();
        throw EDatabaseError(ConnectionLostMessage(FPath), AStatement, EDatabaseError::ekConnectionLost);
    }
    if (State == u"55P03" || State == u"40P01" || State == u"40001")
        throw EDatabaseError(QStringLiteral("Der Bohrungskatalog <%1> ist gerade durch einen anderen Benutzer gesperrt. "
                                            "Bitte gleich noch einmal versuchen (%2)")
                                 .arg(FPath, Message),
                             AStatement, EDatabaseError::ekBusy);
    if (State.startsWith(QStringLiteral("53")))
        throw EDatabaseError(QStringLiteral("Der Server <%1> kann nicht schreiben; die Änderung wurde nicht gespeichert (%2)")
                                 .arg(FPath, Message),
                             AStatement, EDatabaseError::ekWriteFailed);
    // insufficient_privilege, read_only_sql_transaction
    if (State == u"42501" || State == u"25006")
        throw EDatabaseError(ReadOnlyMessage(FPath), AStatement, EDatabaseError::ekReadOnly);
    if (State == u"42P01") {
        static const QRegularExpression Relation(QStringLiteral("\"([^\"]+)\""));
        const QString Table = Relation.match(Message).captured(1).toUpper();
        if (!Table.isEmpty())
            throw EDatabaseError(MissingTableMessage(FPath, Table), AStatement);
    }
    throw EDatabaseError(EngineFailureMessage(FPath, AStatement, Message), AStatement);
}

void TZavConnection::CheckIntegrity()
{
    // The quick check reads every page but skips the index contents; a file damaged
    // elsewhere is refused before anything is written into it. It would also evaluate
    // every CHECK constraint of every row, two thirds of its time on a large catalogue:
    // a value another program stored past a constraint is no damage of the file.
    ExecRaw(QStringLiteral("PRAGMA ignore_check_constraints=ON"));
    QString Result;
    QString Failure;
    {
        QSqlQuery Check(FDatabase);
        Check.setForwardOnly(true);
        if (!Check.exec(QStringLiteral("PRAGMA quick_check(1)")))
            Failure = EngineMessage(Check.lastError());
        else if (Check.next())
            Result = Check.value(0).toString();
    }
    ExecRaw(QStringLiteral("PRAGMA ignore_check_constraints=OFF"));
    if (!Failure.isEmpty())
        throw EDatabaseError(DamagedMessage(FPath, Failure), QStringLiteral("PRAGMA quick_check(1)"));
    if (Result != u"ok")
        throw EDatabaseError(DamagedMessage(FPath, Result), QStringLiteral("PRAGMA quick_check(1)"));
}

void TZavConnection::RaiseEngineError(const QSqlError &AError, const QString &AStatement)
{
    if (FEngine == TZavEngine::PostgreSQL)
        RaiseServerError(AError, AStatement);
    const QString Message = EngineMessage(AError);
    // The busy timeout has passed: another program holds the catalogue.
    if (IsBusyError(AError))
        throw EDatabaseError(BusyMessage(FPath, Message), AStatement, EDatabaseError::ekBusy);
    if (IsReadOnlyError(AError))
        throw EDatabaseError(ReadOnlyMessage(FPath), AStatement, EDatabaseError::ekReadOnly);
    if (IsWriteFailure(AError))
        throw EDatabaseError(WriteFailureMessage(FPath, AError), AStatement, EDatabaseError::ekWriteFailed);
    if (IsNotADatabase(AError))
        throw EDatabaseError(NotADatabaseMessage(FPath), AStatement);
    if (!IsDamageError(AError) || !FDatabase.isOpen()) {
        static const QRegularExpression NoSuchTable(QStringLiteral(R"(^no such table: (?:\w+\.)?(\S+)$)"));
        if (const QRegularExpressionMatch M = NoSuchTable.match(Message); M.hasMatch())
            throw EDatabaseError(MissingTableMessage(FPath, M.captured(1)), AStatement);
        throw EDatabaseError(EngineFailureMessage(FPath, AStatement, Message), AStatement);
    }
    // Closed, not removed: the failed statement's query object still refers to the handle.
    for (TZavDataSet *DataSet : std::as_const(FDataSets))
        DataSet->Close();
    FTransactionDepth = 0;
    FDatabase.close();
    if (OnDamaged)
        OnDamaged();
    throw EDatabaseError(DamagedMessage(FPath, Message) + QStringLiteral(" Die Verbindung wurde geschlossen."),
                         AStatement);
}

void TZavConnection::Close()
{
    for (TZavDataSet *DataSet : std::as_const(FDataSets))
        DataSet->Close();
    FTransactionDepth = 0;
    FLost = false;
    FReadOnly = false;
    FBaseTables.clear();
    FTableFacts.clear();
    if (FDatabase.isValid()) {
        FDatabase.close();
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
}

QSqlDatabase TZavConnection::Database()
{
    if (!FDatabase.isOpen() && FLost)
        Reconnect();
    if (!FDatabase.isOpen())
        throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank"));
    return FDatabase;
}

QStringList TZavConnection::GetTableNames()
{
    QSqlQuery Query(Database());
    Query.setForwardOnly(true);
    const QString Statement = IsServer()
        ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_type = 'BASE TABLE'")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (!Query.exec(Statement))
        RaiseEngineError(Query.lastError(), Statement);
    QStringList Result;
    while (Query.next())
        Result.append(Query.value(0).toString());
    return Result;
}

QStringList TZavConnection::GetTriggerNames()
{
    QSqlQuery Query(Database());
    Query.setForwardOnly(true);
    const QString Statement = IsServer()
        ? QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                         "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal "
                         "AND n.nspname = current_schema()")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'");
    if (!Query.exec(Statement))
        RaiseEngineError(Query.lastError(), Statement);
    QStringList Result;
    while (Query.next())
        Result.append(Query.value(0).toString());
    return Result;
}

namespace {

// SQLite's affinity rules; a server's type names fall into the same classes.
TZavColumnKind KindOfType(const QString &AType)
{
    const QString Type = AType.toUpper();
    if (Type.contains(u"INT"))
        return TZavColumnKind::Integer;
    if (Type.contains(u"CHAR") || Type.contains(u"CLOB") || Type.contains(u"TEXT"))
        return TZavColumnKind::Text;
    if (Type.contains(u"BLOB") || Type == u"BYTEA" || Type.isEmpty() || Type == u"ANY")
        return TZavColumnKind::Blob;
    if (Type.contains(u"REAL") || Type.contains(u"FLOA") || Type.contains(u"DOUB"))
        return TZavColumnKind::Real;
    return TZavColumnKind::Numeric;
}

// An identifier as a CHECK of a file names it: bare or quoted in any of SQLite's ways
// (captures 1 to 4).
const QString CheckIdent = QStringLiteral(R"id((?:"([^"]+)"|\[([^\]]+)\]|`([^`]+)`|([A-Za-z_][A-Za-z0-9_]*)))id");

QString CheckedColumn(const QRegularExpressionMatch &AMatch)
{
    for (int I = 1; I <= 4; ++I) {
        if (AMatch.capturedLength(I) > 0)
            return AMatch.captured(I).toUpper();
    }
    return QString();
}

// The limits the CHECK constraints of a file's CREATE TABLE ASql set, into AColumns.
void ReadFileChecks(const QString &ASql, QHash<QString, TZavColumnInfo> &AColumns)
{
    static const QRegularExpression Length(
        QStringLiteral(R"(length\s*\(\s*CAST\s*\(\s*)") + CheckIdent
            + QStringLiteral(R"(\s+AS\s+BLOB\s*\)\s*\)\s*/\s*2\s*<=\s*(\d+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Between(
        QStringLiteral(R"((?<![\w.]))") + CheckIdent + QStringLiteral(R"(\s+BETWEEN\s+([-+]?\d+)\s+AND\s+([-+]?\d+))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto It = Length.globalMatch(ASql); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        const auto Column = AColumns.find(CheckedColumn(M));
        bool Ok = false;
        const int Size = M.captured(5).toInt(&Ok);
        if (Column == AColumns.end() || !Ok || Column->Kind != TZavColumnKind::Text)
            continue;
        Column->MaxLength = Column->MaxLength > 0 ? qMin(Column->MaxLength, Size) : Size;
    }
    for (auto It = Between.globalMatch(ASql); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        const auto Column = AColumns.find(CheckedColumn(M));
        bool OkMin = false;
        bool OkMax = false;
        const qlonglong Min = M.captured(5).toLongLong(&OkMin);
        const qlonglong Max = M.captured(6).toLongLong(&OkMax);
        if (Column == AColumns.end() || !OkMin || !OkMax || Column->Kind != TZavColumnKind::Integer)
            continue;
        Column->Min = Column->HasRange ? qMax(Column->Min, Min) : Min;
        Column->Max = Column->HasRange ? qMin(Column->Max, Max) : Max;
        Column->HasRange = true;
    }
}

} // namespace

TZavConnection::TTableFacts TZavConnection::TableFacts(const QString &ATable)
{
    const QString Key = ATable.toUpper();
    if (const auto It = FTableFacts.constFind(Key); It != FTableFacts.constEnd())
        return *It;
    TTableFacts Facts;
    Facts.Name = ATable;
    auto Add = [&Facts](const QString &AName, const QString &AType) -> TZavColumnInfo & {
        TZavColumnInfo &Info = Facts.Columns[AName.toUpper()];
        Info.Column = AName;
        Info.Exists = true;
        Info.Kind = KindOfType(AType);
        return Info;
    };
    if (IsServer()) {
        // The server folds the schema's unquoted names to lower case; callers know them in
        // upper case, as a catalogue file keeps them.
        QSqlQuery Info(Database());
        Info.setForwardOnly(true);
        const QString Statement =
            QStringLiteral("SELECT column_name, data_type, character_maximum_length FROM information_schema.columns "
                           "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position");
        Info.prepare(Statement);
        Info.addBindValue(ATable.toLower());
        if (!Info.exec())
            RaiseEngineError(Info.lastError(), Statement);
        Facts.Name = Key;
        while (Info.next()) {
            const QString Type = Info.value(1).toString();
            TZavColumnInfo &Column = Add(Info.value(0).toString().toUpper(), Type);
            Column.Typed = true;
            if (!Info.value(2).isNull())
                Column.MaxLength = Info.value(2).toInt();
            Column.HasRange = true;
            if (Type == u"smallint") {
                Column.Min = std::numeric_limits<qint16>::min();
                Column.Max = std::numeric_limits<qint16>::max();
            } else if (Type == u"integer") {
                Column.Min = std::numeric_limits<qint32>::min();
                Column.Max = std::numeric_limits<qint32>::max();
            } else if (Type == u"bigint") {
                Column.Min = std::numeric_limits<qint64>::min();
                Column.Max = std::numeric_limits<qint64>::max();
            } else {
                Column.HasRange = false;
            }
        }
    } else {
        QString Sql;
        {
            QSqlQuery Master(Database());
            Master.setForwardOnly(true);
            const QString Statement = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'view') "
                                                     "AND name = ? COLLATE NOCASE");
            Master.prepare(Statement);
            Master.addBindValue(ATable);
            if (!Master.exec())
                RaiseEngineError(Master.lastError(), Statement);
            if (Master.next()) {
                Facts.Name = Master.value(0).toString();
                Sql = Master.value(1).toString();
            }
        }
        QSqlQuery Info(Database());
        Info.setForwardOnly(true);
        const QString Statement = QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(Facts.Name, FEngine));
        if (!Info.exec(Statement))
            RaiseEngineError(Info.lastError(), Statement);
        // Table options follow the last bracket of CREATE TABLE.
        static const QRegularExpression Strict(QStringLiteral(R"(\bSTRICT\b)"), QRegularExpression::CaseInsensitiveOption);
        const bool Typed = Strict.match(Sql.mid(Sql.lastIndexOf(u')') + 1)).hasMatch();
        while (Info.next())
            Add(Info.value(1).toString(), Info.value(2).toString()).Typed = Typed;
        ReadFileChecks(Sql, Facts.Columns);
    }
    for (TZavColumnInfo &Column : Facts.Columns)
        Column.Table = Facts.Name;
    // A table that is not there yet may be created later on this connection.
    if (!Facts.Columns.isEmpty())
        FTableFacts.insert(Key, Facts);
    return Facts;
}

QHash<QString, TZavColumnKind> TZavConnection::GetColumnKinds(const QString &ATable)
{
    QHash<QString, TZavColumnKind> Result;
    const TTableFacts Facts = TableFacts(ATable);
    for (auto It = Facts.Columns.cbegin(); It != Facts.Columns.cend(); ++It)
        Result.insert(It.key(), It->Kind);
    return Result;
}

TZavColumnInfo TZavConnection::ColumnInfo(const QString &ATable, const QString &AColumn)
{
    const TTableFacts Facts = TableFacts(ATable);
    if (const auto It = Facts.Columns.constFind(AColumn.toUpper()); It != Facts.Columns.constEnd())
        return *It;
    TZavColumnInfo Unknown;
    Unknown.Table = Facts.Name;
    Unknown.Column = AColumn;
    return Unknown;
}

namespace {

bool IsIntegerType(int AType)
{
    switch (AType) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// AValue as a whole number, when it is one (also a double or text holding one).
std::optional<qlonglong> WholeNumber(const QVariant &AValue, bool AServer)
{
    const int Type = AValue.typeId();
    if (Type == QMetaType::ULongLong || Type == QMetaType::ULong) {
        const qulonglong V = AValue.toULongLong();
        if (V > qulonglong(std::numeric_limits<qlonglong>::max()))
            return std::nullopt;
        return qlonglong(V);
    }
    if (IsIntegerType(Type))
        return AValue.toLongLong();
    double D = 0;
    if (Type == QMetaType::Double || Type == QMetaType::Float) {
        D = AValue.toDouble();
    } else if (Type == QMetaType::QString) {
        // The engines read a text in C notation, blanks around it allowed.
        const QString Text = AValue.toString().trimmed();
        bool Ok = false;
        const qlonglong V = Text.toLongLong(&Ok);
        if (Ok)
            return V;
        // A file takes a real literal that is a whole number; a server's integer types
        // read integer literals only.
        if (AServer)
            return std::nullopt;
        D = Text.toDouble(&Ok);
        if (!Ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // 2^63 itself does not fit.
    if (!std::isfinite(D) || D != std::trunc(D) || D < -9223372036854775808.0 || D >= 9223372036854775808.0)
        return std::nullopt;
    return qlonglong(D);
}

// AValue as a number, when it is one or a text holding one.
std::optional<double> NumberOf(const QVariant &AValue)
{
    const int Type = AValue.typeId();
    if (IsIntegerType(Type) || Type == QMetaType::Double || Type == QMetaType::Float)
        return AValue.toDouble();
    if (Type != QMetaType::QString)
        return std::nullopt;
    bool Ok = false;
    const double D = AValue.toString().trimmed().toDouble(&Ok);
    return Ok ? std::optional<double>(D) : std::nullopt;
}

// Whether a REAL column takes AValue: any number, NaN only on a server (a file would store
// NULL instead), a text only when it holds a finite number.
bool IsStorableNumber(const QVariant &AValue, bool AServer)
{
    const int Type = AValue.typeId();
    if (IsIntegerType(Type))
        return true;
    if (Type == QMetaType::Double || Type == QMetaType::Float)
        return AServer || !std::isnan(AValue.toDouble());
    if (Type == QMetaType::QString) {
        bool Ok = false;
        const double D = AValue.toString().trimmed().toDouble(&Ok);
        return Ok && std::isfinite(D);
    }
    return false;
}

} // namespace

QString TZavConnection::ValueReason(const TZavColumnInfo &AColumn)
{
    if (AColumn.Kind != TZavColumnKind::Integer)
        return QStringLiteral("keine Zahl");
    if (!AColumn.HasRange)
        return QStringLiteral("nur ganze Zahlen");
    return QStringLiteral("nur ganze Zahlen von %1 bis %2").arg(AColumn.Min).arg(AColumn.Max);
}

void TZavConnection::CheckColumnValue(const QString &ATable, const QString &AColumn, const QVariant &AValue,
                                      const QString &AStatement)
{
    if (AValue.isNull())
        return;
    CheckColumnValue(ColumnInfo(ATable, AColumn), AValue, AStatement);
}

void TZavConnection::CheckColumnValue(const TZavColumnInfo &AColumn, const QVariant &AValue, const QString &AStatement)
{
    if (AValue.isNull())
        return;
    auto Refuse = [&](const QString &AReason) {
        throw EDatabaseError::ValueRefused(AColumn.Table, AColumn.Column, AValue, AReason, AStatement);
    };
    const bool Server = IsServer();
    const bool IsText = AValue.typeId() == QMetaType::QString;
    if (IsText) {
        const QString Text = AValue.toString();
        // SQLite would store a lone surrogate changed, taking the next character with it.
        if (!Text.isValidUtf16())
            Refuse(QStringLiteral("ein einzelnes UTF-16-Ersatzzeichen ist kein gültiges Zeichen"));
        // PostgreSQL's text cannot hold U+0000 at all.
        if (Server && Text.contains(QChar(0)))
            Refuse(QStringLiteral("ein Katalog auf dem Server speichert kein Nullzeichen (U+0000)"));
    }
    switch (AColumn.Kind) {
    case TZavColumnKind::Text:
        // A number goes in as its text.
        if (AColumn.MaxLength > 0 && AValue.typeId() != QMetaType::QByteArray
            && AValue.toString().size() > AColumn.MaxLength)
            Refuse(QStringLiteral("höchstens %1 Zeichen").arg(AColumn.MaxLength));
        break;
    case TZavColumnKind::Integer:
        if (AColumn.Typed) {
            const std::optional<qlonglong> Whole = WholeNumber(AValue, Server);
            if (!Whole || (AColumn.HasRange && (*Whole < AColumn.Min || *Whole > AColumn.Max)))
                Refuse(ValueReason(AColumn));
        } else if (AColumn.HasRange) {
            // What the engine does with any other value is its own business.
            if (const std::optional<qlonglong> Whole = WholeNumber(AValue, Server)) {
                if (*Whole < AColumn.Min || *Whole > AColumn.Max)
                    Refuse(ValueReason(AColumn));
            } else if (const std::optional<double> Number = NumberOf(AValue)) {
                if (*Number < double(AColumn.Min) || *Number > double(AColumn.Max))
                    Refuse(ValueReason(AColumn));
            }
        }
        break;
    case TZavColumnKind::Real:
        if (AColumn.Typed && !IsStorableNumber(AValue, Server))
            Refuse(ValueReason(AColumn));
        break;
    case TZavColumnKind::Numeric:
    case TZavColumnKind::Blob:
        break;
    }
}

bool TZavConnection::IsBaseTable(const QString &ATable)
{
    if (FBaseTables.isEmpty()) {
        const QStringList Names = GetTableNames();
        for (const QString &Name : Names)
            FBaseTables.append(Name.toUpper());
    }
    return FBaseTables.contains(ATable.toUpper());
}

void TZavConnection::SerializeOn(const QString &ATable, int AKey)
{
    if (!IsServer())
        return;
    // hashtext() is the server's own, so every client computes the same key.
    QString Name = ATable.toLower();
    Name.replace(QStringLiteral("'"), QStringLiteral("''"));
    ExecRaw(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zavrex:%1'), %2)").arg(Name).arg(AKey));
}

int TZavConnection::ExecRaw(const QString &AStatement)
{
    static const QRegularExpression SchemaChange(QStringLiteral(R"(^\s*(?:CREATE|ALTER|DROP)\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (!FTableFacts.isEmpty() && SchemaChange.match(AStatement).hasMatch())
        FTableFacts.clear();
    QSqlQuery Query(Database());
    if (!Query.exec(AStatement))
        RaiseEngineError(Query.lastError(), AStatement);
    return Query.numRowsAffected();
}

void TZavConnection::ExecScript(const QString &AScript)
{
    const QStringList Statements = SplitScript(AScript);
    for (const QString &Statement : Statements)
        ExecRaw(Statement);
}

void TZavConnection::RegisterDataSet(TZavDataSet *ADataSet)
{
    FDataSets.append(ADataSet);
}

void TZavConnection::UnregisterDataSet(TZavDataSet *ADataSet)
{
    FDataSets.removeOne(ADataSet);
}

TZavTransaction::TZavTransaction(TZavConnection &AConnection, TLockMode AMode)
    : FConnection(AConnection)
{
    if (FConnection.FTransactionDepth > 0) {
        ++FConnection.FTransactionDepth;
        return;
    }
    // SQLite grants a read-only file the write lock and refuses only the first write;
    // whoever takes the lock means to write.
    if (AMode == tmImmediate && FConnection.FReadOnly && !FConnection.IsServer())
        throw EDatabaseError(ReadOnlyMessage(FConnection.FPath), BeginStatement(FConnection.FEngine, true),
                             EDatabaseError::ekReadOnly);
    FConnection.ExecRaw(BeginStatement(FConnection.FEngine, AMode == tmImmediate));
    FConnection.FTransactionDepth = 1;
    FConnection.FRollbackOnly = false;
    FGeneration = FConnection.FGeneration;
    FOwner = true;
}

TZavTransaction::~TZavTransaction()
{
    if (FDone)
        return;
    if (!FOwner) {
        if (FConnection.FTransactionDepth > 0) {
            --FConnection.FTransactionDepth;
            FConnection.FRollbackOnly = true;
        }
        return;
    }
    // After a lost connection the transaction died with it; a rollback now would hit
    // whatever runs on the new connection.
    if (FGeneration != FConnection.FGeneration)
        return;
    FConnection.FTransactionDepth = 0;
    if (FConnection.FDatabase.isOpen()) {
        try {
            FConnection.ExecRaw(QStringLiteral("ROLLBACK"));
        } catch (const EDatabaseError &) {
            // SQLite may have rolled back by itself already (e.g. after a disk error).
        }
    }
}

void TZavTransaction::Commit()
{
    if (FDone)
        return;
    if (!FOwner) {
        --FConnection.FTransactionDepth;
        FDone = true;
        return;
    }
    if (FGeneration != FConnection.FGeneration || FConnection.FLost) {
        FDone = true;
        throw EDatabaseError(ConnectionLostMessage(FConnection.FPath), QString(), EDatabaseError::ekConnectionLost);
    }
    if (FConnection.FRollbackOnly) {
        // The destructor rolls back.
        throw EDatabaseError(QStringLiteral("Ein Teil der Transaktion ist fehlgeschlagen; sie wurde zurückgenommen"));
    }
    FConnection.ExecRaw(QStringLiteral("COMMIT"));
    FConnection.FTransactionDepth = 0;
    FDone = true;
}
