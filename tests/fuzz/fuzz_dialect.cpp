// The statement dialect translator. Rules: it never fails; a statement without any dialect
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
    return 0;
}
