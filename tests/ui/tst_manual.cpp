// The manual: "Hilfe" -> "Handbuch" opens one non-modal window showing docs/Handbuch.md as
// built into the program, its pictures and table of contents working; and the manual names
// every command of the window with its keys, so that program and manual stay in step.

#include "MainForm.h"
#include "ManualWindow.h"
#include "WindowTestUtil.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QtTest>

namespace {

// The manual as the repository holds it.
QString RepositoryManual()
{
    QFile File(QStringLiteral(ZAVREX_SOURCE_DIR "/docs/Handbuch.md"));
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(File.readAll());
}

// Every capture of APattern's first group in AText, in order.
QStringList Captures(const QString &AText, const QString &APattern)
{
    QStringList Result;
    QRegularExpressionMatchIterator It = QRegularExpression(APattern).globalMatch(AText);
    while (It.hasNext())
        Result.append(It.next().captured(1));
    return Result;
}

// The anchor names the document holds.
QStringList AnchorNames(const QTextDocument *ADoc)
{
    QStringList Result;
    for (QTextBlock Block = ADoc->begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            Result += It.fragment().charFormat().anchorNames();
    }
    return Result;
}

// A key as the manual writes it, German key names: "Strg+Umschalt+B", "Alt+←".
QString ManualKeyText(const QKeySequence &AKey)
{
    QString Text = AKey.toString(QKeySequence::PortableText);
    Text.replace(QStringLiteral("Ctrl+"), QStringLiteral("Strg+"));
    Text.replace(QStringLiteral("Shift+"), QStringLiteral("Umschalt+"));
    Text.replace(QStringLiteral("Left"), QStringLiteral("←"));
    if (Text == u"Del")
        Text = QStringLiteral("Entf");
    return Text;
}

// Takes the addresses the desktop would open.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl &AUrl) { Opened.append(AUrl); }
};

} // namespace

class TestManual : public TWindowTest
{
    Q_OBJECT

private:
    TManualWindow *OpenManual()
    {
        CommandOf(*FForm, "ShowManual")->trigger();
        auto *Window = FForm->findChild<TManualWindow *>(QStringLiteral("ManualWindow"));
        return Window && QTest::qWaitForWindowExposed(Window) ? Window : nullptr;
    }

private slots:
    void helpMenuOpensOneManualWindow();
    void showsTheRepositoryManual();
    void everyPictureLoads();
    void tableOfContentsLeadsToItsHeadings();
    void webAddressGoesToTheDesktop();
    void namesEveryCommandWithItsKeys();
    void picturesFitTheWindow_data();
    void picturesFitTheWindow();
};

void TestManual::helpMenuOpensOneManualWindow()
{
    QMenu *Hilfe = nullptr;
    for (QAction *Entry : FForm->menuBar()->actions()) {
        if (Entry->menu() && Entry->text() == u"&Hilfe")
            Hilfe = Entry->menu();
    }
    QVERIFY(Hilfe);
    QStringList Entries;
    for (QAction *Entry : Hilfe->actions()) {
        if (!Entry->isSeparator())
            Entries.append(Entry->objectName());
    }
    QCOMPARE(Entries, (QStringList{QStringLiteral("ShowManual"), QStringLiteral("HelpInfo")}));
    auto *Manual = Hilfe->findChild<QAction *>(QStringLiteral("ShowManual"));
    if (!Manual)
        Manual = CommandOf(*FForm, "ShowManual");
    QCOMPARE(Manual->text(), u"&Handbuch");
    QCOMPARE(Manual->shortcut(), QKeySequence(Qt::Key_F1));

    // F1 anywhere in the window; the window is not modal, so the test goes on.
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    auto *Window = FForm->findChild<TManualWindow *>(QStringLiteral("ManualWindow"));
    QVERIFY(Window);
    QTRY_VERIFY(Window->isVisible());
    QCOMPARE(Window->windowTitle(), u"Zavrex – Handbuch");
    QVERIFY(Window->isWindow());
    QCOMPARE(Window->windowModality(), Qt::NonModal);
    QVERIFY(FDialogs->Shown.isEmpty());

    // Closed and asked for again: the same window comes back, with the page it showed.
    Window->ManualBrowser->setSource(TManualWindow::ManualSource().resolved(QUrl(QStringLiteral("#die-kürzelsprache"))));
    const int Shown = Window->ManualBrowser->verticalScrollBar()->value();
    QVERIFY(Shown > 0);
    Window->close();
    QVERIFY(!Window->isVisible());
    Manual->trigger();
    QCOMPARE(FForm->findChildren<TManualWindow *>().size(), 1);
    QCOMPARE(FForm->findChild<TManualWindow *>(), Window);
    QVERIFY(Window->isVisible());
    QCOMPARE(Window->ManualBrowser->verticalScrollBar()->value(), Shown);
}

void TestManual::showsTheRepositoryManual()
{
    TManualWindow *Window = OpenManual();
    QVERIFY(Window);
    QTextBrowser *Browser = Window->findChild<QTextBrowser *>(QStringLiteral("ManualBrowser"));
    QCOMPARE(Browser, Window->ManualBrowser);
    QCOMPARE(Browser->source(), QUrl(QStringLiteral("qrc:/manual/Handbuch.md")));

    // One text: the program shows the repository's file, not a copy that may drift.
    QFile Built(QStringLiteral(":/manual/Handbuch.md"));
    QVERIFY(Built.open(QIODevice::ReadOnly));
    const QString Markdown = RepositoryManual();
    QVERIFY(!Markdown.isEmpty());
    QCOMPARE(QString::fromUtf8(Built.readAll()), Markdown);

    // Read as Markdown: the headings are headings, no "#" or "|" of the source shows.
    QStringList Headings;
    for (QTextBlock Block = Browser->document()->begin(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() > 0)
            Headings.append(Block.text());
    }
    for (const char16_t *Expected : {u"Zavrex – Handbuch", u"Erste Schritte", u"Die Kürzelsprache", u"Startseite",
                                     u"Stammdaten", u"Schichten", u"Wasserstände", u"Proben", u"Suchfeld",
                                     u"Wörterbücher", u"Befehle und Tastenkürzel", u"Wörterbücher und Schlüssel",
                                     u"Kataloge auf einem Server", u"Drucken und Exportieren",
                                     u"Optionen und zuletzt geöffnete Kataloge", u"Meldungen und was zu tun ist"})
        QVERIFY2(Headings.contains(QString::fromUtf16(Expected)), qUtf8Printable(QString::fromUtf16(Expected)));
    const QString Plain = Browser->toPlainText();
    QVERIFY(!Plain.contains(QStringLiteral("## ")));
    QVERIFY(!Plain.contains(QStringLiteral("|---|")));
    QVERIFY(Plain.contains(QStringLiteral("Schluff, schwach feinsandig, tonig")));
}

void TestManual::everyPictureLoads()
{
    TManualWindow *Window = OpenManual();
    QVERIFY(Window);
    const QStringList Pictures = Captures(RepositoryManual(), QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    QVERIFY(Pictures.size() >= 3);
    QTextDocument *Doc = Window->ManualBrowser->document();
    QStringList InDocument;
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            if (It.fragment().charFormat().isImageFormat())
                InDocument.append(It.fragment().charFormat().toImageFormat().name());
        }
    }
    QCOMPARE(InDocument, Pictures);
    for (const QString &Picture : Pictures) {
        QVERIFY2(Picture.startsWith(QStringLiteral("handbuch/")), qUtf8Printable(Picture));
        const QImage Image = Doc->resource(QTextDocument::ImageResource, QUrl(Picture)).value<QImage>();
        QVERIFY2(!Image.isNull(), qUtf8Printable(Picture));
        // The same picture as beside the Markdown in the repository.
        QCOMPARE(Image.size(), QImage(QStringLiteral(ZAVREX_SOURCE_DIR "/docs/") + Picture).size());
    }
}

void TestManual::tableOfContentsLeadsToItsHeadings()
{
    TManualWindow *Window = OpenManual();
    QVERIFY(Window);
    TManualBrowser *Browser = Window->ManualBrowser;
    const QStringList Links = Captures(RepositoryManual(), QStringLiteral(R"(\]\(#([^)]+)\))"));
    QVERIFY(Links.size() >= 10);
    const QStringList Anchors = AnchorNames(Browser->document());
    for (const QString &Link : Links)
        QVERIFY2(Anchors.contains(Link), qUtf8Printable(Link));

    // Following a link moves down to its heading; back and home return to the top.
    QCOMPARE(Browser->verticalScrollBar()->value(), 0);
    QVERIFY(!Window->BtnBack->isEnabled());
    Browser->setSource(Browser->source().resolved(QUrl(QStringLiteral("#meldungen-und-was-zu-tun-ist"))));
    const int Messages = Browser->verticalScrollBar()->value();
    QVERIFY(Messages > 0);
    const QTextBlock Top = Browser->cursorForPosition(QPoint(4, 4)).block();
    QCOMPARE(Top.text(), u"Meldungen und was zu tun ist");
    QVERIFY(Window->BtnBack->isEnabled());
    QTest::mouseClick(Window->BtnBack, Qt::LeftButton);
    QTRY_COMPARE(Browser->verticalScrollBar()->value(), 0);
    QVERIFY(Window->BtnForward->isEnabled());
    QTest::mouseClick(Window->BtnForward, Qt::LeftButton);
    QTRY_COMPARE(Browser->verticalScrollBar()->value(), Messages);
    QTest::mouseClick(Window->BtnHome, Qt::LeftButton);
    QTRY_COMPARE(Browser->verticalScrollBar()->value(), 0);
}

void TestManual::webAddressGoesToTheDesktop()
{
    TManualWindow *Window = OpenManual();
    QVERIFY(Window);
    TManualBrowser *Browser = Window->ManualBrowser;
    TUrlCatcher Catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &Catcher, "Open");
    // A web link at the top of the text, clicked as the user would.
    QTextCursor Cursor(Browser->document());
    Cursor.insertHtml(QStringLiteral("<a href=\"https://example.org/sep3\">Schlüsselliste</a><br>"));
    Browser->verticalScrollBar()->setValue(0);
    Cursor.setPosition(2);
    const QPoint Link = Browser->cursorRect(Cursor).center();
    QCOMPARE(Browser->anchorAt(Link), u"https://example.org/sep3");
    QTest::mouseClick(Browser->viewport(), Qt::LeftButton, Qt::NoModifier, Link);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(Catcher.Opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/sep3"))});
    // The manual stays where it was.
    QCOMPARE(Browser->source(), TManualWindow::ManualSource());
    QVERIFY(!Window->BtnBack->isEnabled());
}

void TestManual::namesEveryCommandWithItsKeys()
{
    // Each command of the window, by caption in German quotes, on a line of the manual
    // that also gives each of its keys.
    const QStringList Lines = RepositoryManual().split(u'\n');
    static const QRegularExpression Recent(QStringLiteral(R"(^Recent\d+$)"));
    QStringList Missing;
    int Checked = 0;
    for (const QAction *Action : FForm->findChildren<QAction *>()) {
        const QString Name = Action->objectName();
        // Qt's own helpers, and the catalogue names of the recent menu.
        if (Name.isEmpty() || Name.startsWith(QStringLiteral("_q_")) || Recent.match(Name).hasMatch())
            continue;
        ++Checked;
        const QString Caption = u'„' + QString(Action->text()).remove(u'&') + u'“';
        QStringList Keys;
        for (const QKeySequence &Key : Action->shortcuts())
            Keys.append(ManualKeyText(Key));
        const bool Named = std::any_of(Lines.cbegin(), Lines.cend(), [&](const QString &ALine) {
            return ALine.contains(Caption)
                   && std::all_of(Keys.cbegin(), Keys.cend(), [&](const QString &AKey) { return ALine.contains(AKey); });
        });
        if (!Named)
            Missing.append(QStringLiteral("%1 %2 %3").arg(Name, Caption, Keys.join(QStringLiteral(", "))));
    }
    QVERIFY(Checked >= 30);
    QVERIFY2(Missing.isEmpty(), qUtf8Printable(QStringLiteral("not in the manual: ") + Missing.join(QStringLiteral("; "))));
}

void TestManual::picturesFitTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as the main window") << QSize(1229, 660);
    QTest::newRow("small") << QSize(800, 600);
    QTest::newRow("narrow") << QSize(500, 600);
}

void TestManual::picturesFitTheWindow()
{
    QFETCH(QSize, size);
    TManualWindow *Window = OpenManual();
    QVERIFY(Window);
    Window->resize(size);
    QTRY_COMPARE(Window->size(), size);
    QTextBrowser *Browser = Window->ManualBrowser;
    // Pictures shrink to the page, tables and text wrap: nothing needs scrolling sideways.
    QTRY_COMPARE(Browser->horizontalScrollBar()->maximum(), 0);
    // Never enlarged: where there is room, a picture shows at its own size.
    QTextDocument *Doc = Browser->document();
    int Pictures = 0;
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            if (!It.fragment().charFormat().isImageFormat())
                continue;
            const QTextImageFormat Format = It.fragment().charFormat().toImageFormat();
            const QImage Image = Doc->resource(QTextDocument::ImageResource, QUrl(Format.name())).value<QImage>();
            const int Room = Browser->viewport()->width() - 2 * int(Doc->documentMargin());
            QVERIFY2(Format.width() <= Image.width() && Format.width() <= Room, qUtf8Printable(Format.name()));
            if (Image.width() < Room - 8)
                QCOMPARE(qRound(Format.width()), Image.width());
            ++Pictures;
        }
    }
    QVERIFY(Pictures > 0);
    QVERIFY(!Window->grab().isNull());
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
