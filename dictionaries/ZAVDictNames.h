#pragma once

#include <QString>

// The German name of the dictionary read from the catalogue table ATablename, as the
// layer and details pages caption its field ("Petrologie" for S3PETRO); empty for a
// table that is not one of the 21 known ones.
QString DictionaryGermanName(const QString &ATablename);
// How every place names a dictionary: "Petrologie (S3PETRO)"; an unknown table name as
// itself.
QString DictionaryDisplayName(const QString &ATablename);
