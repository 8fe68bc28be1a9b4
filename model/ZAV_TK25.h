#pragma once

#include <QString>

// Geographic coordinates in degrees: east longitude and north latitude (WGS 84).
struct TZAV_GeoPoint
{
    double Lon = 0;
    double Lat = 0;
};

// Converts AX/AY of the coordinate reference system EPSG:AEPSG to geographic coordinates
// with PROJ's local database (no network, no grids). X is the easting, or the longitude
// of a geographic system; Y the northing or latitude. False, with a German message in
// AError, when the code is unknown, names no horizontal system, or the point cannot be
// converted.
bool ZAV_ToGeographic(int AEPSG, double AX, double AY, TZAV_GeoPoint &APoint, QString &AError);

// Whether APoint lies in the area the TK 25 sheets of Germany cover: 47.2° to 55.1° N,
// 5° 50′ to 15.1° E. A box round the country, so a point just across a border counts.
bool ZAV_InTK25Area(const TZAV_GeoPoint &APoint);

// The number of the TK 25 sheet holding APoint, four digits ("7916"): the sheets are
// 10′ wide and 6′ high, rows counted from 0 at 56° N, columns from 1 at 5° 50′ E. A point
// on an edge belongs to the sheet south or east of it. Empty outside ZAV_InTK25Area.
QString ZAV_TK25Number(const TZAV_GeoPoint &APoint);

// Whether ANumber, exactly as given, is the number of a sheet ZAV_TK25Number yields for
// some point of the area: four digits, row and column inside the grid ("7221", "0916").
bool ZAV_IsTK25Number(const QString &ANumber);

// The TK 25 sheet of a point given in EPSG:AEPSG: its number, or an empty number and a
// German message saying why there is none.
struct TZAV_TK25Result
{
    QString Number;
    QString Error;
    TZAV_GeoPoint Point; // where the point lies, when it could be converted
};
TZAV_TK25Result ZAV_TK25FromCoordinates(int AEPSG, double AX, double AY);

// A geographic point as text for messages: "48,0600° N, 8,4600° O" in the user's locale.
QString ZAV_GeoPointText(const TZAV_GeoPoint &APoint);
