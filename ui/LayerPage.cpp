#include "LayerPage.h"

#include "DMBorehole.h"
#include "MainForm.h"
#include "ProfileView.h"
#include "SamplePage.h"
#include "SearchPanel.h"
#include "WaterlevelPage.h"
#include "TypedFields.h"
#include "ZAVParser.h"
#include "ZAV_Checks.h"
#include "ZAV_LayerFields.h"
#include "ZAV_Profil.h"
#include "ZavDatabaseError.h"
#include "ZavDialogs.h"
#include "ZavNumbers.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------
// TClearTextLabel

QSize TClearTextLabel::minimumSizeHint() const
{
    // Any width will do: the text elides.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TClearTextLabel::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    const QRect Area = contentsRect();
    const QString Shown = fontMetrics().elidedText(text(), Qt::ElideRight, Area.width());
    const QPalette::ColorGroup Group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    if (FMarks.isEmpty()) {
        P.setPen(palette().color(Group, QPalette::WindowText));
        P.drawText(Area, int(alignment()) | Qt::TextSingleLine, Shown);
        return;
    }
    // Elided, the text is a prefix of the whole followed by the ellipsis; colour and
    // underline do not change the width, so the marked prefix fits as the plain one did.
    const qsizetype Kept = Shown == text() ? text().size() : std::max<qsizetype>(Shown.size() - 1, 0);
    QString Html = MarkedHtml(Kept);
    if (Kept < text().size()) {
        // A code cut off by the ellipsis marks the ellipsis instead: it is still there.
        const bool CutMark = std::any_of(FMarks.cbegin(), FMarks.cend(),
                                         [Kept](const auto &AMark) { return AMark.first + AMark.second > Kept; });
        const QString Rest = Shown.mid(Kept).toHtmlEscaped();
        Html += CutMark ? MarkStart() + Rest + QStringLiteral("</span>") : Rest;
    }
    QTextDocument Doc;
    Doc.setDocumentMargin(0);
    Doc.setDefaultFont(font());
    QTextOption Option = Doc.defaultTextOption();
    Option.setWrapMode(QTextOption::NoWrap);
    Doc.setDefaultTextOption(Option);
    Doc.setHtml(Html);
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.palette = palette();
    Context.palette.setColor(QPalette::Text, palette().color(Group, QPalette::WindowText));
    Context.clip = QRectF(0, 0, Area.width(), Area.height());
    P.setClipRect(Area);
    P.translate(Area.left(), Area.top() + (Area.height() - Doc.size().height()) / 2);
    Doc.documentLayout()->draw(&P, Context);
}

void TClearTextLabel::resizeEvent(QResizeEvent *AEvent)
{
    QLabel::resizeEvent(AEvent);
    UpdateToolTip();
}

void TClearTextLabel::SetClearText(const QString &AText, const QStringList &AUnknown)
{
    setText(AText);
    FUnknown = AUnknown;
    FMarks.clear();
    // Each code where the text shows it as typed: the next whole-word occurrence after the
    // one before, as the codes come in the order they occur.
    const auto IsWordChar = [](QChar C) { return C.isLetterOrNumber(); };
    qsizetype From = 0;
    for (const QString &Code : AUnknown) {
        for (qsizetype At = AText.indexOf(Code, From); At >= 0 && !Code.isEmpty(); At = AText.indexOf(Code, At + 1)) {
            const qsizetype End = At + Code.size();
            // Not inside a word of the clear text ("S" in "Sand"); a code that begins or ends
            // with a separator needs no such edge there.
            if ((IsWordChar(Code.front()) && At > 0 && IsWordChar(AText[At - 1]))
                || (IsWordChar(Code.back()) && End < AText.size() && IsWordChar(AText[End])))
                continue;
            FMarks.append({At, Code.size()});
            From = End;
            break;
        }
    }
    UpdateToolTip();
    update();
}

QString TClearTextLabel::MarkStart()
{
    return QStringLiteral("<span style=\"color:#c00000; text-decoration:underline\">");
}

QString TClearTextLabel::MarkedHtml(qsizetype ALength) const
{
    const QString &Text = text();
    QString Html;
    qsizetype At = 0;
    for (const auto &[Start, Length] : FMarks) {
        if (Start >= ALength)
            break;
        const qsizetype End = std::min(Start + Length, ALength);
        Html += Text.mid(At, Start - At).toHtmlEscaped();
        Html += MarkStart() + Text.mid(Start, End - Start).toHtmlEscaped() + QStringLiteral("</span>");
        At = End;
    }
    Html += Text.mid(At, ALength - At).toHtmlEscaped();
    return Html;
}

void TClearTextLabel::UpdateToolTip()
{
    // The whole text where the label cuts it, and the codes nothing translated.
    const bool Cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    if (FUnknown.isEmpty()) {
        setToolTip(Cut ? text() : QString());
        return;
    }
    // Rich text, so that a typed "<" is shown and never read as markup.
    QString Tip;
    if (Cut)
        Tip = QStringLiteral("<p>") + MarkedText() + QStringLiteral("</p>");
    const QString Caption = FUnknown.size() == 1 ? QStringLiteral("Unbekanntes Kürzel") : QStringLiteral("Unbekannte Kürzel");
    QStringList Codes;
    for (const QString &Code : FUnknown)
        Codes.append(QStringLiteral("<b>") + Code.toHtmlEscaped() + QStringLiteral("</b>"));
    Tip += QStringLiteral("<p>%1: %2</p>").arg(Caption, Codes.join(QStringLiteral(", ")));
    setToolTip(Tip);
}

// ---------------------------------------------------------------------------------------
// The panel

namespace {

// A coded field of the shared table; every column named here is in it.
const TZAV_LayerField &FieldOf(const char *AColumn)
{
    const TZAV_LayerField *Field = ZAV_LayerFieldByColumn(QString::fromLatin1(AColumn));
    Q_ASSERT(Field);
    return *Field;
}

QLineEdit *NewField(QWidget *AParent, const QString &AName)
{
    auto *Edit = new QLineEdit(AParent);
    Edit->setObjectName(AName);
    // Wider windows give the codes room: a long petrography stays readable.
    Edit->setMinimumWidth(120);
    return Edit;
}

TClearTextLabel *NewClearText(QWidget *AParent, const QString &AName)
{
    auto *Label = new TClearTextLabel(AParent);
    Label->setObjectName(AName);
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return Label;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TLayerPage

TLayerPage::TLayerPage(TZAV3MainForm &AForm)
    : TZavPage(AForm, QStringLiteral("TabSheetSchichten"))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 8, 8);
    LblSchichtenHeader = new QLabel(this);
    LblSchichtenHeader->setObjectName(QStringLiteral("LblSchichtenHeader"));
    // Names like "<B 1>" are text, not markup.
    LblSchichtenHeader->setTextFormat(Qt::PlainText);
    QFont Bold = LblSchichtenHeader->font();
    Bold.setBold(true);
    LblSchichtenHeader->setFont(Bold);
    LblSchichtenHeader->setMinimumHeight(32);
    Layout->addWidget(LblSchichtenHeader);

    // The list and the fields on the left, the drawn profile beside them.
    auto *Left = new QWidget(this);
    Left->setObjectName(QStringLiteral("PanelLayersLeft"));
    auto *Outer = Layout;
    Layout = new QVBoxLayout(Left);
    Layout->setContentsMargins(0, 0, 0, 0);
    ProfileView = new TZavProfileView(this);
    SplitterProfile = NewProfileSplitter(this, Left, ProfileView);
    Outer->addWidget(SplitterProfile, 1);
    connect(ProfileView, &TZavProfileView::LayerClicked, this, &TLayerPage::OnProfileLayerClicked);

    lvLayers = NewReportList(this, QStringLiteral("lvLayers"), QStringLiteral("Schichten"),
                             {QStringLiteral("von [m]"), QStringLiteral("Tiefe UK [m]"), QStringLiteral("Petrologie"), QStringLiteral("Farbe"),
                              QStringLiteral("Genese"), QStringLiteral("Stratigraphie"),
                              QStringLiteral("Anzahl Unterschichten")},
                             {70, 120, 200, 120, 140, 150, 0});
    lvLayers->installEventFilter(this);
    // A long list's scroll bar is as tall as the profile's: painted the same cheap way.
    lvLayers->setVerticalScrollBar(new TZavBandedScrollBar(Qt::Vertical, lvLayers));
    lvLayers->setHorizontalScrollBar(new TZavBandedScrollBar(Qt::Horizontal, lvLayers));
    auto *Separator = new QAction(this);
    Separator->setSeparator(true);
    lvLayers->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvLayers->addActions({AForm.NewLayer, AForm.NewSublayer, Separator, AForm.DeleteLayer});
    connect(lvLayers, &QTreeWidget::itemSelectionChanged, this, &TLayerPage::OnSelectionChanged);
    Layout->addWidget(lvLayers, 1);
    lblLayerHints = new TZavHintLine(this, QStringLiteral("lblLayerHints"));
    Layout->addWidget(lblLayerHints);

    QWidget *Strip = NewCommandStrip(this, {AForm.NewLayer, AForm.NewSublayer, AForm.DeleteLayer});
    Strip->layout()->setContentsMargins(0, 6, 0, 6);
    Layout->addWidget(Strip);

    PanelLayerFields = new QWidget(this);
    PanelLayerFields->setObjectName(QStringLiteral("PanelLayerFields"));
    auto *Grid = new QGridLayout(PanelLayerFields);
    Grid->setContentsMargins(0, 0, 0, 0);
    Grid->setHorizontalSpacing(8);
    Grid->setVerticalSpacing(3);
    // Fields and clear texts share what the window gives beyond their minimum.
    Grid->setColumnStretch(1, 2);
    Grid->setColumnStretch(2, 3);

    // The depth of a layer and the kind of a sublayer share the first row.
    edtLayerDepth = NewField(PanelLayerFields, QStringLiteral("edtLayerDepth"));
    edtLayerDepth->setMaximumWidth(90);
    edtSART = NewField(PanelLayerFields, QStringLiteral("edtSART"));
    lblSartClear = NewClearText(PanelLayerFields, QStringLiteral("lblSartClear"));
    FDepthCaption = new QLabel(QStringLiteral("Tiefe UK [m]"), PanelLayerFields);
    FDepthCaption->setBuddy(edtLayerDepth);
    FSArtCaption = new QLabel(QStringLiteral("Art"), PanelLayerFields);
    FSArtCaption->setBuddy(edtSART);
    Grid->addWidget(FDepthCaption, 0, 0);
    Grid->addWidget(FSArtCaption, 0, 0);
    Grid->addWidget(edtLayerDepth, 0, 1, Qt::AlignLeft);
    Grid->addWidget(edtSART, 0, 1);
    Grid->addWidget(lblSartClear, 0, 2);

    // Captions and translations come from the one table of coded fields.
    struct TRowSpec
    {
        QLineEdit *TLayerPage::*Edit;
        TClearTextLabel *TLayerPage::*Label;
        const char16_t *EditName;
        const char16_t *LabelName;
        const char *Column;
    };
    const TRowSpec Rows[] = {
        {&TLayerPage::edtLayerPetro, &TLayerPage::LblPetroClear, u"edtLayerPetro", u"LblPetroClear", "PETRO"},
        {&TLayerPage::edtLayerColor, &TLayerPage::LblColorClear, u"edtLayerColor", u"LblColorClear", "FARBE"},
        {&TLayerPage::edtLayerGenese, &TLayerPage::LblGeneseClear, u"edtLayerGenese", u"LblGeneseClear", "GENESE"},
        {&TLayerPage::edtLayerStrati, &TLayerPage::LblStratiClear, u"edtLayerStrati", u"LblStratiClear", "STRAT"},
        {&TLayerPage::edtZusatz, &TLayerPage::lblZusatzClear, u"edtZusatz", u"lblZusatzClear", "ZUSATZ"},
        {&TLayerPage::edtErgbem, &TLayerPage::lblErgbemClear, u"edtErgbem", u"lblErgbemClear", "ERGBEM"},
        {&TLayerPage::edtBeschBV, &TLayerPage::lblBeschBVClear, u"edtBeschBV", u"lblBeschBVClear", "BESCHBV"},
        {&TLayerPage::edtBeschBG, &TLayerPage::lblBeschBGClear, u"edtBeschBG", u"lblBeschBGClear", "BESCHBG"},
        {&TLayerPage::edtGruppe, &TLayerPage::LblGruppeClear, u"edtGruppe", u"LblGruppeClear", "GRUPPE"},
        {&TLayerPage::edtKalkgeh, &TLayerPage::lblKalkgehClear, u"edtKalkgeh", u"lblKalkgehClear", "KALKGEH"},
        {&TLayerPage::edtIntGruppe, &TLayerPage::lblIntGruppeClear, u"edtIntGruppe", u"lblIntGruppeClear",
         "INTGRUPPE"},
        {&TLayerPage::edtIntKlasse, &TLayerPage::lblIntKlasseClear, u"edtIntKlasse", u"lblIntKlasseClear",
         "INTKLASSE"},
    };
    FFields.append({edtSART, FSArtCaption, lblSartClear, &FieldOf("SART")});
    int Row = 1;
    for (const TRowSpec &R : Rows) {
        const TZAV_LayerField &Field = FieldOf(R.Column);
        QLineEdit *Edit = NewField(PanelLayerFields, QString::fromUtf16(R.EditName));
        TClearTextLabel *Label = NewClearText(PanelLayerFields, QString::fromUtf16(R.LabelName));
        auto *Caption = new QLabel(Field.CaptionText(), PanelLayerFields);
        Caption->setBuddy(Edit);
        this->*R.Edit = Edit;
        this->*R.Label = Label;
        Grid->addWidget(Caption, Row, 0);
        Grid->addWidget(Edit, Row, 1);
        Grid->addWidget(Label, Row, 2);
        ++Row;
        FFields.append({Edit, Caption, Label, &Field});
    }
    edtGruppe->setToolTip(QStringLiteral("nach DIN 18196"));
    for (const TField &F : std::as_const(FFields)) {
        if (!F.Field->Translate)
            continue;
        // Every change, typed or filled in, shows the field's clear text at once.
        QLineEdit *Edit = F.Edit;
        Edit->setProperty(CodeFieldProperty, true);
        connect(Edit, &QLineEdit::textChanged, this, [this, F](const QString &AText) {
            Form().Guarded([&] { ShowClearText(F, AText); });
        });
    }
    // The interpretation fields pass their values but are not shown.
    for (QWidget *Hidden : std::initializer_list<QWidget *>{edtIntGruppe, edtIntKlasse, lblIntGruppeClear,
                                                            lblIntKlasseClear, FFields[11].Caption, FFields[12].Caption})
        Hidden->hide();
    Layout->addWidget(PanelLayerFields);
    Layout = Outer;

    // Every keystroke in any field of the layer redraws it.
    for (QLineEdit *Edit : PanelLayerFields->findChildren<QLineEdit *>())
        connect(Edit, &QLineEdit::textChanged, this, [this] {
            if (!FFilling)
                Form().Guarded([&] { UpdateProfile(); });
        });

    // Tab order as the page reads: the list, its commands, the fields from the top, then
    // the profile on the right. Set each time the page is shown: joining the window
    // rebuilds the page's order.
    FTabOrder = {lvLayers};
    for (QWidget *Button : Strip->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        FTabOrder.append(Button);
    FTabOrder.append(edtLayerDepth);
    for (const TField &F : std::as_const(FFields))
        FTabOrder.append(F.Edit);
    FTabOrder.append(ProfileView->FitButton());
    FTabOrder.append(ProfileView);
    edtSART->hide();
    lblSartClear->hide();
    FSArtCaption->hide();
}

TLayerPage::~TLayerPage() = default;

TAbstractZAV_Layer *TLayerPage::LayerOfItem(const QTreeWidgetItem *AItem) const
{
    return dynamic_cast<TAbstractZAV_Layer *>(ObjectOfRow(AItem));
}

void TLayerPage::ClearList()
{
    // Without selection events: the rows may refer to layers about to be released.
    const QSignalBlocker Blocker(lvLayers);
    lvLayers->clear();
    lblLayerHints->SetHints({});
    // Nothing drawn may refer to layers about to be released.
    ProfileView->SetBorehole({});
    ProfileView->SetMarks({});
    FTypedLayer.reset();
}

void TLayerPage::DropActiveLayer()
{
    FActiveLayer = nullptr;
    ClearList();
}

void TLayerPage::PageLeave()
{
    SetActiveLayer(nullptr);
    ClearList();
}

void TLayerPage::PageEnter()
{
    // Each field takes what its column holds in the catalogue open.
    if (DMBorehole->ConnBorehole.Connected()) {
        for (const TField &F : std::as_const(FFields)) {
            const QString Column = QString::fromLatin1(F.Field->Column);
            LimitToColumn(F.Edit, F.Caption->text(),
                          DMBorehole->ConnBorehole.ColumnInfo(DMBorehole->S3SchichtTablename(), Column).MaxLength);
        }
    }
    FActiveLayer = nullptr;
    // The profile beside the list draws the water levels and samples too; their pages let
    // go of them when left, one still editing keeps them as they are.
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (Borehole && !ProfileView->isHidden() && DMBorehole->ConnBorehole.Connected()) {
        if (!Form().TabSheetWaterlevels->ActiveRecord())
            Borehole->ReadWaterlevelsFromDB(&DMBorehole->QyDynamic, DMBorehole->S3GrundWTablename());
        if (!Form().TabSheetSamples->ActiveRecord())
            Borehole->ReadSamplesFromDB(&DMBorehole->QyDynamic, DMBorehole->S3ProbenTablename());
    }
    ActiveLayerToControls();
    UpdateLayersView();
    if (QTreeWidgetItem *First = lvLayers->topLevelItem(0))
        First->setSelected(true);
}

void TLayerPage::ShowLayersExecute(QObject *)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole)
        return;
    // The layers are read again: nothing may refer to the old ones.
    SetActiveLayer(nullptr);
    ClearList();
    Borehole->ReadLayersFromDB(&DMBorehole->QyLayers, &DMBorehole->QySublayers, DMBorehole->S3SchichtTablename());
    LblSchichtenHeader->setText(QStringLiteral("Schichten in Bohrung <%1>").arg(Borehole->Name()));
    for (qsizetype I = 1; I < FTabOrder.size(); ++I)
        setTabOrder(FTabOrder[I - 1], FTabOrder[I]);
    Form().ShowPage(TZAV3MainForm::piLayers);
}

void TLayerPage::UpdateLayersView()
{
    ClearList();
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole)
        return;
    lvLayers->setUpdatesEnabled(false);
    const QSignalBlocker Blocker(lvLayers);
    try {
        for (int I = 0; I < Borehole->Count(); ++I) {
            auto *Item = new QTreeWidgetItem(lvLayers);
            ZAV_Layer2LI(Borehole->Layer(I), Item, true);
        }
    } catch (...) {
        lvLayers->setUpdatesEnabled(true);
        throw;
    }
    lvLayers->setUpdatesEnabled(true);
    UpdateLayerTops();
    UpdateLayerHints();
}

void TLayerPage::UpdateLayerTops()
{
    // As the layer record sheet has it: the base of the layer above, 0 for the first.
    // Sublayers have no depth of their own; their kind stands in the depth column.
    // The base above is shown in its own row already: its text is taken, not formatted again.
    QString Top = DblValueToStr(QStringLiteral("-"), 0);
    for (int I = 0; I < lvLayers->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvLayers->topLevelItem(I);
        if (!dynamic_cast<const TZAV_Layer *>(LayerOfItem(Item))) {
            Item->setText(colTop, QString());
            continue;
        }
        Item->setText(colTop, Top);
        Item->setTextAlignment(colTop, Qt::AlignRight | Qt::AlignVCenter);
        Top = Item->text(colDepth);
    }
}

void TLayerPage::ShowClearText(const TField &AField, const QString &AText)
{
    AField.Label->SetClearText(AField.Field->ClearText(AText), ZAV_UnknownCodes(*AField.Field, AText));
}

void TLayerPage::UpdateLayerHints()
{
    const TZAV_Profil *Borehole = Form().ActiveBorehole();
    const TZAV_Hints Hints = Borehole ? ZAV_CheckLayers(*Borehole) : TZAV_Hints();
    lblLayerHints->SetHints(Hints);
    MarkHintRows(lvLayers, Hints);
    UpdateProfile();
}

void TLayerPage::UpdateProfile()
{
    // Hidden on purpose (a comparison without it): nothing to draw.
    if (ProfileView->isHidden())
        return;
    const TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || lvLayers->topLevelItemCount() == 0) {
        ProfileView->SetBorehole({});
        ProfileView->SetMarks({});
        FTypedLayer.reset();
        return;
    }
    TZavDrawnBorehole Drawn = DrawnBorehole(*Borehole);
    TZavProfileMarks Marks;
    if (FActiveLayer) {
        // A scratch copy of what the fields hold: the model keeps the stored values.
        auto *Layer = dynamic_cast<TZAV_Layer *>(FActiveLayer);
        std::unique_ptr<TAbstractZAV_Layer> Typed;
        if (Layer) {
            double Depth = Layer->DepthTo();
            if (edtLayerDepth->text() != FDepthShown) {
                // A depth that cannot be read draws the stored one.
                const TZavTyped Read = ReadTypedNumber(edtLayerDepth->text());
                if (Read.IsValue())
                    Depth = Read.Value.toDouble();
            }
            Typed = std::make_unique<TZAV_Layer>(Depth);
        } else {
            auto Sub = std::make_unique<TZAV_SubLayer>();
            Sub->SetSArt(edtSART->text());
            Typed = std::move(Sub);
        }
        for (qsizetype I = 1; I < FFields.size(); ++I)
            Typed->SetColumnText(QString::fromLatin1(FFields[I].Field->Column), FFields[I].Edit->text());
        FTypedLayer = std::move(Typed);
        Drawn.EditedLayer = FActiveLayer;
        Drawn.EditedValues = FTypedLayer.get();
        for (int I = 0; I < Borehole->Count() && Marks.SelectedLayer < 0; ++I) {
            const TZAV_Layer *Candidate = Borehole->Layer(I);
            if (Candidate == FActiveLayer || Candidate->SubLayers()->IndexOf(FActiveLayer) >= 0)
                Marks.SelectedLayer = I;
        }
    } else {
        FTypedLayer.reset();
    }
    ProfileView->SetBorehole(Drawn);
    ProfileView->SetMarks(Marks);
}

void TLayerPage::OnProfileLayerClicked(int AIndex)
{
    const TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || AIndex < 0 || AIndex >= Borehole->Count())
        return;
    // As a click in the list: the selection writes the edited layer back first.
    if (QTreeWidgetItem *Item = Form().FindDataObject(lvLayers, Borehole->Layer(AIndex))) {
        lvLayers->scrollToItem(Item);
        lvLayers->setCurrentItem(Item);
    }
}

void TLayerPage::ZAV_Layer2LI(TAbstractZAV_Layer *ALayer, QTreeWidgetItem *AListItem, bool CreateSubLayers)
{
    if (!ALayer || !AListItem)
        return;
    for (int C = colPetro; C <= colSubLayers; ++C)
        AListItem->setText(C, QString());
    // Rows carry their record in the first column, as every list of the window does.
    AListItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(static_cast<TObject *>(ALayer))));
    auto *Layer = dynamic_cast<TZAV_Layer *>(ALayer);
    if (Layer) {
        AListItem->setText(colDepth, DblValueToStr(QStringLiteral("-"), Layer->DepthTo()));
        AListItem->setTextAlignment(colDepth, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        AListItem->setText(colDepth, QStringLiteral("  ") + ParseSArtText(static_cast<TZAV_SubLayer *>(ALayer)->SArt()));
    }
    // The list shows the clear texts the panel shows.
    static const TZAV_LayerField *const Shown[] = {&FieldOf("PETRO"), &FieldOf("FARBE"), &FieldOf("GENESE"),
                                                   &FieldOf("STRAT")};
    for (int I = 0; I < 4; ++I)
        AListItem->setText(colPetro + I, Shown[I]->ClearText(Shown[I]->ValueOf(ALayer)));
    if (!Layer)
        return;
    AListItem->setText(colSubLayers, QString::number(Layer->SubLayers()->Count()));
    if (CreateSubLayers) {
        for (TObject *Sub : *Layer->SubLayers())
            ZAV_Layer2LI(static_cast<TZAV_SubLayer *>(Sub), new QTreeWidgetItem(lvLayers), false);
    }
}

void TLayerPage::ResolveRefusedWrite(const EDatabaseError &AError)
{
    if (AError.Kind() != EDatabaseError::ekValueRefused)
        throw AError;
    QLineEdit *Edit = nullptr;
    QString Caption;
    if (AError.Column().compare(u"DEPTHTO", Qt::CaseInsensitive) == 0) {
        Edit = edtLayerDepth;
        Caption = FDepthCaption->text();
    }
    for (const TField &F : std::as_const(FFields)) {
        if (AError.Column().compare(QLatin1StringView(F.Field->Column), Qt::CaseInsensitive) == 0) {
            Edit = F.Edit;
            Caption = F.Caption->text();
        }
    }
    if (!Edit)
        throw AError;
    // Not written: the layer stays active with what was typed, unless the user wants the
    // stored values back.
    if (AskRefusedValue(this, Caption, Edit->text(), AError.Reason(), Edit))
        DiscardActiveEdits();
}

void TLayerPage::DiscardActiveEdits()
{
    FActiveLayer->DiscardEdits();
    ZAV_Layer2LI(FActiveLayer, Form().FindDataObject(lvLayers, FActiveLayer), false);
    UpdateLayerTops();
    ActiveLayerToControls();
    UpdateLayerHints();
}

void TLayerPage::SetActiveLayer(TAbstractZAV_Layer *ALayer)
{
    if (ALayer != FActiveLayer && FActiveLayer && ControlsToActiveLayer()) {
        ZAV_Layer2LI(FActiveLayer, Form().FindDataObject(lvLayers, FActiveLayer), false);
        UpdateLayerTops(); // a new base is the top of the layer below
        const TZAV_Profil *Borehole = Form().ActiveBorehole();
        bool Written = true;
        if (Borehole) {
            const int RecID = FActiveLayer->RecID();
            try {
                Written = Form().WriteBackAsking(
                    [&](bool AOverwrite) {
                        FActiveLayer->UpdateDB(Borehole->LocID(), &DMBorehole->QyLayers,
                                               DMBorehole->S3SchichtTablename(), AOverwrite);
                    },
                    Borehole->Prj_ID(), Borehole->LocID(), QString(), [this, RecID] { ReloadLayers(RecID); });
                if (!Written)
                    DiscardActiveEdits();
            } catch (const EDatabaseError &E) {
                ResolveRefusedWrite(E); // returns only when the user discarded the changes
                Written = false;
            }
        }
        if (Written) {
            FDepthShown = edtLayerDepth->text();
            for (qsizetype I = 0; I < FFields.size(); ++I)
                FShownTexts[I] = FFields[I].Edit->text();
            // The hints follow every write-back.
            UpdateLayerHints();
        }
    }
    FActiveLayer = ALayer;
}

void TLayerPage::ReloadLayers(int ARecID)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    DropActiveLayer();
    if (!Borehole)
        return;
    Borehole->ReadLayersFromDB(&DMBorehole->QyLayers, &DMBorehole->QySublayers, DMBorehole->S3SchichtTablename());
    UpdateLayersView();
    for (int I = 0; I < lvLayers->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvLayers->topLevelItem(I);
        if (TAbstractZAV_Layer *L = LayerOfItem(Item); L && L->RecID() == ARecID) {
            // Shown as stored, without a write-back of anything.
            const QSignalBlocker Quiet(lvLayers);
            FActiveLayer = L;
            lvLayers->setCurrentItem(Item);
            lvLayers->scrollToItem(Item);
            break;
        }
    }
    ActiveLayerToControls();
}

void TLayerPage::ActiveLayerToControls()
{
    const bool Active = FActiveLayer != nullptr;
    FFilling = true;
    const auto Filled = qScopeGuard([this] { FFilling = false; });
    for (QWidget *W : PanelLayerFields->findChildren<QWidget *>())
        W->setEnabled(Active);
    for (const TField &F : std::as_const(FFields))
        F.Label->SetClearText(QString());
    FShownTexts = QStringList(FFields.size());
    FDepthShown.clear();
    if (!Active) {
        edtLayerDepth->clear();
        for (const TField &F : std::as_const(FFields))
            F.Edit->clear();
        FFilling = false;
        UpdateProfile();
        return;
    }
    auto *Layer = dynamic_cast<TZAV_Layer *>(FActiveLayer);
    edtLayerDepth->setVisible(Layer);
    FDepthCaption->setVisible(Layer);
    edtSART->setVisible(!Layer);
    lblSartClear->setVisible(!Layer);
    FSArtCaption->setVisible(!Layer);
    if (Layer) {
        FDepthShown = GeneralNumber(Layer->DepthTo());
        edtLayerDepth->setText(FDepthShown);
        const QSignalBlocker Quiet(edtSART);
        edtSART->clear(); // a sublayer's kind, shown before, is none of the layer's
    } else {
        const QSignalBlocker Quiet(edtSART);
        FShownTexts[0] = static_cast<TZAV_SubLayer *>(FActiveLayer)->SArt();
        edtSART->setText(FShownTexts[0]);
        edtLayerDepth->clear();
    }
    const TAbstractZAV_Layer &L = *FActiveLayer;
    const QString Values[] = {L.Petro(),   L.Farbe(),   L.Genese(), L.Strat(),   L.Zusatz(),    L.ErgBem(),
                              L.BeschBv(), L.BeschBg(), L.Gruppe(), L.KalkGeh(), L.IntGruppe(), L.IntKlasse()};
    for (int I = 0; I < 12; ++I) {
        const TField &F = FFields[I + 1];
        {
            // Filling is no typing: the label is set once below, also for a text equal to
            // the one shown before, which would raise no change.
            const QSignalBlocker Quiet(F.Edit);
            F.Edit->setText(Values[I]);
        }
        FShownTexts[I + 1] = Values[I];
        if (F.Field->Translate)
            ShowClearText(F, Values[I]);
    }
    if (!Layer)
        ShowClearText(FFields.first(), edtSART->text());
    FFilling = false;
    UpdateProfile();
}

bool TLayerPage::ControlsToActiveLayer()
{
    if (!FActiveLayer)
        return false;
    auto *Layer = dynamic_cast<TZAV_Layer *>(FActiveLayer);
    // The depth is read first: nothing is taken while it cannot be read.
    const bool DepthEdited = Layer && edtLayerDepth->text() != FDepthShown;
    TZavTyped Depth;
    if (DepthEdited) {
        Depth = ReadTypedNumber(edtLayerDepth->text());
        if (!Depth.IsValue()) {
            // A layer without depth would vanish from every later read, with its sublayers.
            const QString Reason = Depth.IsEmpty() ? QStringLiteral("eine Schicht braucht die Tiefe ihrer Unterkante")
                                                   : Depth.Reason;
            if (AskRefusedValue(this, FDepthCaption->text(), edtLayerDepth->text(), Reason, edtLayerDepth))
                ActiveLayerToControls(); // discarded: the stored values are back
            return false;
        }
    }
    bool Edited = false;
    if (DepthEdited) {
        Layer->SetDepthTo(Depth.Value.toDouble());
        Edited = true;
    }
    // Only what the user changed: a NULL text nobody typed into stays NULL.
    for (qsizetype I = 0; I < FFields.size(); ++I) {
        const TField &F = FFields[I];
        if (F.Edit->text() == FShownTexts.value(I))
            continue;
        if (F.Field->SubLayerOnly) {
            if (Layer)
                continue;
            static_cast<TZAV_SubLayer *>(FActiveLayer)->SetSArt(F.Edit->text());
        } else {
            FActiveLayer->SetColumnText(QString::fromLatin1(F.Field->Column), F.Edit->text());
        }
        Edited = true;
    }
    return Edited;
}

void TLayerPage::SelectLayerLVByRecID(int ARecID)
{
    for (int I = 0; I < lvLayers->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvLayers->topLevelItem(I);
        if (const TAbstractZAV_Layer *L = LayerOfItem(Item); L && L->RecID() == ARecID) {
            // Selecting writes the previous layer back; should that fail badly, the list
            // may be gone afterwards, so Item is not touched again.
            lvLayers->scrollToItem(Item);
            lvLayers->setCurrentItem(Item);
            return;
        }
    }
}

void TLayerPage::lvLayersSelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    SetActiveLayer(Selected ? LayerOfItem(Item) : nullptr);
    ActiveLayerToControls();
}

void TLayerPage::OnSelectionChanged()
{
    // The old row is written back before the new one is shown.
    FollowSelection(Form(), lvLayers, FActiveLayer, [this] { return static_cast<TObject *>(FActiveLayer); },
                    [this](QTreeWidgetItem *AItem) { lvLayersSelectItem(lvLayers, AItem, AItem != nullptr); });
}

bool TLayerPage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (IsDeleteKeyIn(lvLayers, AWatched, AEvent)) {
        Form().Guarded([&] { DeleteLayerExecute(lvLayers); });
        return true;
    }
    return TZavPage::eventFilter(AWatched, AEvent);
}

void TLayerPage::NewLayerExecute(QObject *)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || Form().PageControl1->currentIndex() != TZAV3MainForm::piLayers)
        return;
    SetActiveLayer(nullptr);
    int NewRecID = 0;
    try {
        NewRecID = DMBorehole->AddLayer(Borehole->LocID(), Borehole->Prj_ID());
    } catch (const EDatabaseError &E) {
        ResolveRefusedAdd(E, *Borehole);
    }
    ShowLayersExecute(nullptr);
    // By its RECID: another user may have added layers meanwhile, also below this one.
    SelectLayerLVByRecID(NewRecID);
    if (FActiveLayer && FActiveLayer->RecID() == NewRecID)
        edtLayerDepth->setFocus(Qt::OtherFocusReason); // a new layer starts with its base
}

void TLayerPage::NewSublayerExecute(QObject *)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    if (!Borehole || !FActiveLayer)
        return;
    const int RecID = FActiveLayer->RecID();
    SetActiveLayer(nullptr);
    int NewRecID = 0;
    try {
        NewRecID = DMBorehole->AddSublayer(Borehole->LocID(), RecID, Borehole->Prj_ID());
    } catch (const EDatabaseError &E) {
        ResolveRefusedAdd(E, *Borehole);
    }
    ShowLayersExecute(nullptr);
    SelectLayerLVByRecID(NewRecID);
    if (FActiveLayer && FActiveLayer->RecID() == NewRecID)
        edtSART->setFocus(Qt::OtherFocusReason); // a sublayer starts with its kind
}

void TLayerPage::ResolveRefusedAdd(const EDatabaseError &AError, const TZAV_Profil &ABorehole)
{
    // The borehole was deleted by another user: the list is read again, as for a write-back.
    if (AError.Kind() == EDatabaseError::ekRowDeleted)
        Form().ResolveStaleWrite(AError, ABorehole.Prj_ID(), ABorehole.LocID(), AError.Message(),
                                 [this] { ReloadLayers(0); });
    throw AError;
}

namespace {

// "Schicht bis 3,5 m": a layer as the delete question names it, by its base.
QString LayerName(const TZAV_Layer &ALayer)
{
    if (!std::isfinite(ALayer.DepthTo()))
        return QStringLiteral("Schicht");
    return QStringLiteral("Schicht bis %1 m").arg(GeneralNumber(ALayer.DepthTo()));
}

// The layer ASublayer belongs to, among the layers of ABorehole.
const TZAV_Layer *LayerOfSublayer(const TZAV_Profil &ABorehole, const TZAV_SubLayer *ASublayer)
{
    for (int I = 0; I < ABorehole.Count(); ++I) {
        if (ABorehole.Layer(I)->SubLayers()->IndexOf(ASublayer) >= 0)
            return ABorehole.Layer(I);
    }
    return nullptr;
}

} // namespace

bool TLayerPage::ConfirmDelete(const TZAV_Profil &ABorehole, const TAbstractZAV_Layer &ALayer)
{
    QString Heading;
    QString Text;
    if (const auto *Layer = dynamic_cast<const TZAV_Layer *>(&ALayer)) {
        // The sublayers go with it: the user should know how many.
        Heading = QStringLiteral("%1 löschen?").arg(LayerName(*Layer));
        const int Count = Layer->SubLayers()->Count();
        if (Count == 0)
            Text = QStringLiteral("Sie hat keine Unterschichten.");
        else if (Count == 1)
            Text = QStringLiteral("Mit ihr wird 1 Unterschicht gelöscht.");
        else
            Text = QStringLiteral("Mit ihr werden %1 Unterschichten gelöscht.").arg(Count);
    } else {
        const auto &Sublayer = static_cast<const TZAV_SubLayer &>(ALayer);
        QString Kind = FFields.first().Field->ClearText(Sublayer.SArt()).trimmed();
        if (Kind.isEmpty())
            Kind = Sublayer.SArt().trimmed();
        Heading = Kind.isEmpty() ? QStringLiteral("Unterschicht löschen?")
                                 : QStringLiteral("Unterschicht „%1“ löschen?").arg(Kind);
        if (const TZAV_Layer *Owner = LayerOfSublayer(ABorehole, &Sublayer))
            Text = QStringLiteral("Sie gehört zur %1.").arg(LayerName(*Owner));
    }
    return ZavDialogs().MessageDlg(this, TZavDialogs::mkConfirmation, Heading, Text,
                                   TZavDialogs::mbYes | TZavDialogs::mbNo)
        == TZavDialogs::mbYes;
}

void TLayerPage::DeleteLayerExecute(QObject *)
{
    TZAV_Profil *Borehole = Form().ActiveBorehole();
    // The Delete key reaches here with nothing selected too.
    if (!Borehole || !FActiveLayer) {
        Form().CanAct(Form().DeleteLayer);
        return;
    }
    if (!ConfirmDelete(*Borehole, *FActiveLayer))
        return;
    const int LocID = Borehole->LocID();
    const QString Prj_ID = Borehole->Prj_ID();
    const int RecID = FActiveLayer->RecID();
    try {
        // A layer and its sublayers go together or not at all.
        TZavTransaction Transaction(DMBorehole->ConnBorehole);
        if (auto *Layer = dynamic_cast<TZAV_Layer *>(FActiveLayer)) {
            for (TObject *Sub : *Layer->SubLayers())
                DMBorehole->DeleteLayer(LocID, Prj_ID, static_cast<TZAV_SubLayer *>(Sub)->RecID());
        }
        DMBorehole->DeleteLayer(LocID, Prj_ID, RecID);
        Transaction.Commit();
    } catch (const EDatabaseError &E) {
        // Deleted by another user meanwhile (nothing was deleted here): the page shows the
        // layers as they are now.
        if (E.Kind() == EDatabaseError::ekRowDeleted)
            Form().ResolveVanishedRecord(E, Prj_ID, LocID, [this, RecID] { ReloadLayers(RecID); });
        throw;
    }
    FActiveLayer = nullptr;
    ShowLayersExecute(nullptr);
}
