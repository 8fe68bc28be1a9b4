#include "ZAV_TK25.h"

#include "ZavNumbers.h"

#include <proj.h>

#include <algorithm>
#include <cmath>

namespace {

// West edge of the TK 25 grid, 5° 50′ E.
constexpr double TK25West = 5.0 + 50.0 / 60.0;
constexpr double TK25North = 56.0;
// The box of ZAV_InTK25Area.
constexpr double AreaSouth = 47.2;
constexpr double AreaNorth = 55.1;
constexpr double AreaEast = 15.1;

// The one PROJ context and the transformation of the code last asked for: the details
// page converts on every keystroke, and looking a system up in proj.db costs
// milliseconds. Everything runs on the user-interface thread.
class TProjCache
{
public:
    TProjCache()
        : FContext(proj_context_create())
    {
        // PROJ writes its complaints to stderr otherwise; ours go to the caller.
        proj_log_level(FContext, PJ_LOG_NONE);
    }
    ~TProjCache()
    {
        Reset();
        proj_context_destroy(FContext);
    }
    TProjCache(const TProjCache &) = delete;
    TProjCache &operator=(const TProjCache &) = delete;

    // The transformation from EPSG:AEPSG to longitude/latitude, or null with AError set.
    PJ *TransformationOf(int AEPSG, QString &AError)
    {
        if (!FCached || AEPSG != FEPSG) {
            Reset();
            FEPSG = AEPSG;
            FCached = true;
            FTransform = Create(AEPSG, FError);
        }
        AError = FError;
        return FTransform;
    }

private:
    void Reset()
    {
        if (FTransform)
            proj_destroy(FTransform);
        FTransform = nullptr;
        FError.clear();
        FEPSG = 0;
        FCached = false;
    }

    PJ *Create(int AEPSG, QString &AError)
    {
        const QString Unknown = QStringLiteral("Der EPSG-Code %1 ist unbekannt.").arg(AEPSG);
        if (AEPSG <= 0) {
            AError = Unknown;
            return nullptr;
        }
        PJ *Source = proj_create(FContext, QStringLiteral("EPSG:%1").arg(AEPSG).toLatin1().constData());
        if (!Source) {
            AError = Unknown;
            return nullptr;
        }
        const PJ_TYPE Type = proj_get_type(Source);
        if (Type != PJ_TYPE_PROJECTED_CRS && Type != PJ_TYPE_GEOGRAPHIC_2D_CRS && Type != PJ_TYPE_GEOGRAPHIC_3D_CRS) {
            proj_destroy(Source);
            AError = QStringLiteral("Der EPSG-Code %1 bezeichnet kein Koordinatensystem der Lage.").arg(AEPSG);
            return nullptr;
        }
        PJ *Target = proj_create(FContext, "EPSG:4326");
        PJ *Raw = Target ? proj_create_crs_to_crs_from_pj(FContext, Source, Target, nullptr, nullptr) : nullptr;
        // X before Y, easting or longitude first, whatever axis order the system declares.
        PJ *Normalized = Raw ? proj_normalize_for_visualization(FContext, Raw) : nullptr;
        if (Raw)
            proj_destroy(Raw);
        if (Target)
            proj_destroy(Target);
        proj_destroy(Source);
        if (!Normalized)
            AError = QStringLiteral("Für den EPSG-Code %1 gibt es keine Umrechnung in geographische Koordinaten.")
                         .arg(AEPSG);
        return Normalized;
    }

    PJ_CONTEXT *FContext;
    int FEPSG = 0;
    bool FCached = false; // FEPSG, FTransform and FError belong together
    PJ *FTransform = nullptr;
    QString FError;
};

TProjCache &ProjCache()
{
    static TProjCache Cache;
    return Cache;
}

// floor(AValue), where a value a rounding error away from a whole number counts as that
// number: 56 − 48.1 is 7.8999999… in binary, yet 48.1° N is the edge of row 79.
int SnappedFloor(double AValue)
{
    const double Nearest = std::round(AValue);
    if (std::fabs(AValue - Nearest) < 1e-6)
        return int(Nearest);
    return int(std::floor(AValue));
}

} // namespace

bool ZAV_ToGeographic(int AEPSG, double AX, double AY, TZAV_GeoPoint &APoint, QString &AError)
{
    PJ *Transform = ProjCache().TransformationOf(AEPSG, AError);
    if (!Transform)
        return false;
    const QString NotConverted =
        QStringLiteral("Die Koordinaten lassen sich aus EPSG %1 nicht in geographische Koordinaten umrechnen.")
            .arg(AEPSG);
    if (!std::isfinite(AX) || !std::isfinite(AY)) {
        AError = NotConverted;
        return false;
    }
    proj_errno_reset(Transform);
    const PJ_COORD Out = proj_trans(Transform, PJ_FWD, proj_coord(AX, AY, 0, 0));
    if (proj_errno(Transform) != 0 || !std::isfinite(Out.xy.x) || !std::isfinite(Out.xy.y)
        || std::fabs(Out.xy.x) > 360 || std::fabs(Out.xy.y) > 90) {
        AError = NotConverted;
        return false;
    }
    APoint = {Out.xy.x, Out.xy.y};
    AError.clear();
    return true;
}

bool ZAV_InTK25Area(const TZAV_GeoPoint &APoint)
{
    return APoint.Lat >= AreaSouth && APoint.Lat <= AreaNorth && APoint.Lon >= TK25West && APoint.Lon <= AreaEast;
}

QString ZAV_TK25Number(const TZAV_GeoPoint &APoint)
{
    if (!ZAV_InTK25Area(APoint))
        return QString();
    const int Row = SnappedFloor((TK25North - APoint.Lat) * 10.0);      // rows of 6′
    const int Column = SnappedFloor((APoint.Lon - TK25West) * 6.0) + 1; // columns of 10′
    return QStringLiteral("%1").arg(Row * 100 + Column, 4, 10, QLatin1Char('0'));
}

bool ZAV_IsTK25Number(const QString &ANumber)
{
    if (ANumber.size() != 4)
        return false;
    for (const QChar C : ANumber) {
        if (C < u'0' || C > u'9')
            return false;
    }
    const int Row = ANumber.left(2).toInt();
    const int Column = ANumber.mid(2).toInt();
    // The sheet's centre, moved into the area: a sheet the area only touches at its edge
    // still has a point there, and that point names it only when the sheet truly is one.
    const double Lat = std::clamp(TK25North - (Row + 0.5) / 10.0, AreaSouth, AreaNorth);
    const double Lon = std::clamp(TK25West + (Column - 0.5) / 6.0, TK25West, AreaEast);
    return ZAV_TK25Number({Lon, Lat}) == ANumber;
}

TZAV_TK25Result ZAV_TK25FromCoordinates(int AEPSG, double AX, double AY)
{
    TZAV_TK25Result Result;
    if (!ZAV_ToGeographic(AEPSG, AX, AY, Result.Point, Result.Error))
        return Result;
    Result.Number = ZAV_TK25Number(Result.Point);
    if (Result.Number.isEmpty())
        Result.Error = QStringLiteral("Der Punkt %1 liegt außerhalb Deutschlands: dort gibt es kein Blatt der TK 25.")
                           .arg(ZAV_GeoPointText(Result.Point));
    return Result;
}

QString ZAV_GeoPointText(const TZAV_GeoPoint &APoint)
{
    const QString Lat = FixedNumber(std::fabs(APoint.Lat), 4) + (APoint.Lat < 0 ? QStringLiteral("° S") : QStringLiteral("° N"));
    const QString Lon = FixedNumber(std::fabs(APoint.Lon), 4) + (APoint.Lon < 0 ? QStringLiteral("° W") : QStringLiteral("° O"));
    return Lat + QStringLiteral(", ") + Lon;
}
