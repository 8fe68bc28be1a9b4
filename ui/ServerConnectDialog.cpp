/*
 * Builds a form for host, port, database, user and password, fills the first four from the user's
 * settings file, and enables "Verbinden" only while the database field holds more than spaces.
 * Address() turns the trimmed fields into the display address, leaving the password out.
 * Remember() writes the same trimmed host, port, database and user back to the "Server" group that
 * the constructor reads. The password is never read from or written to the settings.
 */
#include "ServerConnectDialog.h"

#include "ZavConnection.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The usual PostgreSQL port, used as the spin box's start value and as the fallback when the
// settings hold no port.
constexpr int DefaultPort = 5432;

// Where the last server is remembered; never the password.
QSettings Remembered()
{
    // Each call opens the same INI file in user scope, so the constructor and Remember() read and
    // write one place.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zavrex"), QStringLiteral("Zavrex"));
}

} // namespace

TServerConnectDialog::TServerConnectDialog(QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("ServerConnectDialog"));
    setWindowTitle(QStringLiteral("Mit Server verbinden"));

    auto *Layout = new QVBoxLayout(this);
    auto *Intro = new QLabel(QStringLiteral("Ein Bohrungskatalog auf einem PostgreSQL-Server, den mehrere Benutzer "
                                            "zugleich bearbeiten können."),
                             this);
    Intro->setWordWrap(true);
    Layout->addWidget(Intro);

    auto *Form = new QFormLayout;
    // Each caption becomes the field's buddy, so the "&" letter in the caption moves focus to that
    // field; the field gets AName as its object name.
    auto AddRow = [&](const QString &ACaption, QWidget *AField, const QString &AName) {
        AField->setObjectName(AName);
        auto *Caption = new QLabel(ACaption, this);
        Caption->setBuddy(AField);
        Form->addRow(Caption, AField);
    };
    edServerHost = new QLineEdit(this);
    edServerHost->setPlaceholderText(QStringLiteral("localhost"));
    edServerHost->setToolTip(QStringLiteral("Name oder Adresse des Servers; ein Ordner (/...) für einen lokalen Socket"));
    AddRow(QStringLiteral("&Server"), edServerHost, QStringLiteral("edServerHost"));
    edServerPort = new QSpinBox(this);
    // The range of TCP ports; a remembered value outside it is clamped by the spin box.
    edServerPort->setRange(1, 65535);
    edServerPort->setValue(DefaultPort);
    AddRow(QStringLiteral("&Port"), edServerPort, QStringLiteral("edServerPort"));
    edServerDatabase = new QLineEdit(this);
    AddRow(QStringLiteral("&Datenbank"), edServerDatabase, QStringLiteral("edServerDatabase"));
    edServerUser = new QLineEdit(this);
    AddRow(QStringLiteral("&Benutzer"), edServerUser, QStringLiteral("edServerUser"));
    edServerPassword = new QLineEdit(this);
    edServerPassword->setEchoMode(QLineEdit::Password);
    AddRow(QStringLiteral("Pass&wort"), edServerPassword, QStringLiteral("edServerPassword"));
    Layout->addLayout(Form);

    auto *PasswordHint = new QLabel(QStringLiteral("Das Passwort wird nicht gespeichert. Leer gelassen, gilt das aus "
                                                   "~/.pgpass, falls der Server eines verlangt."),
                                    this);
    PasswordHint->setWordWrap(true);
    QFont Small = PasswordHint->font();
    Small.setPointSizeF(Small.pointSizeF() * 0.9);
    PasswordHint->setFont(Small);
    Layout->addWidget(PasswordHint);
    Layout->addStretch();

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Verbinden"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);

    QSettings Settings = Remembered();
    Settings.beginGroup(QStringLiteral("Server"));
    edServerHost->setText(Settings.value(QStringLiteral("Host")).toString());
    // Without a stored "Port" key the spin box keeps 5432 rather than 0.
    edServerPort->setValue(Settings.value(QStringLiteral("Port"), DefaultPort).toInt());
    edServerDatabase->setText(Settings.value(QStringLiteral("Database")).toString());
    edServerUser->setText(Settings.value(QStringLiteral("User")).toString());
    Settings.endGroup();

    // A catalogue needs its database; the rest has libpq's defaults.
    connect(edServerDatabase, &QLineEdit::textChanged, this, &TServerConnectDialog::UpdateButtons);
    // Run once by hand because the textChanged signal may not fire for text set before the
    // connection; with no remembered database, "Verbinden" starts disabled.
    UpdateButtons();
    // The first empty field takes the typing, the password when all else is known.
    for (QLineEdit *Edit : {edServerHost, edServerDatabase, edServerUser, edServerPassword}) {
        // The password field takes focus whenever the loop reaches it. For example, with host
        // filled and database empty, the database field gets focus. The port spin box is never
        // chosen.
        if (Edit->text().isEmpty() || Edit == edServerPassword) {
            Edit->setFocus();
            break;
        }
    }
    setMinimumWidth(420);
}

void TServerConnectDialog::UpdateButtons()
{
    // Trimmed, so a database name of only spaces counts as empty.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!edServerDatabase->text().trimmed().isEmpty());
}

QString TServerConnectDialog::Address() const
{
    // The same trimming as in Remember(), so the remembered fields match the address shown.
    TZavServerAddress Result;
    Result.Host = edServerHost->text().trimmed();
    Result.Port = edServerPort->value();
    Result.Database = edServerDatabase->text().trimmed();
    Result.User = edServerUser->text().trimmed();
    return Result.Display();
}

QString TServerConnectDialog::Password() const
{
    // Returned as typed, untrimmed, unlike the other fields.
    return edServerPassword->text();
}

void TServerConnectDialog::Remember() const
{
    QSettings Settings = Remembered();
    Settings.beginGroup(QStringLiteral("Server"));
    Settings.setValue(QStringLiteral("Host"), edServerHost->text().trimmed());
    Settings.setValue(QStringLiteral("Port"), edServerPort->value());
    Settings.setValue(QStringLiteral("Database"), edServerDatabase->text().trimmed());
    Settings.setValue(QStringLiteral("User"), edServerUser->text().trimmed());
    Settings.endGroup();
}
