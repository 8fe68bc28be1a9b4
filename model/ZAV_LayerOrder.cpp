/*
 * Puts the layer and sublayer rows of one borehole into page order by index. It collects the rows
 * of each kind, stable-sorts each by its key, groups the sublayers by LayerID, then places every
 * layer followed by its group.
 */
#include "ZAV_LayerOrder.h"

#include <QHash>

#include <algorithm>

QList<TZAV_LayerPlace> ZAV_LayerOrder(const QList<TZAV_LayerRowKey> &ARows)
{
    QList<int> Layers;
    QList<int> Subs;
    for (int I = 0; I < ARows.size(); ++I) {
        if (ARows[I].DepthTo)
            Layers.append(I);
        if (ARows[I].LayerID && ARows[I].LayerCntr > 0)
            Subs.append(I);
    }
    std::stable_sort(Layers.begin(), Layers.end(),
                     [&](int A, int B) { return *ARows[A].DepthTo < *ARows[B].DepthTo; });
    std::stable_sort(Subs.begin(), Subs.end(),
                     [&](int A, int B) { return ARows[A].LayerCntr < ARows[B].LayerCntr; });
    // By LayerID, so a borehole of a thousand layers is not a million comparisons.
    QHash<int, QList<int>> SubsOf;
    for (int S : std::as_const(Subs))
        SubsOf[*ARows[S].LayerID].append(S);

    QList<TZAV_LayerPlace> Places;
    Places.reserve(ARows.size());
    for (int L : std::as_const(Layers)) {
        Places.append({L, false});
        // A layer with a NULL LayerID takes the sublayers of LayerID 0.
        for (int S : SubsOf.value(ARows[L].LayerID.value_or(0)))
            Places.append({S, true});
    }
    return Places;
}
