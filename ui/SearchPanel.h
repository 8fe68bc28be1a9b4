#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZAV3MainForm;
class TZAVDictionaries;

// The dynamic property that marks a field taking codes, into which a result may go.
inline constexpr char CodeFieldProperty[] = "zavrexCodeField";

// The dictionary search panel at the right edge of the window: a clear-text fragment or a
// code typed into edtSearch lists the matching entries of every dictionary, grouped by
// dictionary, while typing.
class TSearchPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TSearchPanel(TZAV3MainForm &AForm, QWidget *AParent);

    // Removes every group and row, then makes one group per dictionary of ASet in set
    // order (none without a set); group i belongs to the dictionary at position i.
    void RebuildGroups(const TZAVDictionaries *ASet);
    // Runs the search again for the text and mode shown.
    void edtSearchChange(QObject *Sender);
    // Inserts the code of the result row AItem at the cursor of the code field of the layer
    // page focused last, after a "," unless the text before the cursor is empty or ends in
    // one; says in the status bar why when there is no such field to take it.
    void InsertResult(QTreeWidgetItem *AItem);

    QLineEdit *edtSearch = nullptr;
    QRadioButton *rbCleartext = nullptr;
    QRadioButton *rbAbbr = nullptr;
    QTreeWidget *lvSearchResults = nullptr;
    // Why the list is empty: too few letters, or nothing found.
    QLabel *LblSearchState = nullptr;
    // Copy the abbreviation or the clear text of the current result row.
    QAction *CopyAbbr = nullptr;
    QAction *CopyClearText = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void FindText();
    // The clear-text column as wide as the room left, wider only where a shown group or
    // row needs it (then the list scrolls sideways).
    void FitColumns();
    // The group of the dictionary at position AIndex.
    QTreeWidgetItem *Group(int AIndex) const;
    void CopyColumn(int AColumn) const;

    TZAV3MainForm &FForm;
    const TZAVDictionaries *FSet = nullptr;
    // The code field a result goes into.
    QPointer<QLineEdit> FCodeField;
};
