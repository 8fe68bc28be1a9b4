#pragma once

#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QScrollArea;
class TDMBorehole;
class TZAV3MainForm;
class TZavSideBySideLayout;

// The picture of several boreholes side by side as the dialog shows it, at the screen's
// resolution.
class TSideBySidePreview : public QWidget
{
    Q_OBJECT

public:
    explicit TSideBySidePreview(QWidget *AParent);
    ~TSideBySidePreview() override;
    // Shows ABoreholes at 1:ADenominator (their records must outlive the next call);
    // none: a line saying so.
    void SetPicture(const QList<TZavDrawnBorehole> &ABoreholes, double ADenominator, const TZavSignatureTable &ATable);
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    std::unique_ptr<TZavSideBySideLayout> FLayout;
    const TZavSignatureTable *FTable = nullptr;
};

// "Profile nebeneinander": the user ticks the boreholes of the catalogue to compare, sees
// their columns side by side, and prints or exports the picture. Reads each borehole once,
// when first ticked; errors go through the window's Guarded.
class TSideBySideDialog : public QDialog
{
    Q_OBJECT

public:
    // A borehole of the list: its key and name.
    struct TEntry
    {
        int LocID = 0;
        QString Prj_ID;
        QString Name;
    };

    // AEntries in the order of the catalogue's list, AChecked ticked at first (-1: none);
    // ATable the signs and colours, AFolder where files are suggested.
    TSideBySideDialog(TZAV3MainForm &AForm, TDMBorehole &ADM, const QList<TEntry> &AEntries, int AChecked,
                      const TZavSignatureTable &ATable, const QString &AFolder);
    ~TSideBySideDialog() override;

    // The ticked boreholes, in list order, as drawn.
    QList<TZavDrawnBorehole> Drawn() const;
    // The scale 1:n the picture is shown and written at.
    double Denominator() const;

    // "Exportieren...": a file chosen through the dialog seam, written all or nothing.
    void ExportExecute();
    // "Drucken...": the print dialog through the seam, then the picture on one page, at the
    // scale shown or at a smaller usual one where the page is too small for it.
    void PrintExecute();
    // Paints the picture onto APrinter's first page.
    void PrintOn(QPrinter &APrinter) const;

    QLabel *lblBoreholes = nullptr;
    QListWidget *lstBoreholes = nullptr;
    QLabel *lblScale = nullptr;
    QComboBox *cmbScale = nullptr;
    QLabel *lblPreview = nullptr;
    QScrollArea *scrPreview = nullptr;
    TSideBySidePreview *Preview = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

private:
    // Reads the borehole of row ARow unless it was read already.
    void Load(int ARow);
    void Redraw();

    TZAV3MainForm &FForm;
    TDMBorehole &FDM;
    QList<TEntry> FEntries;
    std::vector<std::unique_ptr<TZavProfileRecord>> FRecords; // per row, null until read
    const TZavSignatureTable &FTable;
    QString FFolder;
    bool FScaleChosen = false; // the user picked a scale: ticks no longer change it
};
