// The statement dialect translator, for both engines. Rules: it never fails; a statement without any dialect
// form translates to itself and has no parameters. Whether a statement may hold a dialect
// form is decided here, independently and generously: anything that might be one counts.

#include "FuzzRules.h"
#include "ZavDialect.h"

namespace {

// ASCII letters folded to lower case, everything else as it is.
QString AsciiLower(const QString &AText)
{
    QString Result = AText;
    for (QChar &C : Result) {
        if (C.unicode() >= u'A' && C.unicode() <= u'Z')
            C = QChar(char16_t(C.unicode() - u'A' + u'a'));
    }
    return Result;
}

bool MayHoldDialectForm(const QString &AStatement)
{
    // Double-quoted text, a parameter or the escaped colon "::".
    if (AStatement.contains(u'"') || AStatement.contains(u':'))
        return true;
    const QString Lower = AsciiLower(AStatement);
    // "DELETE * FROM" and "<> Null", with any blanks, anywhere.
    if (Lower.contains(u"delete") && Lower.contains(u'*'))
        return true;
    return Lower.contains(u"<>") && Lower.contains(u"null");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Statement = InputText(Data, Size);
    TZavSQLiteStatement Result;
    try {
        Result = TranslateToSQLite(Statement);
    } catch (const std::exception &E) {
        FuzzFinding("the translation failed", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("the translation failed");
    }
    if (!MayHoldDialectForm(Statement)) {
        if (Result.Text != Statement)
            FuzzFinding("a statement without dialect forms changed", Statement + QStringLiteral(" -> ") + Result.Text);
        if (!Result.ParamNames.isEmpty())
            FuzzFinding("parameters in a statement without colon", Statement);
    }
    // Every parameter became one "?" and has a name.
    if (Result.Text.count(u'?') < Result.ParamNames.size())
        FuzzFinding("fewer '?' than parameters", Result.Text);
    for (const QString &Name : std::as_const(Result.ParamNames)) {
        if (Name.isEmpty())
            FuzzFinding("a parameter without name", Statement);
    }

    // The server's forms: never fails, finds the same parameters, and leaves a statement
    // without any form of either dialect as it is.
    TZavEngineStatement Server;
    try {
        Server = TranslateStatement(Statement, TZavEngine::PostgreSQL);
    } catch (const std::exception &E) {
        FuzzFinding("the server translation failed", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("the server translation failed");
    }
    if (Server.ParamNames != Result.ParamNames)
        FuzzFinding("the server translation found other parameters", Statement);
    const QString Lower = AsciiLower(Statement);
    if (!MayHoldDialectForm(Statement) && !Lower.contains(u"order") && !Statement.contains(u'[') && !Statement.contains(u'`')
        && Server.Text != Statement)
        FuzzFinding("a statement without server forms changed", Statement + QStringLiteral(" -> ") + Server.Text);
    return 0;
}
