#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TZavConnection;

// Copying a whole borehole catalogue between a catalogue file and a catalogue on a
// PostgreSQL server, either way. A catalogue's place ("location") is a file path or a
// postgresql:// address.

// Asked for the password of a server (its address as shown to the user) when the server
// wants one and libpq found none (PGPASSWORD, ~/.pgpass); a null text when there is none
// to give.
using TServerPasswordPrompt = std::function<QString(const QString &AAddress)>;

// Told about each table while it is copied (the source's table name, the rows copied so
// far of it); false cancels the copy.
using TCatalogueCopyProgress = std::function<bool(const QString &ATable, qint64 ARows)>;

struct TCatalogueCopyOptions
{
    TServerPasswordPrompt AskPassword;
    TCatalogueCopyProgress Progress;
    // A file target that exists is refused unless this is set; it is replaced only once
    // the copy is complete.
    bool ReplaceFile = false;
};

// What a copy did: the rows copied per table (the catalogue's table name, in schema order),
// the catalogue's tables the source lacks (left empty in the target), the source's columns
// the catalogue does not know (left out, as "TABLE.COLUMN"), the source's tables that are
// no catalogue tables (not copied), and whether the server target got its tables first.
struct TCatalogueCopyReport
{
    QList<QPair<QString, qint64>> Rows;
    QStringList MissingTables;
    QStringList SkippedColumns;
    QStringList OtherTables;
    bool TablesCreated = false;
};

// Opens AConnection on ALocation. When a server wants a password that libpq could not find,
// AAskPassword gives it (kept by the connection for reconnecting); without one the server's
// refusal says so plainly. Raises EDatabaseError.
void OpenCatalogueLocation(TZavConnection &AConnection, const QString &ALocation,
                           const TServerPasswordPrompt &AAskPassword = {});

// Copies the catalogue at ASource into ATarget: every row of every catalogue table the
// source holds (plain or under the prefix "GEODIN_LOC_", copied into the plain name), every
// column, values exactly as stored and rows in the source's order. The source is only read,
// within one read transaction. A file target is made from the template beside its place and
// put there at the end; a server target must be an empty database (the catalogue's tables
// are created first) or a catalogue without rows and without tables of its own, and is
// written in one transaction. So a refusal, a failure or a cancel leaves no target file and
// no row (nor created table) on a server. A value the target cannot hold as it is raises EDatabaseError naming table, row
// number (1-based, in the source's order) and column.
TCatalogueCopyReport CopyCatalogue(const QString &ASource, const QString &ATarget,
                                   const TCatalogueCopyOptions &AOptions = {});
