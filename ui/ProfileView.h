#pragma once

#include "ZavProfileLayout.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>

class QSplitter;
class QToolButton;
class TZavSignatureTable;

// A scroll bar painted in bands: Qt hands a fill of more than about 96 lines to its GUI
// thread pool, and on a busy machine the hand-over costs more than the fill; a tall scroll
// bar makes dozens of such fills each time it is painted. Looks and works as QScrollBar.
class TZavBandedScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QStyle::SubControl FPressed = QStyle::SC_None;
};

// The drawn profile of one borehole in the window: the column after DIN 4023 as the sheet
// draws it, scrolled vertically, zoomed with Ctrl+wheel around the mouse, and fitted into
// the visible height with "Ganzes Profil". A click on a block names its layer. The view
// draws what it is given and keeps no records: the page sets the borehole again (with the
// typed values of the layer being edited) whenever the drawing is to change. A marked
// sample in a narrow view shrinks the drawing until the column and the sample both show.
class TZavProfileView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TZavProfileView(QWidget *AParent = nullptr);

    // Shows ABorehole (its pointers must stay valid until the next call); the scale and
    // the scroll position stay.
    void SetBorehole(const TZavDrawnBorehole &ABorehole);
    const TZavDrawnBorehole &Borehole() const { return FBorehole; }
    void SetMarks(const TZavProfileMarks &AMarks);
    const TZavProfileMarks &Marks() const { return FMarks; }

    // The scale 1:Denominator; the depth at the viewport's y AAnchorY stays in place.
    void SetDenominator(double ADenominator, double AAnchorY = 0);
    double Denominator() const { return FScale.Denominator; }
    // Fits the whole borehole into the visible height ("Ganzes Profil").
    void FitWhole();
    // The layout of the drawing in viewport coordinates, as painted and hit-tested.
    TZavProfileLayout Layout() const;
    QToolButton *FitButton() const { return FFitButton; }

    // The table of signs and colours, read once per program run; the lines it could not
    // read are in the view's tool tip.
    static const TZavSignatureTable &Signatures();

signals:
    // A block of the column was clicked: the index of its layer.
    void LayerClicked(int AIndex);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    void UpdateScrollBars();
    // Scrolls what the marks point at into view, where it is out of it.
    void ShowMarked();
    // A marked sample in a view too narrow for the column and the sample bars: the drawing
    // is made smaller until both fit; back to full size as soon as there is room.
    void FitMarkedSample();
    TZavProfileLayout LayoutAt(const TZavProfileScale &AScale, int AScrollX, int AScrollY) const;

    TZavDrawnBorehole FBorehole;
    TZavProfileMarks FMarks;
    TZavProfileScale FScale;
    double FFullUnitsPerMm = 96 / 25.4; // the drawing at its natural size
    QToolButton *FFitButton = nullptr;
};

// A splitter with ALeft and AView beside it, the profile about AWidth pixels wide. A narrow window takes
// the room from the profile first, down to none (collapsed), so that the list and fields
// keep at least AListRoom; a wider one gives it back, up to the width last chosen with the
// splitter.
QSplitter *NewProfileSplitter(QWidget *AParent, QWidget *ALeft, TZavProfileView *AView, int AWidth = 320,
                              int AListRoom = 420);
