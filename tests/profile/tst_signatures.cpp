// The sign and colour of a layer from its codes, through the real built-in dictionary set
// and signature table; the user's own table over the built-in one, its bad lines named.

#include "ProfileFixture.h"
#include "ZavSignatures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace QTest {
// QCOMPARE on two TZavSignature values prints each by its name on failure. QTest frees the
// returned text with delete[], so the name is copied with qstrdup rather than handed out from a
// temporary QByteArray.
template <>
char *toString(const TZavSignature &ASignature)
{
    return qstrdup(SignatureName(ASignature).toUtf8().constData());
}
} // namespace QTest

// Slots run in declaration order. userTable and userTableGarbage each write the user table at the
// same path and delete it again, so every other slot sees only the built-in table.
class TestSignatures : public QObject
{
    Q_OBJECT

private slots:
    // Test mode is switched on before the user table's path is asked for, so standard locations
    // resolve to Qt's test folders. Deleting the file there starts the run without a user table
    // left over from an earlier run.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        UseBuiltinDictionaries();
        QFile::remove(TZavSignatureTable::UserTablePath());
    }
    // Removes the file userTable or userTableGarbage wrote, in case a failed check stopped them
    // before their own removal.
    void cleanupTestCase() { QFile::remove(TZavSignatureTable::UserTablePath()); }

    // Each row gives the layer codes, the sign expected for the main component, whether that main
    // code is known to the dictionaries, and which code counts as the main one. "B,s" is known but
    // has no sign; "G3" shows that a grade digit is only accepted on a main code that is graded.
    void mainComponent_data()
    {
        QTest::addColumn<QString>("Petro");
        QTest::addColumn<TZavSignature>("Signature");
        QTest::addColumn<bool>("Translated");
        QTest::addColumn<QString>("MainCode");
        QTest::newRow("gravel") << "G,s,u2" << TZavSignature::Kies << true << "G";
        QTest::newRow("medium gravel") << "mG,gs" << TZavSignature::Kies << true << "mG";
        QTest::newRow("fine sand") << "fS,ms" << TZavSignature::Sand << true << "fS";
        QTest::newRow("silt") << "U,fs2,t" << TZavSignature::Schluff << true << "U";
        QTest::newRow("clay") << "T,u2" << TZavSignature::Ton << true << "T";
        QTest::newRow("stones") << "X,g" << TZavSignature::Steine << true << "X";
        QTest::newRow("blocks") << "Y" << TZavSignature::Bloecke << true << "Y";
        QTest::newRow("peat") << "H,u" << TZavSignature::Torf << true << "H";
        QTest::newRow("mud") << "F" << TZavSignature::Mudde << true << "F";
        QTest::newRow("topsoil") << "Mu,h" << TZavSignature::Mutterboden << true << "Mu";
        QTest::newRow("made ground") << "A,G" << TZavSignature::Auffuellung << true << "A";
        QTest::newRow("rock: limestone") << "^k" << TZavSignature::Kalkstein << true << "^k";
        QTest::newRow("rock: sponge limestone") << "^ksw,^m" << TZavSignature::Kalkstein << true << "^ksw";
        QTest::newRow("rock: sandstone") << "^s" << TZavSignature::Sandstein << true << "^s";
        QTest::newRow("rock: fine sandstone") << "^fs" << TZavSignature::Sandstein << true << "^fs";
        QTest::newRow("rock: claystone") << "^t" << TZavSignature::Tonstein << true << "^t";
        QTest::newRow("rock: siltstone") << "^u" << TZavSignature::Schluffstein << true << "^u";
        QTest::newRow("rock: marlstone") << "^m" << TZavSignature::Mergelstein << true << "^m";
        QTest::newRow("rock: dolomite") << "^d" << TZavSignature::Dolomitstein << true << "^d";
        QTest::newRow("rock: granite") << "+Gr" << TZavSignature::Granit << true << "+Gr";
        // The main component is the first code inside the first bracket, and within a range its
        // left end: "(fS-mS)" gives fS.
        QTest::newRow("main in brackets") << "(fS-mS)(u,(fg-mg2)(lok))" << TZavSignature::Sand << true << "fS";
        // A leading token with a colon is skipped, so G is the main component here.
        QTest::newRow("colour token first") << "F:bn,G" << TZavSignature::Kies << true << "G";
        QTest::newRow("grade digit on a graded main") << "X2,s" << TZavSignature::Steine << true << "X2";
        QTest::newRow("grade digit on an ungraded main") << "G3" << TZavSignature::None << false << "G3";
        QTest::newRow("unknown code") << "Qz,s" << TZavSignature::None << false << "Qz";
        QTest::newRow("unknown rock code") << "^zz" << TZavSignature::None << false << "^zz";
        QTest::newRow("known, no sign") << "B,s" << TZavSignature::None << true << "B";
        QTest::newRow("empty") << "" << TZavSignature::None << false << "";
    }
    // The colour code is empty, so the colour comes only from the main component's entry.
    void mainComponent()
    {
        QFETCH(QString, Petro);
        QFETCH(TZavSignature, Signature);
        QFETCH(bool, Translated);
        QFETCH(QString, MainCode);
        const TZavLayerFill Fill = TZavSignatureTable::Builtin().Fill(Petro, QString());
        QCOMPARE(Fill.MainCode, MainCode);
        QCOMPARE(Fill.Translated, Translated);
        QCOMPARE(Fill.Signature, Signature);
        // An unknown main code gets the neutral colour. The check after it requires a valid colour
        // in every row, known or not.
        if (!Translated)
            QCOMPARE(Fill.Colour, TZavSignatureTable::NeutralColour());
        QVERIFY(Fill.Colour.isValid());
    }

    // Secondary components: their signs, more of them for a strong grade, fewer for a weak.
    void sprinkles_data()
    {
        QTest::addColumn<QString>("Petro");
        QTest::addColumn<QList<int>>("Signatures"); // as ints, in order
        QTest::addColumn<QList<double>>("Densities");
        // The signatures are stored as ints so that the expected and received lists compare as
        // plain QLists.
        const auto S = [](TZavSignature A) { return int(A); };
        QTest::newRow("plain") << "G,s,u" << QList<int>{S(TZavSignature::Sand), S(TZavSignature::Schluff)}
                               << QList<double>{1, 1};
        // Grades map to densities: 1 gives 0.3, 2 gives 0.6, 3 or no digit gives 1, 4 gives 1.6
        // and 5 gives 2.2. So "s1" becomes 0.3 and "g4" becomes 1.6.
        QTest::newRow("very weak and strong") << "T,s1,g4" << QList<int>{S(TZavSignature::Sand), S(TZavSignature::Kies)}
                                              << QList<double>{0.3, 1.6};
        QTest::newRow("weak and very strong") << "U,fs2,t5" << QList<int>{S(TZavSignature::Sand), S(TZavSignature::Ton)}
                                              << QList<double>{0.6, 2.2};
        QTest::newRow("medium grade as plain") << "G,s3" << QList<int>{S(TZavSignature::Sand)} << QList<double>{1};
        // fg carries the same sign as the main G, so only the sand is sprinkled.
        QTest::newRow("same sign as main left out") << "G,fg,s" << QList<int>{S(TZavSignature::Sand)}
                                                    << QList<double>{1};
        // fs1 and ms4 both carry the sand sign, which appears once with the stronger grade's
        // density of 1.6.
        QTest::newRow("one sign once, strongest") << "U,fs1,ms4" << QList<int>{S(TZavSignature::Sand)}
                                                  << QList<double>{1.6};
        QTest::newRow("words without sign") << "G,r2,lok" << QList<int>{} << QList<double>{};
        QTest::newRow("unknown main: nothing") << "Qz,s" << QList<int>{} << QList<double>{};
    }
    // Both lists are compared in order, so the sprinkles must keep the order of their codes in the
    // layer text.
    void sprinkles()
    {
        QFETCH(QString, Petro);
        QFETCH(QList<int>, Signatures);
        QFETCH(QList<double>, Densities);
        const TZavLayerFill Fill = TZavSignatureTable::Builtin().Fill(Petro, QString());
        QList<int> GotSignatures;
        QList<double> GotDensities;
        for (const TZavSprinkle &S : Fill.Sprinkles) {
            GotSignatures.append(int(S.Signature));
            GotDensities.append(S.Density);
        }
        QCOMPARE(GotSignatures, Signatures);
        QCOMPARE(GotDensities, Densities);
    }

    void colour_data()
    {
        QTest::addColumn<QString>("Petro");
        QTest::addColumn<QString>("Farbe");
        // An empty code means no part of the colour text was recognised, and the main component's
        // default colour is used.
        QTest::addColumn<QString>("ColourCode"); // empty: the main component's default
        QTest::newRow("one code") << "G" << "bn" << "bn";
        QTest::newRow("light variant") << "G" << "hgr" << "hgr";
        QTest::newRow("first known of a list") << "S" << "xy,dgr,bn" << "dgr";
        QTest::newRow("range") << "S" << "ge-bn" << "ge";
        QTest::newRow("composed: longest known piece") << "S" << "hbnli" << "hbn";
        QTest::newRow("modifier before colour") << "S" << "mtol" << "ol";
        QTest::newRow("none known: default") << "S" << "xy" << "";
        QTest::newRow("empty: default") << "T" << "" << "";
    }
    void colour()
    {
        QFETCH(QString, Petro);
        QFETCH(QString, Farbe);
        QFETCH(QString, ColourCode);
        const TZavSignatureTable &Table = TZavSignatureTable::Builtin();
        const TZavLayerFill Fill = Table.Fill(Petro, Farbe);
        QCOMPARE(Fill.ColourCode, ColourCode);
        // Entry is looked up with the whole layer text, which works because every row here has a
        // single code.
        const QColor Expected = ColourCode.isEmpty() ? Table.Entry(Petro)->Colour : Table.Colour(ColourCode);
        QVERIFY(Expected.isValid());
        QCOMPARE(Fill.Colour, Expected);
    }

    // The user's table: its lines replace the built-in ones, the rest stays, and a line
    // that cannot be read is skipped and named.
    void userTable()
    {
        const QString Path = TZavSignatureTable::UserTablePath();
        // The test-mode folder may not exist yet, so it is created before the file is opened.
        QVERIFY(QDir().mkpath(QFileInfo(Path).path()));
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write("# eigene Farben\n"
                "[Signaturen]\n"
                "Kürzel\tSignatur\tStandardfarbe\n"
                "G\tSand\t#102030\n"
                "T\tKise\t#ffffff\n"
                "U\tSchluff\tgrünlich\n"
                "S\n"
                "[Farben]\n"
                "bn\t#010203\n"
                "gr\t#zzzzzz\n"
                "[Sonstiges]\n"
                "xx\t#000000\n");
        F.close();
        QStringList Messages;
        // The built-in table is loaded first and the user's lines are laid over it. Each rejected
        // line leaves the built-in entry it would have replaced.
        const TZavSignatureTable Table = TZavSignatureTable::Load(&Messages);
        // Replaced by the user's lines.
        QCOMPARE(Table.Fill(u"G", u"").Signature, TZavSignature::Sand);
        QCOMPARE(Table.Fill(u"G", u"").Colour, QColor(0x10, 0x20, 0x30));
        QCOMPARE(Table.Fill(u"S", u"bn").Colour, QColor(1, 2, 3));
        // Bad lines skipped: the built-in ones hold.
        QCOMPARE(Table.Fill(u"T", u"").Signature, TZavSignature::Ton);
        QCOMPARE(Table.Fill(u"U", u"").Colour, TZavSignatureTable::Builtin().Entry(u"U")->Colour);
        QCOMPARE(Table.Fill(u"S", u"gr").Colour, TZavSignatureTable::Builtin().Colour(u"gr"));
        // The messages follow the file's order, and each names its line number.
        const QStringList Expected{QStringLiteral("Zeile 5: unbekannte Signatur „Kise“"),
                                   QStringLiteral("Zeile 6: „grünlich“ ist keine Farbe"),
                                   QStringLiteral("Zeile 7: erwartet: Kürzel, Signatur"),
                                   QStringLiteral("Zeile 10: „#zzzzzz“ ist keine Farbe"),
                                   QStringLiteral("Zeile 11: unbekannter Abschnitt „[Sonstiges]“"),
                                   QStringLiteral("Zeile 12: Zeile außerhalb der Abschnitte")};
        // The equal count also proves that the comment, the headers and the two valid lines draw
        // no message.
        QCOMPARE(Messages.size(), Expected.size());
        for (int I = 0; I < Expected.size(); ++I) {
            // Each message starts with the file's path and a comma, which shows the user which
            // file to edit.
            QVERIFY2(Messages[I].startsWith(Path + QStringLiteral(", ")), qPrintable(Messages[I]));
            QVERIFY2(Messages[I].contains(Expected[I]), qPrintable(Messages[I]));
        }
        // Without the user's copy the built-in table alone.
        QVERIFY(QFile::remove(Path));
        Messages.clear();
        // A missing user table is no error: no message, and G keeps its built-in gravel sign.
        QCOMPARE(TZavSignatureTable::Load(&Messages).Fill(u"G", u"").Signature, TZavSignature::Kies);
        QVERIFY(Messages.isEmpty());
    }

    // Binary garbage where the user's table should be: nothing crashes, the built-in
    // table holds.
    void userTableGarbage()
    {
        const QString Path = TZavSignatureTable::UserTablePath();
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray Bytes;
        // Since 37 is odd, the first 256 bytes take every value from 0 to 255 once. That gives
        // NULs, line breaks, tabs and invalid UTF-8, repeated 16 times.
        for (int I = 0; I < 4096; ++I)
            Bytes.append(char((I * 37) % 256));
        F.write(Bytes);
        F.close();
        QStringList Messages;
        const TZavSignatureTable Table = TZavSignatureTable::Load(&Messages);
        // The garbage must draw at least one message, yet G and the colour bn still give their
        // built-in results.
        QVERIFY(!Messages.isEmpty());
        QCOMPARE(Table.Fill(u"G", u"bn").Signature, TZavSignature::Kies);
        QCOMPARE(Table.Fill(u"G", u"bn").Colour, TZavSignatureTable::Builtin().Colour(u"bn"));
        QVERIFY(QFile::remove(Path));
    }

    // Every line of the built-in table is read.
    void builtinTableClean()
    {
        // The built-in table is read from the resource and laid over an empty table, with
        // "eingebaut" as the source named in messages. No message means every line of it parses.
        QFile F(QStringLiteral(":/profile/signatures.tsv"));
        QVERIFY(F.open(QIODevice::ReadOnly));
        TZavSignatureTable Table;
        QStringList Messages;
        Table.Overlay(QString::fromUtf8(F.readAll()), QStringLiteral("eingebaut"), &Messages);
        QVERIFY2(Messages.isEmpty(), qPrintable(Messages.join(u'\n')));
    }
};

// Started with a QCoreApplication only, since no test here paints.
QTEST_GUILESS_MAIN(TestSignatures)
#include "tst_signatures.moc"
