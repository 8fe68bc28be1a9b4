// The plausibility checks over model objects made in memory, and the TK 25 sheet from
// coordinates. Texts are compared whole under a German locale: they are what the user reads.

#include "LocaleGuard.h"
#include "ZAVDictionaries.h"
#include "ZAV_Checks.h"
#include "ZAV_Profil.h"
#include "ZAV_TK25.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Marks a value as missing in the data rows: a depth, level, coordinate or final depth given as
// NaN is absent, unlike 0, which the checks take as a value (see "zero is a depth").
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Reduces hints to the text lines the user reads, in the order the check returned them, so a
// failing QCOMPARE prints the whole wording.
QStringList Lines(const TZAV_Hints &AHints)
{
    QStringList Result;
    for (const TZAV_Hint &H : AHints)
        Result.append(H.Line());
    return Result;
}

// Each line must begin with its expected prefix; the whole expected line where it is
// exact, the start where a converted point would tie the test to PROJ's last digits.
void CompareByPrefix(const QStringList &AActual, const QStringList &AExpected)
{
    // The sizes are compared first, and all actual lines are printed on failure; QVERIFY2 leaves
    // the function then, so the loop below only runs with equal sizes and its index is valid in
    // both lists.
    QVERIFY2(AActual.size() == AExpected.size(), qPrintable(AActual.join(u'\n')));
    for (qsizetype I = 0; I < AActual.size(); ++I)
        QVERIFY2(AActual[I].startsWith(AExpected[I]), qPrintable(AActual[I] + u" / expected: "_s + AExpected[I]));
}

// Routes a column name from a data row to its setter. SART exists only on sublayers, so the cast
// holds only because every SART row in codedFields_data sets onSublayer; an unknown name stops the
// run rather than letting a misspelt row test nothing.
void SetField(TAbstractZAV_Layer &ALayer, const QString &AColumn, const QString &AText)
{
    if (AColumn == u"SART")
        static_cast<TZAV_SubLayer &>(ALayer).SetSArt(AText);
    else if (AColumn == u"PETRO")
        ALayer.SetPetro(AText);
    else if (AColumn == u"FARBE")
        ALayer.SetFarbe(AText);
    else if (AColumn == u"STRAT")
        ALayer.SetStrat(AText);
    else if (AColumn == u"KALKGEH")
        ALayer.SetKalkGeh(AText);
    else if (AColumn == u"ERGBEM")
        ALayer.SetErgBem(AText);
    else if (AColumn == u"INTGRUPPE")
        ALayer.SetIntGruppe(AText);
    else
        qFatal("no setter for %s", qPrintable(AColumn));
}

} // namespace

// Runs each check on model objects built in memory, so no catalogue is needed; the dictionary set
// is loaded once for all test functions.
class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void layerSequence_data();
    void layerSequence();
    void codedFields_data();
    void codedFields();
    void hintsNameTheirObjects();
    void waterlevels_data();
    void waterlevels();
    void samples_data();
    void samples();
    void masterData_data();
    void masterData();
    void masterCodes_data();
    void masterCodes();
    void tk25_data();
    void tk25NumberTyped_data();
    void tk25NumberTyped();
    void tk25();

private:
    // Owns the built-in dictionary set for the whole run; the global ZAV_Dictionaries only points
    // into it, so this must outlive every test function.
    std::unique_ptr<TZAVDictionaries> FBuiltIn;
};

void TestChecks::initTestCase()
{
    FBuiltIn = LoadDictionariesFromResource();
    QVERIFY(FBuiltIn);
    // The checks look up codes through this global; without it no code can be called unknown (see
    // the end of codedFields).
    ZAV_Dictionaries = FBuiltIn.get();
}

void TestChecks::cleanupTestCase()
{
    // The global is cleared before the set is freed, so it never points at freed memory, not even
    // for a moment.
    ZAV_Dictionaries = nullptr;
    FBuiltIn.reset();
}

// A final depth of 0 stands for "none": rows with 0 raise no hints about the final depth.
void TestChecks::layerSequence_data()
{
    QTest::addColumn<double>("finalDepth");
    QTest::addColumn<QList<double>>("bases");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ordered, down to the final depth") << 10.0 << QList<double>{2, 5, 10} << QStringList();
    // Same bases as "record ends early" below, but with no final depth there is nothing to end
    // early against, so no hint.
    QTest::newRow("no final depth: nothing to compare with") << 0.0 << QList<double>{2, 7.5} << QStringList();
    QTest::newRow("no layers yet") << 10.0 << QList<double>{} << QStringList();
    QTest::newRow("base above the one before")
        << 0.0 << QList<double>{2, 5, 4}
        << QStringList{u"Schicht 3: Basis 4 m liegt nicht tiefer als die Basis der Schicht darüber (5 m)."_s};
    // The comparison is strict: an equal base counts as not deeper, and 2.25 prints as "2,25"
    // under the German locale.
    QTest::newRow("base equal to the one before")
        << 0.0 << QList<double>{2.25, 2.25}
        << QStringList{u"Schicht 2: Basis 2,25 m liegt nicht tiefer als die Basis der Schicht darüber (2,25 m)."_s};
    QTest::newRow("base below the final depth")
        << 10.0 << QList<double>{5, 12.5}
        << QStringList{u"Schicht 2: Basis (12,5 m) liegt unter der Endteufe (10 m)."_s};
    QTest::newRow("record ends early")
        << 10.0 << QList<double>{2, 7.5}
        << QStringList{u"Schicht 2: Die tiefste Basis (7,5 m) liegt über der Endteufe (10 m): die Schichtenfolge "
                       u"endet zu früh."_s};
    // Worked case: base 12 lies below the final depth 10, and 5 is not deeper than 12; since the
    // deepest base 12 reaches 10, no "ends early" hint follows, and the hints come in layer order.
    QTest::newRow("deepest layer not last")
        << 10.0 << QList<double>{2, 12, 5}
        << QStringList{u"Schicht 2: Basis (12 m) liegt unter der Endteufe (10 m)."_s,
                       u"Schicht 3: Basis 5 m liegt nicht tiefer als die Basis der Schicht darüber (12 m)."_s};
    QTest::newRow("negative depth")
        << 0.0 << QList<double>{-1, 2} << QStringList{u"Schicht 1: Negative Tiefe: Basis -1 m."_s};
}

// Each layer gets a petrography code that codedFields shows to be known, so the expected lists
// hold only hints about the sequence.
void TestChecks::layerSequence()
{
    QFETCH(double, finalDepth);
    QFETCH(QList<double>, bases);
    QFETCH(QStringList, expected);
    // The expected texts write numbers with a decimal comma, so the German locale is set for this
    // test function.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};

    TZAV_Profil Borehole;
    Borehole.SetMaxDepth(finalDepth);
    for (double Base : bases) {
        // The profile owns what is added to it (OwnsObjects in tst_model), so these layers are not
        // deleted here.
        auto *Layer = new TZAV_Layer(Base);
        Layer->SetPetro(u"mS"_s);
        Borehole.Add(Layer);
    }
    QCOMPARE(Lines(ZAV_CheckLayers(Borehole)), expected);
}

void TestChecks::codedFields_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onSublayer");
    QTest::addColumn<QStringList>("expected");

    const auto Row = [](const char *AName, const char *AColumn, const QString &AText, bool AOnSublayer,
                        const QStringList &AExpected) {
        QTest::newRow(AName) << QString::fromLatin1(AColumn) << AText << AOnSublayer << AExpected;
    };
    Row("petrography known", "PETRO", u"mS,fs2,g3"_s, false, {});
    Row("petrography with a typo", "PETRO", u"mS,fx2"_s, false, {u"Schicht 1: Petrologie: unbekanntes Kürzel „fx2“"_s});
    // G is known, xq and zz are not: each unknown code gives its own hint, in the order of the
    // text.
    Row("two typos, two hints", "PETRO", u"xq,G,zz"_s, false,
        {u"Schicht 1: Petrologie: unbekanntes Kürzel „xq“"_s, u"Schicht 1: Petrologie: unbekanntes Kürzel „zz“"_s});
    // A colour without separators is read as known codes followed by a rest; here "bn" is taken
    // and the rest "xyz" is reported.
    Row("colour rest", "FARBE", u"bnxyz"_s, false, {u"Schicht 1: Farbe: unbekanntes Kürzel „xyz“"_s});
    Row("stratigraphy with a typo", "STRAT", u"qh,qx?"_s, false,
        {u"Schicht 1: Stratigraphie: unbekanntes Kürzel „qx“"_s});
    Row("lime content known", "KALKGEH", u"k2"_s, false, {});
    Row("remarks are free text", "ERGBEM", u"xyz, feucht"_s, false, {});
    Row("interpretation is not translated", "INTGRUPPE", u"xx"_s, false, {});
    // On a sublayer the hint names layer and sublayer; its kind is preset to B3 in codedFields, so
    // only the petrography can raise a hint.
    Row("sublayer field", "PETRO", u"X,zz"_s, true,
        {u"Schicht 1, Unterschicht 1: Petrologie: unbekanntes Kürzel „zz“"_s});
    Row("kind known", "SART", u"B3"_s, true, {});
    // An empty kind is a missing kind, worded differently from a kind that fails to translate
    // (next row) or translates only in part (last row).
    Row("kind missing", "SART", QString(), true, {u"Schicht 1, Unterschicht 1: Keine Art angegeben."_s});
    Row("kind that does not translate at all", "SART", u"zz"_s, true,
        {u"Schicht 1, Unterschicht 1: Die Art „zz“ lässt sich nicht übersetzen."_s});
    Row("kind partly known", "SART", u"B3,zz"_s, true,
        {u"Schicht 1, Unterschicht 1: Art: unbekanntes Kürzel „zz“"_s});
}

// One layer with base 2 and no final depth raises no sequence hint, so every expected hint comes
// from the field under test.
void TestChecks::codedFields()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, onSublayer);
    QFETCH(QStringList, expected);

    TZAV_Profil Borehole;
    auto *Layer = new TZAV_Layer(2);
    Borehole.Add(Layer);
    if (onSublayer) {
        auto *Sub = new TZAV_SubLayer;
        // Without a valid kind the sublayer would raise a hint of its own; SART rows overwrite
        // this preset through SetField.
        Sub->SetSArt(u"B3"_s);
        Layer->SubLayers()->Add(Sub);
        SetField(*Sub, column, text);
    } else {
        SetField(*Layer, column, text);
    }
    QCOMPARE(Lines(ZAV_CheckLayers(Borehole)), expected);

    // Without a dictionary set nothing can be called a typing error.
    ZAV_Dictionaries = nullptr;
    const TZAV_Hints Without = ZAV_CheckLayers(Borehole);
    // The global is restored before the verification, because a failing QVERIFY2 leaves the
    // function and would leave the dictionaries unset for the following tests.
    ZAV_Dictionaries = FBuiltIn.get();
    for (const TZAV_Hint &H : Without)
        QVERIFY2(H.Kind != hkUnknownCode, qPrintable(H.Line()));
}

// Traced: with final depth 3, base 1 follows base 2, so the second layer is not deeper; its
// sublayer has no kind; the deepest base 2 stays above 3, so the record ends early. The ends-early
// hint names the first layer, which holds that deepest base, and comes after the per-layer hints.
void TestChecks::hintsNameTheirObjects()
{
    // The pages mark rows by the object a hint is about.
    TZAV_Profil Borehole;
    Borehole.SetMaxDepth(3);
    auto *First = new TZAV_Layer(2);
    auto *Second = new TZAV_Layer(1);
    auto *Sub = new TZAV_SubLayer;
    Second->SubLayers()->Add(Sub);
    Borehole.Add(First);
    Borehole.Add(Second);
    const TZAV_Hints Hints = ZAV_CheckLayers(Borehole);
    QCOMPARE(Hints.size(), 3);
    QCOMPARE(Hints[0].Kind, hkBaseNotDeeper);
    QCOMPARE(Hints[0].Item, Second);
    QCOMPARE(Hints[1].Kind, hkSubLayerType);
    QCOMPARE(Hints[1].Item, Sub);
    QCOMPARE(Hints[2].Kind, hkEndsEarly);
    QCOMPARE(Hints[2].Item, First);
}

void TestChecks::waterlevels_data()
{
    QTest::addColumn<double>("finalDepth");
    QTest::addColumn<QList<double>>("levels"); // Depth, GWF, GWS, GWV, GWR
    QTest::addColumn<QStringList>("expected");

    // With all five values NaN the level has no depth at all; any single one of them counts as a
    // depth (next row).
    QTest::newRow("no depth at all")
        << 10.0 << QList<double>{NaN, NaN, NaN, NaN, NaN} << QStringList{u"Wasserstand 1: Keine Tiefe angegeben."_s};
    QTest::newRow("rest water level alone is a depth") << 10.0 << QList<double>{NaN, NaN, NaN, NaN, 3.7} << QStringList();
    QTest::newRow("zero is a depth") << 10.0 << QList<double>{0, NaN, NaN, NaN, NaN} << QStringList();
    // Depth is the level met ("Angetroffen"): 12.5 lies below 10; GWS 3 lies above and is not
    // reported.
    QTest::newRow("met below the final depth")
        << 10.0 << QList<double>{12.5, NaN, 3, NaN, NaN}
        << QStringList{u"Wasserstand 1: Angetroffen (12,5 m) liegt unter der Endteufe (10 m)."_s};
    // Equal to the final depth is not below it: the comparison is strict.
    QTest::newRow("at the final depth") << 10.0 << QList<double>{10, 10, 10, 10, 10} << QStringList();
    QTest::newRow("seeped away below")
        << 10.0 << QList<double>{4, NaN, NaN, 11, NaN}
        << QStringList{u"Wasserstand 1: Versickert bei (11 m) liegt unter der Endteufe (10 m)."_s};
    // Without a final depth nothing is compared, even for 40.
    QTest::newRow("no final depth") << 0.0 << QList<double>{12.5, NaN, NaN, NaN, 40} << QStringList();
}

void TestChecks::waterlevels()
{
    QFETCH(double, finalDepth);
    QFETCH(QList<double>, levels);
    QFETCH(QStringList, expected);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};

    TZAV_Profil Borehole;
    Borehole.SetMaxDepth(finalDepth);
    auto *W = new TZAV_Groundwater;
    W->SetDepth(levels[0]);
    W->SetGWF(levels[1]);
    W->SetGWS(levels[2]);
    W->SetGWV(levels[3]);
    W->SetGWR(levels[4]);
    Borehole.Waterlevels()->Add(W);
    QCOMPARE(Lines(ZAV_CheckWaterlevels(Borehole)), expected);
    // A water level must not raise sample hints.
    QVERIFY(ZAV_CheckSamples(Borehole).isEmpty());
}

void TestChecks::samples_data()
{
    QTest::addColumn<double>("finalDepth");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in order") << 10.0 << 1.0 << 1.5 << u"P1"_s << QStringList();
    // Top equal to bottom is a valid point sample; only a bottom strictly above the top is
    // reported.
    QTest::newRow("a point sample") << 10.0 << 5.0 << 5.0 << QString() << QStringList();
    QTest::newRow("bottom above top")
        << 10.0 << 5.0 << 4.5 << QString()
        << QStringList{u"Probe 1: Unterkante (4,5 m) liegt über der Oberkante (5 m)."_s};
    // A missing bottom is compared with nothing.
    QTest::newRow("bottom missing") << 10.0 << 5.0 << NaN << QString() << QStringList();
    QTest::newRow("below the final depth, named")
        << 10.0 << 9.5 << 10.5 << u"P2 Kies"_s
        << QStringList{u"Probe 1 „P2 Kies“: Unterkante (10,5 m) liegt unter der Endteufe (10 m)."_s};
    // Three hints from one sample, in a fixed order: first bottom against top, then top and bottom
    // each against the final depth.
    QTest::newRow("wholly below and upside down")
        << 10.0 << 12.0 << 11.0 << QString()
        << QStringList{u"Probe 1: Unterkante (11 m) liegt über der Oberkante (12 m)."_s,
                       u"Probe 1: Oberkante (12 m) liegt unter der Endteufe (10 m)."_s,
                       u"Probe 1: Unterkante (11 m) liegt unter der Endteufe (10 m)."_s};
}

void TestChecks::samples()
{
    QFETCH(double, finalDepth);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};

    TZAV_Profil Borehole;
    Borehole.SetMaxDepth(finalDepth);
    auto *S = new TZAV_Sample;
    S->SetTopDepth(top);
    S->SetBottomDepth(bottom);
    S->SetName(name);
    Borehole.Samples()->Add(S);
    QCOMPARE(Lines(ZAV_CheckSamples(Borehole)), expected);
}

void TestChecks::masterData_data()
{
    QTest::addColumn<int>("epsg");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("finalDepth");
    QTest::addColumn<QStringList>("expected");

    // Prefix shared by out-of-range lines; rows that expect only this much leave the converted
    // position unchecked.
    const QString Outside = u"Stammdaten: Die Koordinaten liegen außerhalb des plausiblen Bereichs von EPSG "_s;
    QTest::newRow("Gauss-Krüger zone 3 in Baden") << 31467 << 3468215.4 << 5432187.9 << 25.0 << QStringList();
    QTest::newRow("UTM 33 in Brandenburg") << 25833 << 412608.3 << 5656377.2 << 12.0 << QStringList();
    // An easting far beyond the zone's usual width still converts to a point in Germany and
    // passes.
    QTest::newRow("UTM 32 stretched over Berlin") << 25832 << 798473.802 << 5827979.188 << 12.0 << QStringList();
    QTest::newRow("geographic") << 4326 << 8.46 << 48.06 << NaN << QStringList();
    // Swapped geographic values read as latitude 8.46 and longitude 48.06, a point outside
    // Germany; the text gives both converted degrees.
    QTest::newRow("geographic, swapped")
        << 4326 << 48.06 << 8.46 << NaN
        << QStringList{Outside + u"4326: umgerechnet 8,4600° N, 48,0600° O, nicht in Deutschland."_s};
    // Only the start is expected: the rest holds a converted point whose last digits depend on the
    // transformation.
    QTest::newRow("UTM 32, swapped")
        << 25832 << 5432187.9 << 468215.4 << NaN << QStringList{u"Stammdaten: Die Koordinaten "_s};
    QTest::newRow("UTM 32, easting without its digits") << 25832 << 4682.4 << 5432187.9 << NaN << QStringList{Outside};
    QTest::newRow("Gauss-Krüger zone 3, zone prefix missing")
        << 31467 << 468215.4 << 5432187.9 << NaN << QStringList{u"Stammdaten: Die Koordinaten "_s};
    QTest::newRow("unknown EPSG code")
        << 99999 << 1.0 << 2.0 << NaN << QStringList{u"Stammdaten: Der EPSG-Code 99999 ist unbekannt."_s};
    QTest::newRow("a height system")
        << 5783 << 1.0 << 2.0 << NaN
        << QStringList{u"Stammdaten: Der EPSG-Code 5783 bezeichnet kein Koordinatensystem der Lage."_s};
    // Without an EPSG code or with a NaN coordinate the position is not checked; the final depth
    // is checked on its own, and a NaN final depth raises nothing.
    QTest::newRow("no EPSG code: nothing to check") << 0 << 48.06 << 8.46 << NaN << QStringList();
    QTest::newRow("no coordinates: nothing to check") << 25832 << NaN << 5432187.9 << NaN << QStringList();
    // Zero is a final depth and must be greater than 0, unlike NaN, which counts as missing.
    QTest::newRow("final depth 0")
        << 0 << NaN << NaN << 0.0 << QStringList{u"Stammdaten: Die Endteufe (0 m) ist nicht größer als 0."_s};
    QTest::newRow("final depth negative")
        << 0 << NaN << NaN << -3.5 << QStringList{u"Stammdaten: Die Endteufe (-3,5 m) ist nicht größer als 0."_s};
}

// Compared by prefix, since some expected lines are cut before a converted point.
void TestChecks::masterData()
{
    QFETCH(int, epsg);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, finalDepth);
    QFETCH(QStringList, expected);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};

    TZAV_MasterValues Values;
    Values.EPSG = epsg;
    Values.X = x;
    Values.Y = y;
    Values.FinalDepth = finalDepth;
    CompareByPrefix(Lines(ZAV_CheckMasterData(Values)), expected);
}

void TestChecks::masterCodes_data()
{
    QTest::addColumn<QString>("dictname");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("sheet of the set") << u"S3TK25"_s << u"7916"_s << QStringList();
    QTest::newRow("sheet the set lacks")
        << u"S3TK25"_s << u"7221"_s << QStringList{u"Stammdaten: TK 25: „7221“ steht nicht im Wörterbuch."_s};
    // Codes are looked up as given: a trailing blank is not trimmed and makes the code unknown.
    QTest::newRow("code with a trailing blank")
        << u"S3TK25"_s << u"7916 "_s << QStringList{u"Stammdaten: TK 25: „7916 “ steht nicht im Wörterbuch."_s};
    // A code that stands as a heading in the dictionary still counts as present.
    QTest::newRow("a heading has its entry") << u"S3KSYS"_s << u"1.1.2"_s << QStringList();
    QTest::newRow("no code: nothing to check") << u"S3TK25"_s << QString() << QStringList();
    // A dictionary missing from the set is reported like a missing code, under the label of the
    // code entry.
    QTest::newRow("dictionary missing from the set")
        << u"S3NICHTDA"_s << u"A"_s << QStringList{u"Stammdaten: TK 25: „A“ steht nicht im Wörterbuch."_s};
}

void TestChecks::masterCodes()
{
    QFETCH(QString, dictname);
    QFETCH(QString, code);
    QFETCH(QStringList, expected);

    TZAV_MasterValues Values;
    // Entry of label, dictionary name and code; the label is what the hint names.
    Values.Codes.append({u"TK 25"_s, dictname, code});
    QCOMPARE(Lines(ZAV_CheckMasterData(Values)), expected);
    // Only a hint: the kind says so, and nothing about the values is refused.
    for (const TZAV_Hint &Hint : ZAV_CheckMasterData(Values))
        QCOMPARE(int(Hint.Kind), int(hkUnknownCode));
}

void TestChecks::tk25_data()
{
    QTest::addColumn<int>("epsg");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("error");

    QTest::newRow("geographic: the worked example") << 4326 << 8.46 << 48.06 << u"7916"_s << QString();
    // A point on a sheet corner falls to the sheet to its east and south: 8.5/48.1 gives 7917, not
    // 7916.
    QTest::newRow("geographic: north-west corner of a sheet") << 4326 << 8.5 << 48.1 << u"7917"_s << QString();
    // On a row edge the point goes to the southern row: 48.0 gives row 80.
    QTest::newRow("geographic: on a row edge") << 4326 << 8.46 << 48.0 << u"8016"_s << QString();
    QTest::newRow("geographic: west edge of the grid") << 4326 << 5.0 + 50.0 / 60.0 << 50.85 << u"5101"_s << QString();
    // Numbers are always four digits, padded with a leading zero in the northern rows.
    QTest::newRow("geographic: the far north, leading zero") << 4326 << 8.35 << 55.05 << u"0916"_s << QString();
    QTest::newRow("UTM 32: the worked example") << 25832 << 459765.221 << 5323110.047 << u"7916"_s << QString();
    QTest::newRow("UTM 32: on a sheet corner") << 25832 << 462774.436 << 5327535.804 << u"7917"_s << QString();
    QTest::newRow("UTM 33: Berlin") << 25833 << 391440.032 << 5820079.667 << u"3446"_s << QString();
    QTest::newRow("Gauss-Krüger 3: on a sheet corner") << 31467 << 3462834.996 << 5329228.162 << u"7917"_s << QString();
    QTest::newRow("Gauss-Krüger 3: on a row edge") << 31467 << 3462762.820 << 5318109.120 << u"8017"_s << QString();
    QTest::newRow("Gauss-Krüger 3: Weingarten") << 31467 << 3468215.4 << 5432187.9 << u"6917"_s << QString();
    QTest::newRow("outside Germany: Paris")
        << 4326 << 2.35 << 48.85 << QString()
        << u"Der Punkt 48,8500° N, 2,3500° O liegt außerhalb Deutschlands: dort gibt es kein Blatt der TK 25."_s;
    // Only the start is fixed, since the degrees come from the transformation.
    QTest::newRow("outside Germany: Vienna in UTM 33")
        << 25833 << 601000.0 << 5340000.0 << QString() << u"Der Punkt 48,"_s;
    QTest::newRow("unknown EPSG code") << 99999 << 1.0 << 2.0 << QString() << u"Der EPSG-Code 99999 ist unbekannt."_s;
    // Unlike the master-data check, EPSG 0 is an error here, reported as an unknown code.
    QTest::newRow("no EPSG code") << 0 << 1.0 << 2.0 << QString() << u"Der EPSG-Code 0 ist unbekannt."_s;
    // A NaN coordinate cannot be converted and yields its own error, with no number.
    QTest::newRow("not a number")
        << 25832 << NaN << 5323110.0 << QString()
        << u"Die Koordinaten lassen sich aus EPSG 25832 nicht in geographische Koordinaten umrechnen."_s;
}

void TestChecks::tk25()
{
    QFETCH(int, epsg);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, number);
    QFETCH(QString, error);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};

    const TZAV_TK25Result Result = ZAV_TK25FromCoordinates(epsg, x, y);
    QCOMPARE(Result.Number, number);
    // The error must begin with the expected text and be empty exactly when that text is empty, so
    // an unexpected error fails even where no error is expected.
    QVERIFY2(Result.Error.startsWith(error) && Result.Error.isEmpty() == error.isEmpty(), qPrintable(Result.Error));
    // Asking again gives the same answer: the transformation is kept between calls.
    QCOMPARE(ZAV_TK25FromCoordinates(epsg, x, y).Number, number);
    // Every number the coordinates yield may also be typed.
    if (!number.isEmpty())
        QVERIFY(ZAV_IsTK25Number(number));
}

// Taken together, the rows accept exactly four ASCII digits, a row from 09 to 88 followed by a
// column from 01 to 56; blanks, signs, letters and other scripts' digits are refused.
void TestChecks::tk25NumberTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sheet");

    QTest::newRow("Stuttgart-Nordost") << u"7221"_s << true;
    QTest::newRow("the worked example") << u"7916"_s << true;
    QTest::newRow("leading zero, the far north") << u"0916"_s << true;
    QTest::newRow("first column") << u"5101"_s << true;
    QTest::newRow("last column") << u"5056"_s << true;
    QTest::newRow("column past the east edge") << u"5057"_s << false;
    QTest::newRow("column 0") << u"5100"_s << false;
    // 88 is the last valid row and 89 is past it; likewise 09 is the first row and 08 lies north
    // of the area.
    QTest::newRow("row on the south edge") << u"8830"_s << true;
    QTest::newRow("row past the south edge") << u"8930"_s << false;
    QTest::newRow("first row") << u"0930"_s << true;
    QTest::newRow("row north of the area") << u"0830"_s << false;
    QTest::newRow("0000") << u"0000"_s << false;
    QTest::newRow("9999") << u"9999"_s << false;
    QTest::newRow("three digits") << u"916"_s << false;
    QTest::newRow("five digits") << u"07221"_s << false;
    QTest::newRow("trailing blank") << u"7221 "_s << false;
    QTest::newRow("leading blank") << u" 7221"_s << false;
    QTest::newRow("a letter") << u"72a1"_s << false;
    QTest::newRow("Arabic-Indic digits") << u"\u0667\u0662\u0662\u0661"_s << false;
    QTest::newRow("sign") << u"+721"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestChecks::tk25NumberTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, sheet);
    QCOMPARE(ZAV_IsTK25Number(typed), sheet);
}

// Runs without a GUI application object, as the checks need none.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
