#pragma once

#include "ZAV_Checks.h"

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QEvent;
class QTreeWidget;
class QTreeWidgetItem;
class TObject;

class TZAV3MainForm;

// One page of the window's page stack. The window runs the leaving and entering
// protocols in their order; each page does its own part of them.
class TZavPage : public QWidget
{
    Q_OBJECT

public:
    TZavPage(TZAV3MainForm &AForm, const QString &AObjectName);

    // The page's part of the leaving protocol: write back what it edits. An error raised
    // here ends the operation that left the page, and the page stays.
    virtual void PageLeave() {}
    // The page's part of the entering protocol: fill the page.
    virtual void PageEnter() {}

protected:
    TZAV3MainForm &Form() const { return FForm; }

private:
    TZAV3MainForm &FForm;
};

// A strip of buttons for ACommands, left to right and wrapping into further rows when the
// page is narrow; each button shows its command's caption and follows its enabled state.
QWidget *NewCommandStrip(QWidget *AParent, const QList<QAction *> &ACommands);

// A list in report mode as every page has one: read-only, whole rows, one selected row at
// most, ACaptions as its columns with the given widths (widened where a caption would be
// cut off; 0: as wide as the caption), named AName for tests and AAccessibleName for
// screen readers.
QTreeWidget *NewReportList(QWidget *AParent, const QString &AName, const QString &AAccessibleName,
                           const QStringList &ACaptions, const QList<int> &AWidths);

// The object a list row carries (in its first column), or null.
TObject *ObjectOfRow(const QTreeWidgetItem *AItem);

// The selection of a list that edits one record at a time: runs ASelect with the row now
// selected (null for none), unless that row carries AActive already. When ASelect fails
// (the old record's write was refused, and the error shown) the row of the record active
// then (AActiveNow: the old one, or one read anew) is selected again, without selection
// events.
void FollowSelection(TZAV3MainForm &AForm, QTreeWidget *AList, const TObject *AActive,
                     const std::function<TObject *()> &AActiveNow, const std::function<void(QTreeWidgetItem *)> &ASelect);

// Whether AEvent is the Delete key pressed in AList.
bool IsDeleteKeyIn(const QTreeWidget *AList, const QObject *AWatched, const QEvent *AEvent);

// The line of hints under a page's list: what the plausibility checks found, in one line
// that elides where it is too long, every hint in the tool tip. Hidden while there is none.
class TZavHintLine : public QLabel
{
    Q_OBJECT

public:
    TZavHintLine(QWidget *AParent, const QString &AName);
    void SetHints(const TZAV_Hints &AHints);
    // The hints shown, one line each ("Schicht 2: ...").
    const QStringList &Lines() const { return FLines; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QStringList FLines;
};

// Marks the rows of AList whose object a hint is about: a warning sign and a tint, the
// row's hints as its tool tip; other rows lose an earlier mark.
void MarkHintRows(QTreeWidget *AList, const TZAV_Hints &AHints);
