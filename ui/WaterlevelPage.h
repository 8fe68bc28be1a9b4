/*
 * Declares the water-level page, a TRecordPage whose overrides supply the groundwater records of a
 * borehole, how each is read, shown, edited, written and deleted, and the hints checked on them.
 * The seven edits are public and are set by the constructor, one per stored column.
 */
#pragma once

#include "RecordPage.h"
#include "ZavProfileLayout.h"

class TZAV_Groundwater;

// The water-level page "Wasserstände".
class TWaterlevelPage : public TRecordPage
{
    Q_OBJECT

public:
    explicit TWaterlevelPage(TZAV3MainForm &AForm);

    // Public, so a row can be filled from a record outside the page's own FillRow.
    void ZAV_WL2LI(TZAV_Groundwater *AWaterlevel, QTreeWidgetItem *AListItem);

    // Null until the constructor adds the fields.
    QLineEdit *edtWLDepth = nullptr;
    QLineEdit *edtWLGWF = nullptr;
    QLineEdit *edtWLGWS = nullptr;
    QLineEdit *edtWLGWV = nullptr;
    QLineEdit *edtWLGWR = nullptr;
    QLineEdit *edtWLDatum = nullptr;
    QLineEdit *edtWLDeltat = nullptr;

protected:
    TQDObjectList *Records(TZAV_Profil *ABorehole) const override;
    void ReadRecords(TZAV_Profil *ABorehole) override;
    void FillRow(TObject *ARecord, QTreeWidgetItem *AItem) override;
    QVariant ColumnValue(const TObject *ARecord, const QString &AColumn) const override;
    void SetColumnValue(TObject *ARecord, const QString &AColumn, const QVariant &AValue) override;
    void DiscardEdits(TObject *ARecord) override;
    QString TableName() const override;
    void WriteRecord(TObject *ARecord, int ALocID, bool AOverwrite) override;
    int AddRecordRow(int ALocID, const QString &APrj_ID) override;
    void DeleteRecordRow(int ALocID, const QString &APrj_ID, const TObject *ARecord) override;
    int RecordID(const TObject *ARecord) const override;
    QString DeleteHeading(const TObject *ARecord) const override;
    // Keeps the index of the marked record in MarkedWaterlevel.
    void MarkRecord(TZavProfileMarks &AMarks, int AIndex) const override { AMarks.MarkedWaterlevel = AIndex; }
    // The hints come from ZAV_CheckWaterlevels on the whole borehole.
    TZAV_Hints RecordHints(const TZAV_Profil &ABorehole) const override { return ZAV_CheckWaterlevels(ABorehole); }
};
