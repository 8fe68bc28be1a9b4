#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

// Asks where "Mit Server verbinden..." connects to: host, port, database and user of a
// catalogue on a PostgreSQL server, and the password. The password is only held while the
// dialog lives; host, port, database and user are remembered for the next time.
class TServerConnectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TServerConnectDialog(QWidget *AParent);

    // The postgresql:// address of the fields, never with the password.
    QString Address() const;
    // Empty: libpq looks for one itself (~/.pgpass).
    QString Password() const;
    // Keeps host, port, database and user for the next time the dialog is shown.
    void Remember() const;

    QLineEdit *edServerHost = nullptr;
    QSpinBox *edServerPort = nullptr;
    QLineEdit *edServerDatabase = nullptr;
    QLineEdit *edServerUser = nullptr;
    QLineEdit *edServerPassword = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    void UpdateButtons();
};
