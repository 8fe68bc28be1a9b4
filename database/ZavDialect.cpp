/*
 * Turns statements with :name parameters into text the connected engine takes, and finds which
 * parameters feed which columns of a changed table. TranslateStatement walks a statement once:
 * literals, comments and bracketed names are copied by their own rules, the code between them is
 * gathered and rewritten piece by piece by TranslateCode (DELETE *, <> NULL and, for PostgreSQL,
 * the NULL order of ORDER BY), and each parameter becomes a positional ? with its name recorded in
 * order. ParamColumns tokenizes the statement on its own and pairs parameters with columns of an
 * UPDATE, INSERT or DELETE. The last helpers give each engine's spelling of quoting, null-safe
 * equality, row address and transaction start.
 */
#include "ZavDialect.h"

namespace {

// The rewrites below match ASCII letters, digits and blanks only, by hand: a regular
// expression refuses to match text that is not valid UTF-16, and would then leave the
// statement untranslated.
bool IsAsciiWordChar(QChar C)
{
    const char16_t U = C.unicode();
    // Only ASCII letters, digits and underscore count, so a non-ASCII letter acts as a word
    // boundary here.
    return (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9') || U == u'_';
}

bool IsAsciiSpace(QChar C)
{
    const char16_t U = C.unicode();
    // The range from '\t' to '\r' takes tab, line feed, vertical tab, form feed and carriage
    // return.
    return U == u' ' || (U >= u'\t' && U <= u'\r');
}

// Whether AWord (upper-case ASCII) stands at AAt, in either case.
bool WordAt(const QString &AText, qsizetype AAt, QStringView AWord)
{
    // A word that would run past the end of the text never matches.
    if (AAt + AWord.size() > AText.size())
        return false;
    for (qsizetype I = 0; I < AWord.size(); ++I) {
        char16_t U = AText[AAt + I].unicode();
        // Only a–z are folded, so AWord must be given in upper case; "Delete" matches u"DELETE".
        if (U >= u'a' && U <= u'z')
            U = char16_t(U - u'a' + u'A');
        if (U != AWord[I].unicode())
            return false;
    }
    return true;
}

bool WordEndsAt(const QString &AText, qsizetype AAt)
{
    // The end of the text counts as a boundary, so a FROM or NULL at the very end still matches.
    return AAt >= AText.size() || !IsAsciiWordChar(AText[AAt]);
}

qsizetype SkipSpaces(const QString &AText, qsizetype AAt)
{
    while (AAt < AText.size() && IsAsciiSpace(AText[AAt]))
        ++AAt;
    return AAt;
}

// End of "DELETE <blanks> * [blanks] FROM" starting at AAt, or -1.
qsizetype DeleteStarEnd(const QString &AText, qsizetype AAt)
{
    // DELETE must not be the tail of a longer word.
    if ((AAt > 0 && IsAsciiWordChar(AText[AAt - 1])) || !WordAt(AText, AAt, u"DELETE"))
        return -1;
    qsizetype I = AAt + 6;
    const qsizetype Star = SkipSpaces(AText, I);
    // At least one blank must stand between DELETE and *, so "DELETE*FROM" stays as it is; the
    // blank after * is optional. Example: "delete * from T" ends after "from", and TranslateCode
    // writes "DELETE FROM T".
    if (Star == I || Star >= AText.size() || AText[Star] != u'*')
        return -1;
    I = SkipSpaces(AText, Star + 1);
    if (!WordAt(AText, I, u"FROM") || !WordEndsAt(AText, I + 4))
        return -1;
    return I + 4;
}

// End of "<> [blanks] NULL" starting at AAt, or -1.
qsizetype NotNullEnd(const QString &AText, qsizetype AAt)
{
    if (AAt + 1 >= AText.size() || AText[AAt] != u'<' || AText[AAt + 1] != u'>')
        return -1;
    const qsizetype I = SkipSpaces(AText, AAt + 2);
    // "NULLX" does not match; no check is needed before "<>" since it is no word character.
    if (!WordAt(AText, I, u"NULL") || !WordEndsAt(AText, I + 4))
        return -1;
    return I + 4;
}

// End of "ORDER <blanks> BY" starting at AAt, or -1.
qsizetype OrderByEnd(const QString &AText, qsizetype AAt)
{
    // The boundary checks on both sides keep names such as "REORDER" or "ORDERS" from matching.
    if ((AAt > 0 && IsAsciiWordChar(AText[AAt - 1])) || !WordAt(AText, AAt, u"ORDER") || !WordEndsAt(AText, AAt + 5))
        return -1;
    const qsizetype By = SkipSpaces(AText, AAt + 5);
    // By == AAt + 5 means no blank followed ORDER; "ORDERBY" is no clause. A line break between
    // the words counts as a blank.
    if (By == AAt + 5 || !WordAt(AText, By, u"BY") || !WordEndsAt(AText, By + 2))
        return -1;
    return By + 2;
}

// The sort items after "ORDER BY" from AAt on, each given the place of NULLs that SQLite
// and Access use (first when ascending, last when descending); a server would put them
// the other way round. Sets AEnd to where the clause ends.
QString PlaceNulls(const QString &AText, qsizetype AAt, qsizetype &AEnd)
{
    // Example: from " A, B DESC LIMIT 5" it returns " A NULLS FIRST, B DESC NULLS LAST " and sets
    // AEnd to the L of LIMIT.
    QString Result;
    QString Item;
    auto FlushItem = [&] {
        // Trailing blanks are split off so the NULLS clause follows the item's text directly and
        // the blanks come after it.
        qsizetype Keep = Item.size();
        while (Keep > 0 && IsAsciiSpace(Item[Keep - 1]))
            --Keep;
        const QString Trailing = Item.mid(Keep);
        QString Body = Item.left(Keep);
        const QString Upper = Body.toUpper();
        // An empty item, or one that already names NULLS, is left as written.
        if (!Body.trimmed().isEmpty() && !Upper.contains(QStringLiteral("NULLS"))) {
            // DESC must be a whole word at the end: "B DESC" counts, a column "ADESC" does not;
            // Keep < 5 takes an item that is "DESC" alone.
            const bool Desc = Upper.endsWith(QStringLiteral("DESC")) && (Keep < 5 || !IsAsciiWordChar(Body[Keep - 5]));
            Body += Desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        }
        Result += Body + Trailing;
        Item.clear();
    };
    // Depth counts brackets, so a comma inside a function call does not split an item.
    int Depth = 0;
    qsizetype I = AAt;
    for (; I < AText.size(); ++I) {
        const QChar C = AText[I];
        const bool WordStart = !IsAsciiWordChar(I > 0 ? AText[I - 1] : QChar(u' '));
        // LIMIT, OFFSET or FOR at the outer level end the clause and are left for TranslateCode to
        // copy.
        if (Depth == 0 && WordStart
            && ((WordAt(AText, I, u"LIMIT") && WordEndsAt(AText, I + 5)) || (WordAt(AText, I, u"OFFSET") && WordEndsAt(AText, I + 6))
                || (WordAt(AText, I, u"FOR") && WordEndsAt(AText, I + 3))))
            break;
        if (C == u'(') {
            ++Depth;
        } else if (C == u')') {
            // A closing bracket at depth 0 belongs to an enclosing subquery and ends this clause.
            if (Depth == 0)
                break;
            --Depth;
        } else if (C == u',' && Depth == 0) {
            FlushItem();
            Result += C;
            continue;
        } else if (C == u';' && Depth == 0) {
            break;
        }
        Item += C;
    }
    FlushItem();
    // AEnd is where the caller resumes copying; it is the text's end when nothing stopped the
    // clause.
    AEnd = I;
    return Result;
}

// The rewrites that apply to statement text outside literals.
QString TranslateCode(const QString &ACode, bool AServer)
{
    QString Result;
    Result.reserve(ACode.size() + 8);
    qsizetype I = 0;
    while (I < ACode.size()) {
        // The ORDER BY rewrite applies only to the server; the three patterns are tried at each
        // position, and otherwise one character is copied.
        if (const qsizetype O = AServer ? OrderByEnd(ACode, I) : -1; O >= 0) {
            // "ORDER BY" itself stays as written, blanks and case included.
            Result += ACode.mid(I, O - I);
            qsizetype End = O;
            Result += PlaceNulls(ACode, O, End);
            I = End;
        } else if (const qsizetype E = DeleteStarEnd(ACode, I); E >= 0) {
            Result += QStringLiteral("DELETE FROM");
            I = E;
        } else if (const qsizetype E2 = NotNullEnd(ACode, I); E2 >= 0) {
            // The blanks before "<>" belong to the rewrite.
            while (!Result.isEmpty() && IsAsciiSpace(Result.back()))
                Result.chop(1);
            // Example: "A  <> NULL" becomes "A IS NOT NULL", with one blank before IS whatever
            // stood before "<>".
            Result += QStringLiteral(" IS NOT NULL");
            I = E2;
        } else {
            Result += ACode[I];
            ++I;
        }
    }
    return Result;
}

bool IsNameStart(QChar C)
{
    // Unlike the ASCII helpers above, any Unicode letter starts a parameter name or word here.
    return C.isLetter() || C == u'_';
}

bool IsNameChar(QChar C)
{
    return C.isLetterOrNumber() || C == u'_';
}

// Index just past the literal that starts at AStart with AQuote, where a doubled quote
// stands for itself; the end of the text when it is not closed.
qsizetype LiteralEnd(const QString &AText, qsizetype AStart, QChar AQuote)
{
    // Example: for 'it''s' the doubled quote is skipped and the index just past the last quote is
    // returned.
    qsizetype I = AStart + 1;
    while (I < AText.size()) {
        if (AText[I] == AQuote) {
            if (I + 1 < AText.size() && AText[I + 1] == AQuote) {
                I += 2;
                continue;
            }
            return I + 1;
        }
        ++I;
    }
    return AText.size();
}

// A token of a statement for ParamColumns; blanks and comments are dropped.
struct TToken
{
    enum TKind { tkWord, tkQuotedName, tkParam, tkLiteral, tkNumber, tkSymbol };
    TKind Kind;
    QString Text; // a quoted name without its quotes, a parameter without ":"
};

QList<TToken> Tokenize(const QString &AStatement)
{
    QList<TToken> Result;
    const qsizetype N = AStatement.size();
    qsizetype I = 0;
    while (I < N) {
        const QChar C = AStatement[I];
        const QChar Next = I + 1 < N ? AStatement[I + 1] : QChar();
        // A line comment runs to its line break, an unclosed block comment to the end; both are
        // dropped.
        if (C.isSpace()) {
            ++I;
        } else if (C == u'-' && Next == u'-') {
            const qsizetype E = AStatement.indexOf(u'\n', I);
            I = E < 0 ? N : E;
        } else if (C == u'/' && Next == u'*') {
            const qsizetype E = AStatement.indexOf(QStringLiteral("*/"), I + 2);
            I = E < 0 ? N : E + 2;
        } else if (C == u'\'' || C == u'"') {
            // Single and double-quoted tokens both become tkLiteral with their quotes kept, in
            // line with TranslateStatement reading a double-quoted token as text.
            const qsizetype E = LiteralEnd(AStatement, I, C);
            Result.append({TToken::tkLiteral, AStatement.mid(I, E - I)});
            I = E;
        } else if (C == u'[' || C == u'`') {
            // Brackets and backticks give the name without its quotes, so "[PRJ_ID]" and PRJ_ID
            // compare alike later.
            const QChar Close = C == u'[' ? QChar(u']') : C;
            qsizetype E = AStatement.indexOf(Close, I + 1);
            E = E < 0 ? N : E;
            Result.append({TToken::tkQuotedName, AStatement.mid(I + 1, E - I - 1)});
            I = E + 1;
        } else if (C == u':' && Next == u':') {
            // "::" is one symbol, so its second colon never starts a parameter.
            Result.append({TToken::tkSymbol, QStringLiteral("::")});
            I += 2;
        } else if (C == u':' && IsNameStart(Next)) {
            qsizetype E = I + 1;
            while (E < N && IsNameChar(AStatement[E]))
                ++E;
            Result.append({TToken::tkParam, AStatement.mid(I + 1, E - I - 1)});
            I = E;
        } else if (IsNameStart(C) || C.isDigit()) {
            qsizetype E = I + 1;
            // A token that starts with a digit takes dots too, so "1.5" is one tkNumber, while
            // "T.A" gives T, "." and A.
            while (E < N && (IsNameChar(AStatement[E]) || (C.isDigit() && AStatement[E] == u'.')))
                ++E;
            Result.append({C.isDigit() ? TToken::tkNumber : TToken::tkWord, AStatement.mid(I, E - I)});
            I = E;
        } else {
            static const QStringList Pairs{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                           QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||")};
            const QString Two = AStatement.mid(I, 2);
            // Two-character operators stay whole, so "<>" is not read as "<" and ">"; any other
            // character is one symbol.
            const qsizetype Length = Pairs.contains(Two) ? 2 : 1;
            Result.append({TToken::tkSymbol, AStatement.mid(I, Length)});
            I += Length;
        }
    }
    return Result;
}

bool IsName(const QList<TToken> &ATokens, qsizetype AAt)
{
    // Keywords are words too; callers tell names from keywords by position.
    return AAt >= 0 && AAt < ATokens.size()
        && (ATokens[AAt].Kind == TToken::tkWord || ATokens[AAt].Kind == TToken::tkQuotedName);
}

bool IsWord(const QList<TToken> &ATokens, qsizetype AAt, QStringView AWord)
{
    return AAt >= 0 && AAt < ATokens.size() && ATokens[AAt].Kind == TToken::tkWord
        && ATokens[AAt].Text.compare(AWord, Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const QList<TToken> &ATokens, qsizetype AAt, QStringView ASymbol)
{
    return AAt >= 0 && AAt < ATokens.size() && ATokens[AAt].Kind == TToken::tkSymbol && ATokens[AAt].Text == ASymbol;
}

// The pairs of an INSERT's column list (opening bracket at AAt) and its VALUES lists.
void InsertPairs(const QList<TToken> &ATokens, qsizetype AAt, TZavParamColumns &AResult)
{
    QStringList Columns;
    // Example: "INSERT INTO T (A, B) VALUES (:a, 1), (:c, :d)" yields (a, A), (c, A) and (d, B).
    qsizetype I = AAt + 1;
    while (IsName(ATokens, I)) {
        Columns.append(ATokens[I].Text);
        if (IsSymbol(ATokens, I + 1, u")"))
            break;
        if (!IsSymbol(ATokens, I + 1, u","))
            return;
        I += 2;
    }
    // The column list must be plain names separated by commas and followed by VALUES; anything
    // else gives no INSERT pairs.
    if (Columns.isEmpty() || !IsSymbol(ATokens, I + 1, u")") || !IsWord(ATokens, I + 2, u"VALUES"))
        return;
    I += 3;
    // Each row of values: its items at the outer level, matched to the columns by place
    // when there are as many.
    while (IsSymbol(ATokens, I, u"(")) {
        // The row starts with one empty item; each comma at the outer level opens the next.
        QList<QList<TToken>> Items(1);
        int Depth = 0;
        for (++I; I < ATokens.size(); ++I) {
            if (IsSymbol(ATokens, I, u"(")) {
                ++Depth;
            } else if (IsSymbol(ATokens, I, u")")) {
                if (Depth == 0)
                    break;
                --Depth;
            } else if (Depth == 0 && IsSymbol(ATokens, I, u",")) {
                Items.append(QList<TToken>());
                continue;
            }
            Items.last().append(ATokens[I]);
        }
        // A row whose item count differs from the column count gives no pairs, and only an item
        // that is one parameter pairs, so ":a + 1" does not.
        if (Items.size() == Columns.size()) {
            for (qsizetype K = 0; K < Items.size(); ++K) {
                if (Items[K].size() == 1 && Items[K].first().Kind == TToken::tkParam)
                    AResult.Pairs.append({Items[K].first().Text, Columns[K]});
            }
        }
        // Only a comma leads to a further row; anything else after the row ends the scan.
        if (!IsSymbol(ATokens, I + 1, u","))
            break;
        I += 2;
    }
}

} // namespace

TZavParamColumns ParamColumns(const QString &AStatement)
{
    TZavParamColumns Result;
    const QList<TToken> Tokens = Tokenize(AStatement);
    qsizetype TableAt = -1;
    // Only these three statement kinds name a table; a SELECT or any other statement gives an
    // empty table and no pairs. Leading comments are already dropped by Tokenize.
    if (IsWord(Tokens, 0, u"UPDATE"))
        TableAt = 1;
    else if (IsWord(Tokens, 0, u"INSERT") && IsWord(Tokens, 1, u"INTO"))
        TableAt = 2;
    else if (IsWord(Tokens, 0, u"DELETE") && IsWord(Tokens, IsSymbol(Tokens, 1, u"*") ? 2 : 1, u"FROM"))
        TableAt = IsSymbol(Tokens, 1, u"*") ? 3 : 2;
    if (TableAt < 0 || !IsName(Tokens, TableAt))
        return Result;
    Result.Table = Tokens[TableAt].Text;
    if (IsWord(Tokens, 0, u"INSERT") && IsSymbol(Tokens, TableAt + 1, u"("))
        InsertPairs(Tokens, TableAt + 1, Result);

    // The whole statement is scanned for "name = :param", in SET lists and WHERE conditions alike.
    for (qsizetype I = 1; I + 1 < Tokens.size(); ++I) {
        if (!IsSymbol(Tokens, I, u"=") || Tokens[I + 1].Kind != TToken::tkParam || !IsName(Tokens, I - 1))
            continue;
        // Only a parameter that is the whole value, compared with or given to a column
        // itself, not to an expression.
        const qsizetype After = I + 2;
        // Example: in "SET A = :a, B = :b + 1 WHERE T.ID = :id" the "+" after :b rules it out,
        // while :a and :id pair with A and ID.
        if (After < Tokens.size() && Tokens[After].Kind != TToken::tkWord && !IsSymbol(Tokens, After, u",")
            && !IsSymbol(Tokens, After, u")") && !IsSymbol(Tokens, After, u";"))
            continue;
        qsizetype Before = I - 2;
        // Qualifiers such as "T." are stepped over so the check looks at what stands before the
        // whole name.
        while (IsSymbol(Tokens, Before, u".") && IsName(Tokens, Before - 1))
            Before -= 2;
        if (Before >= 0 && Tokens[Before].Kind != TToken::tkWord && !IsSymbol(Tokens, Before, u",")
            && !IsSymbol(Tokens, Before, u"("))
            continue;
        // Each pair is stored as parameter then column, without qualifier; a parameter used twice
        // is listed twice.
        Result.Pairs.append({Tokens[I + 1].Text, Tokens[I - 1].Text});
    }
    return Result;
}

TZavEngineStatement TranslateStatement(const QString &AStatement, TZavEngine AEngine)
{
    const bool Server = AEngine == TZavEngine::PostgreSQL;
    TZavEngineStatement Result;
    QString Code; // pending text outside literals, translated in one piece
    // Gathered code is translated before any literal, comment, name or parameter is appended, so
    // output order is kept and a rewrite only matches wholly within one piece.
    auto FlushCode = [&] {
        Result.Text += TranslateCode(Code, Server);
        Code.clear();
    };

    const qsizetype N = AStatement.size();
    qsizetype I = 0;
    while (I < N) {
        const QChar C = AStatement[I];
        const QChar Next = I + 1 < N ? AStatement[I + 1] : QChar();
        // On SQLite a backtick-quoted name is copied like a literal, its doubled backticks kept.
        if (C == u'\'' || (C == u'`' && !Server)) {
            const qsizetype E = LiteralEnd(AStatement, I, C);
            FlushCode();
            Result.Text += AStatement.mid(I, E - I);
            I = E;
        } else if (Server && (C == u'`' || C == u'[')) {
            // An identifier quoted in the way PostgreSQL does not know.
            const QChar Close = C == u'[' ? QChar(u']') : C;
            qsizetype E = AStatement.indexOf(Close, I + 1);
            E = E < 0 ? N : E + 1;
            // Closed is false when no closing character was found; then only the opening one is
            // dropped from the name.
            const bool Closed = E - I >= 2 && AStatement[E - 1] == Close;
            FlushCode();
            Result.Text += QuoteIdentifier(AStatement.mid(I + 1, E - I - (Closed ? 2 : 1)), AEngine);
            I = E;
        } else if (C == u'"') {
            // Access reads a double-quoted token as a text literal.
            const qsizetype E = LiteralEnd(AStatement, I, C);
            // Example: "O'Neil" in double quotes becomes 'O''Neil'; a doubled double quote inside
            // becomes a single one.
            const bool Closed = E - I >= 2 && AStatement[E - 1] == u'"';
            QString Inner = AStatement.mid(I + 1, E - I - (Closed ? 2 : 1));
            Inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            Inner.replace(QStringLiteral("'"), QStringLiteral("''"));
            FlushCode();
            Result.Text += u'\'' + Inner + (Closed ? QStringLiteral("'") : QString());
            I = E;
        } else if (C == u'[') {
            // For SQLite a bracketed name is copied with its brackets, as SQLite reads [name] as
            // an identifier.
            qsizetype E = AStatement.indexOf(u']', I + 1);
            E = E < 0 ? N : E + 1;
            FlushCode();
            Result.Text += AStatement.mid(I, E - I);
            I = E;
        } else if (C == u'-' && Next == u'-') {
            qsizetype E = AStatement.indexOf(u'\n', I);
            // Comments are copied unchanged and never translated.
            E = E < 0 ? N : E;
            FlushCode();
            Result.Text += AStatement.mid(I, E - I);
            I = E;
        } else if (C == u'/' && Next == u'*') {
            qsizetype E = AStatement.indexOf(QStringLiteral("*/"), I + 2);
            E = E < 0 ? N : E + 2;
            FlushCode();
            Result.Text += AStatement.mid(I, E - I);
            I = E;
        } else if (C == u':' && Next == u':') {
            // "::" stands for one colon that starts no parameter.
            Code += C;
            I += 2;
        } else if (C == u':' && IsNameStart(Next)) {
            // Example: "WHERE A = :x AND B = :x" becomes "WHERE A = ? AND B = ?" with ParamNames
            // [x, x], one entry per placeholder in order.
            qsizetype E = I + 1;
            while (E < N && IsNameChar(AStatement[E]))
                ++E;
            FlushCode();
            Result.ParamNames.append(AStatement.mid(I + 1, E - I - 1));
            Result.Text += u'?';
            I = E;
        } else {
            Code += C;
            ++I;
        }
    }
    FlushCode();
    return Result;
}

QString QuoteIdentifier(const QString &AName, TZavEngine AEngine)
{
    // PostgreSQL folds unquoted names to lower case, so quoting in lower case finds tables made
    // without quotes: PRJ_ID gives "prj_id" there and "PRJ_ID" on SQLite. Embedded double quotes
    // are doubled.
    QString Name = AEngine == TZavEngine::PostgreSQL ? AName.toLower() : AName;
    Name.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + Name + u'"';
}

QString NullSafeEqual(TZavEngine AEngine)
{
    // SQLite's IS is true when both sides are NULL, as IS NOT DISTINCT FROM is on PostgreSQL.
    return AEngine == TZavEngine::PostgreSQL ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS");
}

QString RowIdColumn(TZavEngine AEngine)
{
    return AEngine == TZavEngine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString BeginStatement(TZavEngine AEngine, bool AImmediate)
{
    // BEGIN IMMEDIATE makes SQLite take the write lock at once, so another writer is refused at
    // the start rather than at the first write; PostgreSQL always gets plain BEGIN.
    if (AEngine == TZavEngine::PostgreSQL)
        return QStringLiteral("BEGIN");
    return AImmediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}
