// The one reader of typed text (numbers, whole numbers, dates), the engine's conversion of
// typed text for a column, and the formats that show values, under de_DE and en_US. The
// first byte picks the locale and the column, the rest is the text typed. Rules: nothing
// fails or misbehaves; a number read is finite; what the formats show reads back; a date
// shown reads back as the same moment; the engine takes a text for a number column exactly
// when the reader reads it as a number, and refuses it with a refusal naming the column.

#include "FuzzRules.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavNumbers.h"
#include "ZavQuery.h"

#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One row of an integer, a real and a text column in edit mode, for the engine's
// conversion of typed text.
struct TEngineRow
{
    QTemporaryDir Dir;
    TZavConnection Connection;
    std::unique_ptr<TZavQuery> Query;

    TEngineRow()
    {
        Connection.OpenNew(Dir.filePath(QStringLiteral("t.db")));
        Connection.ExecRaw(QStringLiteral("CREATE TABLE T (I INTEGER, R REAL, S TEXT)"));
        Connection.ExecRaw(QStringLiteral("INSERT INTO T VALUES (1, 1.5, 'x')"));
        Query = std::make_unique<TZavQuery>(Connection);
        Query->SetSQL(QStringLiteral("SELECT I, R, S FROM T"));
        Query->Open();
    }
};

double NumberRead(const QString &AText)
{
    const TZavTyped Typed = ReadTypedNumber(AText);
    return Typed.IsValue() ? Typed.Value.toDouble() : std::nan("");
}

void CheckNumberFormats(double AValue)
{
    // General: the text shown reads back to a value that shows the same text again (15
    // digits cannot hold every double, but they hold the one read back).
    const QString General = GeneralNumber(AValue);
    const double Back = NumberRead(General);
    if (std::isnan(Back))
        FuzzFinding("a general number shown does not read back", General);
    if (GeneralNumber(Back) != General || NumberRead(GeneralNumber(Back)) != Back)
        FuzzFinding("a general number does not read back to itself", General);
    // Fixed: two decimals after rounding to 8 significant digits.
    const QString Fixed = DblValueToStr(QStringLiteral("-"), AValue);
    const double FixedBack = NumberRead(Fixed);
    if (std::isnan(FixedBack))
        FuzzFinding("a fixed number shown does not read back", Fixed);
    // Two roundings, both as the page does them: to 8 significant digits (up to half a unit
    // of the 8th digit), then to two decimals (up to 0.005); 31612.2046 shows as 31612.21.
    const double EighthDigit =
        AValue == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(AValue))) - 7);
    if (std::fabs(FixedBack - AValue) > 0.005 + 0.5 * EighthDigit + std::fabs(AValue) * 1e-12 + 1e-9)
        FuzzFinding("a fixed number shown is too far from its value", Fixed + QStringLiteral(" / ") + General);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static TEngineRow Engine;
    if (Size == 0)
        return 0;
    const quint8 Pick = Data[0];
    QLocale::setDefault(Pick & 1 ? QLocale(QLocale::German, QLocale::Germany)
                                 : QLocale(QLocale::English, QLocale::UnitedStates));
    const QString Text = InputText(Data + 1, Size - 1);
    try {
        const TZavTyped Typed = ReadTypedNumber(Text);
        if (Typed.IsRefused() && Typed.Reason.isEmpty())
            FuzzFinding("a number refused without a reason", Text);
        if (Typed.IsEmpty() != Text.trimmed().isEmpty())
            FuzzFinding("only an empty field is empty", Text);
        const double Number = NumberRead(Text);
        if (!std::isnan(Number)) {
            if (!std::isfinite(Number))
                FuzzFinding("a number read is not finite", Text);
            if (std::fabs(Number) < 1e300) // the formats' last digit may round past the largest double
                CheckNumberFormats(Number);
        }
        const TZavTyped Whole = ReadTypedInteger(Text);
        if (Whole.IsValue() && Whole.Value.toInt() != Number)
            FuzzFinding("a whole number reads other than the number", Text);
        const TZavTyped Date = ReadTypedDate(Text);
        if (Date.IsValue()) {
            const QString Shown = DateTextOfDays(Date.Value.toDouble());
            const TZavTyped Back = ReadTypedDate(Shown);
            if (!Back.IsValue() || Back.Value.toDouble() != Date.Value.toDouble())
                FuzzFinding("a date shown does not read back to the same moment", Text + QStringLiteral(" -> ") + Shown);
        }

        // The engine converts typed text for a column as the reader reads it.
        TZavQuery &Query = *Engine.Query;
        Query.Edit();
        const int Column = (Pick >> 1) % 3;
        try {
            Query.SetFieldValue(Column, Text);
            const QVariant Stored = Query.CurrentValue(Column);
            if (Column == 1 && !Text.trimmed().isEmpty()) {
                if (std::isnan(Number) || Stored.toDouble() != Number)
                    FuzzFinding("the engine reads a number the reader does not", Text);
            }
            if (Column == 2 && Stored.toString() != Text)
                FuzzFinding("a text column changed the text", Text);
        } catch (const EDatabaseError &E) {
            if (E.Kind() != EDatabaseError::ekValueRefused || E.Column().isEmpty())
                FuzzFinding("a typed value refused without naming its column", E.Message());
            if (Column == 1 && !std::isnan(Number))
                FuzzFinding("the engine refuses a number the reader reads", Text);
            if (Column == 2)
                FuzzFinding("a text column refused a text", Text);
        }
        Query.Cancel();
    } catch (const std::exception &E) {
        FuzzFinding("a conversion failed", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("a conversion failed");
    }
    return 0;
}
