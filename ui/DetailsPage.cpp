/*
 * Shows and edits the master record of one borehole: a scrollable form of line edits and
 * dictionary lists, filled from DMBorehole->QyStamm by PageEnter and written back by
 * ControlsToMaster. Each field is described in one of two tables. FEditFields ties an edit to its
 * column, its caption, how its text is read and the text last shown. FCodeFields ties a list to
 * its column, its dictionary and the index last shown. List items carry a TZAVAtom pointer in
 * Qt::UserRole, or, for a stored code that no item matches, the code in FreeCodeRole. Hints from
 * ZAV_CheckMasterData follow typing and the user's list choices.
 */
#include "DetailsPage.h"

#include "DMBorehole.h"
#include "MainForm.h"
#include "StartPage.h"
#include "ZAVDictionaries.h"
#include "ZAV_Checks.h"
#include "ZAV_Profil.h"
#include "ZAV_TK25.h"
#include "ZavDatabaseError.h"
#include "ZavDialogs.h"

#include <QCollator>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLineEdit *NewEdit(QWidget *AParent, const QString &AName)
{
    auto *Edit = new QLineEdit(AParent);
    Edit->setObjectName(AName);
    return Edit;
}

// The list cannot be edited, so a value comes only from its items. Its size hint rests on a
// minimum of 8 characters rather than on its longest clear text, so a long entry does not widen
// the row past what a narrow window allows.
QComboBox *NewCombo(QWidget *AParent, const QString &AName)
{
    auto *Combo = new QComboBox(AParent);
    Combo->setObjectName(AName);
    Combo->setEditable(false);
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMinimumContentsLength(8);
    return Combo;
}

// A caption that names its field for screen readers and tests.
QLabel *Caption(QWidget *AParent, const QString &AText, QWidget *AField)
{
    auto *Label = new QLabel(AText, AParent);
    Label->setBuddy(AField);
    return Label;
}

// A row of a form: the caption and its field.
template <typename TField>
TField *AddRow(QFormLayout *AForm, TField *AField, const QString &ACaption)
{
    // AForm->parentWidget() is still null while a layout is neither set on a widget nor added to
    // one, as with NameRow here; the caption and the field are given a parent once that layout is
    // added to the page.
    AForm->addRow(Caption(AForm->parentWidget(), ACaption, AField), AField);
    return AField;
}

QComboBox *AddComboRow(QFormLayout *AForm, const char *AName, const QString &ACaption)
{
    return AddRow(AForm, NewCombo(AForm->parentWidget(), QString::fromLatin1(AName)), ACaption);
}

QLineEdit *AddEditRow(QFormLayout *AForm, const char *AName, const QString &ACaption)
{
    return AddRow(AForm, NewEdit(AForm->parentWidget(), QString::fromLatin1(AName)), ACaption);
}

// A code no entry matches carries it here; its entry pointer (Qt::UserRole) is null.
constexpr int FreeCodeRole = Qt::UserRole + 1;

// Returns null for an index out of range, such as -1 when nothing is current, and for the empty
// entry and free codes, whose Qt::UserRole holds no pointer.
const TZAVAtom *AtomOfItem(const QComboBox *ACombo, int AIndex)
{
    if (AIndex < 0 || AIndex >= ACombo->count())
        return nullptr;
    return static_cast<const TZAVAtom *>(ACombo->itemData(AIndex).value<void *>());
}

// The empty entry is known by three things together: no text, no atom and no free code. A free
// code never has empty text, because ShowFreeCode always writes text with the code in brackets.
bool IsEmptyEntry(const QComboBox *ACombo, int AIndex)
{
    return AIndex >= 0 && AIndex < ACombo->count() && ACombo->itemText(AIndex).isEmpty()
        && !AtomOfItem(ACombo, AIndex) && !ACombo->itemData(AIndex, FreeCodeRole).isValid();
}

// Codes shown for one borehole go when the next one is shown.
void RemoveFreeCodes(QComboBox *ACombo)
{
    // The loop walks backwards, so removing an item does not shift the indices it has still to
    // visit.
    for (int I = ACombo->count() - 1; I >= 0; --I) {
        if (ACombo->itemData(I, FreeCodeRole).isValid())
            ACombo->removeItem(I);
    }
}

} // namespace

// Rebuilds the list in collated order. Each item's text, atom pointer, free code and whether it
// was current are copied out, sorted and added back. The current item is found again by that flag,
// not by its old index. Only the text, Qt::UserRole and FreeCodeRole are carried over.
void SortComboByText(QComboBox *ACombo)
{
    struct TItem
    {
        QString Text;
        QVariant Data;
        QVariant FreeCode;
        bool Chosen;
    };
    QList<TItem> Items;
    for (int I = 0; I < ACombo->count(); ++I)
        Items.append({ACombo->itemText(I), ACombo->itemData(I), ACombo->itemData(I, FreeCodeRole),
                      I == ACombo->currentIndex()});
    // The texts are German whatever the user's locale: "Ä" beside "A", not after "Z".
    QCollator Collator{QLocale(QLocale::German, QLocale::Germany)};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so items with equal text keep the order they had before.
    std::stable_sort(Items.begin(), Items.end(),
                     [&Collator](const TItem &A, const TItem &B) { return Collator.compare(A.Text, B.Text) < 0; });
    // Signals are blocked while the list is emptied and refilled, so listeners see no passing
    // change of the current index.
    const QSignalBlocker Quiet(ACombo);
    ACombo->clear();
    int Chosen = -1;
    for (const TItem &Item : std::as_const(Items)) {
        if (Item.Chosen)
            Chosen = ACombo->count();
        ACombo->addItem(Item.Text, Item.Data);
        if (Item.FreeCode.isValid())
            ACombo->setItemData(ACombo->count() - 1, Item.FreeCode, FreeCodeRole);
    }
    // If no item was current, Chosen stays -1 and the list shows no selection.
    ACombo->setCurrentIndex(Chosen);
}

// A dictionary entry gives its abbreviation and a free code gives the code as stored. The empty
// entry or an index out of range gives an invalid QVariant, which ControlsToMaster passes on as
// the column's value.
QVariant CodeOfItem(const QComboBox *ACombo, int AIndex)
{
    if (const TZAVAtom *Atom = AtomOfItem(ACombo, AIndex))
        return Atom->Abbr();
    if (AIndex < 0 || AIndex >= ACombo->count())
        return QVariant();
    const QVariant Free = ACombo->itemData(AIndex, FreeCodeRole);
    return Free.isValid() ? Free : QVariant();
}

TDetailsPage::TDetailsPage(TZAV3MainForm &AForm)
    : TZavPage(AForm, QStringLiteral("TabSheetBHDetails"))
{
    auto *Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(0, 0, 0, 0);
    // Readable at the window's minimum size: the page scrolls instead of squeezing.
    auto *Scroll = new QScrollArea(this);
    // A resizable widget lets Body widen with the viewport, so scroll bars appear only once the
    // window is smaller than Body's minimum size.
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Outer->addWidget(Scroll);
    auto *Body = new QWidget(Scroll);
    Scroll->setWidget(Body);
    auto *Layout = new QVBoxLayout(Body);

    auto *Head = new QHBoxLayout;
    LblLocID = new QLabel(QStringLiteral("ID: "), Body);
    LblLocID->setObjectName(QStringLiteral("LblLocID"));
    // Plain text, so an ID containing markup characters is shown as it is.
    LblLocID->setTextFormat(Qt::PlainText);
    Head->addWidget(LblLocID);
    Head->addStretch();
    Head->addWidget(new QLabel(QStringLiteral("Alle Eingaben sind Pflichtfelder"), Body));
    Layout->addLayout(Head);

    auto *NameRow = new QFormLayout;
    edtName = AddEditRow(NameRow, "edtName", QStringLiteral("Name"));
    Layout->addLayout(NameRow);

    auto *Lage = new QGroupBox(QStringLiteral("Lage"), Body);
    auto *LageForm = new QFormLayout(Lage);
    cmbState = AddComboRow(LageForm, "cmbState", QStringLiteral("Bundesland"));
    // The TK 25 row is built by hand because its list shares the row with two buttons; the row's
    // caption is added with it below.
    cmbTK25 = NewCombo(Lage, QStringLiteral("cmbTK25"));
    BtnEnterTKNo = new QPushButton(QStringLiteral("Nummer eingeben..."), Lage);
    BtnEnterTKNo->setObjectName(QStringLiteral("BtnEnterTKNo"));
    BtnTK25FromCoords = new QPushButton(QStringLiteral("Aus Koordinaten"), Lage);
    BtnTK25FromCoords->setObjectName(QStringLiteral("BtnTK25FromCoords"));
    BtnTK25FromCoords->setToolTip(QStringLiteral("Das Blatt der TK 25 aus X, Y und EPSG-Code bestimmen"));
    auto *TKRow = new QHBoxLayout;
    TKRow->addWidget(cmbTK25, 1);
    TKRow->addWidget(BtnEnterTKNo);
    TKRow->addWidget(BtnTK25FromCoords);
    LageForm->addRow(Caption(Lage, QStringLiteral("TK 25"), cmbTK25), TKRow);
    edtXCoord = NewEdit(Lage, QStringLiteral("edtXCoord"));
    edtYCoord = NewEdit(Lage, QStringLiteral("edtYCoord"));
    edtEPSG = NewEdit(Lage, QStringLiteral("edtEPSG"));
    auto *XYRow = new QHBoxLayout;
    // The stretch factors 2, 2 and 1 give X and Y twice as much of the spare width as the EPSG
    // field.
    XYRow->addWidget(edtXCoord, 2);
    XYRow->addWidget(Caption(Lage, QStringLiteral("Y-Koordinate"), edtYCoord));
    XYRow->addWidget(edtYCoord, 2);
    XYRow->addWidget(Caption(Lage, QStringLiteral("EPSG"), edtEPSG));
    XYRow->addWidget(edtEPSG, 1);
    LageForm->addRow(Caption(Lage, QStringLiteral("X-Koordinate"), edtXCoord), XYRow);
    cmbCoordSys = AddComboRow(LageForm, "cmbCoordSys", QStringLiteral("Koordinatensystem"));
    cmbCoordFind = AddComboRow(LageForm, "cmbCoordFind", QStringLiteral("Bestimmungsart der Koordinaten"));
    edtZCoordB = AddEditRow(LageForm, "edtZCoordB", QStringLiteral("Höhe Bohransatzpunkt [m]"));
    edtFinalDepth = AddEditRow(LageForm, "edtFinalDepth", QStringLiteral("Endteufe [m] u. Ansatzpunkt"));
    cmbHSys = AddComboRow(LageForm, "cmbHSys", QStringLiteral("Höhensystem"));
    cmbHFind = AddComboRow(LageForm, "cmbHFind", QStringLiteral("Bestimmungsart der Höhe"));
    Layout->addWidget(Lage);
    lblDetailsHints = new TZavHintLine(Body, QStringLiteral("lblDetailsHints"));
    Layout->addWidget(lblDetailsHints);

    auto *Sonstige = new QGroupBox(QStringLiteral("Sonstige Angaben"), Body);
    auto *SonstigeForm = new QFormLayout(Sonstige);
    cmbArfach = AddComboRow(SonstigeForm, "cmbArfach", QStringLiteral("Fachbereich"));
    cmbType = AddComboRow(SonstigeForm, "cmbType", QStringLiteral("Art der Bohrung"));
    cmbTech = AddComboRow(SonstigeForm, "cmbTech", QStringLiteral("techn. Verfahren"));
    cmbPurpose = AddComboRow(SonstigeForm, "cmbPurpose", QStringLiteral("Zweck der Bohrung"));
    cmbConfLevel = AddComboRow(SonstigeForm, "cmbConfLevel", QStringLiteral("Vertraulichkeit"));
    Layout->addWidget(Sonstige);
    Layout->addStretch();

    // Numbers stay readable; a narrow window puts the fields under their captions.
    for (QLineEdit *Number : {edtXCoord, edtYCoord, edtEPSG})
        Number->setMinimumWidth(Number->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12);
    // findChildren searches recursively, so the forms inside both group boxes are included as well
    // as the name row.
    for (QFormLayout *FormLayout : Body->findChildren<QFormLayout *>())
        FormLayout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The name and both groups start their fields at one line: captions share one width,
    // and the name row is indented as far as the groups' insides.
    const QList<QFormLayout *> Forms{NameRow, LageForm, SonstigeForm};
    // The widest caption of all three forms sets the width. If "Bestimmungsart der Koordinaten" is
    // the widest, every caption gets at least that width, so all fields start at the same x. The Y
    // and EPSG captions sit inside the X row, not in the label column, and are left as they are.
    int CaptionWidth = 0;
    for (const QFormLayout *FormLayout : Forms) {
        for (int Row = 0; Row < FormLayout->rowCount(); ++Row) {
            // itemAt returns null for a row without a caption, and such a row is skipped.
            if (const QLayoutItem *Item = FormLayout->itemAt(Row, QFormLayout::LabelRole))
                CaptionWidth = qMax(CaptionWidth, Item->widget()->sizeHint().width());
        }
    }
    for (const QFormLayout *FormLayout : Forms) {
        for (int Row = 0; Row < FormLayout->rowCount(); ++Row) {
            if (const QLayoutItem *Item = FormLayout->itemAt(Row, QFormLayout::LabelRole))
                Item->widget()->setMinimumWidth(CaptionWidth);
        }
    }
    NameRow->setContentsMargins(Lage->contentsMargins().left() + LageForm->contentsMargins().left(), 0,
                                Lage->contentsMargins().right() + LageForm->contentsMargins().right(), 0);

    using K = TZavFieldKind;
    // Each entry gives the column read from QyStamm, the caption named in hints and refusals, and
    // the kind by which its text is read (Text, Number or Integer). The text last shown starts
    // empty until PageEnter fills it.
    FEditFields = {{edtName, "ANAME", QStringLiteral("Name"), K::Text, QString()},
                   {edtXCoord, "XCOORD", QStringLiteral("X-Koordinate"), K::Number, QString()},
                   {edtYCoord, "YCOORD", QStringLiteral("Y-Koordinate"), K::Number, QString()},
                   {edtZCoordB, "ZCOORDB", QStringLiteral("Höhe Bohransatzpunkt [m]"), K::Number, QString()},
                   {edtFinalDepth, "ZCOORDE", QStringLiteral("Endteufe [m] u. Ansatzpunkt"), K::Number, QString()},
                   {edtEPSG, "EPSG", QStringLiteral("EPSG"), K::Integer, QString()}};
    // The dictionary names do not follow the column names: BVER is filled from S3ASBBV and VERTR
    // from S3VERT. Each ShownIndex is -1 until PageEnter sets it.
    FCodeFields = {{cmbState, "BLAND", "S3BLAND", QStringLiteral("Bundesland"), -1},
                   {cmbCoordSys, "KSYS", "S3KSYS", QStringLiteral("Koordinatensystem"), -1},
                   {cmbCoordFind, "KFIND", "S3KFIND", QStringLiteral("Bestimmungsart der Koordinaten"), -1},
                   {cmbHSys, "HSYS", "S3HSYS", QStringLiteral("Höhensystem"), -1},
                   {cmbHFind, "HFIND", "S3HFIND", QStringLiteral("Bestimmungsart der Höhe"), -1},
                   {cmbTK25, "TK25", "S3TK25", QStringLiteral("TK 25"), -1},
                   {cmbArfach, "ARFACH", "S3FACH", QStringLiteral("Fachbereich"), -1},
                   {cmbType, "BART", "S3BART", QStringLiteral("Art der Bohrung"), -1},
                   {cmbTech, "BVER", "S3ASBBV", QStringLiteral("techn. Verfahren"), -1},
                   {cmbPurpose, "BZW", "S3BZW", QStringLiteral("Zweck der Bohrung"), -1},
                   {cmbConfLevel, "VERTR", "S3VERT", QStringLiteral("Vertraulichkeit"), -1}};
    // Scrolling the page over a list changes nothing.
    for (const TCodeField &F : std::as_const(FCodeFields))
        WheelOnlyWithFocus(F.Combo);
    connect(BtnEnterTKNo, &QPushButton::clicked, this,
            [this] { Form().Guarded([&] { BtnEnterTKNoClick(BtnEnterTKNo); }); });
    connect(BtnTK25FromCoords, &QPushButton::clicked, this,
            [this] { Form().Guarded([&] { BtnTK25FromCoordsClick(BtnTK25FromCoords); }); });
    // The hints follow what is typed: the values are checked as they stand.
    for (QLineEdit *Checked : {edtXCoord, edtYCoord, edtEPSG, edtFinalDepth})
        connect(Checked, &QLineEdit::textChanged, this, [this] { Form().Guarded([&] { UpdateDetailsHints(); }); });
    // Only the user's choice: filling and clearing the lists is no moment to check.
    for (const TCodeField &F : std::as_const(FCodeFields))
        connect(F.Combo, &QComboBox::activated, this, [this] { Form().Guarded([&] { UpdateDetailsHints(); }); });

    // Tab order as the fields are listed.
    QWidget *Order[] = {edtName,   cmbState,  cmbTK25,     BtnEnterTKNo, BtnTK25FromCoords, edtXCoord,
                        edtYCoord, edtEPSG,   cmbCoordSys, cmbCoordFind, edtZCoordB,        edtFinalDepth,
                        cmbHSys,   cmbHFind,  cmbArfach,   cmbType,      cmbTech,           cmbPurpose,
                        cmbConfLevel};
    // Starting at 1 links each widget to the one before it, so the 19 widgets give 18 calls.
    for (size_t I = 1; I < std::size(Order); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

// Finds the item by the atom pointer stored in Qt::UserRole, not by its text. Returns -1 when no
// dictionaries are loaded, when the dictionary is unknown, when the code is not in it, or when the
// entry exists but the list does not hold it.
int IndexOfZAVAtom(const QString &Abbreviation, const QString &Dictname, const QComboBox *TheItems)
{
    const TZAVDict *Dict = ZAV_Dictionaries ? ZAV_Dictionaries->GetDictionary(Dictname) : nullptr;
    const TZAVAtom *Atom = Dict ? Dict->Find(Abbreviation, false) : nullptr;
    if (!Atom)
        return -1;
    return TheItems->findData(QVariant::fromValue(static_cast<void *>(const_cast<TZAVAtom *>(Atom))));
}

void TDetailsPage::PageEnter()
{
    TZavQuery &Master = DMBorehole->QyStamm;
    // The name takes what its column holds in the catalogue open.
    if (DMBorehole->ConnBorehole.Connected())
        LimitToColumn(edtName, FEditFields.first().Caption,
                      DMBorehole->ConnBorehole.ColumnInfo(DMBorehole->S3Tablename(), QStringLiteral("ANAME")).MaxLength);
    LblLocID->setText(QStringLiteral("ID: ") + Master.FieldByName(QStringLiteral("LOCID")).AsString());
    // Null reads as empty text, numbers in the general format of the user's locale.
    for (TEditField &F : FEditFields) {
        F.ShownText = Master.FieldByName(QString::fromLatin1(F.Column)).AsString();
        F.Edit->setText(F.ShownText);
    }
    // NULL and empty text show the empty entry; a code no entry matches is shown as such.
    // Either stays as stored while the list is not changed.
    for (TCodeField &F : FCodeFields) {
        // The previous borehole's free codes go first, so the indices looked up below refer to the
        // list as it now stands.
        RemoveFreeCodes(F.Combo);
        const QString Code = Master.FieldByName(QString::fromLatin1(F.Column)).AsString();
        if (Code.isEmpty())
            F.ShownIndex = IsEmptyEntry(F.Combo, 0) ? 0 : -1;
        else {
            F.ShownIndex = IndexOfZAVAtom(Code, QString::fromLatin1(F.Dictname), F.Combo);
            if (F.ShownIndex < 0)
                F.ShownIndex = ShowFreeCode(F, Code);
        }
        // setCurrentIndex does not emit activated, so the hints are brought up to date once, after
        // all the lists are set.
        F.Combo->setCurrentIndex(F.ShownIndex);
    }
    UpdateDetailsHints();
}

TZAV_MasterValues TDetailsPage::MasterValues() const
{
    // What cannot be read is for the save to refuse; nothing to check here.
    const auto Number = [](const QLineEdit *AEdit) {
        const TZavTyped Typed = ReadTypedNumber(AEdit->text());
        // Text that gives no value becomes NaN, which BtnTK25FromCoordsClick tests for.
        return Typed.IsValue() ? Typed.Value.toDouble() : std::nan("");
    };
    TZAV_MasterValues Values;
    Values.X = Number(edtXCoord);
    Values.Y = Number(edtYCoord);
    Values.FinalDepth = Number(edtFinalDepth);
    const TZavTyped EPSG = ReadTypedInteger(edtEPSG->text());
    // An EPSG code that cannot be read becomes 0.
    Values.EPSG = EPSG.IsValue() ? EPSG.Value.toInt() : 0;
    for (const TCodeField &F : FCodeFields) {
        const QString Code = CodeOfItem(F.Combo, F.Combo->currentIndex()).toString();
        // A list showing the empty entry or nothing adds no code, so the checks see only codes
        // that were chosen.
        if (!Code.isEmpty())
            Values.Codes.append({F.Caption, QString::fromLatin1(F.Dictname), Code});
    }
    return Values;
}

void TDetailsPage::UpdateDetailsHints()
{
    lblDetailsHints->SetHints(ZAV_CheckMasterData(MasterValues()));
}

// Maps a column named by a database error to its caption and field, ignoring case. When no field
// has that column, *AField becomes null and the result is empty, and ControlsToMaster then
// rethrows. AField must point to a variable.
QString TDetailsPage::CaptionOfColumn(const QString &AColumn, QWidget **AField) const
{
    for (const TEditField &F : FEditFields) {
        if (AColumn.compare(QLatin1StringView(F.Column), Qt::CaseInsensitive) == 0) {
            *AField = F.Edit;
            return F.Caption;
        }
    }
    for (const TCodeField &F : FCodeFields) {
        if (AColumn.compare(QLatin1StringView(F.Column), Qt::CaseInsensitive) == 0) {
            *AField = F.Combo;
            return F.Caption;
        }
    }
    *AField = nullptr;
    return QString();
}

void TDetailsPage::ControlsToMaster()
{
    TZavQuery &Master = DMBorehole->QyStamm;
    // What was typed is read first: nothing is written while one value cannot be read.
    QList<std::pair<QString, QVariant>> Values;
    for (const TEditField &F : std::as_const(FEditFields)) {
        // A field the user did not edit keeps its stored value exactly: a number shown
        // with 15 digits would otherwise come back rounded.
        if (F.Edit->text() == F.ShownText)
            continue;
        const TZavTyped Typed = ReadField(F.Kind, F.Edit->text());
        if (Typed.IsRefused()) {
            // Nothing is written after a refusal. If AskRefusedValue returns true, PageEnter
            // discards the typed values; otherwise they stay for the user to correct.
            if (AskRefusedValue(this, F.Caption, F.Edit->text(), Typed.Reason, F.Edit))
                PageEnter(); // discarded: the stored values are back
            return;
        }
        Values.append({QString::fromLatin1(F.Column), Typed.Stored()});
    }
    for (const TCodeField &F : std::as_const(FCodeFields)) {
        // A list the user did not change keeps its stored code, also one no entry matches;
        // the empty entry stores NULL.
        const int Index = F.Combo->currentIndex();
        // A list with no selection writes nothing either.
        if (Index < 0 || Index == F.ShownIndex)
            continue;
        Values.append({QString::fromLatin1(F.Column), CodeOfItem(F.Combo, Index)});
    }
    // With nothing changed, no write happens, so no conflict can be asked about and nothing is
    // reloaded.
    if (Values.isEmpty())
        return;
    // The key is read before any edit, so the reload below finds the borehole as it is stored.
    const int LocID = Master.FieldByName(QStringLiteral("LOCID")).AsInteger();
    const QString Prj_ID = Master.FieldByName(QStringLiteral("PRJ_ID")).AsString();
    bool Written = false;
    try {
        // The write is passed as a function so that WriteBackAsking can run it again, passing
        // AOverwrite on to Post. The last function reloads the borehole by Prj_ID and LocID. A
        // false result means the user discarded the changes.
        Written = Form().WriteBackAsking(
            [&](bool AOverwrite) {
                // A failed post leaves the row in edit mode; each try starts afresh.
                Master.Cancel();
                Master.Edit();
                for (const auto &[Column, Value] : std::as_const(Values))
                    Master.SetFieldValue(Column, Value);
                Master.Post(AOverwrite);
            },
            Prj_ID, LocID, QStringLiteral("Die Bohrung wurde inzwischen von einem anderen Benutzer geändert"),
            [&] { Form().ReloadBorehole(Prj_ID, LocID); });
    } catch (const EDatabaseError &E) {
        // Nothing half-written may wait in the row for the next move of the cursor.
        Master.Cancel();
        QWidget *Field = nullptr;
        // Only a refused value in a column of this page is answered here; any other error is
        // rethrown after Cancel. For example, a refusal in column epsg yields the caption "EPSG"
        // and the field edtEPSG.
        const QString Caption = E.Kind() == EDatabaseError::ekValueRefused ? CaptionOfColumn(E.Column(), &Field) : QString();
        if (Caption.isEmpty())
            throw;
        const auto *Edit = qobject_cast<QLineEdit *>(Field);
        // An edit shows its text as typed; for a list, the refused value carried by the error is
        // shown.
        const QString Typed = Edit ? Edit->text() : E.Value().toString();
        if (AskRefusedValue(this, Caption, Typed, E.Reason(), Field))
            PageEnter();
        return;
    } catch (...) {
        Master.Cancel();
        throw;
    }
    if (!Written) {
        // Discarded: the fields show the stored values again.
        Master.Cancel();
        PageEnter();
        return;
    }
    // After a successful write, the texts and indices shown become the new baseline, so the next
    // call sees no change until the user edits again.
    for (TEditField &F : FEditFields)
        F.ShownText = F.Edit->text();
    for (TCodeField &F : FCodeFields)
        F.ShownIndex = F.Combo->currentIndex();
}

void TDetailsPage::PageLeave()
{
    // The window's command writes only while PageControl1 still shows this page, so this call has
    // to come before the page is switched.
    Form().SaveBoreholeExecute(nullptr);
    // The list row shows what was saved.
    if (TZAV_Profil *Borehole = Form().ActiveBorehole()) {
        // The borehole object takes the record now in QyStamm, and its row in the start page's
        // list is then rewritten from it.
        Borehole->ReadFromDB(&DMBorehole->QyStamm);
        Form().ZAV_Profil2LI(Borehole, Form().FindDataObject(Form().TabSheetStart->lvBoreholes, Borehole));
    }
}

// Reuses an item already holding the code. Otherwise it inserts one right after the empty entry,
// or first when there is none. With the list ["", A, B] and ShownIndex 2, the code goes in at 1
// and ShownIndex becomes 3, so an unchanged list still counts as unchanged.
int TDetailsPage::ShowFreeCode(TCodeField &F, const QString &ACode)
{
    for (int I = 0; I < F.Combo->count(); ++I) {
        if (F.Combo->itemData(I, FreeCodeRole).toString() == ACode)
            return I;
    }
    const int At = IsEmptyEntry(F.Combo, 0) ? 1 : 0;
    // Signals are blocked, so inserting an item does not report a change of the current index.
    const QSignalBlocker Quiet(F.Combo);
    // A heading has an entry, just not one to choose: it reads as its clear text.
    const TZAVDict *Dict = ZAV_Dictionaries ? ZAV_Dictionaries->GetDictionary(QString::fromLatin1(F.Dictname)) : nullptr;
    const TZAVAtom *Atom = Dict ? Dict->Find(ACode, false) : nullptr;
    // A code known to the dictionary but missing from the list reads as "clear text (code)"; an
    // unknown code reads as "code (nicht im Wörterbuch)".
    F.Combo->insertItem(At, Atom ? QStringLiteral("%1 (%2)").arg(Atom->ClearText(), ACode)
                                 : QStringLiteral("%1 (nicht im Wörterbuch)").arg(ACode));
    F.Combo->setItemData(At, ACode, FreeCodeRole);
    if (F.ShownIndex >= At)
        ++F.ShownIndex;
    return At;
}

// ACombo must be one of the lists in FCodeFields; any other widget reaches Q_UNREACHABLE.
TDetailsPage::TCodeField &TDetailsPage::CodeFieldOf(const QComboBox *ACombo)
{
    for (TCodeField &F : FCodeFields) {
        if (F.Combo == ACombo)
            return F;
    }
    Q_UNREACHABLE();
}

void TDetailsPage::BtnEnterTKNoClick(QObject *)
{
    // The query starts with the code shown, or with empty text when the empty entry or nothing is
    // current.
    QString Number = CodeOfItem(cmbTK25, cmbTK25->currentIndex()).toString();
    if (!ZavDialogs().InputQuery(this, QStringLiteral("TK 25 Nummer eingeben"), QStringLiteral("TK 25"), Number))
        return;
    // A sheet the set lacks is taken when the grid has it; the text is stored as typed.
    int Index = IndexOfZAVAtom(Number, QStringLiteral("S3TK25"), cmbTK25);
    // A number missing from the dictionary is shown as a free code only if ZAV_IsTK25Number
    // accepts it; anything else leads to the error below.
    if (Index < 0 && ZAV_IsTK25Number(Number))
        Index = ShowFreeCode(CodeFieldOf(cmbTK25), Number);
    if (Index >= 0) {
        cmbTK25->setCurrentIndex(Index);
        UpdateDetailsHints();
        return;
    }
    ZavDialogs().MessageDlg(this, TZavDialogs::mkError,
                            QStringLiteral("TK 25: <%1> ist keine Blattnummer. Erwartet werden vier Ziffern, Reihe "
                                           "und Spalte eines Blattes in Deutschland, etwa <7916>.")
                                .arg(Number),
                            QStringLiteral("TK 25 Eingabe fehlerhaft"), TZavDialogs::mbOK);
}

void TDetailsPage::BtnTK25FromCoordsClick(QObject *)
{
    const QString Caption = QStringLiteral("TK 25 aus Koordinaten");
    const auto Tell = [&](TZavDialogs::TMsgKind AKind, const QString &AHeading) {
        ZavDialogs().MessageDlg(this, AKind, AHeading, Caption, TZavDialogs::mbOK);
    };
    const TZAV_MasterValues Values = MasterValues();
    // The column's default 0 stands for no code.
    const QString EPSGText = edtEPSG->text().trimmed();
    // An empty EPSG field or "0" is a warning about a missing code. Any other text that gives no
    // positive number is an error: "abc" reads as 0 in MasterValues and "-5" as -5, and both reach
    // the second test.
    if (EPSGText.isEmpty() || EPSGText == u"0") {
        Tell(TZavDialogs::mkWarning, QStringLiteral("Für die Berechnung der TK 25 wird ein EPSG-Code benötigt."));
        return;
    }
    if (Values.EPSG <= 0) {
        Tell(TZavDialogs::mkError, QStringLiteral("Der EPSG-Code „%1“ ist keine gültige Nummer.").arg(edtEPSG->text()));
        return;
    }
    if (std::isnan(Values.X) || std::isnan(Values.Y)) {
        Tell(TZavDialogs::mkWarning,
             QStringLiteral("Für die Berechnung der TK 25 werden X- und Y-Koordinate als Zahlen benötigt."));
        return;
    }
    // Failure is signalled by an empty Number, with Error holding the message.
    const TZAV_TK25Result Result = ZAV_TK25FromCoordinates(Values.EPSG, Values.X, Values.Y);
    if (Result.Number.isEmpty()) {
        Tell(TZavDialogs::mkError, Result.Error);
        return;
    }
    // A sheet the set lacks is shown as such; the hints name it.
    const int Index = IndexOfZAVAtom(Result.Number, QStringLiteral("S3TK25"), cmbTK25);
    // Unlike the typed number in BtnEnterTKNoClick, a computed sheet missing from the list is
    // taken as a free code without a further check.
    cmbTK25->setCurrentIndex(Index >= 0 ? Index : ShowFreeCode(CodeFieldOf(cmbTK25), Result.Number));
    UpdateDetailsHints();
}

// ---------------------------------------------------------------------------------------
// The window's command

void TZAV3MainForm::SaveBoreholeExecute(QObject *)
{
    // Only the details page has a borehole to write, and only into an open catalogue.
    if (PageControl1->currentIndex() != piDetails || !DatabaseOpen() || !DMBorehole->QyStamm.Active()
        || DMBorehole->QyStamm.RecordCount() == 0)
        return;
    // Only reached while the details page is current, a catalogue is open and QyStamm is active
    // with at least one record.
    TabSheetBHDetails->ControlsToMaster();
}
