#include "ZavConnection.h"

#include "ZavDataSet.h"
#include "ZavDatabaseError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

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

// Why a file could not be opened, in German for the common reasons the user can act on;
// the engine's own text follows in brackets.
QString OpenFailureMessage(const QString &APath, const QSqlError &AError)
{
    const QString Engine = EngineMessage(AError);
    bool Ok = false;
    const int Code = AError.nativeErrorCode().toInt(&Ok) & 0xFF;
    if (Ok && Code == 26) // SQLITE_NOTADB
        return QStringLiteral("Die Datei <%1> ist keine SQLite-Datenbank und damit kein Bohrungskatalog (%2)")
            .arg(APath, Engine);
    if (IsBusyError(AError))
        return BusyMessage(APath, Engine);
    if (Ok && Code == 14) // SQLITE_CANTOPEN
        return QStringLiteral("Die Datei <%1> kann nicht geöffnet werden, vielleicht fehlt die Berechtigung (%2)")
            .arg(APath, Engine);
    return Engine;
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

    // A file: URI with "mode=rw" opens without creating; built by QUrl so that "#", "?",
    // "%" and non-ASCII characters of the path survive (a raw "file:" text would not).
    const QString Uri = QUrl::fromLocalFile(Info.absoluteFilePath()).toString(QUrl::FullyEncoded)
        + (ACreate ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
    FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDatabase.setDatabaseName(Uri);
    FDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(ABusyTimeout));
    if (!FDatabase.open()) {
        const QString Message = EngineMessage(FDatabase.lastError());
        Close();
        throw EDatabaseError(Message.isEmpty() ? QStringLiteral("Die Datenbank <%1> kann nicht geöffnet werden").arg(APath)
                                               : Message);
    }
    try {
        // The file is data from elsewhere: its views and triggers must not run functions
        // with side effects. Then the first read proves the file is a database.
        ExecRaw(QStringLiteral("PRAGMA trusted_schema=OFF"));
        {
            QSqlQuery Probe(FDatabase);
            if (!Probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                throw EDatabaseError(OpenFailureMessage(APath, Probe.lastError()), Probe.lastQuery());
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
    if (!Options.join(u' ').contains(QStringLiteral("connect_timeout")))
        Options.append(QStringLiteral("connect_timeout=10"));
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
    FDatabase.close();
    FBaseTables.clear();
    FTransactionDepth = 0;
    if (!FDatabase.open()) {
        const QString Reason = EngineMessage(FDatabase.lastError());
        const bool Login = IsLoginFailure(Reason);
        throw EDatabaseError(QStringLiteral("Keine Verbindung zum Server <%1>: %2").arg(FPath, Reason), QString(),
                             Login ? EDatabaseError::ekLoginFailed : EDatabaseError::ekConnectionLost);
    }
    FLost = false;
    // A row another user holds is waited for, but not for ever; the server's notices
    // (e.g. on a rollback outside a transaction) are no business of the user.
    ExecRaw(QStringLiteral("SET lock_timeout = '10s'"));
    ExecRaw(QStringLiteral("SET client_min_messages = warning"));
}

void TZavConnection::RaiseServerError(const QSqlError &AError, const QString &AStatement)
{
    const QString Message = EngineMessage(AError);
    const QString State = AError.nativeErrorCode();
    if (!FDatabase.isOpen() || IsConnectionState(State)) {
        // The rows of open data sets stay readable; the next statement reconnects.
        FTransactionDepth = 0;
        FBaseTables.clear();
        FDatabase.close();
        FLost = true;
        throw EDatabaseError(QStringLiteral("Die Verbindung zum Server <%1> ist abgebrochen (%2). Die eingegebenen Werte "
                                            "sind nicht gespeichert; der nächste Befehl verbindet neu.")
                                 .arg(FPath, Message),
                             AStatement, EDatabaseError::ekConnectionLost);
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
    throw EDatabaseError(Message, AStatement);
}

namespace {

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

} // namespace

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
    if (IsWriteFailure(AError))
        throw EDatabaseError(QStringLiteral("Die Datenbank <%1> kann nicht geschrieben werden: der Datenträger ist voll "
                                            "oder nicht beschreibbar; die Änderung wurde nicht gespeichert (%2)")
                                 .arg(FPath, Message),
                             AStatement, EDatabaseError::ekWriteFailed);
    if (!IsDamageError(AError) || !FDatabase.isOpen())
        throw EDatabaseError(Message, AStatement);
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
    FBaseTables.clear();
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

QHash<QString, TZavColumnKind> TZavConnection::GetColumnKinds(const QString &ATable)
{
    QHash<QString, TZavColumnKind> Result;
    QSqlQuery Info(Database());
    Info.setForwardOnly(true);
    QString Statement;
    if (IsServer()) {
        Statement = QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() AND table_name = ?");
        Info.prepare(Statement);
        Info.addBindValue(ATable.toLower());
    } else {
        Statement = QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(ATable, FEngine));
        Info.prepare(Statement);
    }
    if (!Info.exec())
        RaiseEngineError(Info.lastError(), Statement);
    const int NameColumn = IsServer() ? 0 : 1;
    const int TypeColumn = IsServer() ? 1 : 2;
    while (Info.next()) {
        // SQLite's affinity rules; a server's type names fall into the same classes.
        const QString Type = Info.value(TypeColumn).toString().toUpper();
        TZavColumnKind Kind = TZavColumnKind::Numeric;
        if (Type.contains(u"INT"))
            Kind = TZavColumnKind::Integer;
        else if (Type.contains(u"CHAR") || Type.contains(u"CLOB") || Type.contains(u"TEXT"))
            Kind = TZavColumnKind::Text;
        else if (Type.contains(u"BLOB") || Type == u"BYTEA" || Type.isEmpty() || Type == u"ANY")
            Kind = TZavColumnKind::Blob;
        else if (Type.contains(u"REAL") || Type.contains(u"FLOA") || Type.contains(u"DOUB"))
            Kind = TZavColumnKind::Real;
        Result.insert(Info.value(NameColumn).toString().toUpper(), Kind);
    }
    return Result;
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
    FConnection.ExecRaw(BeginStatement(FConnection.FEngine, AMode == tmImmediate));
    FConnection.FTransactionDepth = 1;
    FConnection.FRollbackOnly = false;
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
    if (FConnection.FRollbackOnly) {
        // The destructor rolls back.
        throw EDatabaseError(QStringLiteral("Ein Teil der Transaktion ist fehlgeschlagen; sie wurde zurückgenommen"));
    }
    FConnection.ExecRaw(QStringLiteral("COMMIT"));
    FConnection.FTransactionDepth = 0;
    FDone = true;
}
