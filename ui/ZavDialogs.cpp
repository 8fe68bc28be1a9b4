/*
 * Provides the process-wide dialog service. ZavDialogs returns the installed TZavDialogs, creating
 * the Qt-based one on first use. SetZavDialogs replaces it, so another implementation receives
 * every message, file, input and progress request. TQtDialogs runs each request as a modal Qt
 * dialog with exec, mapping the caller's button flags to Qt standard buttons and the clicked one
 * back. InstallGermanQtTranslations loads Qt's own German strings once.
 */
#include "ZavDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTranslator>

namespace {

// The Qt implementation: Qt's own dialogs, German through the translations loaded at start.
class TQtDialogs : public TZavDialogs
{
public:
    // Returns an empty text when cancelled or when nothing is chosen. The dialog asks before
    // overwriting only when ConfirmOverwrite is set.
    QString GetSaveFileName(QWidget *AParent, const TFileRequest &ARequest) override
    {
        QFileDialog Dialog(AParent, ARequest.Caption, ARequest.Directory);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        Dialog.setNameFilters(ARequest.Filters);
        Dialog.setDefaultSuffix(ARequest.DefaultSuffix);
        Dialog.setOption(QFileDialog::DontConfirmOverwrite, !ARequest.ConfirmOverwrite);
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return QString();
        return Dialog.selectedFiles().constFirst();
    }

    QString GetOpenFileName(QWidget *AParent, const TFileRequest &ARequest) override
    {
        // ExistingFile lets only a file that exists be chosen; an empty text means none.
        QFileDialog Dialog(AParent, ARequest.Caption, ARequest.Directory);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setFileMode(QFileDialog::ExistingFile);
        Dialog.setNameFilters(ARequest.Filters);
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return QString();
        return Dialog.selectedFiles().constFirst();
    }

    TButton MessageDlg(QWidget *AParent, TMsgKind AKind, const QString &AHeading, const QString &AText,
                       int AButtons) override
    {
        // AKind indexes this table directly, so TMsgKind must run from 0 in this order of icons.
        static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical, QMessageBox::Question};
        QMessageBox Box(Icons[AKind], QStringLiteral("Zavrex"), AHeading, QMessageBox::NoButton, AParent);
        // Headings like "<B 1> löschen?" and engine messages are text, not markup.
        Box.setTextFormat(Qt::PlainText);
        // Task-style: the heading is the main instruction, the text explains it.
        if (!AText.isEmpty())
            Box.setInformativeText(QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(AText.toHtmlEscaped()));
        // Qt's standard buttons give the platform's order and roles; the captions are ours.
        const struct
        {
            TButton Ours;
            QMessageBox::StandardButton Qts;
            const char16_t *Caption; // empty: Qt's own
        } Map[] = {{mbYes, QMessageBox::Yes, u""},
                   {mbNo, QMessageBox::No, u""},
                   {mbOK, QMessageBox::Ok, u""},
                   {mbRetry, QMessageBox::Retry, u"Erneut versuchen"},
                   {mbReload, QMessageBox::Reset, u"Neu laden"},
                   {mbOverwrite, QMessageBox::Save, u"Trotzdem speichern"},
                   {mbDiscard, QMessageBox::Discard, u"Änderungen verwerfen"},
                   {mbCancel, QMessageBox::Cancel, u"Abbrechen"}};
        // A button is added for each flag set in AButtons, in the order of Map; Qt then places
        // them by role.
        for (const auto &B : Map) {
            if (AButtons & B.Ours) {
                QPushButton *Button = Box.addButton(B.Qts);
                if (*B.Caption)
                    Button->setText(QString::fromUtf16(B.Caption));
            }
        }
        // With no flag at all, a lone OK button lets the box be closed.
        if (AButtons == mbNone)
            Box.addButton(QMessageBox::Ok);
        Box.exec();
        // Closing without a click gives no standard button, which matches no entry, so the result
        // is mbNone.
        const QMessageBox::StandardButton Chosen = Box.standardButton(Box.clickedButton());
        for (const auto &B : Map) {
            if (Chosen == B.Qts)
                return B.Ours;
        }
        return mbNone;
    }

    int ExecDialog(QDialog *ADialog) override { return ADialog->exec(); }

    class TQtProgress : public TProgress
    {
    public:
        // The range is 0 to 1 until the first Step sets the maximum. The dialog appears only once
        // the work has taken 300 ms.
        TQtProgress(QWidget *AParent, const QString &ACaption)
            : FDialog(ACaption, QStringLiteral("Abbrechen"), 0, 1, AParent)
        {
            FDialog.setWindowTitle(QStringLiteral("Zavrex"));
            FDialog.setWindowModality(Qt::WindowModal);
            FDialog.setMinimumDuration(300);
        }
        bool Step(const QString &ALabel, int AValue, int AMaximum) override
        {
            // The maximum is set before the value so AValue is not clipped to the old range.
            FDialog.setMaximum(AMaximum);
            if (!ALabel.isEmpty())
                FDialog.setLabelText(ALabel);
            FDialog.setValue(AValue); // a modal progress dialog lets the events through here
            // False from the moment Abbrechen is pressed; the caller is expected to stop.
            return !FDialog.wasCanceled();
        }

    private:
        QProgressDialog FDialog;
    };

    // The dialog lives exactly as long as the returned object.
    std::unique_ptr<TProgress> BeginProgress(QWidget *AParent, const QString &ACaption) override
    {
        return std::make_unique<TQtProgress>(AParent, ACaption);
    }

    // AValue is both the preset text and the result; it stays unchanged when cancelled.
    bool InputQuery(QWidget *AParent, const QString &ACaption, const QString &APrompt, QString &AValue) override
    {
        bool Ok = false;
        const QString Text = QInputDialog::getText(AParent, ACaption, APrompt, QLineEdit::Normal, AValue, &Ok);
        if (Ok)
            AValue = Text;
        return Ok;
    }

    // As InputQuery, with the typed characters masked.
    bool PasswordQuery(QWidget *AParent, const QString &ACaption, const QString &APrompt, QString &AValue) override
    {
        bool Ok = false;
        const QString Text = QInputDialog::getText(AParent, ACaption, APrompt, QLineEdit::Password, AValue, &Ok);
        if (Ok)
            AValue = Text;
        return Ok;
    }
};

std::unique_ptr<TZavDialogs> &Current()
{
    // Function-local, so it is created on the first call and lives until program exit.
    static std::unique_ptr<TZavDialogs> Dialogs;
    return Dialogs;
}

} // namespace

TZavDialogs &ZavDialogs()
{
    std::unique_ptr<TZavDialogs> &Dialogs = Current();
    if (!Dialogs)
        Dialogs = std::make_unique<TQtDialogs>();
    return *Dialogs;
}

void SetZavDialogs(std::unique_ptr<TZavDialogs> ADialogs)
{
    // Passing null makes the next ZavDialogs call create the Qt implementation again.
    Current() = std::move(ADialogs);
}

void ShowErrorMessage(QWidget *AParent, const QString &AHeading, const QString &AText)
{
    ZavDialogs().MessageDlg(AParent, TZavDialogs::mkError, AHeading, AText, TZavDialogs::mbOK);
}

bool InstallGermanQtTranslations()
{
    // After a successful load, each later call returns true without loading again. After a failed
    // load it stays null, so the next call tries again.
    static QTranslator *Installed = nullptr;
    if (Installed)
        return true;
    // Parented to the application instance, which owns it once released below.
    auto Translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!Translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    Installed = Translator.release();
    return QCoreApplication::installTranslator(Installed);
}
