/*
 * Turns water-level and sample rows into objects and writes their edits back. ReadFromDB fills the
 * fields, reading NULL as the missing forms, then hands the same row to TZAV_StoredRow. Every
 * setter updates its field and records the value to store as an edit. UpdateDB passes the class's
 * column list and the row key to WriteBack, which checks for other users' changes. ColumnValue
 * answers from the stored row first and falls back to the fields only for a column neither read
 * nor edited.
 */
#include "ZAV_WaterlevelsSamples.h"

#include "ZavQuery.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// NULL reads as a missing value.
void SetIfValue(TZavDataSet *ADataset, const QString &AFieldName, double &ATarget)
{
    const TZavField &F = ADataset->FieldByName(AFieldName);
    // NaN rather than 0, so that a depth of 0 m stays distinct from a missing one.
    ATarget = F.IsNull() ? std::numeric_limits<double>::quiet_NaN() : F.AsFloat();
}

// A missing depth or level is NULL.
QVariant LevelValue(double AValue)
{
    // The inverse of SetIfValue's mapping: NaN gives NULL, and 0.0 gives a stored 0.
    return std::isnan(AValue) ? QVariant() : QVariant(AValue);
}

double LevelOf(const QVariant &AValue)
{
    // LevelOf(LevelValue(x)) gives back x for every value, NaN included.
    return AValue.isNull() ? std::numeric_limits<double>::quiet_NaN() : AValue.toDouble();
}

// ReadFromDB and UpdateDB both pass this list, so the columns compared are exactly the ones read.
// A column added here also needs a branch in SetColumnValue and ColumnValue, or its field never
// follows an edit.
const QStringList WaterlevelColumns = {QStringLiteral("GW"),  QStringLiteral("GWF"),     QStringLiteral("GWS"),
                                       QStringLiteral("GWV"), QStringLiteral("GWR"),     QStringLiteral("GWDATUM"),
                                       QStringLiteral("GWZEIT")};
const QStringList SampleColumns = {QStringLiteral("INVZBEG"), QStringLiteral("INVZEND"), QStringLiteral("INVNAME")};

} // namespace

// ---------------------------------------------------------------------------
// TZAV_Groundwater

TClass TZAV_Groundwater::ClassInfo()
{
    static const TClassInfo Info{QStringLiteral("TZAV_Groundwater"), TObject::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TZAV_Groundwater); }, {}};
    return &Info;
}

void TZAV_Groundwater::ReadFromDB(TZavDataSet *ADataset)
{
    if (!ADataset)
        return;
    const TZavField &Date = ADataset->FieldByName(QStringLiteral("GWDATUM"));
    // A NULL date becomes 0, the missing form that SetDateMeasured turns back into NULL.
    FDateMeasured = Date.IsNull() ? 0 : Date.AsDateTime();
    SetIfValue(ADataset, QStringLiteral("GW"), FDepth);
    SetIfValue(ADataset, QStringLiteral("GWF"), FGWF);
    SetIfValue(ADataset, QStringLiteral("GWS"), FGWS);
    SetIfValue(ADataset, QStringLiteral("GWV"), FGWV);
    SetIfValue(ADataset, QStringLiteral("GWR"), FGWR);
    const TZavField &Time = ADataset->FieldByName(QStringLiteral("GWZEIT"));
    FDeltaTime = Time.IsNull() ? -1 : Time.AsInteger();
    // RECID is the row key for WriteBack, not a written column, so it stays outside FStoredRow.
    FRecID = ADataset->FieldByName(QStringLiteral("RECID")).AsInteger();
    // Read comes last and forgets any earlier edits, so a record read again starts unedited.
    FStoredRow.Read(*ADataset, WaterlevelColumns);
}

bool TZAV_Groundwater::UpdateDB(int ALocID, TZavQuery *AQuery, const QString &ATablename, bool AOverwrite)
{
    if (!AQuery)
        return false;
    return FStoredRow.WriteBack(*AQuery, ATablename, ALocID, FRecID, WaterlevelColumns, QStringLiteral("Der Wasserstand"),
                                AOverwrite);
}

const QStringList &TZAV_Groundwater::WrittenColumns()
{
    return WaterlevelColumns;
}

void TZAV_Groundwater::SetDateMeasured(double Value)
{
    FDateMeasured = Value;
    // This bypasses SetColumnValue so that the field keeps the given value. SetDateMeasured(NaN)
    // leaves FDateMeasured NaN while storing NULL; SetColumnValue given NULL would set the field
    // to 0.
    FStoredRow.SetEdit(QStringLiteral("GWDATUM"), Value == 0 || std::isnan(Value) ? QVariant() : QVariant(Value));
}

void TZAV_Groundwater::SetDepth(double Value)
{
    SetColumnValue(QStringLiteral("GW"), LevelValue(Value));
}

void TZAV_Groundwater::SetGWS(double Value)
{
    SetColumnValue(QStringLiteral("GWS"), LevelValue(Value));
}

void TZAV_Groundwater::SetGWV(double Value)
{
    SetColumnValue(QStringLiteral("GWV"), LevelValue(Value));
}

void TZAV_Groundwater::SetGWF(double Value)
{
    SetColumnValue(QStringLiteral("GWF"), LevelValue(Value));
}

void TZAV_Groundwater::SetGWR(double Value)
{
    SetColumnValue(QStringLiteral("GWR"), LevelValue(Value));
}

void TZAV_Groundwater::SetDeltaTime(int Value)
{
    FDeltaTime = Value;
    // Only this setter maps -1 to NULL; SetColumnValue("GWZEIT", -1) stores -1 itself.
    FStoredRow.SetEdit(QStringLiteral("GWZEIT"), Value == -1 ? QVariant() : QVariant(Value));
}

double *TZAV_Groundwater::LevelField(const QString &AColumn)
{
    // Member pointers let one table serve reading, setting and ColumnValue. The comparison is
    // exact and case-sensitive, so "gw" finds nothing.
    static const std::pair<const char16_t *, double TZAV_Groundwater::*> Levels[] = {
        {u"GW", &TZAV_Groundwater::FDepth}, {u"GWF", &TZAV_Groundwater::FGWF}, {u"GWS", &TZAV_Groundwater::FGWS},
        {u"GWV", &TZAV_Groundwater::FGWV},  {u"GWR", &TZAV_Groundwater::FGWR}};
    for (const auto &[Column, Field] : Levels) {
        if (AColumn == QStringView(Column))
            return &(this->*Field);
    }
    return nullptr;
}

void TZAV_Groundwater::SetColumnValue(const QString &AColumn, const QVariant &AValue)
{
    // A column outside the written ones still becomes an edit, but no field changes.
    if (double *Level = LevelField(AColumn))
        *Level = LevelOf(AValue);
    else if (AColumn == u"GWDATUM")
        FDateMeasured = AValue.isNull() ? 0 : AValue.toDouble();
    else if (AColumn == u"GWZEIT")
        FDeltaTime = AValue.isNull() ? -1 : AValue.toInt();
    FStoredRow.SetEdit(AColumn, AValue);
}

void TZAV_Groundwater::DiscardEdits()
{
    // Each read value goes back through SetColumnValue, which marks the column edited again.
    // DiscardEdits then forgets all edits, so no edit remains. Columns never read keep their
    // edited field values.
    FStoredRow.DiscardEdits(
        [this](const QString &AColumn, const QVariant &AValue) { SetColumnValue(AColumn, AValue); });
}

QVariant TZAV_Groundwater::ColumnValue(const QString &AColumn) const
{
    bool Found = false;
    const QVariant Value = FStoredRow.Value(AColumn, &Found);
    if (Found)
        return Value;
    // The const_cast only serves the lookup; the field is read, never written.
    if (const double *Level = const_cast<TZAV_Groundwater *>(this)->LevelField(AColumn))
        return LevelValue(*Level);
    if (AColumn == u"GWDATUM")
        return FDateMeasured == 0 || std::isnan(FDateMeasured) ? QVariant() : QVariant(FDateMeasured);
    if (AColumn == u"GWZEIT")
        return FDeltaTime == -1 ? QVariant() : QVariant(FDeltaTime);
    return QVariant();
}

// ---------------------------------------------------------------------------
// TZAV_Sample

TClass TZAV_Sample::ClassInfo()
{
    static const TClassInfo Info{QStringLiteral("TZAV_Sample"), TObject::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TZAV_Sample); }, {}};
    return &Info;
}

void TZAV_Sample::ReadFromDB(TZavDataSet *ADataset)
{
    if (!ADataset)
        return;
    const TZavField &Name = ADataset->FieldByName(QStringLiteral("INVNAME"));
    // NULL and an empty name both end as an empty FName, which SetName stores as NULL.
    FName = Name.IsNull() ? QString() : Name.AsString();
    SetIfValue(ADataset, QStringLiteral("INVZBEG"), FTopDepth);
    SetIfValue(ADataset, QStringLiteral("INVZEND"), FBottomDepth);
    FRecID = ADataset->FieldByName(QStringLiteral("RECID")).AsInteger();
    // As with water levels, the fields and the stored values come from the same current row.
    FStoredRow.Read(*ADataset, SampleColumns);
}

bool TZAV_Sample::UpdateDB(int ALocID, TZavQuery *AQuery, const QString &ATablename, bool AOverwrite)
{
    if (!AQuery)
        return false;
    return FStoredRow.WriteBack(*AQuery, ATablename, ALocID, FRecID, SampleColumns, QStringLiteral("Die Probe"), AOverwrite);
}

const QStringList &TZAV_Sample::WrittenColumns()
{
    return SampleColumns;
}

void TZAV_Sample::SetName(const QString &Value)
{
    FName = Value;
    // Unlike SetColumnValue, an empty name is never stored as an empty string.
    FStoredRow.SetEdit(QStringLiteral("INVNAME"), Value.isEmpty() ? QVariant() : QVariant(Value));
}

void TZAV_Sample::SetBottomDepth(double Value)
{
    SetColumnValue(QStringLiteral("INVZEND"), LevelValue(Value));
}

void TZAV_Sample::SetTopDepth(double Value)
{
    SetColumnValue(QStringLiteral("INVZBEG"), LevelValue(Value));
}

void TZAV_Sample::SetColumnValue(const QString &AColumn, const QVariant &AValue)
{
    if (AColumn == u"INVZBEG")
        FTopDepth = LevelOf(AValue);
    else if (AColumn == u"INVZEND")
        FBottomDepth = LevelOf(AValue);
    else if (AColumn == u"INVNAME")
        FName = AValue.isNull() ? QString() : AValue.toString();
    FStoredRow.SetEdit(AColumn, AValue);
}

void TZAV_Sample::DiscardEdits()
{
    FStoredRow.DiscardEdits(
        [this](const QString &AColumn, const QVariant &AValue) { SetColumnValue(AColumn, AValue); });
}

QVariant TZAV_Sample::ColumnValue(const QString &AColumn) const
{
    bool Found = false;
    // The fields are reached only for a column neither read nor edited, such as on a record never
    // read.
    const QVariant Value = FStoredRow.Value(AColumn, &Found);
    if (Found)
        return Value;
    if (AColumn == u"INVZBEG")
        return LevelValue(FTopDepth);
    if (AColumn == u"INVZEND")
        return LevelValue(FBottomDepth);
    if (AColumn == u"INVNAME")
        return FName.isEmpty() ? QVariant() : QVariant(FName);
    return QVariant();
}
