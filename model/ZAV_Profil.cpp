/*
 * Loads one borehole from the queries it is given: its master row, its ordered layers with their
 * sublayers, its water levels and its samples. Every child read filters on Prj_ID and LocID
 * through BoreholeCondition, so ReadFromDB or the setters must set them first. Layers are read in
 * two passes over one result: the first gathers the keys for ZAV_LayerOrder, the second builds an
 * object for each place. The layer list is swapped in only after every object is read. Water
 * levels and samples go through one template that clears and refills the borehole's own list.
 */
#include "ZAV_Profil.h"

#include "ZAV_LayerOrder.h"
#include "ZavFormat.h"
#include "ZavQuery.h"

#include <QStringList>

#include <memory>
#include <vector>

TClass TZAV_Profil::ClassInfo()
{
    static const TClassInfo Info{QStringLiteral("TZAV_Profil"), TQDObjectList::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TZAV_Profil); }, {}};
    return &Info;
}

// The water level and sample lists are allocated here and freed in the destructor.
TZAV_Profil::TZAV_Profil()
    : TQDObjectList(true)
    , fWaterlevels(new TQDObjectList(true))
    , FSamples(new TQDObjectList(true))
{
}

TZAV_Profil::~TZAV_Profil()
{
    delete fWaterlevels;
    delete FSamples;
    // The layers go with the list itself.
}

void TZAV_Profil::ReadFromDB(TZavDataSet *ADataset)
{
    if (!ADataset)
        return;
    FName = ADataset->FieldByName(QStringLiteral("ANAME")).AsString();
    FX = ADataset->FieldByName(QStringLiteral("XCOORD")).AsFloat();
    FY = ADataset->FieldByName(QStringLiteral("YCOORD")).AsFloat();
    FXYsys = ADataset->FieldByName(QStringLiteral("KSYS")).AsString();
    FLocID = ADataset->FieldByName(QStringLiteral("LOCID")).AsInteger();
    const TZavField &Z = ADataset->FieldByName(QStringLiteral("ZCOORDB"));
    FZ = Z.AsFloat();
    // NULL is kept apart from a real height of 0.
    FHasZ = !Z.IsNull();
    const TZavField &MaxDepth = ADataset->FieldByName(QStringLiteral("ZCOORDE"));
    FMaxDepth = MaxDepth.AsFloat();
    FHasMaxDepth = !MaxDepth.IsNull();
    FZsys = ADataset->FieldByName(QStringLiteral("HSYS")).AsString();
    FPrj_ID = ADataset->FieldByName(QStringLiteral("PRJ_ID")).AsString();
    FShortname = ADataset->FieldByName(QStringLiteral("SHORTNAME")).AsString();
}

QString TZAV_Profil::QuotedPrj_ID() const
{
    return SQLQuoted(FPrj_ID);
}

QString TZAV_Profil::BoreholeCondition() const
{
    return QStringLiteral("where ") + BoreholeKeyCondition(FPrj_ID, FLocID);
}

bool TZAV_Profil::ReadLayersFromDB(TZavQuery *QyLayers, TZavQuery *QySubLayers, const QString &ATablename)
{
    // The one statement reads layers and sublayers alike: QySubLayers is not needed.
    Q_UNUSED(QySubLayers);
    if (!QyLayers)
        return false;
    // Closed first, so a query left open by an earlier read can take the new statement.
    QyLayers->Close();
    // In the export's order, so that layers of equal depth stand as the export has them.
    QyLayers->SetSQL(QStringList{QStringLiteral("select * from ") + ATablename, BoreholeCondition(),
                                 QStringLiteral("order by PRJ_ID, RECID")}
                         .join(u'\n'));
    QyLayers->Open();
    if (!QyLayers->Active())
        return false;

    // The field references are fetched once and read at every step of the loop, as the cursor
    // moves from record to record.
    TZavField &LayerID = QyLayers->FieldByName(QStringLiteral("LAYERID"));
    TZavField &LayerCntr = QyLayers->FieldByName(QStringLiteral("LAYERCNTR"));
    TZavField &DepthTo = QyLayers->FieldByName(QStringLiteral("DEPTHTO"));
    QList<TZAV_LayerRowKey> Keys;
    Keys.reserve(QyLayers->RecordCount());
    // A NULL LAYERCNTR reads as 0 here, so that row never becomes a sublayer.
    for (QyLayers->First(); !QyLayers->Eof(); QyLayers->Next())
        Keys.append({LayerID.IsNull() ? std::nullopt : std::optional<int>(LayerID.AsInteger()), LayerCntr.AsInteger(),
                     DepthTo.IsNull() ? std::nullopt : std::optional<double>(DepthTo.AsFloat())});
    // Places refer to rows by their index in Keys, which is their position in the result.
    const QList<TZAV_LayerPlace> Places = ZAV_LayerOrder(Keys);

    // The objects read themselves from their row, and the data set only walks forward: one
    // more pass makes each place's object on its row.
    QList<QList<int>> PlacesOfRow(Keys.size());
    // A row may have several places or none. For example, a row with a depth and a counter stands
    // both as a layer and as a sublayer. Inverting the list lets the second pass visit each record
    // once, in cursor order.
    for (int P = 0; P < Places.size(); ++P)
        PlacesOfRow[Places[P].Row].append(P);
    std::vector<std::unique_ptr<TAbstractZAV_Layer>> Objects(Places.size());
    QyLayers->First();
    // The row index and the cursor move together, so Keys[Row] describes the current record.
    for (int Row = 0; Row < Keys.size(); ++Row, QyLayers->Next()) {
        for (int P : std::as_const(PlacesOfRow[Row])) {
            if (Places[P].SubLayer)
                Objects[P] = std::make_unique<TZAV_SubLayer>();
            else
                Objects[P] = std::make_unique<TZAV_Layer>(*Keys[Row].DepthTo);
            // If a read throws, the unique_ptrs free the objects built so far.
            Objects[P]->ReadFromDB(QyLayers);
        }
    }

    // Replaced only once all are read: a failing read leaves the layers as they were.
    Clear();
    TZAV_Layer *Layer = nullptr;
    for (int P = 0; P < Places.size(); ++P) {
        if (Places[P].SubLayer) {
            // ZAV_LayerOrder puts every sublayer after a layer, so Layer is already set when the
            // first sublayer comes.
            Layer->SubLayers()->Add(Objects[P].release());
        } else {
            Layer = static_cast<TZAV_Layer *>(Objects[P].release());
            Add(Layer);
        }
    }
    // Rows with no layer among them clear the list and give false.
    return Count() > 0;
}

template <class TElement>
bool TZAV_Profil::ReadChildrenFromDB(TZavQuery *AQuery, const QString &ATablename, TQDObjectList *AList)
{
    if (!AQuery)
        return false;
    AQuery->Close();
    AQuery->SetSQL(QStringList{QStringLiteral("select * from ") + ATablename, BoreholeCondition(),
                               QStringLiteral("order by RECID")}
                       .join(u'\n'));
    AQuery->Open();
    if (!AQuery->Active())
        return false;
    // Cleared before the first element is read; elements read before a failing read stay in the
    // list.
    AList->Clear();
    while (!AQuery->Eof()) {
        // The element is owned by a unique_ptr until Add, so a throwing ReadFromDB does not leak
        // it.
        auto Element = std::make_unique<TElement>();
        Element->ReadFromDB(AQuery);
        AList->Add(Element.release());
        AQuery->Next();
    }
    return AList->Count() > 0;
}

bool TZAV_Profil::ReadWaterlevelsFromDB(TZavQuery *QyWaterlevels, const QString &ATablename)
{
    return ReadChildrenFromDB<TZAV_Groundwater>(QyWaterlevels, ATablename, fWaterlevels);
}

bool TZAV_Profil::ReadSamplesFromDB(TZavQuery *QySamples, const QString &ATablename)
{
    return ReadChildrenFromDB<TZAV_Sample>(QySamples, ATablename, FSamples);
}
