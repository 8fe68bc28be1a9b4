/*
 * Shows two settings as they are stored: reopening the last catalogue at start, and how many
 * recent catalogues the menu lists. OK and Cancel only accept or reject the dialog. Nothing is
 * written until the caller calls Save(), which stores the current state of both controls.
 */
#include "OptionsDialog.h"

#include "AppSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TOptionsDialog::TOptionsDialog(QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Optionen"));
    auto *Layout = new QVBoxLayout(this);
    chkReopenLast = new QCheckBox(QStringLiteral("Beim Start den zuletzt geöffneten Katalog &öffnen"), this);
    chkReopenLast->setObjectName(QStringLiteral("chkReopenLast"));
    chkReopenLast->setChecked(ReopenLastCatalogue());
    Layout->addWidget(chkReopenLast);
    auto *Form = new QFormLayout;
    edtRecentCount = new QSpinBox(this);
    edtRecentCount->setObjectName(QStringLiteral("edtRecentCount"));
    // A stored count outside 1 to 30 is shown clamped to that range by the spin box, and Save()
    // then writes the clamped value.
    edtRecentCount->setRange(1, 30);
    edtRecentCount->setValue(RecentCount());
    auto *Caption = new QLabel(QStringLiteral("&Zuletzt geöffnete Kataloge im Menü"), this);
    // The '&' in the caption makes Alt+Z move the focus to the spin box through this buddy.
    Caption->setBuddy(edtRecentCount);
    Form->addRow(Caption, edtRecentCount);
    Layout->addLayout(Form);
    Layout->addStretch();
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
}

void TOptionsDialog::Save() const
{
    SetReopenLastCatalogue(chkReopenLast->isChecked());
    SetRecentCount(edtRecentCount->value());
}
