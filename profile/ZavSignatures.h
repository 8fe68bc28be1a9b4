#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// The fill signs of the drawn column, after DIN 4023.
enum class TZavSignature {
    None, // a plain fill
    Kies,
    Sand,
    Schluff,
    Ton,
    Steine,
    Bloecke,
    Lehm,
    Loess,
    Mergel,
    Torf,
    Mudde,
    Mutterboden,
    Auffuellung,
    Kalkstein,
    Dolomitstein,
    Sandstein,
    Schluffstein,
    Tonstein,
    Mergelstein,
    Granit,
    Fels,
    Wasser,
};

// The name of a signature as the table writes it ("Kies", "Blöcke", "Leer" for None).
QString SignatureName(TZavSignature ASignature);

// A secondary component sprinkled into a layer's fill: its sign and how many of them,
// relative to a plain mention ("s": 1; "s1" sehr schwach fewer, "s4" stark more).
struct TZavSprinkle
{
    TZavSignature Signature = TZavSignature::None;
    double Density = 1;
    QString Code; // as typed
};

// What a layer's codes make of its fill.
struct TZavLayerFill
{
    QString MainCode; // the first component of PETRO, as typed; empty when there is none
    bool Translated = false; // the main component has a dictionary entry
    TZavSignature Signature = TZavSignature::None;
    QColor Colour; // always valid
    QString ColourCode; // the FARBE code the colour came from; empty: the default
    QList<TZavSprinkle> Sprinkles;
};

// The table of signs and colours (resources/profile/signatures.tsv): PETRO code → sign and
// default colour, FARBE code → colour. Codes are compared exactly, as the dictionaries do.
class TZavSignatureTable
{
public:
    struct TEntry
    {
        TZavSignature Signature = TZavSignature::None;
        QColor Colour; // invalid: none of its own
    };

    // The built-in table overlaid by the user's copy (UserTablePath()) where there is one:
    // each of its lines replaces the built-in line of the same code. Lines that cannot be
    // read are skipped and named in AMessages (German, with file and line number).
    static TZavSignatureTable Load(QStringList *AMessages = nullptr);
    // The built-in table alone.
    static TZavSignatureTable Builtin();
    // Where the user's copy is looked for: "signatures.tsv" in the user's data folder,
    // beside the default dictionary set.
    static QString UserTablePath();

    // Reads the lines of ATable (named AName in messages) over what the table holds.
    void Overlay(const QString &ATable, const QString &AName, QStringList *AMessages);

    const TEntry *Entry(QStringView ACode) const;
    // The colour of a FARBE code; invalid when the table has none.
    QColor Colour(QStringView ACode) const;

    // The fill of a layer from its PETRO and FARBE fields. The main component is the first
    // code of PETRO, as the parser splits it (at ",", "-" and brackets; "F:" and "S:" tokens
    // are not components); it translates when the petrography dictionary of
    // ZAV_Dictionaries has it, with or without a grade digit. Its sign is the table's, also
    // for a code with a grade digit ("X2"). The colour is that of the first FARBE code the
    // table knows (a code split into its pieces where it has none of its own: "hbnli" is
    // read as "hbn"), else the main component's default, else a neutral grey.
    TZavLayerFill Fill(QStringView APetro, QStringView AFarbe) const;

    // A neutral grey for a layer whose main component is unknown.
    static QColor NeutralColour();

private:
    // The entry of ACode, or of ACode without a final grade digit 1 to 5 (AGrade then that
    // digit, else 0).
    const TEntry *EntryWithGrade(QStringView ACode, int &AGrade) const;

    // Looked up by views of the codes, without copying them, for every layer of every paint.
    struct TLess
    {
        using is_transparent = void;
        bool operator()(QStringView A, QStringView B) const { return A < B; }
    };
    std::map<QString, TEntry, TLess> FEntries;
    std::map<QString, QColor, TLess> FColours;
};
