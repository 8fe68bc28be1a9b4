#pragma once

// A small catalogue for the export tests: texts that CSV must quote, NULLs beside zeros,
// layers stored out of depth order with a sublayer, water levels and samples.

#include "DatabaseTestUtil.h"
#include "ZavDateTime.h"

#include <QDateTime>
#include <QString>

// Borehole 1's name: a separator of either kind, quotes, a line break and umlauts.
inline QString TrickyName()
{
    return QStringLiteral("Brunnen \"Süd\"; Feld 3,\nÖstliche Aue");
}

// The remark of the deepest layer, as hostile as the name.
inline QString TrickyRemark()
{
    return QStringLiteral("Kern \"gestaucht\"; siehe Foto,\r\nzweite Zeile");
}

inline QDateTime MeasuredAt()
{
    return QDateTime(QDate(2024, 3, 12), QTime(10, 15));
}

inline QString SqlText(const QString &AText)
{
    QString T = AText;
    T.replace(u'\'', QStringLiteral("''"));
    return u'\'' + T + u'\'';
}

// The catalogue at ADir/export.sqlite; its path.
inline QString MakeExportCatalogue(const QString &ADir)
{
    const QString Path = MakeDatabase(ADir, QStringLiteral("export.sqlite"));
    const QString Days = QString::number(ZavDateTimeToDays(MeasuredAt()), 'g', 17);
    OnFile(Path, {
        QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,KSYS,EPSG,ZCOORDB,HSYS,"
                       "ZCOORDE,BLAND,TK25,BZW,VERTR) VALUES ('ZAVGEN',1,1,%1,'B1',3456789.125,5432109.5,'GK3',31467,0,"
                       "'NN',12.5,'BW','7916','GWM','A')")
            .arg(SqlText(TrickyName())),
        QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',2,1,'Leer')"),
        // Layers out of depth order; the 5 m layer has a sublayer.
        QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT,ERGBEM) "
                       "VALUES ('ZAVGEN',1,1,0,1,0,5.0,'U,t,fs','gr','qw',NULL)"),
        QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT,ERGBEM) "
                       "VALUES ('ZAVGEN',1,2,0,2,0,2.5,'mS,fs2,g','bn','qh','')"),
        QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,ERGBEM) "
                       "VALUES ('ZAVGEN',1,3,0,3,0,12.5,'G,s,u''',%1)")
            .arg(SqlText(TrickyRemark())),
        QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,SART,PETRO) "
                       "VALUES ('ZAVGEN',1,4,0,1,1,'Ls','T,u')"),
        QStringLiteral("INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GWDATUM,GW,GWS,GWZEIT) VALUES ('ZAVGEN',1,1,%1,3.25,0,0)")
            .arg(Days),
        QStringLiteral("INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',1,2)"),
        QStringLiteral("INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES ('ZAVGEN',1,1,'P;1',1.0,1.5)"),
        QStringLiteral("INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME) VALUES ('ZAVGEN',2,1,'ohne Tiefe')"),
    });
    return Path;
}
