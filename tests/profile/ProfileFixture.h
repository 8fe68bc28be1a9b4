#pragma once

// Boreholes for the profile tests: in memory for the geometry, in a catalogue made from the
// template for what is read from one.

#include "DatabaseTestUtil.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TTestLayer
{
    double Base;
    QString Petro;
    QString Farbe = QString();
    QString Strat = QString();
};

// A borehole in memory with the layers given, in this order.
inline std::unique_ptr<TZAV_Profil> MakeBorehole(const QList<TTestLayer> &ALayers)
{
    auto B = std::make_unique<TZAV_Profil>();
    B->SetName(QStringLiteral("Testbohrung"));
    B->SetLocID(7);
    for (const TTestLayer &T : ALayers) {
        auto *L = new TZAV_Layer(T.Base);
        L->SetPetro(T.Petro);
        L->SetFarbe(T.Farbe);
        L->SetStrat(T.Strat);
        B->Add(L);
    }
    return B;
}

// ALayers layers of AThickness metres each, codes taken in turn from a few real ones.
inline QList<TTestLayer> EvenLayers(int ACount, double AThickness)
{
    static const char *const Petro[] = {"mS,fs2,g", "U,t,fs", "G,s,u2", "T,u", "^k", "Mu,h", "X,g,s", "^s"};
    QList<TTestLayer> Layers;
    for (int I = 0; I < ACount; ++I)
        Layers.append({(I + 1) * AThickness, QString::fromLatin1(Petro[I % 8]), QStringLiteral("bn"),
                       QStringLiteral("qh")});
    return Layers;
}

// A catalogue at ADir/profile.sqlite with borehole 1 (project "ZAVGEN"; AHeight NULL when
// empty) holding ALayers; its path.
inline QString MakeProfileCatalogue(const QString &ADir, const QList<TTestLayer> &ALayers,
                                    const QString &AHeight = QStringLiteral("312.45"),
                                    const QString &AFinalDepth = QStringLiteral("NULL"))
{
    const QString Path = MakeDatabase(ADir, QStringLiteral("profile.sqlite"));
    QStringList Statements{
        QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,ZCOORDB,HSYS,ZCOORDE) "
                       "VALUES ('ZAVGEN',1,1,'Profilbohrung',%1,'NN',%2)")
            .arg(AHeight.isEmpty() ? QStringLiteral("NULL") : AHeight, AFinalDepth)};
    for (int I = 0; I < ALayers.size(); ++I) {
        const TTestLayer &L = ALayers[I];
        Statements.append(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,"
                                         "FARBE,STRAT) VALUES ('ZAVGEN',1,%1,0,%1,0,%2,'%3','%4','%5')")
                              .arg(I + 1)
                              .arg(L.Base, 0, 'g', 17)
                              .arg(L.Petro, L.Farbe, L.Strat));
    }
    OnFile(Path, Statements);
    return Path;
}

// The built-in dictionary set in use for the whole test program.
inline void UseBuiltinDictionaries()
{
    if (!ZAV_Dictionaries)
        ZAV_Dictionaries = LoadDictionariesFromResource().release();
}
