#pragma once

#include <QString>

class TZavConnection;

// The catalogue's tables on a PostgreSQL server: the same fourteen tables, columns,
// limits and index names as a catalogue file, in PostgreSQL's dialect.

// The server form of the catalogue schema, made from the file schema (SQLite dialect,
// one column per line, as resources/schema/borehole.sql writes it): text(n) becomes
// varchar(n) with a check that counts UTF-16 code units as the file does, int16 and
// int32 become smallint and integer, double becomes double precision, long text stays
// text and blob becomes bytea. Index names keep their case. Raises EDatabaseError on a
// line it cannot convert.
QString ServerSchemaFromFileSchema(const QString &AFileSchema);

// The server schema embedded in the program (resource ":/SchemaPostgreSQL"); empty when
// the program was linked without it.
QString BuiltinServerSchema();

// The names of the catalogue's tables that exist in the database AConnection reaches,
// compared without regard to case.
QStringList ExistingCatalogueTables(TZavConnection &AConnection, const QString &ASchema);

// Creates the catalogue's tables and indexes in the database AConnection is connected
// to (a server), all in one transaction: on any failure nothing is created. Refuses a
// database that already holds one of the catalogue's tables. Raises EDatabaseError.
void CreateServerCatalogue(TZavConnection &AConnection);
