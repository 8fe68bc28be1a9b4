#pragma once

#include "QDStreamList.h"
#include "ZAV_StoredRow.h"

#include <QString>

class TZavDataSet;
class TZavQuery;

// Missing values: depths and levels NaN, a date 0, a time difference -1 and a sample name
// empty. They read from NULL into these forms, and a setter given one of them stores NULL.
// A setter marks its column edited: a write-back writes the edited columns only, so every
// other column keeps its stored value exactly. SetColumnValue gives a column the exact value
// to store (a null QVariant for NULL), also one that looks like a missing form, such as a
// time difference of -1 that the user typed.

// One water-level observation of a borehole. Depths in metres below the start point.
class TZAV_Groundwater : public TObject
{
    ZAV_OBJECT

public:
    TZAV_Groundwater() = default;

    double Depth() const { return FDepth; }
    double GWF() const { return FGWF; }
    double GWS() const { return FGWS; }
    double GWV() const { return FGWV; }
    double GWR() const { return FGWR; }
    // Days since 30 December 1899, the fraction the time of day.
    double DateMeasured() const { return FDateMeasured; }
    int DeltaTime() const { return FDeltaTime; }
    int RecID() const { return FRecID; }

    // A date of 0 (or NaN) stores NULL; a date before 1900 is negative and a date.
    void SetDateMeasured(double Value);
    void SetDepth(double Value);
    void SetGWS(double Value);
    void SetGWV(double Value);
    void SetGWF(double Value);
    void SetGWR(double Value);
    // -1 stores NULL.
    void SetDeltaTime(int Value);
    void SetRecID(int Value) { FRecID = Value; }

    // The columns a write-back may write: GW, GWF, GWS, GWV, GWR, GWDATUM, GWZEIT.
    static const QStringList &WrittenColumns();
    void SetColumnValue(const QString &AColumn, const QVariant &AValue);
    // The value of a written column as it stands: edited, else as read, else of the field.
    QVariant ColumnValue(const QString &AColumn) const;
    bool Edited() const { return FStoredRow.HasEdits(); }
    // Puts the stored values back into the edited fields and forgets the edits.
    void DiscardEdits();

    virtual void ReadFromDB(TZavDataSet *ADataset);
    // Writes the edited columns into the row read (PRJ_ID as read, LOCID = ALocID, RECID =
    // RecID); true when exactly one row changed, or when nothing was edited (nothing is
    // written then). A row another user changed or deleted since it was read is left
    // alone: EDatabaseError ekRowChanged or ekRowDeleted; a row stored twice too: ekOther
    // (TZAV_StoredRow::WriteBack). AOverwrite writes over another user's change.
    virtual bool UpdateDB(int ALocID, TZavQuery *AQuery, const QString &ATablename, bool AOverwrite = false);

private:
    // The field of a depth or level column (GW, GWF, GWS, GWV, GWR); null for another.
    double *LevelField(const QString &AColumn);

    TZAV_StoredRow FStoredRow; // the written columns as read
    double FDateMeasured = 0;
    double FDepth = 0;
    double FGWS = 0;
    double FGWV = 0;
    double FGWF = 0;
    double FGWR = 0;
    int FDeltaTime = 0;
    int FRecID = 0;
};

// One sample of a borehole, its top and bottom in metres below the start point.
class TZAV_Sample : public TObject
{
    ZAV_OBJECT

public:
    TZAV_Sample() = default;

    double BottomDepth() const { return FBottomDepth; }
    double TopDepth() const { return FTopDepth; }
    const QString &Name() const { return FName; }
    int RecID() const { return FRecID; }

    // An empty name stores NULL.
    void SetName(const QString &Value);
    void SetBottomDepth(double Value);
    void SetTopDepth(double Value);
    void SetRecID(int Value) { FRecID = Value; }

    // The columns a write-back may write: INVZBEG, INVZEND, INVNAME.
    static const QStringList &WrittenColumns();
    void SetColumnValue(const QString &AColumn, const QVariant &AValue);
    QVariant ColumnValue(const QString &AColumn) const;
    bool Edited() const { return FStoredRow.HasEdits(); }
    // Puts the stored values back into the edited fields and forgets the edits.
    void DiscardEdits();

    virtual void ReadFromDB(TZavDataSet *ADataset);
    // As TZAV_Groundwater::UpdateDB.
    virtual bool UpdateDB(int ALocID, TZavQuery *AQuery, const QString &ATablename, bool AOverwrite = false);

private:
    TZAV_StoredRow FStoredRow;
    QString FName;
    double FBottomDepth = 0;
    double FTopDepth = 0;
    int FRecID = 0;
};
