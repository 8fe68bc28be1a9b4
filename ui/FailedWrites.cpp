// What the window does when a write-back of typed values fails: another user changed or
// deleted the row since it was read, or the catalogue could not take the write (locked,
// read-only, disk full, server gone). The user is told and chooses how to go on; nothing
// typed is dropped unless the user chose so.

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

bool TZAV3MainForm::ResolveStaleWrite(const EDatabaseError &AError, const QString &APrj_ID, int ALocID,
                                      const QString &AChangedHeading, const std::function<void()> &AReload,
                                      bool AOfferOverwrite)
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
    // in the fields unless the user wants the stored rows, or writes over the change.
    const bool Deleted = AError.Kind() == EDatabaseError::ekRowDeleted;
    const bool Overwrite = AOfferOverwrite && !Deleted;
    QString Text = Deleted ? QStringLiteral("Gespeichert wurde nichts.\n\n"
                                            "Neu laden: die gespeicherten Einträge anzeigen; Ihre Eingaben gehen verloren.\n")
                           : QStringLiteral("Gespeichert wurde nichts.\n\n"
                                            "Neu laden: die gespeicherten Werte anzeigen; Ihre Eingaben gehen verloren.\n");
    if (Overwrite)
        Text += QStringLiteral("Trotzdem speichern: Ihre Eingaben überschreiben die Änderung des anderen Benutzers.\n");
    Text += QStringLiteral("Abbrechen: Ihre Eingaben bleiben in den Feldern, für später.");
    const TZavDialogs::TButton Chosen =
        ZavDialogs().MessageDlg(this, TZavDialogs::mkConfirmation, Deleted ? AError.Message() : AChangedHeading, Text,
                                TZavDialogs::mbReload | (Overwrite ? TZavDialogs::mbOverwrite : 0) | TZavDialogs::mbCancel);
    if (Chosen == TZavDialogs::mbOverwrite && Overwrite)
        return true;
    if (Chosen == TZavDialogs::mbReload)
        AReload();
    throw EZavCommandStopped(AError.Message());
}

bool TZAV3MainForm::AskFailedWrite(const EDatabaseError &AError)
{
    const TZavDialogs::TButton Chosen = ZavDialogs().MessageDlg(
        this, TZavDialogs::mkError, QStringLiteral("Die Eingaben konnten nicht gespeichert werden"),
        AError.Message()
            + QStringLiteral("\n\nErneut versuchen: noch einmal speichern.\n"
                             "Änderungen verwerfen: ohne Speichern weiter; Ihre Eingaben gehen verloren.\n"
                             "Abbrechen: hierbleiben; Ihre Eingaben bleiben in den Feldern."),
        TZavDialogs::mbRetry | TZavDialogs::mbDiscard | TZavDialogs::mbCancel);
    if (Chosen == TZavDialogs::mbRetry)
        return true;
    if (Chosen == TZavDialogs::mbDiscard)
        return false;
    throw EZavCommandStopped(AError.Message());
}

bool TZAV3MainForm::WriteBackAsking(const std::function<void(bool)> &AWrite, const QString &APrj_ID, int ALocID,
                                    const QString &AChangedHeading, const std::function<void()> &AReload)
{
    // Nothing can be typed into a catalogue for looking only; whatever got into a record
    // is not tried against it.
    if (CatalogueReadOnly())
        return false;
    bool Overwrite = false;
    for (;;) {
        try {
            AWrite(Overwrite);
            return true;
        } catch (const EDatabaseError &E) {
            switch (E.Kind()) {
            case EDatabaseError::ekValueRefused:
                throw;
            case EDatabaseError::ekRowChanged:
            case EDatabaseError::ekRowDeleted:
                Overwrite = ResolveStaleWrite(E, APrj_ID, ALocID, AChangedHeading.isEmpty() ? E.Message() : AChangedHeading,
                                              AReload, true);
                break;
            default:
                if (!AskFailedWrite(E))
                    return false;
                break;
            }
        }
    }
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
