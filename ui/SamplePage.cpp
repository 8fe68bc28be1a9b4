/*
 * Fills in the record page's hooks for the samples of the active borehole. The list is the
 * borehole's Samples(), and ReadSamplesFromDB fills it. Each row is filled by ZAV_Sample2LI, and
 * column reads, writes and discards go straight to the TZAV_Sample. Adding and deleting go through
 * DMBorehole, keyed by location, project and RECID. The base page decides when each hook runs
 * (selection change, page leave, the new and delete commands), so this file only maps those calls
 * onto samples; the constructor's three AddField calls fix the panel's rows and tab order.
 */
#include "SamplePage.h"

#include "DMBorehole.h"
#include "MainForm.h"
#include "ZAV_Profil.h"

#include <QLineEdit>
#include <QTreeWidget>

// piSamples is the index that NewRecord checks against the current tab and that ShowRecords
// switches to, so it must be this page's own index in the window.
TSamplePage::TSamplePage(TZAV3MainForm &AForm)
    : TRecordPage(AForm, TZAV3MainForm::piSamples, QStringLiteral("TabSheetSamples"), QStringLiteral("LblSamplesHeader"),
                  QStringLiteral("lvSamples"), QStringLiteral("PanelSampleControls"),
                  QStringLiteral("Proben in Bohrung <%1>"),
                  {QStringLiteral("Bezeichnung"), QStringLiteral("Oberkante [m]"), QStringLiteral("Unterkante [m]")},
                  {150, 120, 120},
                  AForm.NewSample, AForm.DeleteSample)
{
    // Tab order: top, bottom, name.
    edtSampleTop = AddField(QStringLiteral("edtSampleTop"), QStringLiteral("Oberkante [m]"), QStringLiteral("INVZBEG"),
                            TZavFieldKind::Number);
    edtSampleBottom = AddField(QStringLiteral("edtSampleBottom"), QStringLiteral("Unterkante [m]"),
                               QStringLiteral("INVZEND"), TZavFieldKind::Number);
    // Takes as many characters as its column holds once a catalogue is open.
    edtSampleName = AddField(QStringLiteral("edtSampleName"), QStringLiteral("Bezeichnung"), QStringLiteral("INVNAME"),
                             TZavFieldKind::Text);
}

// Returning Samples() makes the base's PageEnter skip its own sample reload for this page, and
// UpdateProfile compares the list's row count with this list's Count().
TQDObjectList *TSamplePage::Records(TZAV_Profil *ABorehole) const
{
    return ABorehole->Samples();
}

// Called by ShowRecords and ReloadRecords only after the list and the active record are cleared,
// because reading replaces the records the rows point to.
void TSamplePage::ReadRecords(TZAV_Profil *ABorehole)
{
    ABorehole->ReadSamplesFromDB(&DMBorehole->QyDynamic, DMBorehole->S3ProbenTablename());
}

// Null sample or item does nothing. The record's address is stored in column 0's UserRole, cast
// through TObject first so that it is the same pointer the base pages deal in.
void TSamplePage::ZAV_Sample2LI(TZAV_Sample *ASample, QTreeWidgetItem *AListItem)
{
    if (!ASample || !AListItem)
        return;
    AListItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(static_cast<TObject *>(ASample))));
    AListItem->setText(0, ASample->Name());
    AListItem->setText(1, DblValueToStr(QStringLiteral("-"), ASample->TopDepth()));
    AListItem->setText(2, DblValueToStr(QStringLiteral("-"), ASample->BottomDepth()));
    AListItem->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    AListItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

// The cast holds because the base only passes records taken from this page's own list or rows.
void TSamplePage::FillRow(TObject *ARecord, QTreeWidgetItem *AItem)
{
    ZAV_Sample2LI(static_cast<TZAV_Sample *>(ARecord), AItem);
}

// ActiveRecordToControls turns this value into field text, and that text is what WriteActiveRecord
// later compares with the typed text to spot edits.
QVariant TSamplePage::ColumnValue(const TObject *ARecord, const QString &AColumn) const
{
    return static_cast<const TZAV_Sample *>(ARecord)->ColumnValue(AColumn);
}

// Called only for the fields whose text changed, just before the write-back; DiscardEdits undoes
// these values when the write is declined or refused.
void TSamplePage::SetColumnValue(TObject *ARecord, const QString &AColumn, const QVariant &AValue)
{
    static_cast<TZAV_Sample *>(ARecord)->SetColumnValue(AColumn, AValue);
}

void TSamplePage::DiscardEdits(TObject *ARecord)
{
    static_cast<TZAV_Sample *>(ARecord)->DiscardEdits();
}

// PageEnter reads this table's column info to limit the text field (INVNAME) to its column's
// length.
QString TSamplePage::TableName() const
{
    return DMBorehole->S3ProbenTablename();
}

// AOverwrite comes from WriteBackAsking and is true when the user chose to write over another
// user's change.
void TSamplePage::WriteRecord(TObject *ARecord, int ALocID, bool AOverwrite)
{
    static_cast<TZAV_Sample *>(ARecord)->UpdateDB(ALocID, &DMBorehole->QyLayers, DMBorehole->S3ProbenTablename(),
                                                  AOverwrite);
}

// The RECID returned here is the one NewRecord selects after ShowRecords has read the list again.
int TSamplePage::AddRecordRow(int ALocID, const QString &APrj_ID)
{
    return DMBorehole->AddSample(ALocID, APrj_ID);
}

// An ekRowDeleted error thrown here is handled by DeleteRecord, which reloads the list and then
// rethrows.
void TSamplePage::DeleteRecordRow(int ALocID, const QString &APrj_ID, const TObject *ARecord)
{
    DMBorehole->DeleteSample(ALocID, APrj_ID, static_cast<const TZAV_Sample *>(ARecord)->RecID());
}

int TSamplePage::RecordID(const TObject *ARecord) const
{
    return static_cast<const TZAV_Sample *>(ARecord)->RecID();
}

QString TSamplePage::DeleteHeading(const TObject *ARecord) const
{
    // Named by its name, else by its depths; as stored, not as typed.
    const auto *Sample = static_cast<const TZAV_Sample *>(ARecord);
    const QString Name = Sample->ColumnValue(QStringLiteral("INVNAME")).toString().trimmed();
    if (!Name.isEmpty())
        return QStringLiteral("Probe „%1“ löschen?").arg(Name);
    // A name of only blanks trims to empty and falls through to here; for example, a stored
    // INVZBEG with a NULL INVZEND gives an empty Bottom, so the "Probe ab … m löschen?" form is
    // chosen.
    const QString Top = DepthText(Sample->ColumnValue(QStringLiteral("INVZBEG")));
    const QString Bottom = DepthText(Sample->ColumnValue(QStringLiteral("INVZEND")));
    if (!Top.isEmpty() && !Bottom.isEmpty())
        return QStringLiteral("Probe von %1 bis %2 m löschen?").arg(Top, Bottom);
    if (!Top.isEmpty())
        return QStringLiteral("Probe ab %1 m löschen?").arg(Top);
    if (!Bottom.isEmpty())
        return QStringLiteral("Probe bis %1 m löschen?").arg(Bottom);
    return QStringLiteral("Probe löschen?");
}
