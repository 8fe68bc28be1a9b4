// The geometry of the drawn column: depths to heights, blocks and their hit-testing, the
// depth scale's steps and the page ranges of a deep borehole.

#include "ProfileFixture.h"
#include "ZavProfileLayout.h"

#include <QTest>

#include <cmath>

class TestProfileLayout : public QObject
{
    Q_OBJECT

private slots:
    // Block tops and bases lie where their depths say, at the scale asked for; each top is
    // the base of the layer above.
    void blocksProportional_data()
    {
        QTest::addColumn<double>("Denominator");
        QTest::addColumn<double>("UnitsPerMm");
        QTest::newRow("1:100 at 300 dpi") << 100.0 << 300 / 25.4;
        QTest::newRow("1:50 on a screen") << 50.0 << 96 / 25.4;
        QTest::newRow("1:1000 at 72 dpi") << 1000.0 << 72 / 25.4;
    }
    void blocksProportional()
    {
        QFETCH(double, Denominator);
        QFETCH(double, UnitsPerMm);
        const auto B = MakeBorehole({{0.4, "Mu"}, {3.2, "U"}, {12.5, "G"}, {25, "T"}});
        const TZavProfileScale Scale{Denominator, UnitsPerMm};
        const TZavProfileLayout L({B.get(), 312.45, 25}, Scale, 0, 25, QPointF(10, 20));
        const double PerMetre = UnitsPerMm * 1000 / Denominator;
        const double Zero = L.DepthToY(0);
        QCOMPARE(Zero, 20 + L.Mm(TZavProfileLayout::HeaderHeightMm()));
        const double Tops[] = {0, 0.4, 3.2, 12.5};
        const double Bases[] = {0.4, 3.2, 12.5, 25};
        QCOMPARE(L.LayerCount(), 4);
        for (int I = 0; I < 4; ++I) {
            QCOMPARE(L.LayerTop(I), Tops[I]);
            QCOMPARE(L.LayerBase(I), Bases[I]);
            const QRectF R = L.LayerRect(I);
            QVERIFY(std::abs(R.top() - (Zero + Tops[I] * PerMetre)) < 1e-6);
            QVERIFY(std::abs(R.bottom() - (Zero + Bases[I] * PerMetre)) < 1e-6);
            QCOMPARE(R.left(), L.ColumnRect().left());
            QCOMPARE(R.right(), L.ColumnRect().right());
            // A click in the middle of a block finds it, and the depth under it.
            QCOMPARE(L.LayerAt(R.center()), I);
            QVERIFY(std::abs(L.YToDepth(R.center().y()) - (Tops[I] + Bases[I]) / 2) < 1e-9);
        }
        QCOMPARE(L.LayerAt(QPointF(L.ColumnRect().left() - 1, L.DepthToY(1))), -1);
        QCOMPARE(L.LayerAt(QPointF(L.ColumnRect().center().x(), L.DepthToY(26))), -1);
    }

    // The layer being edited is placed by its typed base, the model's layers untouched;
    // a sublayer being edited leaves the geometry alone.
    void editedLayerIsPlacedByTypedValues()
    {
        const auto B = MakeBorehole({{2, "S"}, {7, "G"}, {9, "T"}});
        auto *Sub = new TZAV_SubLayer;
        Sub->SetPetro(QStringLiteral("U"));
        B->Layer(1)->SubLayers()->Add(Sub);
        const TZavProfileScale Scale{100, 10};
        TZAV_Layer Typed(4.5);
        Typed.SetPetro(QStringLiteral("T"));
        TZavDrawnBorehole Drawn{B.get()};
        Drawn.EditedLayer = B->Layer(0);
        Drawn.EditedValues = &Typed;
        const TZavProfileLayout L(Drawn, Scale, 0, 9);
        QCOMPARE(L.LayerBase(0), 4.5);
        QCOMPARE(L.LayerTop(1), 4.5);
        QCOMPARE(L.LayerRect(0).bottom(), L.DepthToY(4.5));
        QCOMPARE(L.LayerAt(QPointF(L.ColumnRect().center().x(), L.DepthToY(3))), 0);
        QCOMPARE(Drawn.Fields(*B->Layer(0)).Petro(), QStringLiteral("T"));
        QCOMPARE(Drawn.Fields(*B->Layer(1)).Petro(), QStringLiteral("G"));
        QCOMPARE(B->Layer(0)->DepthTo(), 2.0);
        QCOMPARE(B->Layer(0)->Petro(), QStringLiteral("S"));

        // Typed deeper than everything: the whole range follows.
        TZAV_Layer Deep(12);
        Drawn.EditedLayer = B->Layer(2);
        Drawn.EditedValues = &Deep;
        QCOMPARE(TZavProfileLayout::FullRange(Drawn).second, 12.0);
        QCOMPARE(TZavProfileLayout::FullRange({B.get()}).second, 9.0);

        // A sublayer: its fields from the scratch object, every base as stored.
        TZAV_SubLayer TypedSub;
        TypedSub.SetPetro(QStringLiteral("fS"));
        Drawn.EditedLayer = Sub;
        Drawn.EditedValues = &TypedSub;
        const TZavProfileLayout WithSub(Drawn, Scale, 0, 9);
        for (int I = 0; I < 3; ++I)
            QCOMPARE(WithSub.LayerBase(I), B->Layer(I)->DepthTo());
        QCOMPARE(Drawn.Fields(*Sub).Petro(), QStringLiteral("fS"));
        QCOMPARE(Drawn.Fields(*B->Layer(1)).Petro(), QStringLiteral("G"));
    }

    // A page's range cuts the blocks; a layer across the break shows on both pages.
    void rangeCutsBlocks()
    {
        const auto B = MakeBorehole({{2, "S"}, {7, "G"}, {9, "T"}});
        const TZavProfileScale Scale{100, 10};
        const TZavProfileLayout Upper({B.get()}, Scale, 0, 5);
        const TZavProfileLayout Lower({B.get()}, Scale, 5, 10);
        QCOMPARE(Upper.LayerRect(1).top(), Upper.DepthToY(2));
        QCOMPARE(Upper.LayerRect(1).bottom(), Upper.DepthToY(5));
        QCOMPARE(Lower.LayerRect(1).top(), Lower.DepthToY(5));
        QCOMPARE(Lower.LayerRect(1).bottom(), Lower.DepthToY(7));
        QVERIFY(Upper.LayerRect(2).isNull());
        QVERIFY(Lower.LayerRect(0).isNull());
        QCOMPARE(Lower.LayerAt(Lower.LayerRect(2).center()), 2);
    }

    // A layer of no or negative thickness keeps its place: found near its line, never a
    // block.
    void emptyLayers()
    {
        const auto B = MakeBorehole({{2, "S"}, {2, "G"}, {1.5, "T"}, {4, "U"}});
        const TZavProfileLayout L({B.get()}, {100, 10}, 0, 4);
        QVERIFY(!L.LayerIsEmpty(0));
        QVERIFY(L.LayerIsEmpty(1));
        QVERIFY(L.LayerIsEmpty(2));
        QVERIFY(!L.LayerIsEmpty(3));
        QVERIFY(L.LayerRect(1).isNull());
        QVERIFY(L.LayerRect(2).isNull());
        const double X = L.ColumnRect().center().x();
        QCOMPARE(L.LayerAt(QPointF(X, L.DepthToY(2))), 1);
        QCOMPARE(L.LayerAt(QPointF(X, L.DepthToY(1.5))), 2);
        // The layer after the negative one starts at its base (1.5 m) and holds 3 m.
        QCOMPARE(L.LayerTop(3), 1.5);
        QCOMPARE(L.LayerAt(QPointF(X, L.DepthToY(3))), 3);
        QCOMPARE(L.LayerAt(QPointF(X, L.DepthToY(1))), 0);
    }

    void tickStep_data()
    {
        QTest::addColumn<double>("Denominator");
        QTest::addColumn<double>("Step");
        QTest::newRow("1:100") << 100.0 << 1.0;
        QTest::newRow("1:200") << 200.0 << 2.0;
        QTest::newRow("1:250") << 250.0 << 2.0;
        QTest::newRow("1:500") << 500.0 << 5.0;
        QTest::newRow("1:1000") << 1000.0 << 10.0;
        QTest::newRow("1:20") << 20.0 << 0.2;
        QTest::newRow("1:10") << 10.0 << 0.1;
        QTest::newRow("1:5000") << 5000.0 << 50.0;
    }
    void tickStep()
    {
        QFETCH(double, Denominator);
        QFETCH(double, Step);
        const auto B = MakeBorehole({{10, "S"}});
        const TZavProfileLayout L({B.get()}, {Denominator, 5}, 0, 10);
        QVERIFY2(std::abs(L.TickStep() - Step) < 1e-9, qPrintable(QString::number(L.TickStep())));
    }

    // The pages of a deep borehole join without gap or overlap, break on whole steps, and
    // reach the deepest of layers, final depth, water levels and samples.
    void pageRanges()
    {
        auto B = MakeBorehole(EvenLayers(200, 0.5));
        auto *Sample = new TZAV_Sample;
        Sample->SetTopDepth(101);
        Sample->SetBottomDepth(103.5);
        B->Samples()->Add(Sample);
        const TZavProfileScale Scale{100, 300 / 25.4};
        // An A4 page's body: 255 mm.
        const QList<std::pair<double, double>> Pages = ProfilePageRanges({B.get()}, Scale, 255 * Scale.UnitsPerMm);
        QVERIFY(Pages.size() >= 5);
        QCOMPARE(Pages.first().first, 0.0);
        QCOMPARE(Pages.last().second, 103.5);
        for (qsizetype I = 0; I + 1 < Pages.size(); ++I) {
            QCOMPARE(Pages[I].second, Pages[I + 1].first);
            QCOMPARE(Pages[I].second, std::round(Pages[I].second));
            const TZavProfileLayout L({B.get()}, Scale, Pages[I].first, Pages[I].second);
            QVERIFY(L.Bounds().height() <= 255 * Scale.UnitsPerMm + 1e-6);
        }
    }

    // Without layers or depths the column still has a metre to show.
    void emptyBorehole()
    {
        const auto B = MakeBorehole({});
        QCOMPARE(TZavProfileLayout::FullRange({B.get()}), std::make_pair(0.0, 1.0));
        QCOMPARE(TZavProfileLayout::FullRange({B.get(), std::nullopt, 6.5}), std::make_pair(0.0, 6.5));
        const TZavProfileLayout L({B.get()}, {100, 10}, 0, 1);
        QCOMPARE(L.LayerAt(L.ColumnRect().center()), -1);
    }
};

QTEST_GUILESS_MAIN(TestProfileLayout)
#include "tst_profilelayout.moc"
