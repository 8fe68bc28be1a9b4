/*
 * Searches the current dictionary set, either by clear text or by abbreviation, and lists the hits
 * grouped by dictionary. A double-click or Enter inserts a hit's abbreviation into the last
 * focused code field. RebuildGroups creates one hidden group row per dictionary, at the same index
 * as the dictionary, and remembers the set. Each text change or radio click deletes all hit rows,
 * hides the groups, runs FindText to fill and show the groups that have hits, and then refits the
 * columns. FindText only runs while the remembered set is still ZAV_Dictionaries, so the group
 * indices always match that set.
 */
#include "SearchPanel.h"

#include "MainForm.h"
#include "ZAVDictNames.h"
#include "ZAVDictionaries.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These serve both as tree column numbers and as the argument to CopyColumn.
enum TColumn { colAbbr, colClearText };

} // namespace

TSearchPanel::TSearchPanel(TZAV3MainForm &AForm, QWidget *AParent)
    : QWidget(AParent)
    , FForm(AForm)
{
    setObjectName(QStringLiteral("PanelSearch"));
    setMinimumWidth(40);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto *Caption = new QLabel(QStringLiteral("Suchen"), this);
    Layout->addWidget(Caption);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setClearButtonEnabled(true);
    Caption->setBuddy(edtSearch);
    Layout->addWidget(edtSearch);
    rbCleartext = new QRadioButton(QStringLiteral("im Klartext suchen"), this);
    rbCleartext->setObjectName(QStringLiteral("rbCleartext"));
    // Clear-text search is the default, so a first search with one or two characters only shows
    // the minimum-length message.
    rbCleartext->setChecked(true);
    rbAbbr = new QRadioButton(QStringLiteral("im Kürzel suchen"), this);
    rbAbbr->setObjectName(QStringLiteral("rbAbbr"));
    Layout->addWidget(rbCleartext);
    Layout->addWidget(rbAbbr);

    lvSearchResults = new QTreeWidget(this);
    lvSearchResults->setObjectName(QStringLiteral("lvSearchResults"));
    lvSearchResults->setAccessibleName(QStringLiteral("Suchergebnisse"));
    lvSearchResults->setColumnCount(2);
    lvSearchResults->setHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Klartext")});
    // Only the clear-text column is resized later, by FitColumns; the abbreviation width stays as
    // set here.
    lvSearchResults->setColumnWidth(colAbbr, 55);
    lvSearchResults->setColumnWidth(colClearText, 170);
    lvSearchResults->setUniformRowHeights(true);
    lvSearchResults->setAllColumnsShowFocus(true);
    lvSearchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSearchResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long clear texts stay readable through their tool tip and a horizontal scroll.
    lvSearchResults->header()->setStretchLastSection(false);
    lvSearchResults->setIndentation(12);
    // The filter is on the viewport because its resizes change the room that FitColumns spreads.
    lvSearchResults->viewport()->installEventFilter(this);
    Layout->addWidget(lvSearchResults, 1);
    LblSearchState = new QLabel(this);
    LblSearchState->setObjectName(QStringLiteral("LblSearchState"));
    LblSearchState->setWordWrap(true);
    LblSearchState->hide();
    Layout->addWidget(LblSearchState);

    // A right click offers the texts of the row for a layer field.
    CopyAbbr = new QAction(QStringLiteral("Kürzel kopieren"), this);
    CopyAbbr->setObjectName(QStringLiteral("CopySearchAbbr"));
    CopyClearText = new QAction(QStringLiteral("Klartext kopieren"), this);
    CopyClearText->setObjectName(QStringLiteral("CopySearchClearText"));
    lvSearchResults->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvSearchResults->addActions({CopyAbbr, CopyClearText});
    connect(CopyAbbr, &QAction::triggered, this, [this] { CopyColumn(colAbbr); });
    connect(CopyClearText, &QAction::triggered, this, [this] { CopyColumn(colClearText); });

    // Every search is run through the window's Guarded, the same as the panel's other handlers.
    auto Search = [this](QObject *Sender) { FForm.Guarded([&] { edtSearchChange(Sender); }); };
    connect(edtSearch, &QLineEdit::textChanged, this, [this, Search] { Search(edtSearch); });
    connect(rbCleartext, &QRadioButton::clicked, this, [this, Search] { Search(rbCleartext); });
    connect(rbAbbr, &QRadioButton::clicked, this, [this, Search] { Search(rbAbbr); });
    // Double-click or Enter takes a code into the layer's field; a click only selects, so
    // the list stays while the user picks.
    connect(lvSearchResults, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *AItem) { FForm.Guarded([&] { InsertResult(AItem); }); });
    // By the fields' mark, not through the window: focus also moves while the window is
    // being destroyed around this panel.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ANow) {
        // Only widgets that carry the code-field property replace the target. Moving focus into
        // this list to double-click therefore leaves the last code field as the target, and a
        // marked widget that is not a QLineEdit yields null.
        if (ANow && ANow->property(CodeFieldProperty).toBool())
            FCodeField = qobject_cast<QLineEdit *>(ANow);
    });
}

void TSearchPanel::RebuildGroups(const TZAVDictionaries *ASet)
{
    lvSearchResults->clear();
    FSet = ASet;
    if (!ASet)
        return;
    QFont Bold = lvSearchResults->font();
    Bold.setBold(true);
    for (int I = 0; I < ASet->Count(); ++I) {
        auto *Group = new QTreeWidgetItem(lvSearchResults);
        const QString Name = DictionaryDisplayName(ASet->Dictionary(I)->Tablename());
        Group->setText(colAbbr, Name);
        Group->setToolTip(colAbbr, Name);
        Group->setFirstColumnSpanned(true);
        Group->setFont(colAbbr, Bold);
        Group->setFlags(Qt::ItemIsEnabled);
        Group->setData(colAbbr, Qt::UserRole, I);
        Group->setExpanded(true);
        Group->setHidden(true); // a group shows with its first row
    }
    FitColumns();
}

// Takes the widest visible text, or else fills the room left beside the abbreviation column; a
// wider need leaves a horizontal scroll, because the last section does not stretch.
void TSearchPanel::FitColumns()
{
    QFont Bold = lvSearchResults->font();
    Bold.setBold(true);
    const QFontMetrics BoldMetrics(Bold);
    const QFontMetrics Metrics(lvSearchResults->font());
    const int Margin = 2 * Metrics.averageCharWidth();
    const int Abbr = lvSearchResults->columnWidth(colAbbr);
    int Needed = 0;
    for (int I = 0; I < lvSearchResults->topLevelItemCount(); ++I) {
        // Hidden groups are skipped, so a search with no hits fits the column to the viewport
        // alone.
        const QTreeWidgetItem *G = Group(I);
        if (G->isHidden())
            continue;
        // A group's name spans both columns.
        Needed = qMax(Needed, BoldMetrics.horizontalAdvance(G->text(colAbbr)) + lvSearchResults->indentation()
                                  + Margin - Abbr);
        for (int R = 0; R < G->childCount(); ++R)
            Needed = qMax(Needed, Metrics.horizontalAdvance(G->child(R)->text(colClearText)) + Margin);
    }
    // With a viewport 300 px wide, Room is 245, so that 171-px need still gets 245 px.
    const int Room = lvSearchResults->viewport()->width() - Abbr;
    lvSearchResults->setColumnWidth(colClearText, qMax(Needed, Room));
}

bool TSearchPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lvSearchResults->viewport() && AEvent->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(AWatched, AEvent);
}

QTreeWidgetItem *TSearchPanel::Group(int AIndex) const
{
    return lvSearchResults->topLevelItem(AIndex);
}

// The rows are deleted before any test, so an emptied search box leaves every group hidden and
// shows no message.
void TSearchPanel::edtSearchChange(QObject *)
{
    for (int I = 0; I < lvSearchResults->topLevelItemCount(); ++I) {
        QTreeWidgetItem *G = Group(I);
        qDeleteAll(G->takeChildren());
        G->setHidden(true);
    }
    lvSearchResults->clearSelection();
    const QString Text = edtSearch->text();
    QString State;
    // The three-character minimum applies only to clear-text search; an abbreviation search runs
    // for any non-empty text.
    if (rbCleartext->isChecked() && !Text.isEmpty() && Text.size() < 3) {
        State = QStringLiteral("mindestens 3 Zeichen");
    } else if (!Text.isEmpty()) {
        FindText();
        bool Found = false;
        // The loop stops at the first visible group, because one hit is enough to clear the "keine
        // Treffer" message.
        for (int I = 0; I < lvSearchResults->topLevelItemCount() && !Found; ++I)
            Found = !Group(I)->isHidden();
        if (!Found)
            State = QStringLiteral("keine Treffer");
    }
    LblSearchState->setText(State);
    LblSearchState->setVisible(!State.isEmpty());
    FitColumns();
}

// A group heading has no parent and is ignored, and so is a target field that is hidden, disabled
// or read-only; for such a field the status bar explains for 8 seconds what to do.
void TSearchPanel::InsertResult(QTreeWidgetItem *AItem)
{
    if (!AItem || !AItem->parent())
        return; // a group's heading
    QLineEdit *Field = FCodeField;
    if (!Field || !Field->isVisible() || !Field->isEnabled() || Field->isReadOnly()) {
        FForm.statusBar()->showMessage(
            QStringLiteral("Kein Kürzelfeld zum Einfügen: erst in ein Feld der Schicht klicken, dann das Kürzel "
                           "doppelt anklicken."),
            8000);
        return;
    }
    const QString Before = Field->text().left(Field->cursorPosition());
    const QString Code = AItem->text(colAbbr);
    // The comma goes in only after other text. For example, "GS" with the cursor at its end and
    // code "U" becomes "GS,U", while an empty field or "GS," takes a bare "U".
    Field->insert(Before.isEmpty() || Before.endsWith(u',') ? Code : u',' + Code);
    Field->setFocus();
}

// The loop is bounded by both counts, so a group list shorter than the set is never read past its
// end.
void TSearchPanel::FindText()
{
    // The groups belong to the set they were made for; a set replaced since has none here.
    if (!FSet || FSet != ZAV_Dictionaries)
        return;
    const QString Text = edtSearch->text();
    // Repaints are held back while every group is filled, and turned on again once after the loop.
    lvSearchResults->setUpdatesEnabled(false);
    for (int I = 0; I < FSet->Count() && I < lvSearchResults->topLevelItemCount(); ++I) {
        const TZAVDict *Dict = FSet->Dictionary(I);
        TZavAtomArray Found;
        if (rbAbbr->isChecked()) {
            if (TZAVAtom *Atom = Dict->Find(Text, true))
                Found.append(Atom);
        } else {
            Found = Dict->FindClearText(Text, false);
        }
        // A dictionary with no hits keeps its group hidden and gets no rows.
        if (Found.isEmpty())
            continue;
        QTreeWidgetItem *G = Group(I);
        QList<QTreeWidgetItem *> Rows;
        Rows.reserve(Found.size());
        for (const TZAVAtom *Atom : std::as_const(Found)) {
            auto *Row = new QTreeWidgetItem;
            Row->setText(colAbbr, Atom->Abbr());
            Row->setText(colClearText, Atom->ClearText());
            Row->setToolTip(colClearText, Atom->ClearText());
            Rows.append(Row);
        }
        G->addChildren(Rows);
        G->setHidden(false);
    }
    lvSearchResults->setUpdatesEnabled(true);
}

// A group heading or no current row copies nothing.
void TSearchPanel::CopyColumn(int AColumn) const
{
    const QTreeWidgetItem *Row = lvSearchResults->currentItem();
    if (!Row || !Row->parent())
        return;
    QGuiApplication::clipboard()->setText(Row->text(AColumn));
}
