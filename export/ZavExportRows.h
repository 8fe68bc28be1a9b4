#pragma once

#include "ZavCsvExport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TDMBorehole;

// One layer or sublayer row as the layer page lists it.
struct TZavLayerRecord
{
    bool SubLayer = false;
    QVariant RecID;
    QVariant LayerID;
    QVariant LayerCntr;
    // A layer's top (the base of the layer above, 0 for the first) and base; NaN for a
    // sublayer.
    double Top = 0;
    double Base = 0;
    // The coded fields in the order of ZAV_LayerFields(), as typed.
    QStringList Values;
};

// Reads the layers of every borehole (or of AOnly) and calls AEach once per borehole that
// has any, boreholes in ascending LOCID. Each list holds the layers in ascending base
// depth, each followed by its sublayers in order: the rows and order the layer page shows.
void ForEachBoreholeLayers(TDMBorehole &ADM, const std::optional<TZavBoreholeKey> &AOnly,
                           const std::function<void(const TZavBoreholeKey &, const QList<TZavLayerRecord> &)> &AEach);

// " where LOCID=n and PRJ_ID='..'" for AOnly (without a project key only LOCID), else
// empty.
QString BoreholeWhere(const std::optional<TZavBoreholeKey> &AOnly);

// Refuses (EZavError) to write an export over the catalogue ADM has open.
void CheckNotTheCatalogue(TDMBorehole &ADM, const QString &APath);

// The clear text of ACode in the dictionary ATablename of ZAV_Dictionaries (the entry of
// exactly that abbreviation); empty when there is none.
QString DictionaryClearText(const QString &ATablename, const QString &ACode);
