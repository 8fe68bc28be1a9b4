/*
 * Builds the export dialog and the helpers around the window's file saving. After the dialog has
 * run, its choices are read through Kind and OnlySelected. NoteChoice and NoteFolder store the
 * table and the folder in the settings, and the next dialog's constructor and StartFolder read
 * them back. ZavMayWriteFile guards each write against replacing the open catalogue or a file
 * being read, and ZavSuggestedFileName turns a prefix and a borehole name into a name that file
 * systems accept.
 */
#include "ExportDialog.h"

#include "AppSettings.h"
#include "DMBorehole.h"
#include "ZavDialogs.h"
#include "ZavSafeFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

TExportDialog::TExportDialog(QWidget *AParent, const TZavCsvFormat &AFormat, bool ASelected,
                             const QString &ASelectedName)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Bohrungen exportieren"));

    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    cmbExportKind = new QComboBox(this);
    cmbExportKind->setObjectName(QStringLiteral("cmbExportKind"));
    // Each item carries its kind as int data, which Kind() turns back into the enum.
    for (TZavExportKind K : {TZavExportKind::Boreholes, TZavExportKind::Layers, TZavExportKind::Waterlevels,
                             TZavExportKind::Samples})
        cmbExportKind->addItem(ExportKindCaption(K), int(K));
    // A name this version does not know (a later one wrote it) leaves the first table.
    if (const std::optional<TZavExportKind> Last = ExportKindFromName(LastExportTable()))
        cmbExportKind->setCurrentIndex(std::max(0, cmbExportKind->findData(int(*Last))));
    auto *KindCaption = new QLabel(QStringLiteral("&Inhalt"), this);
    KindCaption->setBuddy(cmbExportKind);
    Form->addRow(KindCaption, cmbExportKind);

    auto *Scope = new QWidget(this);
    auto *ScopeLayout = new QVBoxLayout(Scope);
    ScopeLayout->setContentsMargins(0, 0, 0, 0);
    rbExportAll = new QRadioButton(QStringLiteral("&alle Bohrungen des Katalogs"), Scope);
    rbExportAll->setObjectName(QStringLiteral("rbExportAll"));
    rbExportSelected = new QRadioButton(Scope);
    rbExportSelected->setObjectName(QStringLiteral("rbExportSelected"));
    // A long or many-lined name must not stretch the dialog past the screen.
    QString Shown = ASelectedName.simplified();
    // For example, an 80-character name keeps its first 59 characters, with trailing blanks
    // trimmed, plus an ellipsis, so it is at most 60 characters long.
    if (Shown.size() > 60)
        Shown = Shown.left(59).trimmed() + u'…';
    rbExportSelected->setText(ASelected ? QStringLiteral("nur die markierte Bohrung „%1“").arg(Shown)
                                        : QStringLiteral("nur die markierte Bohrung (keine markiert)"));
    // Without a selected borehole the option is disabled and "all" stays checked.
    rbExportSelected->setEnabled(ASelected);
    auto *Group = new QButtonGroup(this);
    Group->addButton(rbExportAll);
    Group->addButton(rbExportSelected);
    rbExportAll->setChecked(true);
    ScopeLayout->addWidget(rbExportAll);
    ScopeLayout->addWidget(rbExportSelected);
    auto *ScopeCaption = new QLabel(QStringLiteral("Bohrungen"), this);
    ScopeCaption->setBuddy(rbExportAll);
    Form->addRow(ScopeCaption, Scope);

    lblExportFormat = new QLabel(this);
    lblExportFormat->setObjectName(QStringLiteral("lblExportFormat"));
    lblExportFormat->setTextFormat(Qt::PlainText);
    // Lines of our own instead of word wrap: the dialog then knows the height it needs.
    QString FormatText = QStringLiteral("CSV in UTF-8 mit Kopfzeile; %1\n(nach der Spracheinstellung). "
                                        "Leere Felder stehen für fehlende Werte.")
                             .arg(AFormat.Description());
    // The text describes what the CSV writer does when GuardFormulas is set.
    if (AFormat.GuardFormulas)
        FormatText += QStringLiteral("\nTexte, die mit =, +, -, @, Tabulator oder Wagenrücklauf beginnen,\n"
                                     "erhalten ein Apostroph davor, damit Tabellenprogramme sie nicht\n"
                                     "als Formel lesen.");
    lblExportFormat->setText(FormatText);
    auto *FormatCaption = new QLabel(QStringLiteral("Format"), this);
    FormatCaption->setBuddy(lblExportFormat);
    Form->addRow(FormatCaption, lblExportFormat);
    Layout->addLayout(Form);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Speichern unter..."));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    setMinimumWidth(420);
}

TZavExportKind TExportDialog::Kind() const
{
    // The kind comes from the int data of the current item.
    return TZavExportKind(cmbExportKind->currentData().toInt());
}

bool TExportDialog::OnlySelected() const
{
    return rbExportSelected->isChecked();
}

void TExportDialog::NoteChoice() const
{
    SetLastExportTable(ExportKindName(Kind()));
}

QString TExportDialog::StartFolder(const QString &ASuggested)
{
    const QString Last = LastExportFolder();
    // A folder removed or unplugged since gives way: the save dialog would open anywhere.
    return !Last.isEmpty() && QFileInfo(Last).isDir() ? Last : ASuggested;
}

void TExportDialog::NoteFolder(const QString &APath)
{
    // Only the folder that contains the file is kept.
    SetLastExportFolder(QFileInfo(APath).absolutePath());
}

bool ZavMayWriteFile(QWidget *AParent, const QString &APath, const QList<TZavReadFile> &ASources)
{
    // The list is copied so that prepending the catalogue leaves the caller's list alone.
    QList<TZavReadFile> Taboo = ASources;
    // A server catalogue has no file to lose.
    if (DMBorehole && !DMBorehole->IsServer() && !DMBorehole->Filename().isEmpty())
        Taboo.prepend({DMBorehole->Filename(), QStringLiteral("der geöffnete Bohrungskatalog")});
    for (const TZavReadFile &File : std::as_const(Taboo)) {
        // Sources with empty paths are skipped; ZavSameFile decides whether the two paths name the
        // same file.
        if (File.Path.isEmpty() || !ZavSameFile(File.Path, APath))
            continue;
        ZavDialogs().MessageDlg(AParent, TZavDialogs::mkError,
                                QStringLiteral("„%1“ wird nicht überschrieben")
                                    .arg(QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath())),
                                QStringLiteral("Die Datei ist %1. Bitte eine andere Datei wählen.").arg(File.What),
                                TZavDialogs::mbOK);
        // The first match refuses the write; later sources are not checked.
        return false;
    }
    return true;
}

namespace {

// AText with control and separator characters made blanks, invisible format characters
// dropped, what file systems refuse made "_"; blanks and dots at either end go (a leading
// dot hides a file, Windows drops trailing ones).
QString CleanFileNamePart(const QString &AText)
{
    QString Result;
    Result.reserve(AText.size());
    // Working on code points lets a character outside the Basic Multilingual Plane be judged as a
    // whole.
    for (const char32_t C : AText.toUcs4()) {
        switch (QChar::category(C)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            Result += u' ';
            continue;
        case QChar::Other_Format:
        // Surrogate code points are dropped.
        case QChar::Other_Surrogate:
            continue;
        default:
            break;
        }
        // Only ASCII characters are compared with the forbidden list; for example, "A/B:1" becomes
        // "A_B_1".
        if (C < 0x80 && QStringView(u"/\\:*?\"<>|").contains(QChar(C)))
            Result += u'_';
        else
            Result += QString::fromUcs4(&C, 1);
    }
    // simplified collapses runs of whitespace into one blank and trims both ends.
    Result = Result.simplified();
    // For example, ". Bohrung 3 ." becomes "Bohrung 3".
    while (!Result.isEmpty() && (Result.front() == u'.' || Result.front() == u' '))
        Result.remove(0, 1);
    while (!Result.isEmpty() && (Result.back() == u'.' || Result.back() == u' '))
        Result.chop(1);
    return Result;
}

} // namespace

QString ZavSuggestedFileName(const QString &APrefix, const QString &AName, const QString &AFallback,
                             const QString &ASuffix)
{
    // Far below every file system's limit, and short enough to read in the dialog.
    constexpr qsizetype MaxLength = 100;
    // 255 is the limit in UTF-8 bytes, which matters for names with many non-ASCII characters.
    constexpr qsizetype MaxBytes = 255;
    QString Name = CleanFileNamePart(AName);
    if (Name.isEmpty())
        Name = CleanFileNamePart(AFallback);
    // For example, prefix "Profil" and name "B 1" give "Profil B 1"; with neither a prefix nor a
    // name the stem is "Export".
    QString Stem = CleanFileNamePart(APrefix);
    if (!Name.isEmpty())
        Stem = Stem.isEmpty() ? Name : Stem + u' ' + Name;
    if (Stem.isEmpty())
        Stem = QStringLiteral("Export");
    const QString Suffix = ASuffix.isEmpty() ? QString() : u'.' + ASuffix;
    // Cut between whole characters, also where one takes several code units or bytes.
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Stem);
    // End counts UTF-16 code units and leaves room for the suffix, clamped to the stem's length;
    // with ".pdf" (4) it is at most 96.
    qsizetype End = std::max<qsizetype>(0, std::min(Stem.size(), MaxLength - Suffix.size()));
    Finder.setPosition(End);
    // A position inside a grapheme steps back to that grapheme's start.
    if (!Finder.isAtBoundary())
        End = Finder.toPreviousBoundary();
    // The stem shrinks by whole graphemes until stem and suffix fit in 255 UTF-8 bytes; for
    // example, 96 characters of 3 bytes each make 288 bytes, plus 4 for ".pdf", so it shrinks.
    while (End > 0 && QStringView(Stem).left(End).toUtf8().size() + Suffix.toUtf8().size() > MaxBytes)
        End = Finder.toPreviousBoundary();
    // The cut is cleaned again because it can leave a blank or a dot at its end, and max guards
    // against a negative boundary.
    QString Cut = CleanFileNamePart(Stem.left(std::max<qsizetype>(0, End)));
    if (Cut.isEmpty())
        Cut = QStringLiteral("Export");
    // Nothing usable left also ends as "Export" plus the suffix.
    return Cut + Suffix;
}
