#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The engines behind the engine layer: catalogue files (SQLite) and catalogues on a
// PostgreSQL server. Every difference between them in statement text lives in this file.
enum class TZavEngine { SQLite, PostgreSQL };

// A statement in the Access SQL dialect the callers write, made ready for one engine.
struct TZavEngineStatement
{
    QString Text;           // the engine's text; every parameter ":Name" became "?"
    QStringList ParamNames; // the parameter name of each "?", in order (a name may repeat)
};
using TZavSQLiteStatement = TZavEngineStatement;

// Translates one statement of that dialect, in one pass that never looks inside a quoted
// literal, a bracketed identifier or a comment:
//   "DELETE * FROM"       -> "DELETE FROM"
//   "x<>Null"             -> "x IS NOT NULL" (both engines would silently match nothing)
//   "text" (double-quoted) -> 'text' (a text literal, inner single quotes doubled)
//   :Name                 -> ? (the name recorded in ParamNames)
// For PostgreSQL also [Name] and `Name` -> "name" (quoted identifiers, folded to lower
// case as PostgreSQL folds unquoted names, so both address the same column), and each
// item of an ORDER BY gets NULLS FIRST (ascending) or NULLS LAST (descending), the order
// a catalogue file gives.
// Everything else (keywords in either case, MAX(...) AS aliases, numbers) passes unchanged.
TZavEngineStatement TranslateStatement(const QString &AStatement, TZavEngine AEngine);
inline TZavSQLiteStatement TranslateToSQLite(const QString &AStatement)
{
    return TranslateStatement(AStatement, TZavEngine::SQLite);
}

// Where the values bound to the parameters of a statement in that dialect go: the table
// of an UPDATE, INSERT INTO or DELETE FROM, and for each parameter that stands alone on
// the right of "COLUMN=" (anywhere in the statement) or in an INSERT's VALUES list at the
// place of a column of its column list, that column. A parameter anywhere else maps to
// nothing; so does every parameter of another statement. Names as the statement writes
// them, without brackets, a column without its qualifier.
struct TZavParamColumns
{
    QString Table;
    QList<QPair<QString, QString>> Pairs; // parameter name (without ":"), column name
};
TZavParamColumns ParamColumns(const QString &AStatement);

// An identifier quoted for the engine. PostgreSQL folds the unquoted names of our
// statements to lower case, so the quoted form is folded too.
QString QuoteIdentifier(const QString &AName, TZavEngine AEngine);
// The comparison that treats two NULLs as equal: "a <op> b".
QString NullSafeEqual(TZavEngine AEngine);
// The hidden column that addresses one stored row of a table without key.
QString RowIdColumn(TZavEngine AEngine);
// Starts a transaction; for SQLite one that takes the write lock at once.
QString BeginStatement(TZavEngine AEngine, bool AImmediate);
