#include "ZavExportRows.h"

#include "DMBorehole.h"
#include "ZAVDictionaries.h"
#include "ZAV_LayerFields.h"
#include "ZavFormat.h"
#include "ZavError.h"
#include "ZavReader.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString BoreholeWhere(const std::optional<TZavBoreholeKey> &AOnly)
{
    if (!AOnly)
        return QString();
    QString Where = QStringLiteral(" where LOCID=%1").arg(AOnly->LocID);
    if (!AOnly->Prj_ID.isEmpty())
        Where += QStringLiteral(" and PRJ_ID=") + SQLQuoted(AOnly->Prj_ID);
    return Where;
}

void CheckNotTheCatalogue(TDMBorehole &ADM, const QString &APath)
{
    const QString Catalogue = QFileInfo(ADM.Filename()).canonicalFilePath();
    if (!Catalogue.isEmpty() && QFileInfo(APath).canonicalFilePath() == Catalogue)
        throw EZavError(QStringLiteral("„%1“ ist der geöffnete Bohrungskatalog und wird nicht überschrieben; "
                                       "bitte eine andere Datei wählen.")
                            .arg(APath));
}

QString DictionaryClearText(const QString &ATablename, const QString &ACode)
{
    if (ACode.isEmpty() || !ZAV_Dictionaries)
        return QString();
    const TZAVDict *Dict = ZAV_Dictionaries->GetDictionary(ATablename);
    const TZAVAtom *Atom = Dict ? Dict->Find(ACode, false) : nullptr;
    return Atom ? Atom->ClearText() : QString();
}

namespace {

struct TRawRow
{
    TZavLayerRecord Record;
    bool HasDepth = false;
};

// The rows of one borehole in the layer page's order: layers by base depth (rows of equal
// depth in the order read), each followed by the sublayers of its LAYERID by LAYERCNTR.
QList<TZavLayerRecord> OrderLayers(QList<TRawRow> &ARows)
{
    QList<TRawRow *> Layers;
    QList<TRawRow *> Subs;
    for (TRawRow &R : ARows) {
        if (R.HasDepth)
            Layers.append(&R);
        // A row with a depth and a counter is both, as the layer page reads it.
        if (!R.Record.LayerID.isNull() && !R.Record.LayerCntr.isNull() && R.Record.LayerCntr.toInt() > 0)
            Subs.append(&R);
    }
    std::stable_sort(Layers.begin(), Layers.end(),
                     [](const TRawRow *A, const TRawRow *B) { return A->Record.Base < B->Record.Base; });
    std::stable_sort(Subs.begin(), Subs.end(), [](const TRawRow *A, const TRawRow *B) {
        return A->Record.LayerCntr.toInt() < B->Record.LayerCntr.toInt();
    });
    QList<TZavLayerRecord> Ordered;
    Ordered.reserve(ARows.size());
    double Top = 0;
    for (TRawRow *L : std::as_const(Layers)) {
        TZavLayerRecord Layer = L->Record;
        Layer.SubLayer = false;
        Layer.Top = Top;
        Top = Layer.Base;
        // A layer has no kind: only sublayers carry SART.
        Layer.Values[0].clear();
        Ordered.append(Layer);
        // As the layer page reads it: a layer without LAYERID counts as layer 0.
        const int LayerID = L->Record.LayerID.toInt();
        for (TRawRow *S : std::as_const(Subs)) {
            if (S->Record.LayerID.toInt() != LayerID)
                continue;
            TZavLayerRecord Sub = S->Record;
            Sub.SubLayer = true;
            Sub.Top = std::nan("");
            Sub.Base = std::nan("");
            Ordered.append(Sub);
        }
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
    constexpr int FirstField = 6;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select ") + Columns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" from ") + ADM.S3SchichtTablename() + BoreholeWhere(AOnly) +
                                            QStringLiteral(" order by LOCID, PRJ_ID"));
    std::optional<TZavBoreholeKey> Current;
    QList<TRawRow> Rows;
    const auto Emit = [&] {
        if (Current && !Rows.isEmpty()) {
            const QList<TZavLayerRecord> Ordered = OrderLayers(Rows);
            if (!Ordered.isEmpty())
                AEach(*Current, Ordered);
        }
        Rows.clear();
    };
    while (Reader.Next()) {
        const int LocID = Reader.Value(0).toInt();
        // One borehole asked for is one group, as the layer page reads it: a key without
        // project takes the rows of its LOCID in every project.
        const QString Prj_ID = AOnly ? AOnly->Prj_ID : Reader.Text(1);
        if (!Current || Current->LocID != LocID || Current->Prj_ID != Prj_ID) {
            Emit();
            Current = TZavBoreholeKey{LocID, Prj_ID};
        }
        TRawRow Row;
        Row.Record.RecID = Reader.Value(2);
        Row.Record.LayerID = Reader.Value(3);
        Row.Record.LayerCntr = Reader.Value(4);
        const QVariant Depth = Reader.Value(5);
        Row.HasDepth = !Depth.isNull();
        Row.Record.Base = Depth.toDouble();
        Row.Record.Values.reserve(Fields.size());
        for (int I = 0; I < Fields.size(); ++I)
            Row.Record.Values.append(Reader.Text(FirstField + I));
        Rows.append(std::move(Row));
    }
    Emit();
}
