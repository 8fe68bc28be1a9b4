#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

class TObject;
class TZAV_Profil;
struct TZAV_LayerField;

// Plausibility checks of a borehole record. They only warn: nothing is changed, refused
// or blocked, and every page shows what they find.

enum TZAV_HintKind {
    hkBaseNotDeeper,   // a layer's base is not deeper than the base of the layer above
    hkBelowFinalDepth, // a depth lies below the borehole's final depth
    hkEndsEarly,       // the deepest base is shallower than the final depth
    hkNegativeDepth,   // a layer's base is negative
    hkSubLayerType,    // a sublayer's kind is missing or does not translate at all
    hkUnknownCode,     // a coded field holds a code that no dictionary entry matches
    hkBottomAboveTop,  // a sample's bottom lies above its top
    hkNoDepth,         // a water level without any depth
    hkCoordinates,     // coordinates outside the range of their system, or not convertible
    hkFinalDepth,      // a final depth of 0 or less
};

// One finding: what it is about and the German text the pages and the command line show.
struct TZAV_Hint
{
    TZAV_HintKind Kind;
    // The layer, sublayer, water level or sample the hint is about; null for master data.
    const TObject *Item;
    QString Record; // "Schicht 2", "Schicht 2, Unterschicht 1", "Wasserstand 1", "Probe 3", "Stammdaten"
    QString Text;

    QString Line() const { return Record + QStringLiteral(": ") + Text; }
};
using TZAV_Hints = QList<TZAV_Hint>;

// A coded master field and the code it holds, for the check against the dictionary set.
struct TZAV_MasterCode
{
    QString Caption; // "TK 25"
    QString Dictname; // "S3TK25"
    QString Code;
};

// The master values the checks need, as the details page or the master row holds them;
// NaN or 0 where a value is missing.
struct TZAV_MasterValues
{
    double X = std::numeric_limits<double>::quiet_NaN();
    double Y = std::numeric_limits<double>::quiet_NaN();
    int EPSG = 0;
    double FinalDepth = std::numeric_limits<double>::quiet_NaN();
    QList<TZAV_MasterCode> Codes; // the coded fields that hold a code
};

// The codes of AText, the text of the coded field AField, that no dictionary entry
// matches, read as the field's translation reads them; what the checks report.
QStringList ZAV_UnknownCodes(const TZAV_LayerField &AField, const QString &AText);

// The layer sequence in the profile's present order, against its final depth (MaxDepth,
// taken as set when greater than 0); coded fields against the dictionary set in use.
TZAV_Hints ZAV_CheckLayers(const TZAV_Profil &AProfil);
TZAV_Hints ZAV_CheckWaterlevels(const TZAV_Profil &AProfil);
TZAV_Hints ZAV_CheckSamples(const TZAV_Profil &AProfil);
// Final depth, the coordinates against the area of Germany in the system of their EPSG
// code (converted with PROJ; no EPSG code or no coordinates, nothing to check), and the
// codes against the dictionary set in use.
TZAV_Hints ZAV_CheckMasterData(const TZAV_MasterValues &AValues);
// Everything of one borehole: master data, layers, water levels, samples.
TZAV_Hints ZAV_CheckBorehole(const TZAV_Profil &AProfil, const TZAV_MasterValues &AValues);
