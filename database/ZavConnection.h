#pragma once

#include "ZavDialect.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlError;
class TZavDataSet;

// The address of a catalogue on a PostgreSQL server, in libpq's URL form:
// postgresql://[user[:password]@][host][:port][/database][?key=value&...]. A host or
// port may also come as the parameters "host" (a socket folder starting with "/" works)
// and "port"; "schema" names the schema to work in (the search path); other parameters
// (sslmode, connect_timeout, ...) go to libpq unchanged.
struct TZavServerAddress
{
    QString Host;
    int Port = 0; // 0: libpq's default
    QString Database;
    QString User;
    QString Password; // only when the URL holds one; never shown
    QStringList Options; // "key=value" for libpq
    QString Schema; // empty: the server's default search path

    // Whether AText is such an address rather than a file path.
    static bool IsServerAddress(const QString &AText);
    // Raises EDatabaseError on a malformed address.
    static TZavServerAddress Parse(const QString &AText);
    // The address as the user sees it (title bar, messages): never with the password.
    QString Display() const;
    // A file path as it is, a server address as Display shows it, for messages.
    static QString Shown(const QString &ALocation);
};

// The connection string for a catalogue's location: a file path or a server address.
QString ConnectionStringFor(const QString &ALocation);

// How a column converts text typed for it.
enum class TZavColumnKind { Text, Integer, Real, Numeric, Blob };

// What the schema of the connected database says about one column: its kind and the
// limits a value must keep to be stored.
struct TZavColumnInfo
{
    // As the schema names them (a server's in upper case, as its field names read); as
    // asked when the table has no such column.
    QString Table;
    QString Column;
    bool Exists = false;
    TZavColumnKind Kind = TZavColumnKind::Blob; // Blob for a column that does not exist
    // Whether the engine holds the column to its type: every column on a server, those of
    // a STRICT table in a file (a catalogue's). Other tables of a file store any value
    // that passes their checks.
    bool Typed = false;
    int MaxLength = 0; // of a text, in UTF-16 code units; 0: no limit
    bool HasRange = false; // of an integer column
    qlonglong Min = 0;
    qlonglong Max = 0;
};

// One connection to a borehole or catalogue database, standing in for an ADO connection:
// an SQLite file (QtSql driver QSQLITE) or a catalogue on a PostgreSQL server (driver
// QPSQL). Opened from a connection string of ours, it owns no query objects but closes
// those made on it when it closes. Every engine error raises EDatabaseError.
//
// Connection string: "Provider=SQLite;Busy Timeout=<ms>;Data Source=<path>", the keys
// before "Data Source" in any order and optional (busy timeout 5000 ms); the path is
// everything after "Data Source=", taken unchanged, so it may hold ";" or anything else.
// A server: "Provider=PostgreSQL;Data Source=<postgresql:// address>".
class TZavConnection
{
public:
    TZavConnection();
    ~TZavConnection();
    TZavConnection(const TZavConnection &) = delete;
    TZavConnection &operator=(const TZavConnection &) = delete;

    const QString &ConnectionString() const { return FConnectionString; }
    // Only stores the string; it takes effect at the next Open.
    void SetConnectionString(const QString &AConnectionString);

    // Closes any open connection, then opens the file the connection string names,
    // read-write, never creating or changing a file: a missing path, a folder, an empty
    // file, a file that is not an SQLite database, a damaged one (SQLite's quick check)
    // or one locked past the busy timeout raise EDatabaseError and leave the connection
    // closed. A file or folder this user may not write opens read-only (ReadOnly). The
    // opened connection runs with trusted_schema off and without extension loading.
    void Open();
    // Closes every data set made on this connection, then the connection itself.
    void Close();
    // Open, or on a server with the connection lost: the next statement reconnects.
    bool Connected() const { return FDatabase.isOpen() || FLost; }
    // The path of the open (or last given) connection string; for a server its address
    // without the password.
    const QString &DatabasePath() const { return FPath; }

    TZavEngine Engine() const { return FEngine; }
    bool IsServer() const { return FEngine == TZavEngine::PostgreSQL; }
    // The password for the next server connect, kept in memory only (for reconnecting);
    // empty: libpq's own ways (~/.pgpass, PGPASSWORD).
    void SetPassword(const QString &APassword) { FPassword = APassword; }
    // The connection to the server broke; the next statement reconnects.
    bool ConnectionLost() const { return FLost; }
    // The catalogue may only be read: a file or its folder that this user may not write
    // (SQLite would need the folder for its journal), or a server login without the right
    // to change the master table, or a server that takes no writes (a standby). Every
    // write then raises EDatabaseError (ekReadOnly).
    bool ReadOnly() const { return FReadOnly; }

    // Creates a new empty SQLite database at APath, which must not exist, and opens it
    // like Open does (for the template generator). Raises EDatabaseError.
    void OpenNew(const QString &APath);

    // Names of the user tables, in the order the engine lists them; SQLite's own tables
    // ("sqlite_...") are left out.
    QStringList GetTableNames();
    // Names of the triggers the database holds.
    QStringList GetTriggerNames();
    // How the columns of ATable (upper-case names) convert typed text.
    QHash<QString, TZavColumnKind> GetColumnKinds(const QString &ATable);

    // The column AColumn of ATable (both without regard to case), read from the schema at
    // the first question about ATable and kept until the next Open or Close, or a
    // statement through ExecRaw that creates, alters or drops something. A file's limits
    // are its checks "length(CAST(X AS BLOB)) / 2 <= n" and "X BETWEEN a AND b"; a server's
    // are its column types (varchar(n), smallint, integer, bigint). A table without such
    // checks has no limits.
    TZavColumnInfo ColumnInfo(const QString &ATable, const QString &AColumn);
    // Raises EDatabaseError (ekValueRefused, naming table, column and value) unless the
    // column can take AValue as it is: a text within the column's length; for an integer
    // column a whole number (also as a double or a text) within its range; for a REAL
    // column a number, or a text holding a finite one (NaN only on a server, which keeps
    // it). A column that is not Typed checks only what its checks see: a number against
    // the range, a text against the length. NULL always passes. In every column a text
    // must be valid UTF-16, and on a server hold no U+0000. AStatement goes into the error.
    void CheckColumnValue(const QString &ATable, const QString &AColumn, const QVariant &AValue,
                          const QString &AStatement = QString());
    void CheckColumnValue(const TZavColumnInfo &AColumn, const QVariant &AValue, const QString &AStatement = QString());
    // Whether ATable (without regard to case) is a table, not a view; cached until the
    // next Open.
    bool IsBaseTable(const QString &ATable);

    // Inside a transaction: waits until no other connection holds the same table and key,
    // and holds them until the transaction ends. Every allocation of identifiers and every
    // check-then-write takes one (table, key) first: the table and LOCID for the rows of
    // one borehole, the master table and 0 for new boreholes. SQLite's immediate
    // transaction already holds the file's write lock; a server takes an advisory lock.
    void SerializeOn(const QString &ATable, int AKey);

    // Runs one statement in SQLite's own dialect, without translation or parameters;
    // yields the rows affected.
    int ExecRaw(const QString &AStatement);
    // Runs a script of SQLite statements separated by ";" (outside quotes and comments).
    void ExecScript(const QString &AScript);

    // Raises the engine's error for a statement that failed on this connection. When the
    // engine found the file damaged, the connection closes first, so that nothing more is
    // written into it, and the message says so; OnDamaged runs then.
    [[noreturn]] void RaiseEngineError(const QSqlError &AError, const QString &AStatement);
    std::function<void()> OnDamaged;

    bool InTransaction() const { return FTransactionDepth > 0; }

    // For the engine layer's own classes: the QtSql handle, valid while connected; after
    // a lost server connection it reconnects first (EDatabaseError when that fails).
    QSqlDatabase Database();

private:
    friend class TZavDataSet;
    friend class TZavTransaction;
    void OpenPath(const QString &APath, int ABusyTimeout, bool ACreate);
    void OpenServer(const QString &AAddress);
    void Reconnect();
    // The connection broke (after a closed connection or a crashed server the failed
    // statement carries no SQLSTATE), then forgets the dead handle's state.
    bool ServerGone();
    void MarkLost();
    [[noreturn]] void RaiseServerError(const QSqlError &AError, const QString &AStatement);
    // What AColumn takes, for a refusal of a value that is no value of it ("keine Zahl").
    static QString ValueReason(const TZavColumnInfo &AColumn);
    struct TTableFacts
    {
        QString Name;
        QHash<QString, TZavColumnInfo> Columns; // by upper-case name
    };
    TTableFacts TableFacts(const QString &ATable);
    // Refuses a damaged file (EDatabaseError saying so).
    void CheckIntegrity();
    void RegisterDataSet(TZavDataSet *ADataSet);
    void UnregisterDataSet(TZavDataSet *ADataSet);

    QString FConnectionString;
    QString FConnectionName; // the QSqlDatabase name, unique per object
    QString FPath;
    TZavEngine FEngine = TZavEngine::SQLite;
    QString FPassword;
    QString FSchema; // set as the search path at every connect
    bool FLost = false;
    bool FReadOnly = false;
    // Counts the server connections made; a transaction begun on an earlier one is gone.
    int FGeneration = 0;
    QStringList FBaseTables; // upper case; filled at first use
    QHash<QString, TTableFacts> FTableFacts; // by upper-case table name; filled at first use
    QSqlDatabase FDatabase;
    QList<TZavDataSet *> FDataSets;
    int FTransactionDepth = 0;
    bool FRollbackOnly = false; // a joined guard ended without Commit
};

// RAII guard of a transaction: begins it on construction and rolls it back on destruction
// unless Commit ran. An immediate transaction takes the write lock at once (waiting up to
// the busy timeout), so a look-up and the insert built from it cannot interleave with
// another program's writes. A guard made while a transaction runs joins it; when a joined
// guard ends without Commit, the outer Commit rolls everything back and raises
// EDatabaseError, so a caller that caught the inner failure cannot commit half its work.
class TZavTransaction
{
public:
    enum TLockMode { tmDeferred, tmImmediate };
    explicit TZavTransaction(TZavConnection &AConnection, TLockMode AMode = tmImmediate);
    ~TZavTransaction();
    TZavTransaction(const TZavTransaction &) = delete;
    TZavTransaction &operator=(const TZavTransaction &) = delete;

    void Commit();

private:
    TZavConnection &FConnection;
    int FGeneration = 0;
    bool FOwner = false; // false when joined to an outer transaction
    bool FDone = false;
};
