/*
 * Binds the shared record page to the groundwater records of a borehole. The constructor hands
 * TRecordPage the page's object names, seven column headings with their widths, and the main
 * form's new and delete commands. It then adds one edit per stored column with its kind. Each
 * override casts the TObject record it receives to TZAV_Groundwater and forwards the work to that
 * record or to DMBorehole. That work covers reading, column values, discarding edits, writes,
 * deletion and record IDs, each against the table named by S3GrundWTablename.
 */
#include "WaterlevelPage.h"

#include "DMBorehole.h"
#include "MainForm.h"
#include "ZAV_Profil.h"

#include <QLineEdit>
#include <QTreeWidget>

// Headings and widths pair by position, seven of each, in the order of the fields added below and
// of the row's columns.
TWaterlevelPage::TWaterlevelPage(TZAV3MainForm &AForm)
    : TRecordPage(AForm, TZAV3MainForm::piWaterlevels, QStringLiteral("TabSheetWaterlevels"),
                  QStringLiteral("LblWaterlevelsHeader"), QStringLiteral("lvWaterlevels"),
                  QStringLiteral("PanelWLControls"), QStringLiteral("Wasserstände in Bohrung <%1>"),
                  {QStringLiteral("Angetroffen [m]"), QStringLiteral("Abgefallen auf [m]"),
                   QStringLiteral("Angestiegen auf [m]"), QStringLiteral("Versickert bei [m]"),
                   QStringLiteral("Ruhewasserstand [m]"), QStringLiteral("Datum"),
                   QStringLiteral("Zeitdifferenz [h]")},
                  {120, 120, 140, 150, 120, 130, 100}, AForm.NewWaterlevel, AForm.DeleteWaterlevel)
{
    using K = TZavFieldKind;
    // Each call names the edit, its caption, the stored column it edits and the kind ReadField and
    // FieldText apply to its text.
    edtWLDepth = AddField(QStringLiteral("edtWLDepth"), QStringLiteral("Angetroffen [m]"), QStringLiteral("GW"), K::Number);
    edtWLGWF = AddField(QStringLiteral("edtWLGWF"), QStringLiteral("Abgefallen auf [m]"), QStringLiteral("GWF"), K::Number);
    edtWLGWS = AddField(QStringLiteral("edtWLGWS"), QStringLiteral("Angestiegen auf [m]"), QStringLiteral("GWS"), K::Number);
    edtWLGWV = AddField(QStringLiteral("edtWLGWV"), QStringLiteral("Versickert bei [m]"), QStringLiteral("GWV"), K::Number);
    edtWLGWR = AddField(QStringLiteral("edtWLGWR"), QStringLiteral("Ruhewasserstand [m]"), QStringLiteral("GWR"), K::Number);
    edtWLDatum = AddField(QStringLiteral("edtWLDatum"), QStringLiteral("Datum"), QStringLiteral("GWDATUM"), K::Date);
    edtWLDeltat =
        AddField(QStringLiteral("edtWLDeltat"), QStringLiteral("Zeitdifferenz [h]"), QStringLiteral("GWZEIT"), K::Integer);
}

// The borehole's own list, filled by ReadRecords.
TQDObjectList *TWaterlevelPage::Records(TZAV_Profil *ABorehole) const
{
    return ABorehole->Waterlevels();
}

void TWaterlevelPage::ReadRecords(TZAV_Profil *ABorehole)
{
    // Reads through QyDynamic from the water-level table.
    ABorehole->ReadWaterlevelsFromDB(&DMBorehole->QyDynamic, DMBorehole->S3GrundWTablename());
}

// Does nothing when either argument is null.
void TWaterlevelPage::ZAV_WL2LI(TZAV_Groundwater *AWaterlevel, QTreeWidgetItem *AListItem)
{
    if (!AWaterlevel || !AListItem)
        return;
    // The record is stored as a void* of its TObject base, so a reader must cast back to TObject*
    // before casting on.
    AListItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(static_cast<TObject *>(AWaterlevel))));
    // The columns as stored: a date before 1900 or a time difference of 0 shows too.
    static const TZavFieldKind Kinds[] = {TZavFieldKind::Number, TZavFieldKind::Number, TZavFieldKind::Number,
                                          TZavFieldKind::Number, TZavFieldKind::Number, TZavFieldKind::Date,
                                          TZavFieldKind::Integer};
    // The loop takes the first seven of WrittenColumns in order, matching Kinds and the headings;
    // the list must hold at least seven.
    const QStringList &Columns = TZAV_Groundwater::WrittenColumns();
    for (int I = 0; I < 7; ++I) {
        const QString Text = FieldText(Kinds[I], AWaterlevel->ColumnValue(Columns[I]));
        // A NULL value shows as "-". For example, a water level with no GWS shows "-" in the third
        // column.
        AListItem->setText(I, Text.isEmpty() ? QStringLiteral("-") : Text);
        // Column 5, the date, keeps the default alignment; the six numeric columns align right.
        if (I != 5)
            AListItem->setTextAlignment(I, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TWaterlevelPage::FillRow(TObject *ARecord, QTreeWidgetItem *AItem)
{
    ZAV_WL2LI(static_cast<TZAV_Groundwater *>(ARecord), AItem);
}

QVariant TWaterlevelPage::ColumnValue(const TObject *ARecord, const QString &AColumn) const
{
    return static_cast<const TZAV_Groundwater *>(ARecord)->ColumnValue(AColumn);
}

void TWaterlevelPage::SetColumnValue(TObject *ARecord, const QString &AColumn, const QVariant &AValue)
{
    static_cast<TZAV_Groundwater *>(ARecord)->SetColumnValue(AColumn, AValue);
}

void TWaterlevelPage::DiscardEdits(TObject *ARecord)
{
    static_cast<TZAV_Groundwater *>(ARecord)->DiscardEdits();
}

QString TWaterlevelPage::TableName() const
{
    return DMBorehole->S3GrundWTablename();
}

void TWaterlevelPage::WriteRecord(TObject *ARecord, int ALocID, bool AOverwrite)
{
    // Writes through QyLayers; AOverwrite is passed on unchanged.
    static_cast<TZAV_Groundwater *>(ARecord)->UpdateDB(ALocID, &DMBorehole->QyLayers, DMBorehole->S3GrundWTablename(),
                                                      AOverwrite);
}

int TWaterlevelPage::AddRecordRow(int ALocID, const QString &APrj_ID)
{
    return DMBorehole->AddWaterlevel(ALocID, APrj_ID);
}

void TWaterlevelPage::DeleteRecordRow(int ALocID, const QString &APrj_ID, const TObject *ARecord)
{
    // The row is found by borehole and the record's RecID.
    DMBorehole->DeleteWaterlevel(ALocID, APrj_ID, static_cast<const TZAV_Groundwater *>(ARecord)->RecID());
}

int TWaterlevelPage::RecordID(const TObject *ARecord) const
{
    return static_cast<const TZAV_Groundwater *>(ARecord)->RecID();
}

QString TWaterlevelPage::DeleteHeading(const TObject *ARecord) const
{
    // Named by where the water was met and when; as stored, not as typed.
    const auto *Waterlevel = static_cast<const TZAV_Groundwater *>(ARecord);
    const QString Depth = DepthText(Waterlevel->ColumnValue(QStringLiteral("GW")));
    const QString Date = FieldText(TZavFieldKind::Date, Waterlevel->ColumnValue(QStringLiteral("GWDATUM")));
    QString Name = QStringLiteral("Wasserstand");
    if (!Depth.isEmpty())
        Name += QStringLiteral(" bei %1 m").arg(Depth);
    if (!Date.isEmpty())
        Name += QStringLiteral(" vom %1").arg(Date);
    // With neither a depth nor a date, the heading is "Wasserstand löschen?".
    return QStringLiteral("%1 löschen?").arg(Name);
}
