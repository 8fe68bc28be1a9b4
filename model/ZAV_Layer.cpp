/*
 * Models borehole layers and sublayers as rows of the layer table: it reads a row from a dataset,
 * edits its coded text columns and writes the edits back. TAbstractZAV_Layer holds the twelve
 * shared text columns and a stored row, FStoredRow, which keeps the values read for the columns
 * WrittenColumns names. Setters record their edits in that row, DiscardEdits replays the stored
 * values through RestoreColumn, and UpdateDB hands the row to WriteBack. TZAV_SubLayer adds SART.
 * TZAV_Layer adds DEPTHTO and owns the list of its sublayers.
 */
#include "ZAV_Layer.h"

#include "ZAVParser.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"

#include <cmath>

namespace {

// The twelve shared columns, as the update statement writes them.
const QStringList SharedColumns = {QStringLiteral("PETRO"),   QStringLiteral("FARBE"),     QStringLiteral("GENESE"),
                                   QStringLiteral("ZUSATZ"),  QStringLiteral("ERGBEM"),    QStringLiteral("BESCHBG"),
                                   QStringLiteral("BESCHBV"), QStringLiteral("STRAT"),     QStringLiteral("GRUPPE"),
                                   QStringLiteral("KALKGEH"), QStringLiteral("INTGRUPPE"), QStringLiteral("INTKLASSE")};

} // namespace

// ---------------------------------------------------------------------------
// TAbstractZAV_Layer

TClass TAbstractZAV_Layer::ClassInfo()
{
    // Registers no factory, unlike the two concrete classes below.
    static const TClassInfo Info{QStringLiteral("TAbstractZAV_Layer"), TObject::ClassInfo(), nullptr, {}};
    return &Info;
}

void TAbstractZAV_Layer::ReadFromDB(TZavDataSet *ADataset)
{
    // A null dataset leaves every field and the stored row unchanged.
    if (!ADataset)
        return;
    FRecID = ADataset->FieldByName(QStringLiteral("RECID")).AsInteger();
    FStrat = ADataset->FieldByName(QStringLiteral("STRAT")).AsString();
    FPetro = ADataset->FieldByName(QStringLiteral("PETRO")).AsString();
    FFarbe = ADataset->FieldByName(QStringLiteral("FARBE")).AsString();
    FGenese = ADataset->FieldByName(QStringLiteral("GENESE")).AsString();
    FZusatz = ADataset->FieldByName(QStringLiteral("ZUSATZ")).AsString();
    FErgBem = ADataset->FieldByName(QStringLiteral("ERGBEM")).AsString();
    FBeschBg = ADataset->FieldByName(QStringLiteral("BESCHBG")).AsString();
    FBeschBv = ADataset->FieldByName(QStringLiteral("BESCHBV")).AsString();
    FGruppe = ADataset->FieldByName(QStringLiteral("GRUPPE")).AsString();
    FKalkGeh = ADataset->FieldByName(QStringLiteral("KALKGEH")).AsString();
    FIntGruppe = ADataset->FieldByName(QStringLiteral("INTGRUPPE")).AsString();
    FIntKlasse = ADataset->FieldByName(QStringLiteral("INTKLASSE")).AsString();
    // The stored row takes its values after the fields and for exactly the columns the concrete
    // class writes, through the virtual WrittenColumns.
    FStoredRow.Read(*ADataset, WrittenColumns());
}

void TAbstractZAV_Layer::SetText(QString &AField, QStringView AColumn, const QString &AValue)
{
    // The field keeps the value as given, null included; only the edit in the stored row gets the
    // empty replacement.
    AField = AValue;
    // Never a null QString: that would bind NULL.
    FStoredRow.SetEdit(AColumn.toString(), AValue.isNull() ? QStringLiteral("") : AValue);
}

QString *TAbstractZAV_Layer::TextField(const QString &AColumn)
{
    // Maps column names to member pointers. SART is handled by the TZAV_SubLayer override and
    // DEPTHTO by the TZAV_Layer methods, so neither appears here.
    static const std::pair<const char16_t *, QString TAbstractZAV_Layer::*> Fields[] = {
        {u"PETRO", &TAbstractZAV_Layer::FPetro},     {u"FARBE", &TAbstractZAV_Layer::FFarbe},
        {u"GENESE", &TAbstractZAV_Layer::FGenese},   {u"ZUSATZ", &TAbstractZAV_Layer::FZusatz},
        {u"ERGBEM", &TAbstractZAV_Layer::FErgBem},   {u"BESCHBG", &TAbstractZAV_Layer::FBeschBg},
        {u"BESCHBV", &TAbstractZAV_Layer::FBeschBv}, {u"STRAT", &TAbstractZAV_Layer::FStrat},
        {u"GRUPPE", &TAbstractZAV_Layer::FGruppe},   {u"KALKGEH", &TAbstractZAV_Layer::FKalkGeh},
        {u"INTGRUPPE", &TAbstractZAV_Layer::FIntGruppe}, {u"INTKLASSE", &TAbstractZAV_Layer::FIntKlasse}};
    for (const auto &[Column, Field] : Fields) {
        // The match ignores case, so "petro" finds FPetro; an unknown column yields null.
        if (AColumn.compare(QStringView(Column), Qt::CaseInsensitive) == 0)
            return &(this->*Field);
    }
    return nullptr;
}

void TAbstractZAV_Layer::SetColumnText(const QString &AColumn, const QString &AValue)
{
    // Unknown columns are ignored. The edit key is upper-cased so it matches the uppercase names
    // in WrittenColumns.
    if (QString *Field = TextField(AColumn))
        SetText(*Field, AColumn.toUpper(), AValue);
}

// Sets the field only and records no edit, unlike SetColumnText.
void TAbstractZAV_Layer::RestoreColumn(const QString &AColumn, const QVariant &AValue)
{
    // A NULL text reads as empty text.
    if (QString *Field = TextField(AColumn))
        *Field = AValue.toString();
}

void TAbstractZAV_Layer::DiscardEdits()
{
    // Each stored value goes back through the virtual RestoreColumn, so TZAV_Layer restores
    // DEPTHTO as well.
    FStoredRow.DiscardEdits([this](const QString &AColumn, const QVariant &AValue) { RestoreColumn(AColumn, AValue); });
}

QString TAbstractZAV_Layer::GetISOLimeCont() const
{
    // "kf" is tested first because it also contains 'k'. Then "k4" or "k5" give "++", and any
    // other 'k' gives "+": "k3" yields "+", and an empty value yields a null string.
    if (FKalkGeh.contains(u"kf"))
        return QStringLiteral("0");
    if (FKalkGeh.contains(u"k4") || FKalkGeh.contains(u"k5"))
        return QStringLiteral("++");
    if (FKalkGeh.contains(u'k'))
        return QStringLiteral("+");
    return QString();
}

// ---------------------------------------------------------------------------
// TZAV_SubLayer

TClass TZAV_SubLayer::ClassInfo()
{
    // The factory builds an empty sublayer.
    static const TClassInfo Info{QStringLiteral("TZAV_SubLayer"), TAbstractZAV_Layer::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TZAV_SubLayer); }, {}};
    return &Info;
}

void TZAV_SubLayer::ReadFromDB(TZavDataSet *ADataset)
{
    if (!ADataset)
        return;
    TAbstractZAV_Layer::ReadFromDB(ADataset);
    // The base part is read first, which also takes the stored row for SART and the shared
    // columns.
    FSArt = ADataset->FieldByName(QStringLiteral("SART")).AsString();
}

QString *TZAV_SubLayer::TextField(const QString &AColumn)
{
    if (AColumn.compare(u"SART", Qt::CaseInsensitive) == 0)
        return &FSArt;
    return TAbstractZAV_Layer::TextField(AColumn);
}

QStringList TZAV_SubLayer::WrittenColumns() const
{
    // SART first, then the twelve shared columns: thirteen in all.
    return QStringList{QStringLiteral("SART")} + SharedColumns;
}

bool TZAV_SubLayer::UpdateDB(int ALocID, TZavQuery *QyLayers, const QString &ATablename, bool AOverwrite)
{
    if (!QyLayers)
        return false;
    // A null query returns false with nothing written; otherwise the result is that of WriteBack.
    return FStoredRow.WriteBack(*QyLayers, ATablename, ALocID, RecID(), WrittenColumns(),
                                QStringLiteral("Die Unterschicht"), AOverwrite);
}

QString TZAV_SubLayer::GetCompleDescription() const
{
    // Gives the form "<kind text>: <petro text>", passed through MakeNiceText.
    return MakeNiceText(ParseSArtText(FSArt) + QStringLiteral(": ") + ParsePetroText(Petro()));
}

// ---------------------------------------------------------------------------
// TZAV_Layer

TClass TZAV_Layer::ClassInfo()
{
    // The factory builds a layer with depth 0.
    static const TClassInfo Info{QStringLiteral("TZAV_Layer"), TAbstractZAV_Layer::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TZAV_Layer(0)); }, {}};
    return &Info;
}

// The layer owns its sublayer list and deletes it in the destructor.
TZAV_Layer::TZAV_Layer(double ADepth)
    : FDepthTo(ADepth)
    , FSubLayers(new TQDObjectList(true))
{
}

TZAV_Layer::~TZAV_Layer()
{
    delete FSubLayers;
}

void TZAV_Layer::ReadFromDB(TZavDataSet *ADataset)
{
    if (!ADataset)
        return;
    TAbstractZAV_Layer::ReadFromDB(ADataset);
    // DEPTHFROM is only read: it is not among the written columns, so UpdateDB never writes it.
    FDepthTo = ADataset->FieldByName(QStringLiteral("DEPTHTO")).AsFloat();
    FDepthFrom = ADataset->FieldByName(QStringLiteral("DEPTHFROM")).AsFloat();
}

bool TZAV_Layer::UpdateDB(int ALocID, TZavQuery *QyLayers, const QString &ATablename, bool AOverwrite)
{
    if (!QyLayers)
        return false;
    // A layer without depth would be stored as NULL and vanish from every later read,
    // with its sublayers.
    if (std::isnan(FDepthTo) && FStoredRow.EditedColumns().contains(QStringLiteral("DEPTHTO")))
        throw EDatabaseError(QStringLiteral("Schicht ohne Tiefe kann nicht gespeichert werden"));
    // Reached when the depth is set, or when a NaN depth was read rather than edited.
    return FStoredRow.WriteBack(*QyLayers, ATablename, ALocID, RecID(), WrittenColumns(), QStringLiteral("Die Schicht"),
                                AOverwrite);
}

void TZAV_Layer::SetDepthTo(double Value)
{
    FDepthTo = Value;
    // NaN is recorded as a null QVariant, which UpdateDB then refuses to write.
    FStoredRow.SetEdit(QStringLiteral("DEPTHTO"), std::isnan(Value) ? QVariant() : QVariant(Value));
}

void TZAV_Layer::RestoreColumn(const QString &AColumn, const QVariant &AValue)
{
    if (AColumn.compare(u"DEPTHTO", Qt::CaseInsensitive) == 0)
        FDepthTo = AValue.toDouble();
    else
        TAbstractZAV_Layer::RestoreColumn(AColumn, AValue);
}

QStringList TZAV_Layer::WrittenColumns() const
{
    // DEPTHTO plus the twelve shared columns; RECID and DEPTHFROM are not written.
    return QStringList{QStringLiteral("DEPTHTO")} + SharedColumns;
}
