#include "RecordPage.h"

#include "DMBorehole.h"
#include "LayerPage.h"
#include "MainForm.h"
#include "ProfileView.h"
#include "SamplePage.h"
#include "WaterlevelPage.h"
#include "ZAV_Profil.h"
#include "ZavDatabaseError.h"
#include "ZavDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TRecordPage::TRecordPage(TZAV3MainForm &AForm, int APageIndex, const QString &AObjectName, const QString &AHeaderName,
                         const QString &AListName, const QString &APanelName, const QString &AHeaderText,
                         const QStringList &AColumns, const QList<int> &AWidths, QAction *ANew, QAction *ADelete)
    : TZavPage(AForm, AObjectName)
    , FPageIndex(APageIndex)
    , FHeaderText(AHeaderText)
    , FDeleteCommand(ADelete)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 8, 8);
    Header = new QLabel(this);
    Header->setObjectName(AHeaderName);
    Header->setTextFormat(Qt::PlainText);
    QFont Bold = Header->font();
    Bold.setBold(true);
    Header->setFont(Bold);
    Header->setMinimumHeight(32);
    Layout->addWidget(Header);

    // The list and the fields on the left, the drawn profile beside them.
    auto *Left = new QWidget(this);
    auto *Outer = Layout;
    Layout = new QVBoxLayout(Left);
    Layout->setContentsMargins(0, 0, 0, 0);
    ProfileView = new TZavProfileView(this);
    SplitterProfile = NewProfileSplitter(this, Left, ProfileView);
    Outer->addWidget(SplitterProfile, 1);

    List = NewReportList(this, AListName, AHeaderText.section(u' ', 0, 0), AColumns, AWidths);
    List->installEventFilter(this);
    List->setContextMenuPolicy(Qt::ActionsContextMenu);
    List->addActions({ANew, ADelete});
    connect(List, &QTreeWidget::itemSelectionChanged, this, &TRecordPage::OnSelectionChanged);
    Layout->addWidget(List, 1);
    // "lvSamples" has its hints in "lblSamplesHints".
    HintLine = new TZavHintLine(this, QStringLiteral("lbl%1Hints").arg(AListName.mid(2)));
    Layout->addWidget(HintLine);

    QWidget *Strip = NewCommandStrip(this, {ANew, ADelete});
    Strip->layout()->setContentsMargins(0, 6, 0, 6);
    Layout->addWidget(Strip);

    Panel = new QWidget(this);
    Panel->setObjectName(APanelName);
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    PanelLayout->addWidget(new QLabel(QStringLiteral("Alle Angaben unter Ansatzpunkt"), Panel));
    FGrid = new QGridLayout;
    FGrid->setHorizontalSpacing(8);
    FGrid->setColumnStretch(2, 1);
    PanelLayout->addLayout(FGrid);
    Layout->addWidget(Panel);
    Layout = Outer;
}

QLineEdit *TRecordPage::AddField(const QString &AName, const QString &ACaption, const QString &AColumn,
                                 TZavFieldKind AKind)
{
    auto *Edit = new QLineEdit(Panel);
    Edit->setObjectName(AName);
    // Wide enough for a date with its time of day.
    Edit->setFixedWidth(qMax(120, Edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12));
    auto *Caption = new QLabel(ACaption, Panel);
    Caption->setBuddy(Edit);
    const int Row = int(FFields.size());
    FGrid->addWidget(Caption, Row, 0);
    FGrid->addWidget(Edit, Row, 1);
    if (!FFields.isEmpty())
        setTabOrder(FFields.last().Edit, Edit);
    FFields.append({Edit, ACaption, AColumn, AKind, QString()});
    return Edit;
}

void TRecordPage::ClearList()
{
    // Without selection events: the rows may refer to records about to be released.
    const QSignalBlocker Blocker(List);
    List->clear();
    HintLine->SetHints({});
    // Nothing drawn may refer to records about to be released.
    ProfileView->SetBorehole({});
    ProfileView->SetMarks({});
}

void TRecordPage::DropActiveRecord()
{
    FActive = nullptr;
    ClearList();
}

void TRecordPage::PageLeave()
{
    SetActiveRecord(nullptr);
    ClearList();
}

void TRecordPage::PageEnter()
{
    // Each text field takes what its column holds in the catalogue open.
    for (const TField &F : std::as_const(FFields)) {
        if (F.Kind == TZavFieldKind::Text && DMBorehole->ConnBorehole.Connected())
            LimitToColumn(F.Edit, F.Caption, DMBorehole->ConnBorehole.ColumnInfo(TableName(), F.Column).MaxLength);
    }
    FActive = nullptr;
    // The profile beside the list draws the whole borehole. The other pages let go of its
    // layers and records when left; one still editing keeps them as they are.
    if (TZAV_Profil *Borehole = Form().ActiveBorehole(); Borehole && DMBorehole->ConnBorehole.Connected()) {
        if (!Form().TabSheetSchichten->ActiveLayer())
            Borehole->ReadLayersFromDB(&DMBorehole->QyLayers, &DMBorehole->QySublayers,
                                       DMBorehole->S3SchichtTablename());
        if (Records(Borehole) != Borehole->Waterlevels() && !Form().TabSheetWaterlevels->ActiveRecord())
            Borehole->ReadWaterlevelsFromDB(&DMBorehole->QyDynamic, DMBorehole->S3GrundWTablename());
        if (Records(Borehole) != Borehole->Samples() && !Form().TabSheetSamples->ActiveRecord())
            Borehole->ReadSamplesFromDB(&DMBorehole->QyDynamic, DMBorehole->S3ProbenTablename());
    }
    ActiveRecordToControls();
    UpdateView();
    if (QTreeWidgetItem *First = List->topLevelItem(0))
        First->setSelected(true);
}

void TRecordPage::ShowRecords()
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole)
        return;
    // The records are read again: nothing may refer to the old ones.
    SetActiveRecord(nullptr);
    ClearList();
    ReadRecords(Borehole);
    Header->setText(FHeaderText.arg(Borehole->Name()));
    // The drawing beside the list comes after the fields, as one reads the page; set here,
    // as the page's order is rebuilt when it joins the window.
    QWidget *Last = FFields.last().Edit;
    QList<QWidget *> Drawing{ProfileView};
    Drawing.append(ProfileView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    for (QWidget *W : std::as_const(Drawing)) {
        if (W->focusPolicy() & Qt::TabFocus) {
            setTabOrder(Last, W);
            Last = W;
        }
    }
    Form().ShowPage(FPageIndex);
}

void TRecordPage::NewRecord()
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || Form().PageControl1->currentIndex() != FPageIndex)
        return;
    SetActiveRecord(nullptr);
    int NewRecID = 0;
    try {
        NewRecID = AddRecordRow(Borehole->LocID(), Borehole->Prj_ID());
    } catch (const EDatabaseError &E) {
        // The borehole was deleted by another user: the list is read again, as for a
        // write-back.
        if (E.Kind() == EDatabaseError::ekRowDeleted)
            Form().ResolveStaleWrite(E, Borehole->Prj_ID(), Borehole->LocID(), E.Message(),
                                     [this] { ReloadRecords(0); });
        throw;
    }
    ShowRecords();
    // By its RECID: another user may have added records meanwhile.
    if (SelectRecordByRecID(NewRecID) && !FFields.isEmpty())
        FFields.first().Edit->setFocus(Qt::OtherFocusReason); // typing starts in the first field
}

bool TRecordPage::SelectRecordByRecID(int ARecID)
{
    for (int I = 0; I < List->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = List->topLevelItem(I);
        if (const TObject *Record = ObjectOfRow(Item); Record && RecordID(Record) == ARecID) {
            // Selecting writes the previous record back; Item is not touched after that.
            List->scrollToItem(Item);
            List->setCurrentItem(Item);
            return true;
        }
    }
    return false;
}

void TRecordPage::DeleteRecord()
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || !FActive) {
        Form().CanAct(FDeleteCommand);
        return;
    }
    if (ZavDialogs().MessageDlg(this, TZavDialogs::mkConfirmation, DeleteHeading(FActive), QString(),
                                TZavDialogs::mbYes | TZavDialogs::mbNo)
        != TZavDialogs::mbYes)
        return;
    const int LocID = Borehole->LocID();
    const QString Prj_ID = Borehole->Prj_ID();
    try {
        DeleteRecordRow(LocID, Prj_ID, FActive);
    } catch (const EDatabaseError &E) {
        // Deleted by another user meanwhile: the page shows the records as they are now.
        if (E.Kind() == EDatabaseError::ekRowDeleted)
            Form().ResolveVanishedRecord(E, Prj_ID, LocID, [this] { ReloadRecords(0); });
        throw;
    }
    FActive = nullptr;
    ShowRecords();
}

QString TRecordPage::DepthText(const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    bool Ok = false;
    const double Value = AValue.toDouble(&Ok);
    // A text stored in a number column is named as stored.
    return Ok ? GeneralNumber(Value) : AValue.toString();
}

void TRecordPage::UpdateView()
{
    ClearList();
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole)
        return;
    QList<QTreeWidgetItem *> Items;
    for (TObject *Record : *Records(Borehole)) {
        auto *Item = new QTreeWidgetItem;
        Items.append(Item);
        FillRow(Record, Item);
    }
    const QSignalBlocker Blocker(List);
    List->addTopLevelItems(Items);
    UpdateHints();
}

void TRecordPage::UpdateHints()
{
    const TZAV_Profil *Borehole = Form().ActiveBorehole();
    const TZAV_Hints Hints = Borehole ? RecordHints(*Borehole) : TZAV_Hints();
    HintLine->SetHints(Hints);
    MarkHintRows(List, Hints);
    UpdateProfile();
}

void TRecordPage::UpdateProfile()
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    // Before the list is filled the records may be about to be read again.
    if (!Borehole || ProfileView->isHidden() || List->topLevelItemCount() != Records(Borehole)->Count()) {
        ProfileView->SetBorehole({});
        ProfileView->SetMarks({});
        return;
    }
    TZavProfileMarks Marks;
    if (FActive)
        MarkRecord(Marks, Records(Borehole)->IndexOf(FActive));
    ProfileView->SetBorehole(DrawnBorehole(*Borehole));
    ProfileView->SetMarks(Marks);
}

void TRecordPage::SetActiveRecord(TObject *ARecord)
{
    if (ARecord != FActive && FActive)
        WriteActiveRecord();
    FActive = ARecord;
}

void TRecordPage::WriteActiveRecord()
{
    // What was typed is read first: nothing is taken while one value cannot be read.
    QList<const TField *> Edited;
    QList<QVariant> Values;
    for (const TField &F : std::as_const(FFields)) {
        if (F.Edit->text() == F.ShownText)
            continue;
        const TZavTyped Typed = ReadField(F.Kind, F.Edit->text());
        if (Typed.IsRefused()) {
            if (AskRefusedValue(this, F.Caption, F.Edit->text(), Typed.Reason, F.Edit))
                ActiveRecordToControls(); // discarded: the stored values are back
            return;
        }
        Edited.append(&F);
        Values.append(Typed.Stored());
    }
    // Nothing edited: nothing to write, and every stored value stays exactly.
    if (Edited.isEmpty())
        return;
    for (qsizetype I = 0; I < Edited.size(); ++I)
        SetColumnValue(FActive, Edited[I]->Column, Values[I]);
    FillRow(FActive, Form().FindDataObject(List, FActive));
    if (const TZAV_Profil *Borehole = Form().ActiveBorehole()) {
        const int RecID = RecordID(FActive);
        try {
            const bool Written = Form().WriteBackAsking(
                [&](bool AOverwrite) { WriteRecord(FActive, Borehole->LocID(), AOverwrite); }, Borehole->Prj_ID(),
                Borehole->LocID(), QString(), [this, RecID] { ReloadRecords(RecID); });
            if (!Written) {
                // Discarded: the stored values are back.
                DiscardEdits(FActive);
                FillRow(FActive, Form().FindDataObject(List, FActive));
                ActiveRecordToControls();
                UpdateHints();
                return;
            }
        } catch (const EDatabaseError &E) {
            if (E.Kind() != EDatabaseError::ekValueRefused)
                throw;
            // Not written: the record stays active with what was typed, unless the user
            // wants the stored values back.
            for (const TField *F : std::as_const(Edited)) {
                if (F->Column.compare(E.Column(), Qt::CaseInsensitive) != 0)
                    continue;
                if (AskRefusedValue(this, F->Caption, F->Edit->text(), E.Reason(), F->Edit)) {
                    DiscardEdits(FActive);
                    FillRow(FActive, Form().FindDataObject(List, FActive));
                    ActiveRecordToControls();
                    UpdateHints();
                }
                return;
            }
            throw;
        }
    }
    for (TField &F : FFields)
        F.ShownText = F.Edit->text();
    UpdateHints();
}

void TRecordPage::ReloadRecords(int ARecID)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    DropActiveRecord();
    if (Borehole) {
        ReadRecords(Borehole);
        UpdateView();
        for (int I = 0; I < List->topLevelItemCount(); ++I) {
            QTreeWidgetItem *Item = List->topLevelItem(I);
            if (TObject *Record = ObjectOfRow(Item); Record && RecordID(Record) == ARecID) {
                // Shown as stored, without a write-back of anything.
                const QSignalBlocker Quiet(List);
                FActive = Record;
                List->setCurrentItem(Item);
                List->scrollToItem(Item);
                break;
            }
        }
    }
    ActiveRecordToControls();
}

void TRecordPage::ActiveRecordToControls()
{
    const bool Active = FActive != nullptr;
    for (QWidget *W : Panel->findChildren<QWidget *>())
        W->setEnabled(Active);
    for (TField &F : FFields) {
        F.ShownText = Active ? FieldText(F.Kind, ColumnValue(FActive, F.Column)) : QString();
        F.Edit->setText(F.ShownText);
    }
    UpdateProfile();
}

void TRecordPage::SelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    SetActiveRecord(Selected ? ObjectOfRow(Item) : nullptr);
    ActiveRecordToControls();
}

void TRecordPage::OnSelectionChanged()
{
    // The old row is written back before the new one is shown.
    FollowSelection(Form(), List, FActive, [this] { return FActive; },
                    [this](QTreeWidgetItem *AItem) { SelectItem(List, AItem, AItem != nullptr); });
}

bool TRecordPage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (IsDeleteKeyIn(List, AWatched, AEvent)) {
        Form().Guarded([&] { DeleteRecord(); });
        return true;
    }
    return TZavPage::eventFilter(AWatched, AEvent);
}
