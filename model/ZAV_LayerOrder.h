#pragma once

#include <QList>

#include <optional>

// What places a row of a borehole's layer table among its layers and sublayers.
struct TZAV_LayerRowKey
{
    std::optional<int> LayerID;    // NULL: layer 0 as a layer, never a sublayer
    int LayerCntr = 0;             // NULL reads as 0; above 0 the row is a sublayer
    std::optional<double> DepthTo; // set: the row is a layer
};

// One place in that order: the index of the row, standing there as a layer or as a
// sublayer of the layer before it.
struct TZAV_LayerPlace
{
    int Row = 0;
    bool SubLayer = false;
};

// The rows of one borehole (ARows, in the order the engine gave them) in the layer page's
// order: the layers by ascending DepthTo, each followed by the sublayers of its LayerID
// by ascending LayerCntr; equal keys keep the engine's order. A row with a depth and a
// counter stands as a layer and as a sublayer of every layer of its LayerID (its own too);
// a sublayer of no layer stands nowhere.
QList<TZAV_LayerPlace> ZAV_LayerOrder(const QList<TZAV_LayerRowKey> &ARows);
