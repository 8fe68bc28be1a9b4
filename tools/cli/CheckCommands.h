#pragma once

#include <QStringList>

// The commands of zavrex-cli that check records and find map sheets:
//
//   check CATALOGUE   every hint of every borehole, one line each: borehole, record, hint
//                     (tab-separated); exit 0 without hints, 3 with at least one, 1 when
//                     the catalogue cannot be read
//   tk25 EPSG X Y     the number of the TK 25 sheet holding the point; exit 1 with a
//                     message when there is none
//
// Both write their errors to standard error themselves and yield the exit status.

// check's own help, with its exit codes.
extern const char CheckHelpText[];

// The dictionary set must be in use (ZAV_Dictionaries): coded fields are checked against it.
int CheckCatalogueCommand(const QString &ACatalogue);
// AArgs: EPSG, X, Y. Numbers with "." or "," as decimal mark; 2 for a usage error.
int TK25Command(const QStringList &AArgs);
