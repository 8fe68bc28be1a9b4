#include "ProfileView.h"

#include "ZavProfilePainter.h"
#include "ZavSignatures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QCursor>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Room around the drawing, in pixels.
constexpr int Pad = 4;
constexpr double MinDenominator = 10;
constexpr double MaxDenominator = 20000;
// One notch of Ctrl+wheel.
constexpr double ZoomStep = 1.25;

// Pixels as the scroll bars count them; a depth typed absurdly deep still fits.
int Pixels(double AValue)
{
    if (std::isnan(AValue))
        return 0;
    return int(std::clamp(AValue, -1e9, 1e9));
}

struct TLoadedSignatures
{
    QStringList Messages;
    TZavSignatureTable Table;
    TLoadedSignatures()
        : Table(TZavSignatureTable::Load(&Messages))
    {
    }
};

const TLoadedSignatures &LoadedSignatures()
{
    static const TLoadedSignatures Loaded;
    return Loaded;
}

} // namespace

void TZavBandedScrollBar::paintEvent(QPaintEvent *AEvent)
{
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    Option.subControls = QStyle::SC_All;
    // The states the scroll bar itself would show: the part pressed, else the one hovered.
    if (FPressed != QStyle::SC_None) {
        Option.activeSubControls = FPressed;
        Option.state |= QStyle::State_Sunken;
    } else if (underMouse()) {
        Option.activeSubControls =
            style()->hitTestComplexControl(QStyle::CC_ScrollBar, &Option, mapFromGlobal(QCursor::pos()), this);
    }
    // Bands along the bar's length, whichever way it runs.
    const QRect Area = AEvent->rect();
    constexpr int Band = 95; // below the height Qt splits
    const bool Across = orientation() == Qt::Horizontal;
    const int From = Across ? Area.left() : Area.top();
    const int To = Across ? Area.right() : Area.bottom();
    for (int At = From; At <= To; At += Band) {
        const int Size = std::min(Band, To + 1 - At);
        QPainter P(this);
        P.setClipRect(Across ? QRect(At, Area.top(), Size, Area.height()) : QRect(Area.left(), At, Area.width(), Size));
        style()->drawComplexControl(QStyle::CC_ScrollBar, &Option, &P, this);
    }
}

void TZavBandedScrollBar::mousePressEvent(QMouseEvent *AEvent)
{
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    FPressed = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &Option, AEvent->position().toPoint(), this);
    QScrollBar::mousePressEvent(AEvent);
}

void TZavBandedScrollBar::mouseReleaseEvent(QMouseEvent *AEvent)
{
    FPressed = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(AEvent);
    update();
}

const TZavSignatureTable &TZavProfileView::Signatures()
{
    return LoadedSignatures().Table;
}

TZavProfileView::TZavProfileView(QWidget *AParent)
    : QAbstractScrollArea(AParent)
{
    setObjectName(QStringLiteral("ProfileView"));
    setAccessibleName(QStringLiteral("Profil"));
    // Scroll bars that came and went with each borehole would lay the view out anew
    // every time the page fills.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBar(new TZavBandedScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TZavBandedScrollBar(Qt::Horizontal, this));
    viewport()->setBackgroundRole(QPalette::Base);
    // paintEvent fills all of its area itself, in bands (see there): nothing below it is painted.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(120);

    FFitButton = new QToolButton(this);
    FFitButton->setObjectName(QStringLiteral("BtnProfileFit"));
    FFitButton->setText(QStringLiteral("Ganzes Profil"));
    FFitButton->setToolTip(QStringLiteral("Das ganze Profil in die sichtbare Höhe einpassen (Strg+Mausrad zoomt)"));
    FFitButton->setAutoRaise(true);
    connect(FFitButton, &QToolButton::clicked, this, &TZavProfileView::FitWhole);
    // The button has a strip of its own above the drawing, so it never hides a part of it.
    setViewportMargins(0, FFitButton->sizeHint().height(), 0, 0);

    // A copy of the table with a bad line is no reason to stop anyone: it is named here.
    const QStringList &Messages = LoadedSignatures().Messages;
    if (!Messages.isEmpty())
        setToolTip(QStringLiteral("Zeichentabelle: nicht gelesene Zeilen\n") + Messages.join(u'\n'));

    const double UnitsPerMm = logicalDpiY() / 25.4;
    FFullUnitsPerMm = UnitsPerMm > 0 ? UnitsPerMm : 96 / 25.4;
    FScale.UnitsPerMm = FFullUnitsPerMm;
    FScale.Denominator = 100;
}

void TZavProfileView::SetBorehole(const TZavDrawnBorehole &ABorehole)
{
    FBorehole = ABorehole;
    UpdateScrollBars();
    viewport()->update();
}

void TZavProfileView::SetMarks(const TZavProfileMarks &AMarks)
{
    if (AMarks.SelectedLayer == FMarks.SelectedLayer && AMarks.MarkedWaterlevel == FMarks.MarkedWaterlevel
        && AMarks.MarkedSample == FMarks.MarkedSample)
        return;
    FMarks = AMarks;
    ShowMarked();
    viewport()->update();
}

void TZavProfileView::ShowMarked()
{
    const TZAV_Profil *B = FBorehole.Borehole;
    if (!B)
        return;
    const TZavProfileLayout L = Layout();
    double Depth = std::nan("");
    bool Sample = false;
    if (FMarks.SelectedLayer >= 0 && FMarks.SelectedLayer < L.LayerCount()) {
        Depth = L.LayerTop(FMarks.SelectedLayer);
    } else if (FMarks.MarkedWaterlevel >= 0 && FMarks.MarkedWaterlevel < B->Waterlevels()->Count()) {
        const TZAV_Groundwater *W = B->Waterlevel(FMarks.MarkedWaterlevel);
        for (const double D : {W->Depth(), W->GWR(), W->GWF(), W->GWS(), W->GWV()}) {
            if (std::isfinite(D)) {
                Depth = D;
                break;
            }
        }
    } else if (FMarks.MarkedSample >= 0 && FMarks.MarkedSample < B->Samples()->Count()) {
        Depth = B->Sample(FMarks.MarkedSample)->TopDepth();
        Sample = true;
    }
    if (Sample)
        FitMarkedSample();
    if (!std::isfinite(Depth))
        return;
    const double Y = Layout().DepthToY(Depth);
    if (Y < 0 || Y > viewport()->height() - 20)
        verticalScrollBar()->setValue(Pixels(verticalScrollBar()->value() + Y - viewport()->height() / 3.0));
}

void TZavProfileView::FitMarkedSample()
{
    // The column from a little left of it to the sample bars and the start of their names.
    constexpr double MarginMm = 2;
    constexpr double NameRoomMm = 8;
    const TZavProfileLayout InMm(FBorehole, TZavProfileScale{FScale.Denominator, 1}, 0, 1);
    const double LeftMm = InMm.ColumnRect().left() - MarginMm;
    const double RightMm = InMm.SampleLeft() + NameRoomMm;
    const int Room = viewport()->width() - Pad;
    // Never smaller than half size: below that nothing can be read anyway.
    const double Wanted = std::clamp(Room / (RightMm - LeftMm), FFullUnitsPerMm / 2, FFullUnitsPerMm);
    if (std::abs(Wanted - FScale.UnitsPerMm) > 0.01 * FFullUnitsPerMm) {
        // The depth at the top of the view stays there.
        const double Depth = Layout().YToDepth(0);
        FScale.UnitsPerMm = Wanted;
        UpdateScrollBars();
        verticalScrollBar()->setValue(Pixels(std::round(LayoutAt(FScale, 0, 0).DepthToY(Depth))));
        viewport()->update();
    }
    // As little scrolled sideways as shows both, the left edge when that does.
    const TZavProfileLayout L = LayoutAt(FScale, 0, 0);
    const int Left = Pixels(std::floor(L.Bounds().left() + FScale.UnitsPerMm * LeftMm));
    const int Right = Pixels(std::ceil(L.Bounds().left() + FScale.UnitsPerMm * RightMm));
    const int Scroll = horizontalScrollBar()->value();
    if (Scroll > Left || Right - Scroll > viewport()->width())
        horizontalScrollBar()->setValue(std::clamp(Right - viewport()->width(), 0, Left));
}

TZavProfileLayout TZavProfileView::LayoutAt(const TZavProfileScale &AScale, int AScrollX, int AScrollY) const
{
    const auto [From, To] = TZavProfileLayout::FullRange(FBorehole);
    return TZavProfileLayout(FBorehole, AScale, From, To, QPointF(Pad - AScrollX, Pad - AScrollY));
}

TZavProfileLayout TZavProfileView::Layout() const
{
    return LayoutAt(FScale, horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TZavProfileView::UpdateScrollBars()
{
    const QRectF Bounds = LayoutAt(FScale, 0, 0).Bounds();
    const QSize Area = viewport()->size();
    const int Width = Pixels(std::ceil(Bounds.right()) + Pad);
    const int Height = Pixels(std::ceil(Bounds.bottom()) + Pad);
    horizontalScrollBar()->setPageStep(Area.width());
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, Width - Area.width()));
    verticalScrollBar()->setPageStep(Area.height());
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, Height - Area.height()));
}

void TZavProfileView::SetDenominator(double ADenominator, double AAnchorY)
{
    if (!std::isfinite(ADenominator))
        return;
    ADenominator = std::clamp(ADenominator, MinDenominator, MaxDenominator);
    const double Depth = Layout().YToDepth(AAnchorY);
    FScale.Denominator = ADenominator;
    UpdateScrollBars();
    const double Y = LayoutAt(FScale, 0, 0).DepthToY(Depth);
    verticalScrollBar()->setValue(Pixels(std::round(Y - AAnchorY)));
    viewport()->update();
}

void TZavProfileView::FitWhole()
{
    const auto [From, To] = TZavProfileLayout::FullRange(FBorehole);
    const double Room = viewport()->height() - 2 * Pad
                        - FScale.UnitsPerMm * (TZavProfileLayout::HeaderHeightMm() + TZavProfileLayout::BottomMarginMm());
    // Too low a view for any scale: the smallest drawing there is.
    const double Denominator = Room > 0 ? FScale.UnitsPerMm * 1000 * (To - From) / Room : MaxDenominator;
    FScale.Denominator = std::clamp(Denominator, MinDenominator, MaxDenominator);
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TZavProfileView::paintEvent(QPaintEvent *AEvent)
{
    QPainter P(viewport());
    P.setClipRect(AEvent->rect());
    // In bands: Qt hands a fill of more than a few lines to its thread pool, and waking that
    // costs more than the fill.
    const QRect Area = AEvent->rect();
    const QBrush Background = viewport()->palette().brush(QPalette::Base);
    for (int Top = Area.top(); Top <= Area.bottom(); Top += 16)
        P.fillRect(QRect(Area.left(), Top, Area.width(), std::min(16, Area.bottom() + 1 - Top)), Background);
    if (!FBorehole.Borehole)
        return;
    // Only the depths in view are painted, a long borehole costs no more than a short one.
    // The part's origin is moved so that every depth lies where the whole drawing has it;
    // its own header then lies above the view. The range follows the whole viewport, not
    // the area to paint, so that any part painted places its labels alike.
    const TZavProfileLayout Whole = Layout();
    const double From = std::max(Whole.DepthFrom(), Whole.YToDepth(0));
    // Only the header in view: a range of no depth.
    const double To = std::max(From, std::min(Whole.DepthTo(), Whole.YToDepth(viewport()->height())));
    const QPointF Origin(Whole.Bounds().left(),
                         Whole.Bounds().top() + (From - Whole.DepthFrom()) * FScale.UnitsPerMetre());
    TZavProfilePainter(Signatures()).Paint(P, TZavProfileLayout(FBorehole, FScale, From, To, Origin), FMarks);
}

void TZavProfileView::resizeEvent(QResizeEvent *AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    const QSize Hint = FFitButton->sizeHint();
    FFitButton->setGeometry(contentsRect().left(), contentsRect().top(), Hint.width(), Hint.height());
    UpdateScrollBars();
    if (FBorehole.Borehole && FMarks.MarkedSample >= 0 && FMarks.MarkedSample < FBorehole.Borehole->Samples()->Count())
        FitMarkedSample();
}

void TZavProfileView::wheelEvent(QWheelEvent *AEvent)
{
    if (!(AEvent->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(AEvent);
        return;
    }
    const int Notches = AEvent->angleDelta().y() / 120;
    if (Notches != 0)
        SetDenominator(FScale.Denominator * std::pow(ZoomStep, -Notches), AEvent->position().y());
    AEvent->accept();
}

void TZavProfileView::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton || !FBorehole.Borehole) {
        QAbstractScrollArea::mousePressEvent(AEvent);
        return;
    }
    const int Index = Layout().LayerAt(AEvent->position());
    if (Index >= 0)
        emit LayerClicked(Index);
}

void TZavProfileView::scrollContentsBy(int, int)
{
    viewport()->update();
}

namespace {

// A splitter that keeps the room of the list beside the profile as it is resized.
class TProfileSplitter : public QSplitter
{
public:
    TProfileSplitter(QWidget *AParent, int AWidth, int AListRoom)
        : QSplitter(Qt::Horizontal, AParent)
        , FWanted(AWidth)
        , FListRoom(AListRoom)
    {
        // The user's own choice is the width to give back later.
        connect(this, &QSplitter::splitterMoved, this, [this] { FWanted = sizes().value(1); });
    }

protected:
    void resizeEvent(QResizeEvent *AEvent) override
    {
        QSplitter::resizeEvent(AEvent);
        const QList<int> Sizes = sizes();
        if (Sizes.size() != 2)
            return;
        const int Total = Sizes[0] + Sizes[1];
        if (Total <= 0)
            return;
        int Profile = std::clamp(Total - FListRoom, 0, FWanted);
        // Too narrow to show anything useful: collapsed, as the splitter can reopen it.
        if (Profile < widget(1)->minimumSizeHint().width())
            Profile = 0;
        if (Profile != Sizes[1])
            setSizes({Total - Profile, Profile});
    }

private:
    int FWanted;
    int FListRoom;
};

} // namespace

QSplitter *NewProfileSplitter(QWidget *AParent, QWidget *ALeft, TZavProfileView *AView, int AWidth, int AListRoom)
{
    auto *Splitter = new TProfileSplitter(AParent, AWidth, AListRoom);
    Splitter->setObjectName(QStringLiteral("SplitterProfile"));
    Splitter->addWidget(ALeft);
    Splitter->addWidget(AView);
    // A wider window widens the list and fields; the profile keeps its width.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    Splitter->setCollapsible(0, false);
    Splitter->setCollapsible(1, true);
    Splitter->setSizes({900, AWidth});
    return Splitter;
}
