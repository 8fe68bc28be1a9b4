// What the window does when a write-back finds the row changed or deleted by another user
// since it was read: it says so and lets the user choose between the stored values and the
// typed ones; nothing typed is dropped unless the user chose to reload.

#include "MainForm.h"

#include "DMBorehole.h"
#include "DetailsPage.h"
#include "LayerPage.h"
#include "RecordPage.h"
#include "SamplePage.h"
#include "StartPage.h"
#include "WaterlevelPage.h"
#include "ZAV_Profil.h"
#include "ZavDialogs.h"
#include "ZavFormat.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString BoreholeCount = QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2");

} // namespace

bool TZAV3MainForm::BoreholeStillStored(const QString &APrj_ID, int ALocID)
{
    TZavQuery Query(DMBorehole->ConnBorehole);
    Query.SetSQL(BoreholeCount.arg(DMBorehole->S3Tablename(), BoreholeKeyCondition(APrj_ID, ALocID)));
    Query.Open();
    return Query.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

bool TZAV3MainForm::ReloadBorehole(const QString &APrj_ID, int ALocID)
{
    DMBorehole->QyStamm.Cancel();
    DMBorehole->OpenTblBorehole();
    if (!SelectBorehole(APrj_ID, ALocID))
        return false;
    if (PageControl1->currentIndex() == piDetails)
        TabSheetBHDetails->PageEnter();
    return true;
}

void TZAV3MainForm::ResolveStaleWrite(const EDatabaseError &AError, const QString &APrj_ID, int ALocID,
                                      const QString &AChangedHeading, const std::function<void()> &AReload)
{
    if (!BoreholeStillStored(APrj_ID, ALocID)) {
        ZavDialogs().MessageDlg(this, TZavDialogs::mkWarning,
                                QStringLiteral("Die Bohrung wurde inzwischen von einem anderen Benutzer gelöscht"),
                                QStringLiteral("Die Liste der Bohrungen wird neu gelesen."), TZavDialogs::mbOK);
        // Nothing of the borehole can be written any more: the pages let go of it without
        // the leaving protocol.
        TabSheetSchichten->DropActiveLayer();
        TabSheetWaterlevels->DropActiveRecord();
        TabSheetSamples->DropActiveRecord();
        DMBorehole->QyStamm.Cancel();
        PageControl1->setCurrentIndex(piStart);
        PanelTop->hide();
        DMBorehole->OpenTblBorehole();
        throw EZavCommandStopped(AError.Message());
    }
    // A record deleted or changed in a borehole that is still there: what was typed stays
    // in the fields unless the user wants the stored rows.
    const bool Deleted = AError.Kind() == EDatabaseError::ekRowDeleted;
    if (ZavDialogs().MessageDlg(this, TZavDialogs::mkConfirmation, Deleted ? AError.Message() : AChangedHeading,
                                Deleted ? QStringLiteral("Gespeichert wurde nichts. Die Einträge der Bohrung neu lesen?\n\n"
                                                         "Ja: die gespeicherten Einträge anzeigen; Ihre Eingaben gehen "
                                                         "verloren.\n"
                                                         "Nein: Ihre Eingaben bleiben in den Feldern.")
                                        : QStringLiteral("Gespeichert wurde nichts. Die gespeicherten Werte neu laden?\n\n"
                                                         "Ja: die gespeicherten Werte anzeigen; Ihre Eingaben gehen "
                                                         "verloren.\n"
                                                         "Nein: Ihre Eingaben bleiben in den Feldern."),
                                TZavDialogs::mbYes | TZavDialogs::mbNo)
        == TZavDialogs::mbYes)
        AReload();
    throw EZavCommandStopped(AError.Message());
}

void TZAV3MainForm::ResolveVanishedRecord(const EDatabaseError &AError, const QString &APrj_ID, int ALocID,
                                          const std::function<void()> &AReload)
{
    if (!BoreholeStillStored(APrj_ID, ALocID))
        ResolveStaleWrite(AError, APrj_ID, ALocID, AError.Message(), AReload);
    // Nothing to keep: the page shows what is stored now, then the message says why.
    AReload();
    throw AError;
}
