#pragma once

#include <QString>

// The commands of zavrex-cli for catalogues on a PostgreSQL server:
//
//   create-server-catalogue URL   the catalogue's tables in the empty database URL
//   copy SOURCE TARGET            a whole catalogue from SOURCE into TARGET, each a
//                                 catalogue file or a postgresql:// address
//
// A server that wants a password libpq cannot find (PGPASSWORD, ~/.pgpass) gets it typed
// without echo when standard input is a terminal. Both write their errors to standard error
// themselves and yield the exit status (0 done, 1 failed).

// Whether AArgument is a server address that holds a password (user:password@ or a
// password parameter): on a command line every user of the machine can read it.
bool AddressHoldsPassword(const QString &AArgument);
// Why such an address is refused, and where the password comes from instead.
QString PasswordOnCommandLineMessage(const QString &AAddress);

int CreateServerCatalogueCommand(const QString &AAddress);
int CopyCatalogueCommand(const QString &ASource, const QString &ATarget);
