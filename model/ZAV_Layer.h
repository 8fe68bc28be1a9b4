#pragma once

#include "QDStreamList.h"
#include "ZAV_StoredRow.h"

#include <QString>

class TZavDataSet;
class TZavQuery;

// What layers and sublayers share: the twelve coded description fields and the row
// identifier. The fields hold the codes exactly as typed. A setter marks its column edited:
// a write-back writes the edited columns only, so every other column keeps its stored
// value exactly (a NULL text stays NULL until the user types into it).
class TAbstractZAV_Layer : public TObject
{
    ZAV_OBJECT

public:
    const QString &Strat() const { return FStrat; }
    const QString &Petro() const { return FPetro; }
    const QString &Farbe() const { return FFarbe; }
    const QString &Genese() const { return FGenese; }
    const QString &Zusatz() const { return FZusatz; }
    const QString &ErgBem() const { return FErgBem; }
    const QString &BeschBg() const { return FBeschBg; }
    const QString &BeschBv() const { return FBeschBv; }
    const QString &Gruppe() const { return FGruppe; }
    const QString &KalkGeh() const { return FKalkGeh; }
    const QString &IntGruppe() const { return FIntGruppe; }
    const QString &IntKlasse() const { return FIntKlasse; }
    int RecID() const { return FRecID; }

    void SetStrat(const QString &Value) { SetText(FStrat, u"STRAT", Value); }
    void SetPetro(const QString &Value) { SetText(FPetro, u"PETRO", Value); }
    void SetFarbe(const QString &Value) { SetText(FFarbe, u"FARBE", Value); }
    void SetGenese(const QString &Value) { SetText(FGenese, u"GENESE", Value); }
    void SetZusatz(const QString &Value) { SetText(FZusatz, u"ZUSATZ", Value); }
    void SetErgBem(const QString &Value) { SetText(FErgBem, u"ERGBEM", Value); }
    void SetBeschBg(const QString &Value) { SetText(FBeschBg, u"BESCHBG", Value); }
    void SetBeschBv(const QString &Value) { SetText(FBeschBv, u"BESCHBV", Value); }
    void SetGruppe(const QString &Value) { SetText(FGruppe, u"GRUPPE", Value); }
    void SetKalkGeh(const QString &Value) { SetText(FKalkGeh, u"KALKGEH", Value); }
    void SetIntGruppe(const QString &Value) { SetText(FIntGruppe, u"INTGRUPPE", Value); }
    void SetIntKlasse(const QString &Value) { SetText(FIntKlasse, u"INTKLASSE", Value); }
    void SetRecID(int Value) { FRecID = Value; }

    // Reads the shared columns of the dataset's current row, and keeps the stored values of
    // the columns UpdateDB writes; without a dataset nothing changes.
    virtual void ReadFromDB(TZavDataSet *ADataset);
    // Writes the edited columns into the object's row (PRJ_ID as read, LOCID = ALocID,
    // RECID = RecID) of ATablename; true when exactly one row changed, or when nothing was
    // edited (nothing is written then). An emptied text is written as an empty text. A row
    // another user changed or deleted since it was read is left alone: EDatabaseError
    // ekRowChanged or ekRowDeleted; a row stored twice too: ekOther
    // (TZAV_StoredRow::WriteBack). AOverwrite writes over another user's change.
    virtual bool UpdateDB(int ALocID, TZavQuery *QyLayers, const QString &ATablename, bool AOverwrite = false) = 0;
    // The columns UpdateDB may write.
    virtual QStringList WrittenColumns() const = 0;
    bool Edited() const { return FStoredRow.HasEdits(); }
    // Sets the text field of AColumn (one of the twelve shared columns, or SART of a
    // sublayer), as its setter does.
    void SetColumnText(const QString &AColumn, const QString &AValue);
    // Puts the stored values back into the edited fields and forgets the edits.
    void DiscardEdits();

    // Lime-content class of KalkGeh: "0" (kalkfrei), "++" (k4, k5), "+" (any k) or empty.
    QString GetISOLimeCont() const;

protected:
    TAbstractZAV_Layer() = default;
    // Assigns a text field and marks its column edited.
    void SetText(QString &AField, QStringView AColumn, const QString &AValue);
    // The text field of AColumn; null for a column without one.
    virtual QString *TextField(const QString &AColumn);
    // Puts a stored value back into the field of AColumn, without marking an edit.
    virtual void RestoreColumn(const QString &AColumn, const QVariant &AValue);
    // The stored values of WrittenColumns(), as read.
    TZAV_StoredRow FStoredRow;

private:
    QString FGruppe;
    QString FFarbe;
    QString FIntGruppe;
    QString FBeschBg;
    QString FKalkGeh;
    QString FErgBem;
    QString FIntKlasse;
    QString FGenese;
    QString FStrat;
    QString FBeschBv;
    QString FZusatz;
    QString FPetro;
    int FRecID = 0;
};

// A sublayer: the shared fields and its kind ("Art").
class TZAV_SubLayer : public TAbstractZAV_Layer
{
    ZAV_OBJECT

public:
    TZAV_SubLayer() = default;

    const QString &SArt() const { return FSArt; }
    void SetSArt(const QString &Value) { SetText(FSArt, u"SART", Value); }
    // Kind and petrography in clear text: "<kind>: <petrography>", spaced for display.
    QString CompleteDescription() const { return GetCompleDescription(); }

    void ReadFromDB(TZavDataSet *ADataset) override;
    bool UpdateDB(int ALocID, TZavQuery *QyLayers, const QString &ATablename, bool AOverwrite = false) override;
    QStringList WrittenColumns() const override;

protected:
    QString *TextField(const QString &AColumn) override;

private:
    QString GetCompleDescription() const;

    QString FSArt;
};

// A layer: the depth of its base and top and its owned sublayers.
class TZAV_Layer : public TAbstractZAV_Layer
{
    ZAV_OBJECT

public:
    explicit TZAV_Layer(double ADepth);
    ~TZAV_Layer() override;

    double DepthTo() const { return FDepthTo; }
    double DepthFrom() const { return FDepthFrom; }
    TQDObjectList *SubLayers() const { return FSubLayers; }
    TZAV_SubLayer *SubLayer(int Index) const { return static_cast<TZAV_SubLayer *>(FSubLayers->Items(Index)); }
    void SetDepthTo(double Value);
    void SetDepthFrom(double Value) { FDepthFrom = Value; }

    void ReadFromDB(TZavDataSet *ADataset) override;
    // Writes DEPTHTO and the shared fields where edited; DEPTHFROM is never written. A
    // depth edited to NaN is refused: the layer would vanish from every later read.
    bool UpdateDB(int ALocID, TZavQuery *QyLayers, const QString &ATablename, bool AOverwrite = false) override;
    QStringList WrittenColumns() const override;

protected:
    void RestoreColumn(const QString &AColumn, const QVariant &AValue) override;

private:
    double FDepthTo = 0;
    TQDObjectList *FSubLayers;
    double FDepthFrom = 0;
};
