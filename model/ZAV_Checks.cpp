/*
 * Runs plausibility checks over one borehole's profile and master values and collects the findings
 * as hints. Each hint carries a kind, the item it concerns, a record label such as "Schicht 2" and
 * a German message. ZAV_CheckBorehole joins the master-data, layer, water-level and sample checks
 * in that order. The layer check walks the layers in their present order and compares each base
 * with the one above and with the profile's MaxDepth; it also runs every coded field of each layer
 * and sublayer through ZAV_UnknownCodes. The checks only append hints and leave the profile and
 * the values as they are.
 */
#include "ZAV_Checks.h"

#include "ZAVDictionaries.h"
#include "ZAVParser.h"
#include "ZAV_LayerFields.h"
#include "ZAV_Profil.h"
#include "ZAV_TK25.h"
#include "ZavNumbers.h"

#include <cmath>

namespace {

// A missing value is NaN, as in TZAV_MasterValues; any other value, 0 and negatives included,
// counts as set.
bool IsSet(double AValue)
{
    return !std::isnan(AValue);
}

} // namespace

QStringList ZAV_UnknownCodes(const TZAV_LayerField &AField, const QString &AText)
{
    // Empty text, or a field without a translation function, never yields unknown codes.
    if (AText.isEmpty() || !AField.Translate)
        return {};
    // These columns are read by the generic word-book parser, each with the kind passed to
    // UnknownWBCodes. SART, PETRO and FARBE have parsers of their own and are tested first.
    static const struct {
        const char *Column;
        TZAV_WB Kind;
    } WBFields[] = {{"GENESE", wbGenese}, {"STRAT", wbStrat}, {"ZUSATZ", wbZusatz}, {"BESCHBV", wbBsBv},
                    {"BESCHBG", wbBsBg},  {"GRUPPE", wbBoGrp}, {"KALKGEH", wbKalk}};
    if (qstrcmp(AField.Column, "SART") == 0)
        return UnknownSArtCodes(AText);
    if (qstrcmp(AField.Column, "PETRO") == 0)
        return UnknownPetroCodes(AText);
    if (qstrcmp(AField.Column, "FARBE") == 0)
        return UnknownColorCodes(AText);
    for (const auto &F : WBFields) {
        if (qstrcmp(AField.Column, F.Column) == 0)
            return UnknownWBCodes(F.Kind, AText);
    }
    // A translated column that none of the branches above names reports nothing.
    return {};
}

namespace {

void CheckCodedFields(const TAbstractZAV_Layer &ALayer, bool AIsSubLayer, const QString &ARecord, TZAV_Hints &AHints)
{
    for (const TZAV_LayerField &F : ZAV_LayerFields()) {
        // Sublayer-only fields are skipped on main layers but checked on sublayers.
        if (F.SubLayerOnly && !AIsSubLayer)
            continue;
        const QString Text = F.ValueOf(&ALayer);
        const QStringList Unknown = ZAV_UnknownCodes(F, Text);
        if (Unknown.isEmpty())
            continue;
        // A kind of which nothing translates has its own hint; its codes need no second one.
        if (AIsSubLayer && F.SubLayerOnly && F.Translate(Text) == MakeNiceText(Text)) {
            AHints.append({hkSubLayerType, &ALayer, ARecord,
                           QStringLiteral("Die Art „%1“ lässt sich nicht übersetzen.").arg(Text)});
            continue;
        }
        // Otherwise there is one hint per unknown code, so a text with three unknown codes gives
        // three hints under the same record.
        for (const QString &Code : Unknown)
            AHints.append({hkUnknownCode, &ALayer, ARecord,
                           QStringLiteral("%1: unbekanntes Kürzel „%2“").arg(F.CaptionText(), Code)});
    }
}

void CheckDepthAgainstFinal(const TObject *AItem, const QString &ARecord, const QString &ACaption, double ADepth,
                            double AFinalDepth, TZAV_Hints &AHints)
{
    // A final depth of 0 or less counts as not set, and a NaN depth is skipped. Only strictly
    // deeper is reported: 12.5 m against 10 m gives a hint, while 10 m against 10 m does not.
    if (AFinalDepth > 0 && IsSet(ADepth) && ADepth > AFinalDepth)
        AHints.append({hkBelowFinalDepth, AItem, ARecord,
                       QStringLiteral("%1 (%2 m) liegt unter der Endteufe (%3 m).")
                           .arg(ACaption, GeneralNumber(ADepth), GeneralNumber(AFinalDepth))});
}

} // namespace

TZAV_Hints ZAV_CheckLayers(const TZAV_Profil &AProfil)
{
    TZAV_Hints Hints;
    // MaxDepth serves as the final depth; at 0 or below, both the final-depth comparisons and the
    // ends-early check are off.
    const double Final = AProfil.MaxDepth();
    const TZAV_Layer *Deepest = nullptr;
    QString DeepestRecord;
    for (int I = 0; I < AProfil.Count(); ++I) {
        const TZAV_Layer *Layer = AProfil.Layer(I);
        const QString Record = QStringLiteral("Schicht %1").arg(I + 1);
        const double Base = Layer->DepthTo();
        if (Base < 0)
            Hints.append(
                {hkNegativeDepth, Layer, Record, QStringLiteral("Negative Tiefe: Basis %1 m.").arg(GeneralNumber(Base))});
        // Each base is compared only with its direct predecessor in list order, and equal bases
        // count as not deeper. With bases 2, 5 and 5, Schicht 3 gets a hint.
        if (I > 0 && Base <= AProfil.Layer(I - 1)->DepthTo())
            Hints.append({hkBaseNotDeeper, Layer, Record,
                          QStringLiteral("Basis %1 m liegt nicht tiefer als die Basis der Schicht darüber (%2 m).")
                              .arg(GeneralNumber(Base), GeneralNumber(AProfil.Layer(I - 1)->DepthTo()))});
        CheckDepthAgainstFinal(Layer, Record, QStringLiteral("Basis"), Base, Final, Hints);
        // Tracks the layer with the greatest base for the ends-early check after the loop; on a
        // tie the first such layer is kept, and it need not be the last in the list.
        if (!Deepest || Base > Deepest->DepthTo()) {
            Deepest = Layer;
            DeepestRecord = Record;
        }
        CheckCodedFields(*Layer, false, Record, Hints);
        for (int S = 0; S < Layer->SubLayers()->Count(); ++S) {
            const TZAV_SubLayer *Sub = Layer->SubLayer(S);
            const QString SubRecord = QStringLiteral("%1, Unterschicht %2").arg(Record).arg(S + 1);
            // A sublayer without a kind gets this hint and still goes through the coded-field
            // check.
            if (Sub->SArt().isEmpty())
                Hints.append({hkSubLayerType, Sub, SubRecord, QStringLiteral("Keine Art angegeben.")});
            CheckCodedFields(*Sub, true, SubRecord, Hints);
        }
    }
    // With deepest base 8 m and final depth 10 m, one hint goes to that layer. A profile without
    // layers leaves Deepest null, so no hint is added.
    if (Deepest && Final > 0 && Deepest->DepthTo() < Final)
        Hints.append({hkEndsEarly, Deepest, DeepestRecord,
                      QStringLiteral("Die tiefste Basis (%1 m) liegt über der Endteufe (%2 m): die Schichtenfolge "
                                     "endet zu früh.")
                          .arg(GeneralNumber(Deepest->DepthTo()), GeneralNumber(Final))});
    return Hints;
}

TZAV_Hints ZAV_CheckWaterlevels(const TZAV_Profil &AProfil)
{
    TZAV_Hints Hints;
    for (int I = 0; I < AProfil.Waterlevels()->Count(); ++I) {
        const TZAV_Groundwater *W = AProfil.Waterlevel(I);
        const QString Record = QStringLiteral("Wasserstand %1").arg(I + 1);
        const struct {
            const char16_t *Caption;
            double Value;
        } Depths[] = {{u"Angetroffen", W->Depth()},  {u"Abgefallen auf", W->GWF()}, {u"Angestiegen auf", W->GWS()},
                      {u"Versickert bei", W->GWV()}, {u"Ruhewasserstand", W->GWR()}};
        // Any turns true once one of the five depths is not NaN; each set depth is still compared
        // with the final depth.
        bool Any = false;
        for (const auto &D : Depths) {
            Any = Any || IsSet(D.Value);
            CheckDepthAgainstFinal(W, Record, QString::fromUtf16(D.Caption), D.Value, AProfil.MaxDepth(), Hints);
        }
        if (!Any)
            Hints.append({hkNoDepth, W, Record, QStringLiteral("Keine Tiefe angegeben.")});
    }
    return Hints;
}

TZAV_Hints ZAV_CheckSamples(const TZAV_Profil &AProfil)
{
    TZAV_Hints Hints;
    for (int I = 0; I < AProfil.Samples()->Count(); ++I) {
        const TZAV_Sample *S = AProfil.Sample(I);
        QString Record = QStringLiteral("Probe %1").arg(I + 1);
        // The name is appended only when present, so a sample without a name stays plain "Probe
        // n".
        if (!S->Name().isEmpty())
            Record += QStringLiteral(" „%1“").arg(S->Name());
        // The order is judged only when both edges are set; equal top and bottom pass.
        if (IsSet(S->TopDepth()) && IsSet(S->BottomDepth()) && S->BottomDepth() < S->TopDepth())
            Hints.append({hkBottomAboveTop, S, Record,
                          QStringLiteral("Unterkante (%1 m) liegt über der Oberkante (%2 m).")
                              .arg(GeneralNumber(S->BottomDepth()), GeneralNumber(S->TopDepth()))});
        CheckDepthAgainstFinal(S, Record, QStringLiteral("Oberkante"), S->TopDepth(), AProfil.MaxDepth(), Hints);
        CheckDepthAgainstFinal(S, Record, QStringLiteral("Unterkante"), S->BottomDepth(), AProfil.MaxDepth(), Hints);
    }
    return Hints;
}

TZAV_Hints ZAV_CheckMasterData(const TZAV_MasterValues &AValues)
{
    TZAV_Hints Hints;
    const QString Record = QStringLiteral("Stammdaten");
    // Only a set final depth is judged; NaN means missing and gives no hint.
    if (IsSet(AValues.FinalDepth) && AValues.FinalDepth <= 0)
        Hints.append({hkFinalDepth, nullptr, Record,
                      QStringLiteral("Die Endteufe (%1 m) ist nicht größer als 0.")
                          .arg(GeneralNumber(AValues.FinalDepth))});
    // EPSG 0 or a missing X or Y skips the check. A failed conversion reports the error text from
    // ZAV_ToGeographic; otherwise the converted point is tested against the TK25 area.
    if (AValues.EPSG != 0 && IsSet(AValues.X) && IsSet(AValues.Y)) {
        TZAV_GeoPoint Point;
        QString Error;
        if (!ZAV_ToGeographic(AValues.EPSG, AValues.X, AValues.Y, Point, Error))
            Hints.append({hkCoordinates, nullptr, Record, Error});
        else if (!ZAV_InTK25Area(Point))
            Hints.append({hkCoordinates, nullptr, Record,
                          QStringLiteral("Die Koordinaten liegen außerhalb des plausiblen Bereichs von EPSG %1: "
                                         "umgerechnet %2, nicht in Deutschland.")
                              .arg(AValues.EPSG)
                              .arg(ZAV_GeoPointText(Point))});
    }
    for (const TZAV_MasterCode &C : AValues.Codes) {
        // With no dictionary set loaded, or a dictionary name it lacks, every non-empty code is
        // reported as unknown. Empty codes never give a hint.
        const TZAVDict *Dict = ZAV_Dictionaries ? ZAV_Dictionaries->GetDictionary(C.Dictname) : nullptr;
        if (!C.Code.isEmpty() && !(Dict && Dict->Find(C.Code, false)))
            Hints.append({hkUnknownCode, nullptr, Record,
                          QStringLiteral("%1: „%2“ steht nicht im Wörterbuch.").arg(C.Caption, C.Code)});
    }
    return Hints;
}

TZAV_Hints ZAV_CheckBorehole(const TZAV_Profil &AProfil, const TZAV_MasterValues &AValues)
{
    // Hints come out grouped as master data, layers, water levels, samples.
    return ZAV_CheckMasterData(AValues) + ZAV_CheckLayers(AProfil) + ZAV_CheckWaterlevels(AProfil)
        + ZAV_CheckSamples(AProfil);
}
