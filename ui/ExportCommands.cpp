// The window's commands that take records out: the layer record sheet, the drawn profile
// and the CSV tables.

#include "MainForm.h"

#include "DMBorehole.h"
#include "ExportDialog.h"
#include "StartPage.h"
#include "ZAV_Profil.h"
#include "ZavCsvExport.h"
#include "ZavDialogs.h"
#include "ZavLayerSheet.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QStatusBar>

namespace {

// A wait cursor while it lives.
class TBusy
{
public:
    // The cursor is restored when the object leaves its scope, also when an exception passes
    // through.
    TBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QGuiApplication::restoreOverrideCursor(); }
};

// LocID and Prj_ID together are the key by which the writers below read the borehole.
TZavBoreholeKey KeyOf(const TZAV_Profil &ABorehole)
{
    return {ABorehole.LocID(), ABorehole.Prj_ID()};
}

// In a file name for a borehole whose name leaves nothing usable.
QString FallbackName(const TZavBoreholeKey &AKey)
{
    // For example, LocID 17 gives "Bohrung 17".
    return QStringLiteral("Bohrung %1").arg(AKey.LocID);
}

} // namespace

void TZAV3MainForm::PrintLayerSheetExecute(QObject *)
{
    // Edits of a shown page are written first, so the sheet holds them.
    const TZAV_Profil *Borehole = BoreholeToWorkOn();
    // A null result ends the command without a message.
    if (!Borehole)
        return;
    const TZavBoreholeKey Key = KeyOf(*Borehole);
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Schichtenverzeichnis speichern");
    Request.Filters = {QStringLiteral("PDF-Dokument (*.pdf)")};
    Request.DefaultSuffix = QStringLiteral("pdf");
    Request.ConfirmOverwrite = true;
    // The suggested file name goes into Directory, so the save dialog opens in the suggested
    // folder with that name filled in.
    Request.Directory = QDir(SuggestedFolder())
                            .filePath(ZavSuggestedFileName(QStringLiteral("Schichtenverzeichnis"), Borehole->Name(),
                                                           FallbackName(Key), QStringLiteral("pdf")));
    const QString Path = ZavDialogs().GetSaveFileName(this, Request);
    // An empty path means the dialog was cancelled; ZavMayWriteFile refuses the open catalogue's
    // file and shows its own message.
    if (Path.isEmpty() || !ZavMayWriteFile(this, Path))
        return;
    int Pages = 0;
    {
        // The wait cursor covers only the writing, so it is gone before the status message
        // appears.
        const TBusy Busy;
        Pages = WriteLayerSheetFile(*DMBorehole, Key, Path);
    }
    // For example, 1 gives "1 Seite" and 3 gives "3 Seiten".
    statusBar()->showMessage(QStringLiteral("Schichtenverzeichnis mit %1 %2 geschrieben: %3")
                                 .arg(Pages)
                                 .arg(Pages == 1 ? QStringLiteral("Seite") : QStringLiteral("Seiten"),
                                      QDir::toNativeSeparators(Path)));
}

void TZAV3MainForm::ExportProfileExecute(QObject *)
{
    // Edits of a shown page are written first, so the drawing holds them.
    const TZAV_Profil *Borehole = BoreholeToWorkOn();
    if (!Borehole)
        return;
    const TZavBoreholeKey Key = KeyOf(*Borehole);
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Profil exportieren");
    Request.Filters = {QStringLiteral("PDF-Dokument (*.pdf)"), QStringLiteral("SVG-Grafik (*.svg)"),
                       QStringLiteral("PNG-Bild (*.png)")};
    Request.DefaultSuffix = QStringLiteral("pdf");
    Request.ConfirmOverwrite = true;
    Request.Directory = QDir(SuggestedFolder())
                            .filePath(ZavSuggestedFileName(QStringLiteral("Profil"), Borehole->Name(),
                                                           FallbackName(Key), QStringLiteral("pdf")));
    const QString Path = ZavDialogs().GetSaveFileName(this, Request);
    if (Path.isEmpty() || !ZavMayWriteFile(this, Path))
        return;
    // The format is taken from the path's ending, not from the filter chosen in the dialog, so a
    // typed name with another ending stops here before anything is written.
    if (!ProfileFormatOfPath(Path)) {
        ZavDialogs().MessageDlg(this, TZavDialogs::mkError, QStringLiteral("Das Profil wurde nicht geschrieben"),
                                QStringLiteral("„%1“ hat keine der Endungen .pdf, .svg oder .png, an denen das Format "
                                               "zu erkennen ist.")
                                    .arg(QDir::toNativeSeparators(Path)),
                                TZavDialogs::mbOK);
        return;
    }
    // A user's table with lines it cannot read still draws, with those lines named.
    QStringList Skipped;
    // Skipped collects the table lines that could not be read; they are reported only after the
    // file has been written.
    const TZavSignatureTable Table = TZavSignatureTable::Load(&Skipped);
    {
        const TBusy Busy;
        // The record is read after the dialogs, inside the busy scope, so it reflects the
        // catalogue as it is at the moment of writing.
        const TZavProfileRecord Record = ReadProfileRecord(*DMBorehole, Key.LocID, Key.Prj_ID);
        WriteProfileFile(Record.Drawn(), Table, 100, Path);
    }
    statusBar()->showMessage(QStringLiteral("Profil geschrieben: %1").arg(QDir::toNativeSeparators(Path)));
    if (!Skipped.isEmpty())
        ZavDialogs().MessageDlg(this, TZavDialogs::mkWarning,
                                QStringLiteral("Die Zeichentabelle enthält Zeilen, die nicht gelesen werden konnten"),
                                Skipped.join(u'\n'), TZavDialogs::mbOK);
}

void TZAV3MainForm::ExportBoreholesExecute(QObject *)
{
    // The database is checked again after BoreholeToWorkOn(true), which runs between the two
    // checks.
    if (!DatabaseOpen())
        return;
    const TZAV_Profil *Borehole = BoreholeToWorkOn(true);
    if (!DatabaseOpen())
        return;
    // The separator and decimal mark follow the current locale.
    TZavCsvFormat Format = TZavCsvFormat::ForLocale(QLocale());
    // The window's CSV is for spreadsheets: no text of a catalogue may run as a formula.
    Format.GuardFormulas = true;
    TExportDialog Dialog(this, Format, Borehole != nullptr, Borehole ? Borehole->Name() : QString());
    if (ZavDialogs().ExecDialog(&Dialog) != QDialog::Accepted)
        return;
    Dialog.NoteChoice();
    const TZavExportKind Kind = Dialog.Kind();
    std::optional<TZavBoreholeKey> Only;
    // A single borehole is exported only when the dialog asks for it and one is selected;
    // otherwise Only stays empty and every borehole goes out.
    if (Dialog.OnlySelected() && Borehole)
        Only = KeyOf(*Borehole);

    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("CSV-Datei speichern");
    Request.Filters = {QStringLiteral("CSV-Datei (*.csv)")};
    Request.DefaultSuffix = QStringLiteral("csv");
    Request.ConfirmOverwrite = true;
    // The first word of the table's caption becomes the file name's prefix.
    const QString Prefix = ExportKindCaption(Kind).section(u' ', 0, 0);
    // A borehole's name is used only when a single borehole is exported; otherwise the name holds
    // just the prefix and ".csv".
    Request.Directory =
        QDir(TExportDialog::StartFolder(SuggestedFolder()))
            .filePath(Only ? ZavSuggestedFileName(Prefix, Borehole->Name(), FallbackName(*Only), QStringLiteral("csv"))
                           : ZavSuggestedFileName(Prefix, QString(), QString(), QStringLiteral("csv")));
    const QString Path = ZavDialogs().GetSaveFileName(this, Request);
    if (Path.isEmpty() || !ZavMayWriteFile(this, Path))
        return;
    // The folder is noted once the path is accepted, before the file is written.
    TExportDialog::NoteFolder(Path);
    qint64 Rows = 0;
    {
        const TBusy Busy;
        Rows = ExportCsvFile(*DMBorehole, Kind, Format, Path, Only);
    }
    // As with pages, "Zeile" is used only for exactly one row.
    statusBar()->showMessage(QStringLiteral("%1: %2 %3 exportiert nach %4")
                                 .arg(ExportKindCaption(Kind))
                                 .arg(Rows)
                                 .arg(Rows == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"),
                                      QDir::toNativeSeparators(Path)));
}
