/*
 * Builds the parts that every page shares: the page base that keeps a reference to the window, a
 * wrapping button strip, read-only report lists, the selection follower, a Delete-key test, the
 * hint line and the row marker for hints. A list row carries its object as a raw pointer in column
 * 0 under Qt::UserRole. ObjectOfRow reads that pointer back, and FollowSelection and MarkHintRows
 * both depend on it to match rows to records. The window's Guarded and FindDataObject are the only
 * calls back into the window.
 */
#include "ZavPage.h"

#include "FlowLayout.h"
#include "MainForm.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

// Only a reference to the window is kept, so the window must outlive every page it builds.
TZavPage::TZavPage(TZAV3MainForm &AForm, const QString &AObjectName)
    : FForm(AForm)
{
    setObjectName(AObjectName);
}

// Each button takes its command through setDefaultAction, so its caption, enabled state and click
// all come from the action. The button is named "Btn" plus the action's name, e.g. an action
// "Save" gives a button "BtnSave". The 128×25 minimum keeps the buttons the same size as the flow
// layout wraps them.
QWidget *NewCommandStrip(QWidget *AParent, const QList<QAction *> &ACommands)
{
    auto *Strip = new QWidget(AParent);
    auto *Buttons = new TFlowLayout(Strip);
    Buttons->setContentsMargins(0, 0, 0, 0);
    for (QAction *Action : ACommands) {
        auto *Button = new QToolButton(Strip);
        Button->setObjectName(QStringLiteral("Btn") + Action->objectName());
        Button->setDefaultAction(Action);
        Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Button->setMinimumSize(128, 25);
        Buttons->addWidget(Button);
    }
    return Strip;
}

QTreeWidget *NewReportList(QWidget *AParent, const QString &AName, const QString &AAccessibleName,
                           const QStringList &ACaptions, const QList<int> &AWidths)
{
    auto *List = new QTreeWidget(AParent);
    List->setObjectName(AName);
    List->setAccessibleName(AAccessibleName);
    List->setColumnCount(int(ACaptions.size()));
    List->setHeaderLabels(ACaptions);
    // Each width is raised to what the header needs for its caption, e.g. 60 with a caption that
    // needs 90 becomes 90, and 0 becomes exactly the caption's width. Captions beyond
    // AWidths.size() keep Qt's default width.
    for (int I = 0; I < AWidths.size(); ++I)
        List->setColumnWidth(I, qMax(AWidths[I], List->header()->sectionSizeHint(I)));
    // Columns keep their widths; the last does not stretch a right-aligned number away.
    List->header()->setStretchLastSection(false);
    List->setRootIsDecorated(false);
    List->setItemsExpandable(false);
    List->setUniformRowHeights(true);
    List->setAllColumnsShowFocus(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return List;
}

// Gives back the pointer exactly as it was stored, with no type check, so only rows filled with a
// TObject pointer in that slot may be passed. A null item yields null.
TObject *ObjectOfRow(const QTreeWidgetItem *AItem)
{
    return AItem ? static_cast<TObject *>(AItem->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

void FollowSelection(TZAV3MainForm &AForm, QTreeWidget *AList, const TObject *AActive,
                     const std::function<TObject *()> &AActiveNow, const std::function<void(QTreeWidgetItem *)> &ASelect)
{
    const QList<QTreeWidgetItem *> Selected = AList->selectedItems();
    // Under SingleSelection at most one row is selected, so the first selected row, or null, is
    // the whole selection.
    QTreeWidgetItem *Item = Selected.isEmpty() ? nullptr : Selected.constFirst();
    // Nothing to do when the row already carries the active record; this includes no row selected
    // while no record is active, since both sides are null.
    if (ObjectOfRow(Item) == AActive)
        return;
    // A true result means ASelect ran to its end. Otherwise the error has been shown and the old
    // row is selected again below.
    if (AForm.Guarded([&] { ASelect(Item); }))
        return;
    // The blocker keeps clearSelection and setSelected from raising selection signals, so putting
    // the old row back does not start another selection round.
    const QSignalBlocker Blocker(AList);
    AList->clearSelection();
    // The records may have been read anew meanwhile: AActive may be gone.
    if (QTreeWidgetItem *Old = AForm.FindDataObject(AList, AActiveNow())) {
        AList->setCurrentItem(Old);
        Old->setSelected(true);
    }
}

bool IsDeleteKeyIn(const QTreeWidget *AList, const QObject *AWatched, const QEvent *AEvent)
{
    // Only a key press in the watched list counts, not in its children. The cast is sound because
    // every KeyPress event is a QKeyEvent.
    return AWatched == AList && AEvent->type() == QEvent::KeyPress
        && static_cast<const QKeyEvent *>(AEvent)->key() == Qt::Key_Delete;
}

TZavHintLine::TZavHintLine(QWidget *AParent, const QString &AName)
    : QLabel(AParent)
{
    setObjectName(AName);
    setAccessibleName(QStringLiteral("Hinweise"));
    // Plain text shows a hint exactly as written, even when it contains characters that rich text
    // would read as markup.
    setTextFormat(Qt::PlainText);
    // Warnings, not errors: dark amber reads on light and stands out from the list.
    QPalette Colours = palette();
    Colours.setColor(QPalette::WindowText, QColor(0x8a, 0x4b, 0x00));
    setPalette(Colours);
    hide();
}

// One hint "Schicht 2: …" shows as "Hinweis: Schicht 2: …". Three hints show as "3 Hinweise: a  ·
// b  ·  c", with the tool tip holding one hint per line. No hints empties both and hides the line.
void TZavHintLine::SetHints(const TZAV_Hints &AHints)
{
    FLines.clear();
    for (const TZAV_Hint &H : AHints)
        FLines.append(H.Line());
    if (FLines.isEmpty())
        setText(QString());
    else if (FLines.size() == 1)
        setText(QStringLiteral("Hinweis: ") + FLines.first());
    else
        setText(QStringLiteral("%1 Hinweise: ").arg(FLines.size()) + FLines.join(QStringLiteral("  ·  ")));
    setToolTip(FLines.join(u'\n'));
    setVisible(!FLines.isEmpty());
}

QSize TZavHintLine::minimumSizeHint() const
{
    // Any width will do: the line elides, the tool tip holds every hint.
    return QSize(0, QLabel::minimumSizeHint().height());
}

// Replaces QLabel's painting so that a text too long for the width ends in an ellipsis instead of
// being cut off. The pen uses the WindowText colour set in the constructor.
void TZavHintLine::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    const QRect Area = contentsRect();
    P.setPen(palette().color(QPalette::WindowText));
    P.drawText(Area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, Area.width()));
}

// Hints without an Item appear only in the hint line. Each row with no object or no hints gets an
// empty icon, an empty tool tip and the default brush, which clears an earlier mark. The tool tip
// goes on every column so that hovering anywhere on the row shows it.
void MarkHintRows(QTreeWidget *AList, const TZAV_Hints &AHints)
{
    static const QColor Tint(0xff, 0xf1, 0xc7);
    const QIcon Warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // A long record with many hints: look each row up instead of scanning every hint.
    QHash<const TObject *, QStringList> ByObject;
    for (const TZAV_Hint &H : AHints) {
        if (H.Item)
            ByObject[H.Item].append(H.Text);
    }
    for (int I = 0; I < AList->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = AList->topLevelItem(I);
        const TObject *Object = ObjectOfRow(Item);
        const QStringList Texts = Object ? ByObject.value(Object) : QStringList();
        const QString Tip = Texts.join(u'\n');
        Item->setIcon(0, Texts.isEmpty() ? QIcon() : Warning);
        for (int C = 0; C < AList->columnCount(); ++C) {
            Item->setToolTip(C, Tip);
            Item->setBackground(C, Texts.isEmpty() ? QBrush() : QBrush(Tint));
        }
    }
}
