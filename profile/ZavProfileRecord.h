#pragma once

#include "ZAV_Profil.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TDMBorehole;

// One borehole as the drawing needs it: the model's borehole with its layers, water levels
// and samples, and its height and final depth where they are not NULL.
struct TZavDrawnBorehole
{
    TZavDrawnBorehole() = default;
    TZavDrawnBorehole(const TZAV_Profil *ABorehole, std::optional<double> AHeight = std::nullopt,
                      std::optional<double> AFinalDepth = std::nullopt)
        : Borehole(ABorehole)
        , Height(AHeight)
        , FinalDepth(AFinalDepth)
    {
    }

    const TZAV_Profil *Borehole = nullptr; // not owned
    // The height of the start point (ZCOORDB, m NN); none when NULL.
    std::optional<double> Height;
    // The final depth (ZCOORDE); none when NULL.
    std::optional<double> FinalDepth;
    // A layer or sublayer of Borehole that is being edited, and a scratch object of the
    // same kind holding the values typed for it (a layer's base depth too): the drawing
    // shows those instead of the stored ones, which stay untouched until written back.
    // Neither owned.
    const TAbstractZAV_Layer *EditedLayer = nullptr;
    const TAbstractZAV_Layer *EditedValues = nullptr;

    // The fields to draw for ALayer, a layer or sublayer of Borehole.
    const TAbstractZAV_Layer &Fields(const TAbstractZAV_Layer &ALayer) const
    {
        return &ALayer == EditedLayer && EditedValues ? *EditedValues : ALayer;
    }
    // The base depth to draw for layer AIndex of Borehole.
    double LayerDepthTo(int AIndex) const;
};

// ABorehole as the window holds it, for drawing.
TZavDrawnBorehole DrawnBorehole(const TZAV_Profil &ABorehole);

// A borehole read from a catalogue for drawing; owns what it read.
struct TZavProfileRecord
{
    std::unique_ptr<TZAV_Profil> Borehole;
    std::optional<double> Height;
    std::optional<double> FinalDepth;

    TZavDrawnBorehole Drawn() const { return {Borehole.get(), Height, FinalDepth}; }
};

// The projects of the catalogue that hold a borehole numbered ALocID, sorted; an empty
// text for a borehole without project.
QStringList ProjectsOfLocID(TDMBorehole &ADM, int ALocID);

// Reads the borehole (APrj_ID; empty: the one borehole of that LOCID whatever its project)
// with its layers and sublayers in the layer page's order, its water levels and its
// samples. Raises EZavError when it is not in the catalogue, EDatabaseError when the engine
// fails.
TZavProfileRecord ReadProfileRecord(TDMBorehole &ADM, int ALocID, const QString &APrj_ID);
