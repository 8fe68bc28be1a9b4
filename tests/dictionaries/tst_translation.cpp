// Translation of the coded layer fields against the built-in dictionary set and small
// hand-made sets.

#include "TranslationExamples.h"
#include "ZAVParser.h"

#include <QTest>

#include <memory>

namespace {

// Restores a global switch when the test row ends, also when a comparison fails.
class TSwitchGuard
{
public:
    // Keeps a reference to the switch, so the switch must outlive the guard; the old value is
    // restored in the destructor whichever way the row ends.
    TSwitchGuard(bool &ASwitch, bool AValue)
        : FSwitch(ASwitch)
        , FOld(ASwitch)
    {
        FSwitch = AValue;
    }
    ~TSwitchGuard() { FSwitch = FOld; }

private:
    bool &FSwitch;
    bool FOld;
};

// Puts another set (or none) in place of ZAV_Dictionaries for one test row.
class TSetGuard
{
public:
    // Does not own ASet; the set must outlive the guard. Declaring the guard after the set makes
    // it end first, so the global is restored before the set is destroyed.
    explicit TSetGuard(TZAVDictionaries *ASet)
        : FOld(ZAV_Dictionaries)
    {
        ZAV_Dictionaries = ASet;
    }
    ~TSetGuard() { ZAV_Dictionaries = FOld; }

private:
    TZAVDictionaries *FOld;
};

// The text a field's label shows, as the layer page translates it.
QString ShownText(const QString &AField, const QString &AInput)
{
    // petro and sart are shown through MakeNiceText; the other fields show the parser's text
    // unchanged.
    if (AField == u"petro")
        return MakeNiceText(ParsePetroText(AInput));
    if (AField == u"sart")
        return MakeNiceText(ParseSArtText(AInput));
    // An empty colour gives a null string without calling ParseColor.
    if (AField == u"farbe")
        return AInput.isEmpty() ? QString() : ParseColor(QStringView(AInput));
    if (AField == u"strat")
        return ParseStrat(AInput);
    if (AField == u"genese")
        return ParseGenese(AInput);
    // strat and genese have their own parsers above; the remaining fields go through ParseWBText
    // with their kind.
    static const struct {
        const char16_t *Name;
        TZAV_WB Kind;
    } Kinds[] = {{u"kalk", wbKalk}, {u"bogrp", wbBoGrp}, {u"zusatz", wbZusatz}, {u"bsbg", wbBsBg}, {u"bsbv", wbBsBv}};
    for (const auto &K : Kinds)
        if (AField == QStringView(K.Name))
            return ParseWBText(K.Kind, AInput);
    // A field name that is not listed aborts the whole run rather than failing one row.
    qFatal("unknown field %s", qPrintable(AField));
}

// The parser's own result: for petro and sart without MakeNiceText.
QString ParsedText(const QString &AField, const QString &AInput)
{
    if (AField == u"petro")
        return ParsePetroText(AInput);
    if (AField == u"sart")
        return ParseSArtText(AInput);
    return ShownText(AField, AInput);
}

// Creates an atom on the heap with its quantity type set; each caller hands it straight to a
// dictionary's Add.
TZAVAtom *NewAtom(const char16_t *AAbbr, const char16_t *AClearText, TQuantityType AType = qtNone)
{
    auto *Atom = new TZAVAtom(QString::fromUtf16(AAbbr), QString::fromUtf16(AClearText));
    Atom->SetQuantityType(AType);
    return Atom;
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void workedExamples_data();
    void workedExamples();
    void sublayerDescription();
    void petroAndSArt_data();
    void petroAndSArt();
    void fieldParsers_data();
    void fieldParsers();
    void colorRest_data();
    void colorRest();
    void colorPiecesAndUmlauts_data();
    void colorPiecesAndUmlauts();
    void switches_data();
    void switches();
    void missingDictionaries_data();
    void missingDictionaries();
    void makeNiceText_data();
    void makeNiceText();
    void atomTextOfBuiltInSet();
    void atomText_data();
    void atomText();
    void unknownCodes_data();
    void unknownCodes();
    void unknownCodesNeedADictionary();

private:
    std::unique_ptr<TZAVDictionaries> FBuiltIn;
};

void TestTranslation::initTestCase()
{
    FBuiltIn = LoadDictionariesFromResource();
    QVERIFY(FBuiltIn);
    // Every slot translates against the built-in set through this global unless a row swaps in
    // another set with TSetGuard.
    ZAV_Dictionaries = FBuiltIn.get();
}

void TestTranslation::cleanupTestCase()
{
    // The global is cleared before the set is freed, so it never points at a destroyed set.
    ZAV_Dictionaries = nullptr;
    FBuiltIn.reset();
}

void TestTranslation::workedExamples_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("shown");
    // One row per entry of TranslationExamples; when an example gives no Nice text, the shown text
    // is expected to equal the parsed one.
    for (const TTranslationExample &E : TranslationExamples) {
        const QString Field = QString::fromLatin1(E.Field);
        const QString Parsed = QString::fromUtf16(E.Parsed);
        QTest::addRow("%s: %s", E.Field, qPrintable(QString::fromUtf16(E.Input)))
            << Field << QString::fromUtf16(E.Input) << Parsed << (E.Nice ? QString::fromUtf16(E.Nice) : Parsed);
    }
}

void TestTranslation::workedExamples()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, parsed);
    QFETCH(QString, shown);
    QCOMPARE(ParsedText(field, input), parsed);
    QCOMPARE(ShownText(field, input), shown);
}

void TestTranslation::sublayerDescription()
{
    // How a sublayer joins its layer type and petrography into one description.
    QCOMPARE(MakeNiceText(ParseSArtText(u"B3") + QStringLiteral(": ") + ParsePetroText(u"X")), QStringLiteral("etliche Brocken von: Steine"));
}

void TestTranslation::petroAndSArt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("nice");

    const auto Row = [](const char *AName, const char16_t *AField, const char16_t *AInput, const char16_t *AParsed,
                        const char16_t *ANice) {
        QTest::newRow(AName) << QString::fromUtf16(AField) << QString::fromUtf16(AInput) << QString::fromUtf16(AParsed)
                             << QString::fromUtf16(ANice);
    };
    Row("petro: empty", u"petro", u"", u"", u"");
    // MakeNiceText adds a blank after each comma, so ",Kies" becomes ", Kies"; the parsed text
    // keeps the comma as typed.
    Row("petro: leading separator", u"petro", u",G", u",Kies", u", Kies");
    Row("petro: dash alone", u"petro", u"-", u" bis ", u" bis ");
    Row("petro: certainty mark stays in the token", u"petro", u"G!", u"G!", u"G!");
    Row("petro: grade digit without quantity type", u"petro", u"G2", u"G2", u"G2");
    Row("petro: no leak from the previous token", u"petro", u"mS,G2", u"Mittelsand,G2", u"Mittelsand, G2");
    Row("petro: no grade 6", u"petro", u"fs6", u"fs6", u"fs6");
    Row("petro: count grade drops brackets", u"petro", u"X2", u"mehrere Steine", u"mehrere Steine");
    Row("petro: element in quotes", u"petro", u"\"Au\"", u"Gold", u"Gold");
    Row("petro: blank makes the token unknown", u"petro", u" G", u" G", u" G");
    Row("petro: colour prefix is case-sensitive", u"petro", u"f:bn", u"f:bn", u"f:bn");
    Row("petro: empty colour", u"petro", u"F:", u"", u"");
    Row("petro: colour and stratigraphy", u"petro", u"F:grbnst,S:qh", u"graubraunstichig,Holozän",
        u"graubraunstichig, Holozän");
    // MakeNiceText puts a blank before "(" even after a blank, which is why two blanks appear
    // before "(sicher)".
    Row("petro: stratigraphy certain", u"petro", u"S:qh!", u"Holozän (sicher)", u"Holozän  (sicher)");
    // "-" ends the stratigraphy token in petrography, so the rest is petrography again.
    Row("petro: stratigraphy ends at a dash", u"petro", u"S:q-t?", u"Quartär bis t?", u"Quartär bis t?");
    // These rows show when leading brackets are removed: "((G),s)" and "(G)(s)" lose their first
    // closed group, while an unclosed group ("(G,s") and a group not at the start ("G(s)") are
    // kept.
    Row("petro: unclosed leading bracket", u"petro", u"(G,s", u"(Kies,sandig", u"(Kies, sandig");
    Row("petro: unclosed outer, closed inner", u"petro", u"((G),s", u"((Kies),sandig", u"((Kies), sandig");
    Row("petro: nested leading group", u"petro", u"((G),s)", u"(Kies),sandig", u"(Kies), sandig");
    Row("petro: only the leading group", u"petro", u"(G)(s)", u"Kies(sandig)", u"Kies (sandig)");
    Row("petro: bracket not at the start", u"petro", u"G(s)", u"Kies(sandig)", u"Kies (sandig)");

    Row("sart: empty", u"sart", u"", u"", u"");
    Row("sart: dash stays a dash", u"sart", u"-", u"-", u"-");
    Row("sart: trailing separator", u"sart", u"B3-", u"etliche Brocken von-", u"etliche Brocken von-");
    Row("sart: no stratigraphy prefix", u"sart", u"S:qh", u"S:qh", u"S:qh");
    // "ad2" stays as typed because a grade digit is read only for entries with a quantity type,
    // while "B3" is translated.
    Row("sart: grade digit without quantity type", u"sart", u"ad2,B3", u"ad2,etliche Brocken von",
        u"ad2, etliche Brocken von");
    Row("sart: no bracket unwrapping", u"sart", u"(ad)", u"(Adern von)", u"(Adern von)");
}

void TestTranslation::petroAndSArt()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, parsed);
    QFETCH(QString, nice);
    QCOMPARE(ParsedText(field, input), parsed);
    QCOMPARE(MakeNiceText(ParsedText(field, input)), nice);
}

void TestTranslation::fieldParsers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto Row = [](const char *AName, const char16_t *AField, const char16_t *AInput, const char16_t *AExpected) {
        QTest::newRow(AName) << QString::fromUtf16(AField) << QString::fromUtf16(AInput)
                             << QString::fromUtf16(AExpected);
    };
    Row("strat: empty", u"strat", u"", u"");
    Row("genese: empty", u"genese", u"", u"");
    Row("genese: dash alone", u"genese", u"-", u" bis ");
    Row("strat: dash alone", u"strat", u"-", u" bis ");
    // strat reads "!" as a certainty mark, while genese keeps "qh!" as one unknown code, and
    // genese treats brackets as separators.
    Row("strat: certain", u"strat", u"qh!", u"Holozän (sicher)");
    Row("genese: certainty mark stays in the token", u"genese", u"qh!", u"qh!");
    Row("strat: separators in a row", u"strat", u",,q", u",,Quartär");
    Row("strat: no trimming", u"strat", u" qh", u" qh");
    Row("strat: grade digit without quantity type", u"strat", u"q,qh2", u"Quartär,qh2");
    // Each token is looked up on its own: k2 is translated, while k3 stays as typed because
    // nothing carries over from the token before it.
    Row("kalk: no leak from the previous token", u"kalk", u"k2,k3", u"schwach kalkhaltig,k3");
    // The "=" rest that the colour parser cannot read is shown as typed after the colour.
    Row("kalk: colour rest stays as typed", u"kalk", u"F:bn=", u"braun=");
    Row("kalk: colour prefix is case-sensitive", u"kalk", u"f:bn", u"f:bn");
    Row("strat: colour token", u"strat", u"F:bn", u"braun");
    Row("genese: brackets are separators", u"genese", u"fl(lok)", u"Fließerde(lokal)");
    Row("genese: no grade 6", u"genese", u"fls6", u"fls6");
    Row("bsbg: plain entry", u"bsbg", u"idm", u"Mitte");
    Row("bsbv: unknown code", u"bsbv", u"xyz", u"xyz");
}

void TestTranslation::fieldParsers()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ShownText(field, input), expected);
}

void TestTranslation::colorRest_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("rest");

    const auto Row = [](const char *AName, const char16_t *AInput, const char16_t *AExpected, const char16_t *ARest) {
        QTest::newRow(AName) << QString::fromUtf16(AInput) << QString::fromUtf16(AExpected)
                             << QString::fromUtf16(ARest);
    };
    Row("empty", u"", u"", u"");
    Row("two pieces", u"bnro", u"braunrot", u"");
    Row("prefix then whole code", u"grbnst", u"graubraunstichig", u"");
    Row("whole entry never split", u"bnst", u"braunstichig", u"");
    Row("whole three-letter code", u"hbn", u"hellbraun", u"");
    Row("exact entry beats grade", u"hin3", u"Hinweise", u"");
    Row("grade digit without quantity type", u"gr3", u"gr3", u"");
    Row("prefix then grade digit without quantity type", u"grgr3", u"graugr3", u"");
    Row("prefix leaves equals sign", u"bn=", u"braun=", u"=");
    Row("code before equals sign", u"hbn=", u"hellbraun=", u"=");
    // "st" and "=" are left as the rest, not read as codes; unknownCodes treats such rests as
    // notation and does not report them.
    Row("code before st", u"dgnst", u"dunkelgrünst", u"st");
    Row("unreadable rest", u"bnxyz", u"braunxyz", u"xyz");
    // Although "hbn" alone reads as "hellbraun", "hbnro" gives the input back whole, and the whole
    // input is the rest.
    Row("nothing readable", u"hbnro", u"hbnro", u"hbnro");
    Row("three pieces", u"ddgrbn", u"sehr dunkelgraubraun", u"");
}

void TestTranslation::colorRest()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QString, rest);
    // The overload that takes a QString lvalue leaves the unread rest in Abbr; the QStringView
    // call below must give the same text without returning a rest.
    QString Abbr = input;
    QCOMPARE(ParseColor(Abbr), expected);
    QCOMPARE(Abbr, rest);
    QCOMPARE(ParseColor(QStringView(input)), expected);
}

void TestTranslation::colorPiecesAndUmlauts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // "bn" plus "li" joins into "braunlich", which the parser corrects to "bräunlich"; the
    // upper-case "Bnli" becomes "Braunlich" and is left uncorrected.
    QTest::newRow("braun") << QStringLiteral("bnli") << QStringLiteral("bräunlich");
    QTest::newRow("rot") << QStringLiteral("roli") << QStringLiteral("rötlich");
    QTest::newRow("blau") << QStringLiteral("blli") << QStringLiteral("bläulich");
    QTest::newRow("grau") << QStringLiteral("grli") << QStringLiteral("gräulich");
    QTest::newRow("schwarz") << QStringLiteral("swli") << QStringLiteral("schwärzlich");
    QTest::newRow("two replacements") << QStringLiteral("bnligrli") << QStringLiteral("bräunlichgräulich");
    QTest::newRow("case-sensitive") << QStringLiteral("Bnli") << QStringLiteral("Braunlich");
    // The graded prefix shows itself only, not the whole code before the rest is read.
    QTest::newRow("graded prefix without quantity type") << QStringLiteral("d3bn") << QStringLiteral("d3braun");
    // "f" has the quantity type qtAnzahl, so "f2" reads as "mehrere Flecken"; "d" has none, so
    // "d3" is shown as typed before "braun".
    QTest::newRow("graded prefix with quantity type") << QStringLiteral("f2bn") << QStringLiteral("mehrere Fleckenbraun");
}

void TestTranslation::colorPiecesAndUmlauts()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);

    // Pieces that join into the spellings the colour parser corrects.
    TZAVDictionaries Set;
    TZAVDict *Farbe = Set.GetDictionary(wbFarbe);
    for (TZAVAtom *A : {NewAtom(u"bn", u"braun"), NewAtom(u"Bn", u"Braun"), NewAtom(u"ro", u"rot"),
                        NewAtom(u"bl", u"blau"), NewAtom(u"gr", u"grau"), NewAtom(u"sw", u"schwarz"),
                        NewAtom(u"li", u"lich"), NewAtom(u"d", u"dunkel"), NewAtom(u"f", u"Flecken", qtAnzahl)})
        Farbe->Add(A);
    Farbe->SortAlphabet();
    // The guard is declared after Set, so it ends first and restores the global before Set is
    // destroyed.
    TSetGuard Guard(&Set);

    QCOMPARE(ParseColor(QStringView(input)), expected);
}

void TestTranslation::switches_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto Row = [](const char *AName, const char16_t *ASwitch, const char16_t *AField, const char16_t *AInput,
                        const char16_t *AExpected) {
        QTest::newRow(AName) << QString::fromUtf16(ASwitch) << QString::fromUtf16(AField) << QString::fromUtf16(AInput)
                             << QString::fromUtf16(AExpected);
    };
    // With Translate off, petro, strat and kalk give back their codes, though MakeNiceText spacing
    // still applies to petro; sart and colours are translated all the same.
    Row("no translation: petro returns its input", u"Translate", u"petro", u"(G,s),F:bn", u"(G, s), F:bn");
    Row("no translation: strat returns its input", u"Translate", u"strat", u"q-t?", u"q-t?");
    Row("no translation: kalk returns its input", u"Translate", u"kalk", u"k2", u"k2");
    Row("no translation: sart still translated", u"Translate", u"sart", u"B3", u"etliche Brocken von");
    Row("no translation: colour still translated", u"Translate", u"farbe", u"bnro", u"braunrot");
    // With DeleteBracketText off, the bracketed parts of the clear texts stay in the output.
    Row("brackets kept: petro", u"DeleteBracketText", u"petro", u"mS,X2",
        u"Mittelsand [0, 2-0, 63 mm], mehrere Steine [63-200 mm]");
    Row("brackets kept: colour", u"DeleteBracketText", u"farbe", u"flas2", u"mehrere Flasern [veraltet]");
    Row("brackets kept: exact colour entry", u"DeleteBracketText", u"farbe", u"hin3", u"Hinweise [mittlere Stärke]");
    Row("no unwrapping", u"RemoveFirstBrackets", u"petro", u"(G,s)", u"(Kies, sandig)");
}

void TestTranslation::switches()
{
    QFETCH(QString, switchName);
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    // Any name other than the first two selects RemoveFirstBrackets; the chosen switch is set to
    // false for this row only.
    bool *Switch = switchName == u"Translate"           ? &ZAV3_Translate
                   : switchName == u"DeleteBracketText" ? &ZAV3_DeleteBracketText
                                                        : &ZAV3_RemoveFirstBrackets;
    TSwitchGuard Guard(*Switch, false);
    QCOMPARE(ShownText(field, input), expected);
}

void TestTranslation::missingDictionaries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto Row = [](const char *AName, const char16_t *AField, const char16_t *AInput, const char16_t *AExpected) {
        QTest::newRow(AName) << QString::fromUtf16(AField) << QString::fromUtf16(AInput)
                             << QString::fromUtf16(AExpected);
    };
    // Without dictionaries, codes are given back as typed, but separators, dashes shown as " bis
    // ", bracket removal, colour and stratigraphy prefixes, and certainty marks are still handled,
    // as "(S-G)" giving "S bis G" shows.
    Row("petro", u"petro", u"mS,fs2", u"mS, fs2");
    Row("petro: separators and unwrapping still apply", u"petro", u"(S-G)", u"S bis G");
    Row("petro: colour and stratigraphy", u"petro", u"F:bnro,S:qh?", u"bnro, qh  (fraglich)");
    Row("sart", u"sart", u"B3-ad", u"B3-ad");
    Row("colour", u"farbe", u"bnro", u"bnro");
    Row("strat", u"strat", u"q-t?", u"q bis t (fraglich)");
    Row("genese", u"genese", u"(fl)", u"(fl)");
    Row("bsbv", u"bsbv", u"F:bn,xyz", u"bn,xyz");
}

// Each row must give the same text in three cases: no set at all, a set holding only S3BLAND, and
// a default set whose dictionaries are all empty.
void TestTranslation::missingDictionaries()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    {
        TSetGuard NoSet(nullptr);
        QCOMPARE(ShownText(field, input), expected);
    }
    {
        // A dictionary file may hold fewer dictionaries than there are kinds.
        TZAVDictionaries Short;
        // Clear empties the default set first, so only S3BLAND is left and every lookup of another
        // kind finds no dictionary.
        Short.Clear();
        auto *Only = new TZAVDict;
        Only->SetTablename(QStringLiteral("S3BLAND"));
        Only->Add(NewAtom(u"BB", u"Brandenburg"));
        Short.Add(Only);
        TSetGuard ShortSet(&Short);
        QCOMPARE(ShownText(field, input), expected);
    }
    {
        TZAVDictionaries Empty; // twelve empty dictionaries
        TSetGuard EmptySet(&Empty);
        QCOMPARE(ShownText(field, input), expected);
    }
}

void TestTranslation::makeNiceText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    // MakeNiceText does not look at blanks already there: "a, b" gets a second blank after the
    // comma, and "a (b" gets a second blank before the bracket.
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("a, b");
    QTest::newRow("comma already spaced") << QStringLiteral("a, b") << QStringLiteral("a,  b");
    QTest::newRow("comma alone") << QStringLiteral(",") << QStringLiteral(", ");
    QTest::newRow("double bracket") << QStringLiteral("a((b))") << QStringLiteral("a ((b))");
    // No blank is added before a bracket that is the first or the last character, so "a(" stays as
    // it is and "a,(" only gains the blank after the comma.
    QTest::newRow("bracket first") << QStringLiteral("(a)") << QStringLiteral("(a)");
    QTest::newRow("bracket last") << QStringLiteral("a(") << QStringLiteral("a(");
    QTest::newRow("bracket after blank") << QStringLiteral("a (b") << QStringLiteral("a  (b");
    QTest::newRow("bracket after comma") << QStringLiteral("a,(b)") << QStringLiteral("a,  (b)");
    QTest::newRow("bracket last after comma") << QStringLiteral("a,(") << QStringLiteral("a, (");
    QTest::newRow("two brackets") << QStringLiteral("x(y(z") << QStringLiteral("x (y (z");
}

void TestTranslation::makeNiceText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(MakeNiceText(input), expected);
}

namespace {

// What the entry's own Translate gives when it is handed the code as its result.
QString TranslatedByAtom(const TZAVAtom *AAtom, const QString &ACode)
{
    // Result starts as the code, because Translate is given the code as its result and, per these
    // tests, leaves it in place when it does not change it; the current DeleteBracketText value is
    // passed on.
    QString Result = ACode;
    AAtom->Translate(ACode, ZAV3_DeleteBracketText, Result);
    return Result;
}

QString AppendedText(const TZAVAtom *AAtom, const QString &ACode)
{
    // Starts from one placeholder character, so AppendAtomText appends to text that is not empty;
    // slicing it off leaves only what was appended.
    QString Result = QStringLiteral("<");
    AppendAtomText(AAtom, ACode, Result);
    return Result.sliced(1);
}

} // namespace

void TestTranslation::atomTextOfBuiltInSet()
{
    // Every entry of every dictionary, as itself and with each grade digit, with and
    // without bracket removal: the parsers' shortcut must agree with Translate.
    for (const bool DeleteBrackets : {true, false}) {
        TSwitchGuard Guard(ZAV3_DeleteBracketText, DeleteBrackets);
        // The set and its dictionaries are iterated as containers of TObject and cast back to
        // their own types.
        for (TObject *DictObj : *FBuiltIn) {
            for (TObject *Obj : *static_cast<TZAVDict *>(DictObj)) {
                const auto *Atom = static_cast<const TZAVAtom *>(Obj);
                for (const char16_t *Grade : {u"", u"1", u"2", u"3", u"4", u"5"}) {
                    const QString Code = Atom->Abbr() + QString::fromUtf16(Grade);
                    const QString Expected = TranslatedByAtom(Atom, Code);
                    const QString Actual = AppendedText(Atom, Code);
                    QVERIFY2(Actual == Expected, qPrintable(QStringLiteral("%1 %2: \"%3\", Translate \"%4\"")
                                                               .arg(static_cast<TZAVDict *>(DictObj)->Tablename(),
                                                                    Code, Actual, Expected)));
                }
            }
        }
    }
}

void TestTranslation::atomText_data()
{
    QTest::addColumn<QString>("clearText");
    QTest::addColumn<int>("quantityType");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedGrade3");

    const auto Row = [](const char *AName, const char16_t *AClear, int AType, const char16_t *AExpected,
                        const char16_t *AGrade3) {
        QTest::newRow(AName) << QString::fromUtf16(AClear) << AType << QString::fromUtf16(AExpected)
                             << QString::fromUtf16(AGrade3);
    };
    // With grade 3, qtAnzahl puts "etliche" in front, qtStaerke "mittlere Stärke", qtMenge
    // "mittlere Menge" and qtQuality "mäßig"; with qtNone the code stays as "A3".
    Row("plain", u"Stein", qtAnzahl, u"Stein", u"etliche Stein");
    // Only the first bracket group is removed, and the blanks around it stay, so "a [b] c [d]"
    // becomes "a  c [d]".
    Row("only the first group", u"a [b] c [d]", qtNone, u"a  c [d]", u"A3");
    Row("empty group stays", u"Stein []", qtStaerke, u"Stein []", u"mittlere Stärke Stein []");
    Row("nested group", u"a [[b] c] d", qtMenge, u"a  d", u"mittlere Menge a  d");
    // Without a grade the text is trimmed; with a grade the untrimmed text follows the prefix and
    // a blank, so "[alt] Stein" becomes "etliche  Stein".
    Row("group first", u"[alt] Stein", qtAnzahl, u"Stein", u"etliche  Stein");
    Row("group is everything", u"[alt]", qtAnzahl, u"", u"etliche");
    Row("unclosed group", u"Stein [alt", qtAnzahl, u"Stein", u"etliche Stein");
    Row("blanks and controls trimmed", u" \tStein\n ", qtQuality, u"Stein", u"mäßig  \tStein");
    Row("empty clear text", u"", qtAnzahl, u"", u"etliche");
    // An out-of-range quantity type 7 gives no prefix, and a grade still yields just the trimmed
    // text, "Stein".
    Row("unknown quantity type", u" Stein", 7, u"Stein", u"Stein");
}

void TestTranslation::atomText()
{
    QFETCH(QString, clearText);
    QFETCH(int, quantityType);
    QFETCH(QString, expected);
    QFETCH(QString, expectedGrade3);

    TZAVAtom Atom(QStringLiteral("A"), clearText);
    Atom.SetQuantityType(TQuantityType(quantityType));
    QCOMPARE(AppendedText(&Atom, QStringLiteral("A")), expected);
    QCOMPARE(AppendedText(&Atom, QStringLiteral("A3")), expectedGrade3);
    // The last two checks tie AppendAtomText to Translate for the same atom and codes.
    QCOMPARE(AppendedText(&Atom, QStringLiteral("A")), TranslatedByAtom(&Atom, QStringLiteral("A")));
    QCOMPARE(AppendedText(&Atom, QStringLiteral("A3")), TranslatedByAtom(&Atom, QStringLiteral("A3")));
}

namespace {

// The codes the field's translation shows as typed, as the checks ask for them.
QStringList UnknownOf(const QString &AField, const QString &AInput)
{
    // The field names differ from ShownText's: strat and genese are looked up by kind, and bsbg
    // and bsbv have no entry, so they abort the run.
    if (AField == u"petro")
        return UnknownPetroCodes(AInput);
    if (AField == u"sart")
        return UnknownSArtCodes(AInput);
    if (AField == u"farbe")
        return UnknownColorCodes(AInput);
    static const struct {
        const char16_t *Name;
        TZAV_WB Kind;
    } Kinds[] = {{u"strat", wbStrat}, {u"genese", wbGenese}, {u"kalk", wbKalk}, {u"bogrp", wbBoGrp},
                 {u"zusatz", wbZusatz}};
    for (const auto &K : Kinds)
        if (AField == QStringView(K.Name))
            return UnknownWBCodes(K.Kind, AInput);
    qFatal("unknown field %s", qPrintable(AField));
}

} // namespace

void TestTranslation::unknownCodes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    const auto Row = [](const char *AName, const char16_t *AField, const char16_t *AInput, QStringList AExpected) {
        QTest::newRow(AName) << QString::fromUtf16(AField) << QString::fromUtf16(AInput) << AExpected;
    };
    // Unknown codes are listed once each, in the order they are first seen; nothing is trimmed, so
    // "G, s" reports " s".
    Row("petro: all known", u"petro", u"mS,fs2,g3", {});
    Row("petro: brackets and empty tokens", u"petro", u"(G,s(x)),", {});
    Row("petro: one typo among codes", u"petro", u"mS,xq,g3", {"xq"});
    Row("petro: each code once", u"petro", u"xq,G,xq", {"xq"});
    Row("petro: order kept", u"petro", u"zz-G,aa", {"zz", "aa"});
    Row("petro: certainty mark stays in the token", u"petro", u"mS!", {"mS!"});
    Row("petro: blank before a code", u"petro", u"G, s", {" s"});
    Row("petro: grade of an ungraded entry", u"petro", u"G2", {"G2"});
    // Only the colour rest that cannot be read, "xyz", is reported, not the whole colour code.
    Row("petro: unreadable colour rest", u"petro", u"G,F:bnxyz", {"xyz"});
    Row("petro: stratigraphy inside", u"petro", u"G,S:qx?", {"qx"});
    Row("sart: known with colour", u"sart", u"B3,F:bn", {});
    Row("sart: unknown", u"sart", u"zz", {"zz"});
    Row("farbe: pieces", u"farbe", u"grbnst", {});
    Row("farbe: = rest is notation", u"farbe", u"bn=", {});
    Row("farbe: st rest is notation", u"farbe", u"dgnst", {});
    Row("farbe: unreadable rest", u"farbe", u"bnxyz", {"xyz"});
    Row("farbe: nothing readable", u"farbe", u"hbnro", {"hbnro"});
    Row("farbe: grade of an ungraded entry", u"farbe", u"gr3", {"gr3"});
    // In strat, "?" and "-" separate codes, while brackets belong to the code, so "qh(x)" is
    // reported whole.
    Row("strat: certainty marks separate", u"strat", u"q-t?", {});
    Row("strat: brackets belong to the code", u"strat", u"qh(x)", {"qh(x)"});
    Row("genese: certainty mark belongs to the code", u"genese", u"qh!", {"qh!"});
    Row("kalk: colour token", u"kalk", u"F:bn", {});
    // The dash separates the two codes of a range, so only the unknown "GX" is reported.
    Row("bogrp: range with a typo", u"bogrp", u"GU-GX", {"GX"});
    Row("zusatz: graded codes", u"zusatz", u"b2,en", {});
    Row("empty field", u"petro", u"", {});
}

void TestTranslation::unknownCodes()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(UnknownOf(field, input), expected);
}

void TestTranslation::unknownCodesNeedADictionary()
{
    // Where nothing can be looked up, nothing is called a typing error.
    const QStringList Fields = {QStringLiteral("petro"), QStringLiteral("sart"), QStringLiteral("farbe"), QStringLiteral("strat"), QStringLiteral("kalk")};
    {
        TSetGuard NoSet(nullptr);
        for (const QString &F : Fields)
            QCOMPARE(UnknownOf(F, QStringLiteral("xq,zz")), QStringList());
    }
    {
        TZAVDictionaries Empty; // twelve empty dictionaries
        TSetGuard EmptySet(&Empty);
        for (const QString &F : Fields)
            QCOMPARE(UnknownOf(F, QStringLiteral("xq,zz")), QStringList());
    }
    {
        // Switched off, codes are shown as typed on purpose; the layer type is translated anyway.
        TSwitchGuard Off(ZAV3_Translate, false);
        // With Translate off, petro and strat report nothing, while sart still reports "xq",
        // matching the switches rows where sart is translated anyway.
        QCOMPARE(UnknownOf(QStringLiteral("petro"), QStringLiteral("xq")), QStringList());
        QCOMPARE(UnknownOf(QStringLiteral("strat"), QStringLiteral("xq")), QStringList());
        QCOMPARE(UnknownOf(QStringLiteral("sart"), QStringLiteral("xq")), QStringList{QStringLiteral("xq")});
    }
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
