// The drawn profile beside the layer, water-level and sample pages, offscreen on real
// catalogues: it follows every keystroke of the layer being edited without touching the
// model, a click on a block selects the layer as a click in the list does, the pages mark
// their selected record, zoom and "Ganzes Profil".

#include "DMBorehole.h"
#include "LayerPage.h"
#include "LocaleGuard.h"
#include "MainForm.h"
#include "ProfileView.h"
#include "SamplePage.h"
#include "WaterlevelPage.h"
#include "WindowTestUtil.h"
#include "ZAV_Layer.h"
#include "ZavSignatures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestLayerProfile : public TWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unreadableSignatureLinesAreNamedQuietly();
    void typingRedrawsTheEditedLayer();
    void typedDepthMovesTheBlock_data();
    void typedDepthMovesTheBlock();
    void clickOnABlockSelectsItsLayer();
    void refusedValueKeepsTheLayerOnClick();
    void newAndDeletedLayersAreDrawn();
    void recordPagesMarkTheirRecord_data();
    void recordPagesMarkTheirRecord();
    void zoomAndFit();
    void pageFitsTheWindow_data();
    void pageFitsTheWindow();

private:
    // Borehole 1 with layers of the given bases and PETRO codes; its layer page shown.
    void ShowLayers(const QList<double> &ABases, const QStringList &APetro, const QStringList &AExtra = {});
    TLayerPage *Page() const { return FForm->TabSheetSchichten; }
    TZavProfileView *View() const { return Page()->ProfileView; }
    QTreeWidget *List() const { return Page()->lvLayers; }
    int SelectedRow() const { return List()->indexOfTopLevelItem(List()->selectedItems().value(0)); }
    // Clicks the middle of layer AIndex's block, scrolled into view first.
    static void ClickBlock(TZavProfileView *AView, int AIndex);
    // The picture of layer AIndex's block as the view shows it now.
    static QImage BlockImage(TZavProfileView *AView, int AIndex);
    static TZavSignature DrawnSignature(const TZavProfileView *AView, int AIndex);
    // Types AText over the whole text of AEdit, key by key.
    static void TypeOver(QLineEdit *AEdit, const QString &AText);
    QString FPath;
};

void TestLayerProfile::ShowLayers(const QList<double> &ABases, const QStringList &APetro, const QStringList &AExtra)
{
    QStringList Rows{u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME,ZCOORDE) VALUES (1,1,'ZAVGEN','B1',5)"_s};
    for (int I = 0; I < ABases.size(); ++I)
        Rows.append(u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
                    "VALUES ('ZAVGEN',1,%1,0,%1,0,%2,'%3')"_s.arg(I + 1)
                        .arg(ABases[I])
                        .arg(APetro.value(I)));
    Rows += AExtra;
    FPath = MakeCatalogue(FDir->path(), Rows);
    OpenCatalogue(*FForm, *FDialogs, FPath);
    CommandOf(*FForm, "ShowLayers")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piLayers));
    QCOMPARE(List()->topLevelItemCount(), ABases.size());
}

void TestLayerProfile::ClickBlock(TZavProfileView *AView, int AIndex)
{
    // The column into view: it lies to the right of the depth scale.
    const QRectF Column = AView->Layout().ColumnRect();
    AView->horizontalScrollBar()->setValue(
        AView->horizontalScrollBar()->value() + int(Column.left()) - 10);
    const QRectF Block = AView->Layout().LayerRect(AIndex);
    QVERIFY(!Block.isNull());
    AView->verticalScrollBar()->setValue(AView->verticalScrollBar()->value() + int(Block.center().y())
                                         - AView->viewport()->height() / 2);
    const QPoint At = AView->Layout().LayerRect(AIndex).center().toPoint();
    QVERIFY2(AView->viewport()->rect().contains(At), "block not in view");
    QCOMPARE(AView->Layout().LayerAt(At), AIndex);
    QTest::mouseClick(AView->viewport(), Qt::LeftButton, {}, At);
}

QImage TestLayerProfile::BlockImage(TZavProfileView *AView, int AIndex)
{
    const QRect Block = AView->Layout().LayerRect(AIndex).toAlignedRect().adjusted(2, 2, -2, -2);
    return AView->viewport()->grab(Block).toImage();
}

TZavSignature TestLayerProfile::DrawnSignature(const TZavProfileView *AView, int AIndex)
{
    const TZavDrawnBorehole &Drawn = AView->Borehole();
    const TAbstractZAV_Layer &Fields = Drawn.Fields(*Drawn.Borehole->Layer(AIndex));
    return TZavProfileView::Signatures().Fill(Fields.Petro(), Fields.Farbe()).Signature;
}

void TestLayerProfile::TypeOver(QLineEdit *AEdit, const QString &AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClicks(AEdit, AText);
}

void TestLayerProfile::initTestCase()
{
    // The user's own table of signs with a line that cannot be read, before any view
    // loads the table.
    QStandardPaths::setTestModeEnabled(true);
    const QString Path = TZavSignatureTable::UserTablePath();
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write("[Sonstiges]\n");
}

void TestLayerProfile::cleanupTestCase()
{
    QFile::remove(TZavSignatureTable::UserTablePath());
}

void TestLayerProfile::unreadableSignatureLinesAreNamedQuietly()
{
    ShowLayers({1}, {u"S"_s});
    // Named in the view's tool tip, no box to click away; the rest of the table holds.
    QVERIFY2(View()->toolTip().contains(u"[Sonstiges]"_s), qPrintable(View()->toolTip()));
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Sand);
}

void TestLayerProfile::typingRedrawsTheEditedLayer()
{
    ShowLayers({1, 2.5}, {u"S"_s, u"G"_s});
    QCOMPARE(View()->Marks().SelectedLayer, 0);
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Sand);
    const QImage Before = BlockImage(View(), 0);
    const QImage Other = BlockImage(View(), 1);

    TypeOver(Page()->edtLayerPetro, u"T"_s);
    // Drawn from what was typed, with the sign of the new main component ...
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Ton);
    QCOMPARE(View()->Borehole().Fields(*View()->Borehole().Borehole->Layer(0)).Petro(), u"T"_s);
    const QImage After = BlockImage(View(), 0);
    QCOMPARE(After.size(), Before.size());
    QVERIFY(After != Before);
    QCOMPARE(BlockImage(View(), 1), Other);
    // ... while the model keeps the stored value until the layer is written back.
    QCOMPARE(Page()->ActiveLayer()->Petro(), u"S"_s);
    QVERIFY(!Page()->ActiveLayer()->Edited());

    // Back to the stored text: the stored picture again.
    TypeOver(Page()->edtLayerPetro, u"S"_s);
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Sand);
    QCOMPARE(BlockImage(View(), 0), Before);
}

void TestLayerProfile::typedDepthMovesTheBlock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("drawnBase");
    QTest::newRow("a number moves the base") << u"1,75"_s << 1.75;
    QTest::newRow("the other decimal mark") << u"1.75"_s << 1.75;
    QTest::newRow("unreadable: the stored base") << u"abc"_s << 1.0;
    QTest::newRow("emptied: the stored base") << QString() << 1.0;
}

void TestLayerProfile::typedDepthMovesTheBlock()
{
    QFETCH(QString, typed);
    QFETCH(double, drawnBase);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    ShowLayers({1, 2.5}, {u"S"_s, u"G"_s});
    if (typed.isEmpty())
        Page()->edtLayerDepth->clear();
    else
        TypeOver(Page()->edtLayerDepth, typed);
    const TZavProfileLayout Layout = View()->Layout();
    QCOMPARE(Layout.LayerBase(0), drawnBase);
    QCOMPARE(Layout.LayerTop(1), drawnBase);
    QCOMPARE(static_cast<TZAV_Layer *>(Page()->ActiveLayer())->DepthTo(), 1.0);
}

void TestLayerProfile::clickOnABlockSelectsItsLayer()
{
    ShowLayers({1, 2.5, 4}, {u"S"_s, u"G"_s, u"U"_s});
    TypeOver(Page()->edtLayerPetro, u"T"_s);
    ClickBlock(View(), 2);
    // As a click in the list: the edited layer is written, the clicked one selected.
    QCOMPARE(Page()->ActiveLayer()->RecID(), 3);
    QCOMPARE(SelectedRow(), 2);
    QCOMPARE(Rows(FPath, u"SELECT RECID, PETRO FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|T"_s, u"2|G"_s, u"3|U"_s}));
    QCOMPARE(View()->Marks().SelectedLayer, 2);
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Ton);
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestLayerProfile::refusedValueKeepsTheLayerOnClick()
{
    // The stored rows below are compared with a decimal point, whatever the test's language.
    TLocaleGuard Guard{QLocale(u"en_US"_s)};
    ShowLayers({1, 2.5}, {u"S"_s, u"G"_s});
    TypeOver(Page()->edtLayerPetro, u"T"_s);
    TypeOver(Page()->edtLayerDepth, u"abc"_s);
    ClickBlock(View(), 1);
    // Refused with the field named; the old layer stays selected with what was typed.
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Heading.contains(u"Tiefe UK"_s), qPrintable(FDialogs->Shown.last().Heading));
    QCOMPARE(Page()->ActiveLayer()->RecID(), 1);
    QCOMPARE(SelectedRow(), 0);
    QCOMPARE(Page()->edtLayerDepth->text(), u"abc"_s);
    QCOMPARE(Page()->edtLayerPetro->text(), u"T"_s);
    QCOMPARE(Rows(FPath, u"SELECT RECID, DEPTHTO, PETRO FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|1|S"_s, u"2|2.5|G"_s}));
    QCOMPARE(View()->Marks().SelectedLayer, 0);
    QCOMPARE(DrawnSignature(View(), 0), TZavSignature::Ton);
}

void TestLayerProfile::newAndDeletedLayersAreDrawn()
{
    ShowLayers({1, 2.5}, {u"S"_s, u"G"_s});
    QCOMPARE(View()->Layout().LayerCount(), 2);
    CommandOf(*FForm, "NewLayer")->trigger();
    QCOMPARE(View()->Layout().LayerCount(), 3);
    QCOMPARE(View()->Marks().SelectedLayer, 2);
    FDialogs->Buttons = {TZavDialogs::mbYes};
    CommandOf(*FForm, "DeleteLayer")->trigger();
    QCOMPARE(View()->Layout().LayerCount(), 2);
    // Leaving the page lets go of the borehole.
    FForm->BtnBack->click();
    QCOMPARE(View()->Borehole().Borehole, nullptr);
}

void TestLayerProfile::recordPagesMarkTheirRecord_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("samples");
    QTest::newRow("water levels") << u"ShowWaterlevels"_s << false;
    QTest::newRow("samples") << u"ShowSamples"_s << true;
}

void TestLayerProfile::recordPagesMarkTheirRecord()
{
    QFETCH(QString, command);
    QFETCH(bool, samples);
    FPath = MakeCatalogue(FDir->path(),
                          {u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s,
                           u"INSERT INTO S3SCHDAT (LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES (1,1,0,1,0,4,'S')"_s,
                           u"INSERT INTO S3GRUNDW (LOCID,RECID,GW) VALUES (1,1,1.5)"_s,
                           u"INSERT INTO S3GRUNDW (LOCID,RECID,GW) VALUES (1,2,3)"_s,
                           u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES (1,1,'P1',1,1.5)"_s,
                           u"INSERT INTO S3PROBEN (LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES (1,2,'P2',2,3)"_s});
    OpenCatalogue(*FForm, *FDialogs, FPath);
    CommandOf(*FForm, command.toLatin1().constData())->trigger();
    TRecordPage *Page = samples ? static_cast<TRecordPage *>(FForm->TabSheetSamples)
                                : static_cast<TRecordPage *>(FForm->TabSheetWaterlevels);
    QCOMPARE(FForm->PageControl1->currentWidget(), Page);
    TZavProfileView *View = Page->ProfileView;
    const auto Marked = [&] { return samples ? View->Marks().MarkedSample : View->Marks().MarkedWaterlevel; };
    QVERIFY(View->Borehole().Borehole);
    QCOMPARE(View->Layout().LayerCount(), 1);
    QCOMPARE(Marked(), 0);
    QCOMPARE(View->Marks().SelectedLayer, -1);
    const QImage First = View->viewport()->grab().toImage();
    Page->List->setCurrentItem(Page->List->topLevelItem(1));
    QCOMPARE(Marked(), 1);
    // The mark moved in the picture too.
    QVERIFY(View->viewport()->grab().toImage() != First);
    if (samples) {
        // In the default window the column and the marked sample's bar are both in view.
        FForm->resize(1229, 660);
        QApplication::processEvents();
        const TZavProfileLayout L = View->Layout();
        const double BarX = L.SampleLeft() + L.Mm(0.8);
        const QRectF Column = L.ColumnRect();
        const int Width = View->viewport()->width();
        QVERIFY2(Column.left() >= 0 && Column.right() <= Width && BarX >= 0 && BarX <= Width,
                 qPrintable(u"column %1..%2, bar %3, view %4"_s.arg(Column.left()).arg(Column.right()).arg(BarX).arg(Width)));
        // Still a drawing one can read: not below half its size.
        QVERIFY(L.Scale().UnitsPerMm >= View->logicalDpiY() / 25.4 / 2 - 0.01);
        // Given room (the profile widened with the splitter), the drawing is back at its full size.
        FForm->resize(2400, 900);
        Page->SplitterProfile->setSizes({1000, 1300});
        QApplication::processEvents();
        QCOMPARE(View->Layout().Scale().UnitsPerMm, View->logicalDpiY() / 25.4);
        const QString Shots = qEnvironmentVariable("ZAVREX_SHOT_DIR");
        if (!Shots.isEmpty()) {
            FForm->resize(1229, 660);
            QApplication::processEvents();
            FForm->grab().save(u"%1/samples-1229x660.png"_s.arg(Shots));
        }
    }
    Page->List->clearSelection();
    QCOMPARE(Marked(), -1);
}

void TestLayerProfile::zoomAndFit()
{
    ShowLayers({1, 2.5, 30}, {u"S"_s, u"G"_s, u"U"_s});
    FForm->resize(1229, 660);
    QApplication::processEvents();
    const double Start = View()->Denominator();
    // Plain wheel scrolls, at the same scale.
    const QPointF At(View()->viewport()->width() / 2.0, View()->viewport()->height() / 2.0);
    const auto Wheel = [&](Qt::KeyboardModifiers AModifiers, int ADelta) {
        QWheelEvent Event(At, View()->viewport()->mapToGlobal(At), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                          AModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View()->viewport(), &Event);
    };
    Wheel(Qt::NoModifier, -120);
    QCOMPARE(View()->Denominator(), Start);
    QVERIFY(View()->verticalScrollBar()->value() > 0);
    // Ctrl+wheel zooms in around the mouse: the depth under it stays there.
    const double DepthAt = View()->Layout().YToDepth(At.y());
    Wheel(Qt::ControlModifier, 120);
    QVERIFY2(View()->Denominator() < Start, qPrintable(QString::number(View()->Denominator())));
    QVERIFY(std::abs(View()->Layout().YToDepth(At.y()) - DepthAt) < 0.05);
    Wheel(Qt::ControlModifier, -240);
    QVERIFY(View()->Denominator() > Start);

    // "Ganzes Profil": the whole drawing in the visible height, nothing to scroll.
    QToolButton *Fit = View()->findChild<QToolButton *>(u"BtnProfileFit"_s);
    QVERIFY(Fit);
    QVERIFY(!Fit->toolTip().isEmpty());
    Fit->click();
    const QRectF Bounds = View()->Layout().Bounds();
    const int Height = View()->viewport()->height();
    QVERIFY2(Bounds.top() >= 0 && Bounds.bottom() <= Height && Bounds.bottom() > Height - 10,
             qPrintable(u"%1..%2 in %3"_s.arg(Bounds.top()).arg(Bounds.bottom()).arg(Height)));
    QCOMPARE(View()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(View()->Layout().DepthTo(), 30.0);
}

void TestLayerProfile::pageFitsTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default 1229x660") << QSize(1229, 660);
    QTest::newRow("minimum 500x600") << QSize(500, 600);
}

void TestLayerProfile::pageFitsTheWindow()
{
    QFETCH(QSize, size);
    ShowLayers({1, 2.5, 4}, {u"mS,fs2,g"_s, u"G,s"_s, u"U,t"_s});
    FForm->resize(size);
    QApplication::processEvents();
    // Every field of the panel whole and inside the page, beside the profile.
    const QRect PageRect = Page()->rect();
    for (QLineEdit *Edit : Page()->PanelLayerFields->findChildren<QLineEdit *>()) {
        if (!Edit->isVisibleTo(Page()))
            continue;
        const QRect R(Edit->mapTo(Page(), QPoint()), Edit->size());
        QVERIFY2(PageRect.contains(R), qPrintable(Edit->objectName()));
        if (View()->width() > 0) {
            const QRect ViewRect(View()->mapTo(Page(), QPoint()), View()->size());
            QVERIFY2(!ViewRect.intersects(R), qPrintable(Edit->objectName()));
        }
    }
    if (size.width() >= 1000)
        QVERIFY2(View()->width() >= 250, qPrintable(QString::number(View()->width())));
    // No caption is cut, and no caption, field or clear text runs into the next.
    QList<QRect> Taken;
    for (QWidget *W : Page()->PanelLayerFields->findChildren<QWidget *>()) {
        if (!W->isVisibleTo(Page()))
            continue;
        if (auto *Caption = qobject_cast<QLabel *>(W); Caption && Caption->buddy())
            QVERIFY2(Caption->width() >= Caption->sizeHint().width(), qPrintable(Caption->text()));
        const QRect R(W->mapTo(Page(), QPoint()), W->size());
        for (const QRect &Other : std::as_const(Taken))
            QVERIFY2(!R.intersects(Other), qPrintable(W->objectName()));
        Taken.append(R);
    }
    const QString Shots = qEnvironmentVariable("ZAVREX_SHOT_DIR");
    if (!Shots.isEmpty())
        FForm->grab().save(u"%1/layerprofile-%2x%3.png"_s.arg(Shots).arg(size.width()).arg(size.height()));
}

QTEST_MAIN(TestLayerProfile)
#include "tst_layerprofile.moc"
