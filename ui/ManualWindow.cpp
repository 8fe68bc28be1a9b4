/*
 * Shows the built-in Markdown manual in a window of its own. TManualBrowser reads the text through
 * setSource, which calls doSetSource. That gives each heading an anchor and fits the pictures to
 * the page, and every resize fits the pictures again. TManualWindow puts the browser under back,
 * forward and home buttons, which follow the browser's history signals. ShowManualWindow finds the
 * window by its object name among the owner's direct children, so each owner has at most one
 * window made through it.
 */
#include "ManualWindow.h"

#include "ZavIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pictures wider than the page are shown smaller, so that the manual never scrolls
// sideways; below this width they would be unreadable, and scrolling is the lesser evil.
constexpr int MinPictureWidth = 320;

} // namespace

TManualBrowser::TManualBrowser(QWidget *AParent)
    : QTextBrowser(AParent)
{
    setObjectName(QStringLiteral("ManualBrowser"));
    // Links inside the manual move within it; a web address goes to the desktop's browser.
    setOpenLinks(true);
    setOpenExternalLinks(true);
}

// Non-letters other than '-' and '_' are dropped, and each space becomes one '-': "Erste
// Schritte!" gives "erste-schritte", and two spaces give "--". Empty or blank text gives an empty
// name.
QString TManualBrowser::HeadingAnchor(const QString &AHeading)
{
    QString Result;
    for (const QChar C : AHeading.trimmed().toLower()) {
        if (C.isLetterOrNumber() || C.isMark() || C == u'-' || C == u'_')
            Result += C;
        else if (C == u' ')
            Result += u'-';
    }
    return Result;
}

void TManualBrowser::doSetSource(const QUrl &AName, QTextDocument::ResourceType AType)
{
    QTextBrowser::doSetSource(AName, AType);
    // A newly read text has no anchors yet: the base could not scroll to one.
    PrepareText();
    if (AName.hasFragment())
        scrollToAnchor(AName.fragment());
}

void TManualBrowser::PrepareText()
{
    QTextDocument *Doc = document();
    QHash<QString, int> Used;
    QTextCursor Cursor(Doc);
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() == 0)
            continue;
        // Repeated headings are counted on as GitHub does: "proben", "proben-1".
        QString Name = HeadingAnchor(Block.text());
        // Seen is the count before this heading: the third "Proben" finds 2 and becomes
        // "proben-2", while the first keeps the bare name.
        const int Seen = Used.value(Name, 0);
        Used[Name] = Seen + 1;
        if (Seen > 0)
            Name += QStringLiteral("-%1").arg(Seen);
        Cursor.setPosition(Block.position());
        // The selection stops before the block's last position, the separator, so only the
        // heading's own characters get the anchor.
        Cursor.setPosition(Block.position() + Block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat Format;
        Format.setAnchor(true);
        Format.setAnchorNames({Name});
        // Merging adds the anchor and keeps the heading's own size and weight.
        Cursor.mergeCharFormat(Format);
    }
    // A newly read text is fitted once here; after that only resizeEvent changes the picture
    // sizes.
    FitPictures();
}

void TManualBrowser::FitPictures()
{
    QTextDocument *Doc = document();
    // What the page leaves beside its margins; a very narrow window still shows a picture.
    const int Room = std::max(MinPictureWidth, viewport()->width() - 2 * int(Doc->documentMargin()) - 4);
    QTextCursor Cursor(Doc);
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat Image = Fragment.charFormat().toImageFormat();
            const QImage Picture = Doc->resource(QTextDocument::ImageResource, QUrl(Image.name())).value<QImage>();
            if (Picture.isNull())
                continue;
            const int Width = std::min(Picture.width(), Room);
            // A format that already has this width is left alone, so a resize that changes nothing
            // leaves the document untouched. A format with no width set reads 0, so it is always
            // sized on the first pass.
            if (qRound(Image.width()) == Width)
                continue;
            Image.setWidth(Width);
            // The height keeps the picture's proportions: 1000×500 at a width of 772 becomes
            // 772×386. A non-null image has a width above zero, so the division is defined.
            Image.setHeight(qRound(double(Picture.height()) * Width / Picture.width()));
            Cursor.setPosition(Fragment.position());
            Cursor.setPosition(Fragment.position() + Fragment.length(), QTextCursor::KeepAnchor);
            Cursor.setCharFormat(Image);
        }
    }
}

void TManualBrowser::resizeEvent(QResizeEvent *AEvent)
{
    QTextBrowser::resizeEvent(AEvent);
    // The base handles the resize first, so the viewport width read in FitPictures is already the
    // new one.
    FitPictures();
}

TManualWindow::TManualWindow(QWidget *AParent)
    : QWidget(AParent, Qt::Window)
{
    // ShowManualWindow finds an open manual by this name.
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(QStringLiteral("Zavrex – Handbuch"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->setSpacing(4);
    auto *Bar = new QHBoxLayout;
    const auto NewButton = [this, Bar](const char16_t *AName, const QIcon &AIcon, const char16_t *AText,
                                       const char16_t *AHint) {
        auto *Button = new QToolButton(this);
        Button->setObjectName(QString::fromUtf16(AName));
        Button->setIcon(AIcon);
        Button->setIconSize(QSize(24, 24));
        Button->setText(QString::fromUtf16(AText));
        // A button without an icon, such as "Inhalt", shows only its text.
        Button->setToolButtonStyle(AIcon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        Button->setAutoRaise(true);
        Button->setToolTip(QString::fromUtf16(AHint));
        Bar->addWidget(Button);
        return Button;
    };
    BtnBack = NewButton(u"BtnManualBack", ZavIcon(imArrowLeft), u"Zurück", u"Zurück zur vorigen Stelle (Alt+←)");
    BtnForward = NewButton(u"BtnManualForward", ZavIcon(imArrowRight), u"Vor", u"Wieder vor (Alt+→)");
    BtnHome = NewButton(u"BtnManualHome", QIcon(), u"Inhalt", u"Zum Anfang mit dem Inhaltsverzeichnis");
    Bar->addStretch();
    Layout->addLayout(Bar);
    ManualBrowser = new TManualBrowser(this);
    ManualBrowser->document()->setDocumentMargin(12);
    Layout->addWidget(ManualBrowser, 1);
    // The buttons stay disabled until backwardAvailable and forwardAvailable report history.
    BtnBack->setEnabled(false);
    BtnForward->setEnabled(false);
    connect(BtnBack, &QToolButton::clicked, ManualBrowser, &QTextBrowser::backward);
    connect(BtnForward, &QToolButton::clicked, ManualBrowser, &QTextBrowser::forward);
    connect(BtnHome, &QToolButton::clicked, ManualBrowser, &QTextBrowser::home);
    connect(ManualBrowser, &QTextBrowser::backwardAvailable, BtnBack, &QToolButton::setEnabled);
    connect(ManualBrowser, &QTextBrowser::forwardAvailable, BtnForward, &QToolButton::setEnabled);
    // Esc closes the manual, as it would a dialog; the next F1 shows it where it was.
    auto *CloseManual = new QAction(this);
    CloseManual->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(CloseManual, &QAction::triggered, this, &QWidget::close);
    addAction(CloseManual);
    // The resource type is given explicitly, so the file is parsed as Markdown and goes through
    // doSetSource like any later link.
    ManualBrowser->setSource(ManualSource(), QTextDocument::MarkdownResource);
    resize(820, 700);
}

QUrl TManualWindow::ManualSource()
{
    return QUrl(QStringLiteral("qrc:/manual/Handbuch.md"));
}

TManualWindow *ShowManualWindow(QWidget *AOwner)
{
    // Only direct children named "ManualWindow" are searched. AOwner must not be null. If the
    // window was closed with Esc, it is found here and shown again.
    auto *Window = AOwner->findChild<TManualWindow *>(QStringLiteral("ManualWindow"), Qt::FindDirectChildrenOnly);
    if (!Window)
        Window = new TManualWindow(AOwner);
    Window->show();
    Window->raise();
    Window->activateWindow();
    return Window;
}
