#pragma once

#include <QTextBrowser>
#include <QWidget>

class QToolButton;

// The manual's text: docs/Handbuch.md as built into the program, read as Markdown. Every
// heading becomes an anchor named as GitHub names it ("Erste Schritte" -> "erste-schritte"),
// so the table of contents works here as on the repository's web page.
class TManualBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TManualBrowser(QWidget *AParent);
    // The anchor name of a heading's text: lower case, without punctuation, spaces as "-".
    static QString HeadingAnchor(const QString &AHeading);

protected:
    void doSetSource(const QUrl &AName, QTextDocument::ResourceType AType) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    // Names the headings as anchors and fits the pictures to the page.
    void PrepareText();
    // Shows each picture at its own size, or smaller where the page is narrower.
    void FitPictures();
};

// "Zavrex – Handbuch": the manual in a window of its own beside the main window, with
// back, forward and home. Not modal: the user reads and works at once.
class TManualWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TManualWindow(QWidget *AParent);
    // Where the manual lies in the program's resources.
    static QUrl ManualSource();

    TManualBrowser *ManualBrowser = nullptr;
    QToolButton *BtnBack = nullptr;
    QToolButton *BtnForward = nullptr;
    QToolButton *BtnHome = nullptr;
};

// Shows the manual window of AOwner, made on the first call and raised on every later one.
TManualWindow *ShowManualWindow(QWidget *AOwner);
