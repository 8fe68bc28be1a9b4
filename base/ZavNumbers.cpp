/*
 * Turns numbers and dates into text in the user's locale, and turns typed text back into values,
 * never writing or reading digit grouping. Shown numbers are formatted through ZavNumberLocale.
 * Shown dates arrive as day numbers, pass through ZavDaysToDateTime, and always show a four-digit
 * year. Each typed reader returns a TZavTyped: empty for blank text, a value, or a refusal with a
 * German reason. ReadTypedInteger builds on ReadTypedNumber, and the date and time formats
 * DateTimeText writes are among those ReadTypedDate tries.
 */
#include "ZavNumbers.h"

#include "ZavDateTime.h"

#include <cmath>
#include <limits>

namespace {

// Only ASCII digits count here; QChar::isDigit would also accept digits of other scripts.
bool IsDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

TZavTyped Refused(const QString &AReason)
{
    return {TZavTyped::tsRefused, QVariant(), AReason};
}

TZavTyped Value(const QVariant &AValue)
{
    return {TZavTyped::tsValue, AValue, QString()};
}

// A number in the locale's own form; QLocale accepts "nan" and "inf", which no user means.
bool LocaleNumber(const QLocale &ALocale, const QString &AText, double &AValue)
{
    bool Ok = false;
    // Because ZavNumberLocale rejects group separators, "1.234" under a German locale fails here
    // instead of reading as 1234, and ReadTypedNumber then tries the other mark.
    AValue = ALocale.toDouble(AText, &Ok);
    return Ok && std::isfinite(AValue);
}

// The time formats a typed time of day may take: the locale's own and the 24-hour ones.
QStringList TimeFormats(const QLocale &ALocale)
{
    // Example: "HH:mm" becomes "HH:mm:ss", so "08:30:15" is read as well.
    QString WithSeconds = ALocale.timeFormat(QLocale::ShortFormat);
    WithSeconds.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return {ALocale.timeFormat(QLocale::ShortFormat), WithSeconds, QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")};
}

// A format that also takes days and months of one digit ("1.3.2024").
QString Relaxed(QString AFormat)
{
    // Example: "dd.MM.yyyy" becomes "d.M.yyyy".
    return AFormat.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
}

QDate TypedDay(const QLocale &ALocale, const QString &AText)
{
    // Four-digit years are tried first, so "13.03.2024" and "1.3.2024" are taken as written.
    for (const QString &Format : {ZavShortDateFormat(), Relaxed(ZavShortDateFormat())}) {
        const QDate Date = ALocale.toDate(AText, Format);
        if (Date.isValid())
            return Date;
    }
    // Two-digit years mean this century or the last, whichever is nearer.
    const QString Short = ALocale.dateFormat(QLocale::ShortFormat);
    // Reached only when the four-digit formats fail, as with "13.03.24" under "dd.MM.yy". Qt reads
    // a two-digit year into 1900 to 1999, so 1924 becomes 2024 while 1985 stays.
    for (const QString &Format : {Short, Relaxed(Short)}) {
        const QDate Date = ALocale.toDate(AText, Format);
        if (Date.isValid())
            return Date.year() < 1950 ? Date.addYears(100) : Date;
    }
    // The last resort is ISO text such as "2024-03-13" under any locale; the result is an invalid
    // date when nothing matched.
    return QDate::fromString(AText, Qt::ISODate);
}

} // namespace

QLocale ZavNumberLocale()
{
    QLocale Locale;
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return Locale;
}

// ---------------------------------------------------------------------------------------
// Values shown

QString GeneralNumber(double AValue)
{
    // 'g' drops trailing zeros, so 2.50 shows as "2,5" under a German locale and 0.1 + 0.2 shows
    // as "0,3".
    return ZavNumberLocale().toString(AValue, 'g', 15);
}

QString DblValueToStr(const QString &NANValue, double AValue)
{
    if (std::isnan(AValue))
        return NANValue;
    const QLocale Locale = ZavNumberLocale();
    // From 1e8 on the output is scientific with 7 decimals: 123456789 gives 1.2345679E+08, in the
    // locale's marks. Infinity falls through to the fixed format.
    if (std::isfinite(AValue) && std::fabs(AValue) >= 1e8)
        return Locale.toString(AValue, 'E', 7);
    // Rounded to 8 significant digits first, then to two decimals.
    const double Rounded = std::isfinite(AValue) ? QString::number(AValue, 'g', 8).toDouble() : AValue;
    return Locale.toString(Rounded, 'f', 2);
}

QString FixedNumber(double AValue, int ADecimals)
{
    return std::isfinite(AValue) ? ZavNumberLocale().toString(AValue, 'f', ADecimals) : QString();
}

QString ZavShortDateFormat()
{
    QString Format = QLocale().dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" becomes "dd.MM.yyyy". A format already holding "yyyy" is left alone, because
    // replacing inside it would give six y's.
    if (!Format.contains(QStringLiteral("yyyy")))
        Format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return Format;
}

QString DateTimeText(const QDateTime &ADateTime)
{
    if (!ADateTime.isValid())
        return QString();
    const QLocale Locale;
    QString Text = Locale.toString(ADateTime.date(), ZavShortDateFormat());
    const QTime Time = ADateTime.time();
    // Midnight counts as no time of day, so a date typed without a time shows without one.
    if (Time == QTime(0, 0))
        return Text;
    QString Format = Locale.timeFormat(QLocale::ShortFormat);
    // Seconds appear when seconds or milliseconds are set; milliseconds themselves are never
    // shown.
    if (Time.second() != 0 || Time.msec() != 0)
        Format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return Text + u' ' + Locale.toString(Time, Format);
}

QString DateTextOfDays(double ADays)
{
    return DateTimeText(ZavDaysToDateTime(ADays));
}

// ---------------------------------------------------------------------------------------
// Values typed

TZavTyped ReadTypedNumber(const QString &AText)
{
    // Surrounding blanks are ignored, and blank text is an empty field rather than a refusal.
    const QString Text = AText.trimmed();
    if (Text.isEmpty())
        return {};
    const QLocale Locale = ZavNumberLocale();
    double Number = 0;
    if (LocaleNumber(Locale, Text, Number))
        return Value(Number);
    const QString Mark = Locale.decimalPoint();
    // Under a German locale Mark is "," and Other is "."; under an English one it is the reverse,
    // so "3,95" is read there too.
    const QChar Other = Mark == u"," ? u'.' : u',';
    const qsizetype At = Text.indexOf(Other);
    const QString NoNumber = QStringLiteral("keine Zahl");
    // With no other mark, or two of them ("1.2.3"), there is nothing more to try.
    if (At < 0 || Text.indexOf(Other, At + 1) >= 0)
        return Refused(NoNumber);
    // "1.234,5": digit grouping, which is never read.
    if (Text.contains(Mark))
        return Refused(QStringLiteral("Zifferngruppen werden nicht gelesen; gemeint %1?")
                           .arg(GeneralNumber(Locale.toDouble(QString(Text).remove(Other)))));
    // Counts the digits straight after the other mark: "2.500" gives 3 and "3.95" gives 2.
    qsizetype Digits = 0;
    while (At + 1 + Digits < Text.size() && IsDigit(Text[At + 1 + Digits]))
        ++Digits;
    QString AsDecimal = Text;
    // "3.95" becomes "3,95" under a German locale and reads as 3.95.
    AsDecimal[At] = Mark.front();
    double Decimal = 0;
    if (!LocaleNumber(Locale, AsDecimal, Decimal))
        return Refused(NoNumber);
    // Three digits could be a thousands group: "2.500" gives 2.5, and without the mark 2500, so
    // the user is asked which.
    if (Digits == 3) {
        // "2.500" under a German locale: a decimal or a thousand?
        double Grouped = 0;
        if (LocaleNumber(Locale, QString(Text).remove(At, 1), Grouped))
            return Refused(QStringLiteral("%1 oder %2?").arg(GeneralNumber(Decimal), GeneralNumber(Grouped)));
        return Refused(NoNumber);
    }
    return Value(Decimal);
}

TZavTyped ReadTypedInteger(const QString &AText)
{
    TZavTyped Result = ReadTypedNumber(AText);
    if (!Result.IsValue())
        return Result;
    const double Number = Result.Value.toDouble();
    // 2.5 is refused; 3.0 passes.
    if (Number != std::trunc(Number))
        return Refused(QStringLiteral("keine ganze Zahl"));
    // Example: 3000000000 lies outside int and is refused.
    if (Number < std::numeric_limits<int>::min() || Number > std::numeric_limits<int>::max())
        return Refused(QStringLiteral("zu groß"));
    // The value becomes an int here, replacing the double that ReadTypedNumber gave.
    Result.Value = int(Number);
    return Result;
}

TZavTyped ReadTypedDate(const QString &AText)
{
    // simplified collapses runs of blanks, so a single space separates the date from the time.
    const QString Text = AText.simplified();
    if (Text.isEmpty())
        return {};
    const QLocale Locale;
    const qsizetype Space = Text.indexOf(u' ');
    const QDate Day = TypedDay(Locale, Space < 0 ? Text : Text.left(Space));
    // The refusal shows a sample date in the expected format, for example "13.03.2024" under a
    // German locale.
    const QString NoDate = QStringLiteral("kein Datum (%1)").arg(Locale.toString(QDate(2024, 3, 13), ZavShortDateFormat()));
    if (!Day.isValid())
        return Refused(NoDate);
    // Without a time the value is midnight, a whole day number.
    QTime Time(0, 0);
    if (Space >= 0) {
        const QString TimeText = Text.mid(Space + 1);
        // Reset so that a time text no format accepts is refused.
        Time = QTime();
        for (const QString &Format : TimeFormats(Locale)) {
            Time = Locale.toTime(TimeText, Format);
            if (Time.isValid())
                break;
        }
        if (!Time.isValid())
            return Refused(QStringLiteral("keine Uhrzeit (%1)").arg(Locale.toString(QTime(8, 30), QLocale::ShortFormat)));
    }
    // Example: 13 March 2024 08:30 gives 45364 days plus 510/1440, about 45364.354.
    return Value(ZavDateTimeToDays(QDateTime(Day, Time)));
}
