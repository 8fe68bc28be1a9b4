/*
 * Holds the one static table of the thirteen coded layer fields and the two lookups over it. Each
 * entry ties a column to its caption, its command-line short name, a translator that wraps a
 * parser call and a pointer to the matching getter of TAbstractZAV_Layer. Callers find an entry by
 * column or by short name, then use ClearText and ValueOf on it.
 */
#include "ZAV_LayerFields.h"

#include "ZAVParser.h"
#include "ZAV_Layer.h"

namespace {

QString SArtText(QStringView AText)
{
    return MakeNiceText(ParseSArtText(AText));
}
QString PetroText(QStringView AText)
{
    return MakeNiceText(ParsePetroText(AText));
}
QString ColorText(QStringView AText)
{
    // Empty input gives a null text without calling ParseColor; the other translators hand empty
    // text on to their parser.
    return AText.isEmpty() ? QString() : ParseColor(AText);
}
QString GeneseText(QStringView AText)
{
    return ParseGenese(AText);
}
QString StratText(QStringView AText)
{
    return ParseStrat(AText);
}
// One instance per word-book kind, so each table entry holds a plain function pointer with the
// kind fixed at compile time.
template <TZAV_WB Kind>
QString WBText(QStringView AText)
{
    return ParseWBText(Kind, AText);
}

using L = TAbstractZAV_Layer;

} // namespace

QString TZAV_LayerField::ValueOf(const TAbstractZAV_Layer *ALayer) const
{
    if (!ALayer)
        return QString();
    // Every entry but SART has a getter; for SART only a sublayer has a value, and a layer yields
    // empty text.
    if (Value)
        return (ALayer->*Value)();
    const auto *Sub = dynamic_cast<const TZAV_SubLayer *>(ALayer);
    return Sub ? Sub->SArt() : QString();
}

const QList<TZAV_LayerField> &ZAV_LayerFields()
{
    // A function-local static is built once, on the first call, so the references and pointers the
    // lookups hand out stay valid.
    static const QList<TZAV_LayerField> Fields = {
        {"SART", u"Art", u"sart", &SArtText, nullptr, true},
        {"PETRO", u"Petrologie", u"petro", &PetroText, &L::Petro, false},
        {"FARBE", u"Farbe", u"farbe", &ColorText, &L::Farbe, false},
        {"GENESE", u"Genese", u"genese", &GeneseText, &L::Genese, false},
        {"STRAT", u"Stratigraphie", u"strat", &StratText, &L::Strat, false},
        {"ZUSATZ", u"Zusatz", u"zusatz", &WBText<wbZusatz>, &L::Zusatz, false},
        {"ERGBEM", u"Erg. Bemerkungen", nullptr, nullptr, &L::ErgBem, false},
        {"BESCHBV", u"Besch. Bohrvorgang", u"bsbv", &WBText<wbBsBv>, &L::BeschBv, false},
        {"BESCHBG", u"Besch. Bohrgut", u"bsbg", &WBText<wbBsBg>, &L::BeschBg, false},
        {"GRUPPE", u"Bodengruppe", u"bogrp", &WBText<wbBoGrp>, &L::Gruppe, false},
        {"KALKGEH", u"Kalkgehalt", u"kalk", &WBText<wbKalk>, &L::KalkGeh, false},
        {"INTGRUPPE", u"Art Interpretation", nullptr, nullptr, &L::IntGruppe, false},
        {"INTKLASSE", u"Interpretationswert", nullptr, nullptr, &L::IntKlasse, false},
    };
    return Fields;
}

const TZAV_LayerField *ZAV_LayerFieldByColumn(QStringView AColumn)
{
    for (const TZAV_LayerField &F : ZAV_LayerFields()) {
        // Case-insensitive: "petro" and "Petro" both find the PETRO entry.
        if (AColumn.compare(QLatin1StringView(F.Column), Qt::CaseInsensitive) == 0)
            return &F;
    }
    return nullptr;
}

const TZAV_LayerField *ZAV_LayerFieldByShortName(QStringView AShortName)
{
    for (const TZAV_LayerField &F : ZAV_LayerFields()) {
        // Entries with a null short name (ERGBEM, INTGRUPPE, INTKLASSE) are skipped; this match is
        // case-sensitive.
        if (F.ShortName && AShortName == QStringView(F.ShortName))
            return &F;
    }
    return nullptr;
}
