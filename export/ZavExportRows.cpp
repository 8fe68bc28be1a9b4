/*
 * Serves the exports with a borehole filter clause, a guard against overwriting the open
 * catalogue, dictionary clear-text lookup and a per-borehole walk over layer rows.
 * ForEachBoreholeLayers reads the layer table sorted by LOCID, PRJ_ID, RECID and collects each row
 * with its ordering key until the borehole key changes. Each finished group goes through
 * OrderLayers, which takes the page order from ZAV_LayerOrder and sets the tops, then on to the
 * callback.
 */
#include "ZavExportRows.h"

#include "DMBorehole.h"
#include "ZAVDictionaries.h"
#include "ZAV_LayerFields.h"
#include "ZAV_LayerOrder.h"
#include "ZavFormat.h"
#include "ZavError.h"
#include "ZavReader.h"
#include "ZavSafeFile.h"

#include <QFileInfo>

#include <cmath>

QString BoreholeWhere(const std::optional<TZavBoreholeKey> &AOnly)
{
    if (!AOnly)
        return QString();
    QString Where = QStringLiteral(" where LOCID=%1").arg(AOnly->LocID);
    // An empty Prj_ID adds no project condition, so the clause matches that LOCID in every
    // project.
    if (!AOnly->Prj_ID.isEmpty())
        Where += QStringLiteral(" and PRJ_ID=") + SQLQuoted(AOnly->Prj_ID);
    return Where;
}

void CheckNotTheCatalogue(TDMBorehole &ADM, const QString &APath)
{
    // Through any link, hard links included.
    if (!ADM.Filename().isEmpty() && !ADM.ConnBorehole.IsServer() && ZavSameFile(ADM.Filename(), APath))
        throw EZavError(QStringLiteral("„%1“ ist der geöffnete Bohrungskatalog und wird nicht überschrieben; "
                                       "bitte eine andere Datei wählen.")
                            .arg(APath));
}

QString DictionaryClearText(const QString &ATablename, const QString &ACode)
{
    // An empty code, unloaded dictionaries, an unknown dictionary or a missing entry all yield an
    // empty text.
    if (ACode.isEmpty() || !ZAV_Dictionaries)
        return QString();
    const TZAVDict *Dict = ZAV_Dictionaries->GetDictionary(ATablename);
    const TZAVAtom *Atom = Dict ? Dict->Find(ACode, false) : nullptr;
    return Atom ? Atom->ClearText() : QString();
}

namespace {

// The rows of one borehole as the layer page lists them, each layer with its top (the
// base of the layer above, 0 for the first).
QList<TZavLayerRecord> OrderLayers(const QList<TZavLayerRecord> &ARows, const QList<TZAV_LayerRowKey> &AKeys)
{
    QList<TZavLayerRecord> Ordered;
    Ordered.reserve(ARows.size());
    // Top carries the previous layer's base forward: bases 1.5 and 3.0 give tops 0 and 1.5.
    // Sublayers leave it unchanged.
    double Top = 0;
    for (const TZAV_LayerPlace &Place : ZAV_LayerOrder(AKeys)) {
        TZavLayerRecord Record = ARows[Place.Row];
        Record.SubLayer = Place.SubLayer;
        if (Place.SubLayer) {
            Record.Top = std::nan("");
            Record.Base = std::nan("");
        } else {
            Record.Top = Top;
            Top = Record.Base;
            // A layer has no kind: only sublayers carry SART.
            Record.Values[0].clear();
        }
        Ordered.append(Record);
    }
    return Ordered;
}

} // namespace

void ForEachBoreholeLayers(TDMBorehole &ADM, const std::optional<TZavBoreholeKey> &AOnly,
                           const std::function<void(const TZavBoreholeKey &, const QList<TZavLayerRecord> &)> &AEach)
{
    const QList<TZAV_LayerField> &Fields = ZAV_LayerFields();
    QStringList Columns{QStringLiteral("LOCID"), QStringLiteral("PRJ_ID"), QStringLiteral("RECID"),
                        QStringLiteral("LAYERID"), QStringLiteral("LAYERCNTR"), QStringLiteral("DEPTHTO")};
    for (const TZAV_LayerField &F : Fields)
        Columns.append(QString::fromLatin1(F.Column));
    // The six key columns before the layer fields; a new key column must raise this offset.
    constexpr int FirstField = 6;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select ") + Columns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" from ") + ADM.S3SchichtTablename() + BoreholeWhere(AOnly) +
                                            QStringLiteral(" order by LOCID, PRJ_ID, RECID"));
    std::optional<TZavBoreholeKey> Current;
    QList<TZavLayerRecord> Rows;
    QList<TZAV_LayerRowKey> Keys;
    // Hands on only non-empty groups, then clears Rows and Keys for the next borehole.
    const auto Emit = [&] {
        if (Current && !Rows.isEmpty()) {
            const QList<TZavLayerRecord> Ordered = OrderLayers(Rows, Keys);
            if (!Ordered.isEmpty())
                AEach(*Current, Ordered);
        }
        Rows.clear();
        Keys.clear();
    };
    while (Reader.Next()) {
        const int LocID = Reader.Value(0).toInt();
        // One borehole asked for is one group, as the layer page reads it: a key without
        // project takes the rows of its LOCID in every project.
        const QString Prj_ID = AOnly ? AOnly->Prj_ID : Reader.Text(1);
        // Consecutive rows share a group because the query sorts by LOCID and PRJ_ID; with AOnly
        // the project is fixed, so only LOCID splits groups.
        if (!Current || Current->LocID != LocID || Current->Prj_ID != Prj_ID) {
            Emit();
            Current = TZavBoreholeKey{LocID, Prj_ID};
        }
        TZavLayerRecord Row;
        Row.RecID = Reader.Value(2);
        Row.LayerID = Reader.Value(3);
        Row.LayerCntr = Reader.Value(4);
        const QVariant Depth = Reader.Value(5);
        Row.Base = Depth.toDouble();
        Keys.append({Row.LayerID.isNull() ? std::nullopt : std::optional<int>(Row.LayerID.toInt()),
                     Row.LayerCntr.toInt(), Depth.isNull() ? std::nullopt : std::optional<double>(Row.Base)});
        Row.Values.reserve(Fields.size());
        for (int I = 0; I < Fields.size(); ++I)
            Row.Values.append(Reader.Text(FirstField + I));
        Rows.append(std::move(Row));
    }
    // The last borehole has no key change after it, so it is emitted here.
    Emit();
}
