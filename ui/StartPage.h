#pragma once

#include "ZavPage.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The start page "Bohrungen": the borehole list with its filter and the strip of borehole
// commands; without a catalogue, or with an empty one, a panel that says so and offers
// the way on. The database and borehole commands themselves are the window's
// (StartPage.cpp).
class TStartPage : public TZavPage
{
    Q_OBJECT

public:
    // The columns of lvBoreholes.
    enum TColumn { colName, colLocID, colPrj_ID, colX, colY, colXYsys, colMaxDepth, colZ, colZsys, colCount };
    // Where a row keeps the number a numeric column sorts by (NaN: empty).
    static constexpr int SortRole = Qt::UserRole + 1;
    // What the page shows: derived from the list (the window enables it exactly while a
    // catalogue is open) and its rows.
    enum TState { stNoCatalogue, stNoBorehole, stList };

    explicit TStartPage(TZAV3MainForm &AForm);
    ~TStartPage() override;

    QTreeWidget *lvBoreholes = nullptr;
    QLineEdit *EdtBoreholeFilter = nullptr;
    // Shown in place of the list without a catalogue, and with a catalogue of no borehole.
    QWidget *PanelNoCatalogue = nullptr;
    QWidget *PanelNoBorehole = nullptr;

    TState State() const { return FState; }
    // The row of the borehole (APrj_ID, ALocID), hidden or not; null without one.
    QTreeWidgetItem *ItemOfBorehole(const QString &APrj_ID, int ALocID) const;
    // The first and last rows the filter lets through; -1 when none is shown.
    int FirstShownRow() const;
    int LastShownRow() const;
    // Shows every row again.
    void ClearFilter();
    // Hides the rows the filter text does not match; a hidden selected row loses its
    // selection, so no command acts on a borehole the user cannot see.
    void ApplyFilter();

    void PageEnter() override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateState();
    // One button per recently opened catalogue, read anew.
    void FillRecentButtons();
    void UpdateCount();

    TState FState = stList;
    QStackedWidget *FStates = nullptr;
    QWidget *FPanelList = nullptr;
    QLabel *FLblCount = nullptr;
    QLabel *FLblNoBoreholeText = nullptr;
    QVBoxLayout *FRecentButtons = nullptr;
    QLabel *FLblRecent = nullptr;
    QWidget *FLastStartButton = nullptr;
};
