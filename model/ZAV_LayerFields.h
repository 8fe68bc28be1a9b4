#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class TAbstractZAV_Layer;

// One coded field of a layer or sublayer: its column, the caption the layer page gives it,
// its name on the command line and the clear text the layer page shows beside it. The one
// table of these is shared by the layer page, the command line and the exports, so that
// every place translates a field the same way.
struct TZAV_LayerField
{
    const char *Column;                      // "PETRO"
    const char16_t *Caption;                 // "Petrologie"
    const char16_t *ShortName;               // "petro"; null where the field has no translation
    QString (*Translate)(QStringView AText); // null: the field has no clear text
    // The field's text of a layer or sublayer; null for SART, which only sublayers carry.
    const QString &(TAbstractZAV_Layer::*Value)() const;
    bool SubLayerOnly;                        // SART

    QString CaptionText() const { return QString::fromUtf16(Caption); }
    // Clear text of AText, empty for a field without one.
    QString ClearText(QStringView AText) const { return Translate ? Translate(AText) : QString(); }
    // The field's text of ALayer; empty for SART of a layer.
    QString ValueOf(const TAbstractZAV_Layer *ALayer) const;
};

// The thirteen coded fields in the layer page's order: SART, PETRO, FARBE, GENESE, STRAT,
// ZUSATZ, ERGBEM, BESCHBV, BESCHBG, GRUPPE, KALKGEH, INTGRUPPE, INTKLASSE.
const QList<TZAV_LayerField> &ZAV_LayerFields();
// The field of that column (compared without regard to case) or of that short name; null
// when there is none.
const TZAV_LayerField *ZAV_LayerFieldByColumn(QStringView AColumn);
const TZAV_LayerField *ZAV_LayerFieldByShortName(QStringView AShortName);
