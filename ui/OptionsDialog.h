#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

// "Optionen": what the program does at start and how many recent catalogues it lists.
// Shows the settings as they are; Save() keeps what the user chose.
class TOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsDialog(QWidget *AParent);
    void Save() const;

    QCheckBox *chkReopenLast = nullptr;
    QSpinBox *edtRecentCount = nullptr;
};
