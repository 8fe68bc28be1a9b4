#include "ExportDialog.h"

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
#include <QVBoxLayout>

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
    for (TZavExportKind K : {TZavExportKind::Boreholes, TZavExportKind::Layers, TZavExportKind::Waterlevels,
                             TZavExportKind::Samples})
        cmbExportKind->addItem(ExportKindCaption(K), int(K));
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
    rbExportSelected->setText(ASelected ? QStringLiteral("nur die markierte Bohrung „%1“").arg(ASelectedName)
                                        : QStringLiteral("nur die markierte Bohrung (keine markiert)"));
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
    lblExportFormat->setWordWrap(true);
    lblExportFormat->setText(QStringLiteral("CSV in UTF-8 mit Kopfzeile; %1 (nach der Spracheinstellung). "
                                            "Leere Felder stehen für fehlende Werte.")
                                 .arg(AFormat.Description()));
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
    return TZavExportKind(cmbExportKind->currentData().toInt());
}

bool TExportDialog::OnlySelected() const
{
    return rbExportSelected->isChecked();
}

bool ZavMayWriteFile(QWidget *AParent, const QString &APath, const QList<TZavReadFile> &ASources)
{
    QList<TZavReadFile> Taboo = ASources;
    // A server catalogue has no file to lose.
    if (DMBorehole && !DMBorehole->IsServer() && !DMBorehole->Filename().isEmpty())
        Taboo.prepend({DMBorehole->Filename(), QStringLiteral("der geöffnete Bohrungskatalog")});
    for (const TZavReadFile &File : std::as_const(Taboo)) {
        if (File.Path.isEmpty() || !ZavSameFile(File.Path, APath))
            continue;
        ZavDialogs().MessageDlg(AParent, TZavDialogs::mkError,
                                QStringLiteral("„%1“ wird nicht überschrieben")
                                    .arg(QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath())),
                                QStringLiteral("Die Datei ist %1. Bitte eine andere Datei wählen.").arg(File.What),
                                TZavDialogs::mbOK);
        return false;
    }
    return true;
}
