/*
 * Reads a borehole from the catalogue's tables through TDMBorehole's connection and table names,
 * and wraps a model borehole for drawing. ProjectsOfLocID lists the distinct project keys under
 * one LOCID. ReadProfileRecord opens the master row, narrowed to the project when one is given,
 * and fills a TZAV_Profil from it. It takes height and final depth through DrawnBorehole, then
 * lets the model read layers, water levels and samples with a second query. LayerDepthTo gives a
 * layer's typed base depth while that layer is being edited.
 */
#include "ZavProfileRecord.h"

#include "DMBorehole.h"
#include "ZavError.h"
#include "ZavFormat.h"
#include "ZavReader.h"

QStringList ProjectsOfLocID(TDMBorehole &ADM, int ALocID)
{
    QStringList Projects;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select PRJ_ID from %1 where LOCID=%2 order by PRJ_ID")
                                            .arg(ADM.S3Tablename())
                                            .arg(ALocID));
    while (Reader.Next()) {
        const QString Project = Reader.Text(0);
        // The query sorts by PRJ_ID, so equal keys arrive together; contains keeps the first of
        // each, e.g. rows A, A, B give [A, B].
        if (!Projects.contains(Project))
            Projects.append(Project);
    }
    return Projects;
}

double TZavDrawnBorehole::LayerDepthTo(int AIndex) const
{
    const TZAV_Layer *Layer = Borehole->Layer(AIndex);
    if (Layer == EditedLayer) {
        // Only a layer object counts here: when EditedValues is null or of another kind, the cast
        // yields null and the stored depth is drawn.
        if (const auto *Typed = dynamic_cast<const TZAV_Layer *>(EditedValues))
            return Typed->DepthTo();
    }
    return Layer->DepthTo();
}

TZavDrawnBorehole DrawnBorehole(const TZAV_Profil &ABorehole)
{
    TZavDrawnBorehole Result;
    Result.Borehole = &ABorehole;
    // Height and FinalDepth stay empty where the model reports no value.
    if (ABorehole.HasZ())
        Result.Height = ABorehole.Z();
    if (ABorehole.HasMaxDepth())
        Result.FinalDepth = ABorehole.MaxDepth();
    return Result;
}

TZavProfileRecord ReadProfileRecord(TDMBorehole &ADM, int ALocID, const QString &APrj_ID)
{
    TZavQuery Master(ADM.ConnBorehole);
    QString Where = QStringLiteral(" where LOCID=%1").arg(ALocID);
    if (!APrj_ID.isEmpty())
        Where += QStringLiteral(" and PRJ_ID=") + SQLQuoted(APrj_ID);
    Master.SetSQL(QStringLiteral("select * from ") + ADM.S3Tablename() + Where);
    Master.Open();
    // No row matched. With an empty APrj_ID, the first row of that LOCID is read, whatever its
    // project.
    if (Master.Eof())
        throw EZavError(QStringLiteral("Die Bohrung mit der ID %1 ist nicht im Bohrungskatalog.").arg(ALocID));

    TZavProfileRecord Record;
    Record.Borehole = std::make_unique<TZAV_Profil>();
    Record.Borehole->ReadFromDB(&Master);
    const TZavDrawnBorehole Drawn = DrawnBorehole(*Record.Borehole);
    Record.Height = Drawn.Height;
    Record.FinalDepth = Drawn.FinalDepth;
    // The master query is closed before the children are read with a query of their own.
    Master.Close();

    // The model reads by the project key of the master row, so the children found are
    // the borehole's own even where projects share the number.
    TZavQuery Rows(ADM.ConnBorehole);
    Record.Borehole->ReadLayersFromDB(&Rows, nullptr, ADM.S3SchichtTablename());
    Record.Borehole->ReadWaterlevelsFromDB(&Rows, ADM.S3GrundWTablename());
    Record.Borehole->ReadSamplesFromDB(&Rows, ADM.S3ProbenTablename());
    return Record;
}
