#pragma once

#include "ZavCsvExport.h"

#include <QString>
#include <QStringList>

#include <optional>

class TDMBorehole;

// The drawn column of one borehole as a file:
//
//   profile CATALOGUE --locid N [--project P] [--scale 100] OUT.pdf|OUT.svg|OUT.png
//
// and the choice of one borehole by LOCID and project that profile and export share.

struct TProfileArgs
{
    QString Catalogue;
    int LocID = 0;
    std::optional<QString> Project;
    double Scale = 100;
    QString Output;
};

// The arguments after "profile"; an empty text when they are fine, else what is wrong.
QString ParseProfileArgs(const QStringList &AArgs, TProfileArgs &AResult);

// The borehole ALocID of AProject, or of the one project that has that number. Null,
// after naming the reason on standard error, when there is none (AStatus 1), or when
// several projects share the number and none is given (AStatus 2; the projects named).
std::optional<TZavBoreholeKey> ChooseBorehole(TDMBorehole &ADM, const QString &ACommand, int ALocID,
                                              const std::optional<QString> &AProject, int &AStatus);

// Writes the file; the dictionary set must be in use (ZAV_Dictionaries) and a
// QGuiApplication running. Yields the exit status; errors go to standard error.
int ProfileCommand(const TProfileArgs &AArgs);
