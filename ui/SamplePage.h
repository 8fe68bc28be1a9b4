/*
 * Declares the sample page, which overrides every pure hook of TRecordPage and keeps the two
 * one-line hooks inline. The three edit fields are public and are set by the constructor in tab
 * order.
 */
#pragma once

#include "RecordPage.h"
#include "ZavProfileLayout.h"

class TZAV_Sample;

// The sample page "Proben".
class TSamplePage : public TRecordPage
{
    Q_OBJECT

public:
    explicit TSamplePage(TZAV3MainForm &AForm);

    // Fills one list row from a sample; FillRow forwards to it.
    void ZAV_Sample2LI(TZAV_Sample *ASample, QTreeWidgetItem *AListItem);

    QLineEdit *edtSampleTop = nullptr;
    QLineEdit *edtSampleBottom = nullptr;
    QLineEdit *edtSampleName = nullptr;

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
    // AIndex is the active sample's position in Samples(), as UpdateProfile finds it with IndexOf,
    // and the drawing marks that sample.
    void MarkRecord(TZavProfileMarks &AMarks, int AIndex) const override { AMarks.MarkedSample = AIndex; }
    // UpdateHints shows these results under the list and marks the rows they concern.
    TZAV_Hints RecordHints(const TZAV_Profil &ABorehole) const override { return ZAV_CheckSamples(ABorehole); }
};
