#pragma once

#include "ZavCsvExport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

// Asks what "Bohrungen exportieren..." writes: which table, and of all boreholes or only
// the selected one; states the separator and decimal mark the file will use.
class TExportDialog : public QDialog
{
    Q_OBJECT

public:
    // ASelectedName: the name of the selected borehole; ASelected false when there is none
    // (then only all boreholes can be exported).
    TExportDialog(QWidget *AParent, const TZavCsvFormat &AFormat, bool ASelected, const QString &ASelectedName);

    TZavExportKind Kind() const;
    bool OnlySelected() const;

    QComboBox *cmbExportKind = nullptr;
    QRadioButton *rbExportAll = nullptr;
    QRadioButton *rbExportSelected = nullptr;
    QLabel *lblExportFormat = nullptr;
};
