/*
 * Reads the tab-separated table of fill signs and colours and turns a layer's PETRO and FARBE
 * fields into a fill. Builtin parses the resource once into a static table, and Load copies it and
 * runs Overlay with the user's file, so a user line replaces the built-in line of the same code
 * while refused lines are reported and skipped. Fill splits PETRO into component tokens and takes
 * the first as the main component, checked against the petrography dictionary. It then takes the
 * colour from the first FARBE code the table knows and adds each further component with a
 * different sign as a sprinkle. A final grade digit on a code is stripped by EntryWithGrade and
 * becomes the sprinkle's density.
 */
#include "ZavSignatures.h"

#include "ZAVDictionaries.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Pairs each sign with the name used in the table's second column; SignatureFromName and
// SignatureName both scan this list from the start.
struct TNamed
{
    TZavSignature Signature;
    const char16_t *Name;
};

// The names a geologist writes in the table.
constexpr TNamed SignatureNames[] = {
    {TZavSignature::None, u"Leer"},
    {TZavSignature::Kies, u"Kies"},
    {TZavSignature::Sand, u"Sand"},
    {TZavSignature::Schluff, u"Schluff"},
    {TZavSignature::Ton, u"Ton"},
    {TZavSignature::Steine, u"Steine"},
    {TZavSignature::Bloecke, u"Blöcke"},
    {TZavSignature::Lehm, u"Lehm"},
    {TZavSignature::Loess, u"Löss"},
    {TZavSignature::Mergel, u"Mergel"},
    {TZavSignature::Torf, u"Torf"},
    {TZavSignature::Mudde, u"Mudde"},
    {TZavSignature::Mutterboden, u"Mutterboden"},
    {TZavSignature::Auffuellung, u"Auffüllung"},
    {TZavSignature::Kalkstein, u"Kalkstein"},
    {TZavSignature::Dolomitstein, u"Dolomitstein"},
    {TZavSignature::Sandstein, u"Sandstein"},
    {TZavSignature::Schluffstein, u"Schluffstein"},
    {TZavSignature::Tonstein, u"Tonstein"},
    {TZavSignature::Mergelstein, u"Mergelstein"},
    {TZavSignature::Granit, u"Granit"},
    {TZavSignature::Fels, u"Fels"},
    {TZavSignature::Wasser, u"Wasser"},
};

// Matches regardless of case, so "kies" and "KIES" both give Kies; on an unknown name it returns
// false and leaves ASignature as it was.
bool SignatureFromName(QStringView AName, TZavSignature &ASignature)
{
    for (const TNamed &N : SignatureNames) {
        if (AName.compare(QStringView(N.Name), Qt::CaseInsensitive) == 0) {
            ASignature = N.Signature;
            return true;
        }
    }
    return false;
}

// "#RRGGBB" only: a colour name would depend on Qt's list and read differently elsewhere.
QColor ColourFromText(QStringView AText)
{
    if (AText.size() != 7 || AText[0] != u'#')
        return QColor();
    // Each of the six characters after '#' must be a digit or a letter a to f in either case;
    // anything else gives an invalid colour.
    for (const QChar C : AText.sliced(1)) {
        if (!C.isDigit() && !(C.toLower() >= u'a' && C.toLower() <= u'f'))
            return QColor();
    }
    return QColor::fromString(AText);
}

// How much of a secondary component a grade digit says, as the parser reads grades of
// strength: 1 sehr schwach ... 3 mittlere Stärke (as a plain mention) ... 5 sehr stark.
double DensityOfGrade(int AGrade)
{
    // Grade 3 and grade 0 (no digit at all) both fall to the default of 1, the density of a plain
    // mention.
    switch (AGrade) {
    case 1:
        return 0.3;
    case 2:
        return 0.6;
    case 4:
        return 1.6;
    case 5:
        return 2.2;
    default:
        return 1;
    }
}

bool IsPetroSeparator(QChar C)
{
    return C == u',' || C == u'-' || C == u'(' || C == u')';
}

// The component codes of a petrography field in order, split as the parser splits it.
QList<QStringView> PetroTokens(QStringView APetro)
{
    QList<QStringView> Tokens;
    qsizetype Start = 0;
    // The loop runs one step past the end so that the last token is cut at I == size. For example,
    // "fS,mg2(kalk)" gives "fS", "mg2" and "kalk". Empty tokens from neighbouring separators are
    // dropped, and so are "F:" and "S:" tokens.
    for (qsizetype I = 0; I <= APetro.size(); ++I) {
        if (I < APetro.size() && !IsPetroSeparator(APetro[I]))
            continue;
        const QStringView Token = APetro.sliced(Start, I - Start).trimmed();
        Start = I + 1;
        if (Token.isEmpty() || Token.startsWith(u"F:") || Token.startsWith(u"S:"))
            continue;
        Tokens.append(Token);
    }
    return Tokens;
}

// Whether the petrography dictionary in use has ACode (a grade of a graded entry too).
// Without one, the table alone decides.
bool Translates(QStringView ACode, bool AInTable)
{
    // Falls back to the table's answer when there is no dictionary set, the set has no petrography
    // dictionary, or that dictionary is empty.
    const TZAVDictionaries *Set = ZAV_Dictionaries;
    if (!Set || Set->Count() <= int(wbPetro) || Set->GetDictionary(wbPetro)->Count() == 0)
        return AInTable;
    const TZAVAtom *Atom = Set->GetDictionary(wbPetro)->Find(ACode, true);
    QStringView Parts[4];
    return Atom && Atom->TextSlices(ACode, false, Parts) >= 0;
}

} // namespace

// None gives "Leer"; a value missing from the list gives an empty string.
QString SignatureName(TZavSignature ASignature)
{
    for (const TNamed &N : SignatureNames) {
        if (N.Signature == ASignature)
            return QString::fromUtf16(N.Name);
    }
    return QString();
}

QColor TZavSignatureTable::NeutralColour()
{
    return QColor(0xe4, 0xe4, 0xe4);
}

QString TZavSignatureTable::UserTablePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("signatures.tsv"));
}

TZavSignatureTable TZavSignatureTable::Builtin()
{
    // Read once: the window paints often.
    static const TZavSignatureTable Table = [] {
        TZavSignatureTable T;
        QFile F(QStringLiteral(":/profile/signatures.tsv"));
        if (F.open(QIODevice::ReadOnly))
            T.Overlay(QString::fromUtf8(F.readAll()), QStringLiteral("signatures.tsv (eingebaut)"), nullptr);
        return T;
    }();
    return Table;
}

TZavSignatureTable TZavSignatureTable::Load(QStringList *AMessages)
{
    TZavSignatureTable Table = Builtin();
    const QString Path = UserTablePath();
    QFile F(Path);
    // Without a user file the built-in table is returned unchanged and no message is added.
    if (!F.exists())
        return Table;
    if (!F.open(QIODevice::ReadOnly)) {
        if (AMessages)
            AMessages->append(QStringLiteral("Die Signaturtabelle „%1“ kann nicht gelesen werden: %2; es gilt die "
                                             "eingebaute.")
                                  .arg(Path, F.errorString()));
        return Table;
    }
    Table.Overlay(QString::fromUtf8(F.readAll()), Path, AMessages);
    return Table;
}

void TZavSignatureTable::Overlay(const QString &ATable, const QString &AName, QStringList *AMessages)
{
    // Section starts at sNone, so data lines before the first known header are refused.
    enum { sNone, sSignatures, sColours } Section = sNone;
    const auto Refuse = [&](int ALine, const QString &AWhy) {
        if (AMessages)
            AMessages->append(
                QStringLiteral("%1, Zeile %2: %3; die Zeile wird übergangen.").arg(AName).arg(ALine).arg(AWhy));
    };
    const QStringList Lines = ATable.split(u'\n');
    for (int I = 0; I < Lines.size(); ++I) {
        const int LineNumber = I + 1;
        QString Line = Lines[I];
        // Drops the carriage return of CRLF files, since the text is split at '\n' only.
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        if (Line.trimmed().isEmpty() || Line.trimmed().startsWith(u'#'))
            continue;
        const QString Trimmed = Line.trimmed();
        if (Trimmed.startsWith(u'[')) {
            if (Trimmed == u"[Signaturen]")
                Section = sSignatures;
            else if (Trimmed == u"[Farben]")
                Section = sColours;
            else {
                // Under an unknown header every line is refused until a known header follows.
                Section = sNone;
                Refuse(LineNumber, QStringLiteral("unbekannter Abschnitt „%1“").arg(Trimmed));
            }
            continue;
        }
        // Fields are split at tabs and trimmed. A caption line starting with "Kürzel" is skipped
        // in any section, even before a header.
        QStringList Fields = Line.split(u'\t');
        for (QString &F : Fields)
            F = F.trimmed();
        // The column captions.
        if (Fields.first() == u"Kürzel")
            continue;
        if (Section == sNone) {
            Refuse(LineNumber, QStringLiteral("Zeile außerhalb der Abschnitte [Signaturen] und [Farben]"));
            continue;
        }
        // Trailing empty fields are dropped, so "kies\tKies\t\t" counts as two fields; the first
        // field always stays.
        while (Fields.size() > 1 && Fields.last().isEmpty())
            Fields.removeLast();
        if (Fields.first().isEmpty()) {
            Refuse(LineNumber, QStringLiteral("kein Kürzel"));
            continue;
        }
        if (Section == sColours) {
            // A colour line needs exactly a code and a colour.
            if (Fields.size() != 2) {
                Refuse(LineNumber, QStringLiteral("erwartet: Kürzel und Farbe, durch einen Tabulator getrennt"));
                continue;
            }
            const QColor Colour = ColourFromText(Fields[1]);
            if (!Colour.isValid()) {
                Refuse(LineNumber, QStringLiteral("„%1“ ist keine Farbe der Form #RRGGBB").arg(Fields[1]));
                continue;
            }
            // A later line with the same code wins, both within one file and over what earlier
            // overlays put in.
            FColours.insert_or_assign(Fields[0], Colour);
            continue;
        }
        // A signature line takes two or three fields; without the third the entry's colour stays
        // invalid, meaning it has no default of its own.
        if (Fields.size() < 2 || Fields.size() > 3) {
            Refuse(LineNumber,
                   QStringLiteral("erwartet: Kürzel, Signatur und Standardfarbe, durch Tabulatoren getrennt"));
            continue;
        }
        TEntry Entry;
        if (!SignatureFromName(Fields[1], Entry.Signature)) {
            Refuse(LineNumber, QStringLiteral("unbekannte Signatur „%1“").arg(Fields[1]));
            continue;
        }
        if (Fields.size() == 3) {
            Entry.Colour = ColourFromText(Fields[2]);
            if (!Entry.Colour.isValid()) {
                Refuse(LineNumber, QStringLiteral("„%1“ ist keine Farbe der Form #RRGGBB").arg(Fields[2]));
                continue;
            }
        }
        FEntries.insert_or_assign(Fields[0], Entry);
    }
}

// Looks the view up exactly and case-sensitively through the transparent comparator, without
// building a QString.
const TZavSignatureTable::TEntry *TZavSignatureTable::Entry(QStringView ACode) const
{
    const auto It = FEntries.find(ACode);
    return It == FEntries.end() ? nullptr : &It->second;
}

QColor TZavSignatureTable::Colour(QStringView ACode) const
{
    const auto It = FColours.find(ACode);
    return It == FColours.end() ? QColor() : It->second;
}

const TZavSignatureTable::TEntry *TZavSignatureTable::EntryWithGrade(QStringView ACode, int &AGrade) const
{
    AGrade = 0;
    if (const TEntry *E = Entry(ACode))
        return E;
    // The exact code is tried first, so a code in the table that ends in a digit keeps grade 0.
    // Otherwise, for example, "mg2" with only "mg" in the table gives the entry of "mg" and AGrade
    // 2. A lone digit is never stripped.
    if (ACode.size() > 1 && ACode.back() >= u'1' && ACode.back() <= u'5') {
        if (const TEntry *E = Entry(ACode.chopped(1))) {
            AGrade = ACode.back().unicode() - u'0';
            return E;
        }
    }
    return nullptr;
}

TZavLayerFill TZavSignatureTable::Fill(QStringView APetro, QStringView AFarbe) const
{
    TZavLayerFill Fill;
    const QList<QStringView> Tokens = PetroTokens(APetro);
    // With an empty PETRO, Main stays null and Translated stays false, so the fill below is
    // neutral.
    const TEntry *Main = nullptr;
    if (!Tokens.isEmpty()) {
        Fill.MainCode = Tokens.first().toString();
        int Grade = 0;
        Main = EntryWithGrade(Tokens.first(), Grade);
        // When a dictionary is in use it alone decides, so a code in the table but not in the
        // dictionary still gets the neutral fill.
        Fill.Translated = Translates(Tokens.first(), Main != nullptr);
    }
    if (!Fill.Translated) {
        // Nothing known to draw: a neutral fill, whatever the colour field says.
        Fill.Colour = NeutralColour();
        return Fill;
    }
    if (Main)
        Fill.Signature = Main->Signature;

    // FARBE is cut at commas, and each piece again at '-', brackets, spaces, '/' and '='. Codes
    // are tried in that order.
    for (const QStringView Token : AFarbe.split(u',')) {
        // Each piece of a range or a bracket on its own; the first known one wins.
        qsizetype Start = 0;
        // The scan stops once a colour is found; the break below leaves this loop directly.
        for (qsizetype I = 0; I <= Token.size() && !Fill.Colour.isValid(); ++I) {
            if (I < Token.size() && !(Token[I] == u'-' || Token[I] == u'(' || Token[I] == u')' || Token[I] == u' '
                                      || Token[I] == u'/' || Token[I] == u'='))
                continue;
            const QStringView Code = Token.sliced(Start, I - Start);
            Start = I + 1;
            if (Code.isEmpty())
                continue;
            if (const QColor C = Colour(Code); C.isValid()) {
                Fill.Colour = C;
                Fill.ColourCode = Code.toString();
                break;
            }
            // A composed code ("hbnli", "mtol"): its longest known piece from the left.
            for (qsizetype From = 0; From + 1 < Code.size() && !Fill.Colour.isValid(); ++From) {
                for (qsizetype Length = std::min<qsizetype>(4, Code.size() - From); Length >= 2; --Length) {
                    const QStringView Piece = Code.sliced(From, Length);
                    if (const QColor C = Colour(Piece); C.isValid()) {
                        Fill.Colour = C;
                        Fill.ColourCode = Piece.toString();
                        break;
                    }
                }
            }
        }
        if (Fill.Colour.isValid())
            break;
    }
    // If no FARBE code is known, the main entry's default colour is used, else the neutral grey,
    // so the colour is always valid.
    if (!Fill.Colour.isValid())
        Fill.Colour = Main && Main->Colour.isValid() ? Main->Colour : NeutralColour();

    // Secondary components start at the second token. Codes that are unknown, have no sign, or
    // share the main sign are skipped.
    for (qsizetype I = 1; I < Tokens.size(); ++I) {
        int Grade = 0;
        const TEntry *E = EntryWithGrade(Tokens[I], Grade);
        if (!E || E->Signature == TZavSignature::None || E->Signature == Fill.Signature)
            continue;
        const double Density = DensityOfGrade(Grade);
        // One sign once, as much as its strongest mention says ("fg-mg2": gravel, plainly).
        auto Same = std::find_if(Fill.Sprinkles.begin(), Fill.Sprinkles.end(),
                                 [&](const TZavSprinkle &S) { return S.Signature == E->Signature; });
        // Several mentions of one sign leave one sprinkle: for "X1" then "X4" of the same sign,
        // the sprinkle ends with density 1.6 and code "X4". An equal density keeps the earlier
        // mention.
        if (Same == Fill.Sprinkles.end())
            Fill.Sprinkles.append({E->Signature, Density, Tokens[I].toString()});
        else if (Same->Density < Density)
            *Same = {E->Signature, Density, Tokens[I].toString()};
    }
    return Fill;
}
