// The layer page's order of a borehole's layer rows, which the page, the CSV export and the
// layer sheet all take from ZAV_LayerOrder. The engine's order of equal keys and the rows
// that stand twice or nowhere are what the database tests do not reach.

#include "ZAV_LayerOrder.h"

#include <QtTest>

namespace {

// "LAYERID/LAYERCNTR/DEPTHTO" per row, "-" for NULL (a NULL counter reads as 0).
QList<TZAV_LayerRowKey> Rows(const QStringList &ARows)
{
    QList<TZAV_LayerRowKey> Keys;
    for (const QString &Row : ARows) {
        const QStringList Parts = Row.split(u'/');
        TZAV_LayerRowKey Key;
        if (Parts[0] != u"-")
            Key.LayerID = Parts[0].toInt();
        if (Parts[1] != u"-")
            Key.LayerCntr = Parts[1].toInt();
        if (Parts[2] != u"-")
            Key.DepthTo = Parts[2].toDouble();
        Keys.append(Key);
    }
    return Keys;
}

// The places as "row" for a layer and "rows" for a sublayer, space-separated.
QString Placed(const QList<TZAV_LayerPlace> &APlaces)
{
    QStringList Result;
    for (const TZAV_LayerPlace &P : APlaces)
        Result.append(QString::number(P.Row) + (P.SubLayer ? "s" : ""));
    return Result.join(u' ');
}

} // namespace

class TestLayerOrder : public QObject
{
    Q_OBJECT

private slots:
    void pageOrder_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("placed");
        QTest::newRow("no rows") << QStringList() << "";
        QTest::newRow("layers by depth, equal depths as read") << QStringList{"1/0/5", "2/0/2", "3/0/5", "4/0/2"}
                                                                  << "1 3 0 2";
        QTest::newRow("sublayers by counter after their layer, equal counters as read")
            << QStringList{"1/2/-", "1/0/3", "1/1/-", "1/2/-", "2/1/-", "2/0/1"} << "5 4s 1 2s 0s 3s";
        QTest::newRow("counter 0 or negative is no sublayer") << QStringList{"1/0/1", "1/0/-", "1/-1/-"} << "0";
        QTest::newRow("sublayer of no layer stands nowhere") << QStringList{"1/0/1", "2/1/-"} << "0";
        QTest::newRow("layer without LAYERID is layer 0, a sublayer without it nobody's")
            << QStringList{"-/0/1", "0/1/-", "-/1/-"} << "0 1s";
        QTest::newRow("row with depth and counter is a layer and a sublayer of each layer of its LAYERID")
            << QStringList{"1/0/4", "1/1/2", "2/0/3"} << "1 1s 2 0 1s";
    }

    void pageOrder()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, placed);
        QCOMPARE(Placed(ZAV_LayerOrder(Rows(rows))), placed);
    }
};

QTEST_GUILESS_MAIN(TestLayerOrder)
#include "tst_layerorder.moc"
