#include "TypedValues.h"

#include "ZavDateTime.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

QLocale UngroupedInputLocale()
{
    QLocale Locale;
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::RejectGroupSeparator);
    return Locale;
}

// The locale's short date format with a four-digit year: two digits cannot tell 1924
// from 2024.
QString FullYearFormat(const QLocale &ALocale)
{
    QString Format = ALocale.dateFormat(QLocale::ShortFormat);
    if (!Format.contains(QStringLiteral("yyyy")))
        Format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return Format;
}

} // namespace

double TypedNumber(const QString &AText, bool &AOk)
{
    AOk = false;
    const double Value = UngroupedInputLocale().toDouble(AText, &AOk);
    // QLocale accepts "nan" and "inf"; neither is a value a user means to store.
    AOk = AOk && std::isfinite(Value);
    return Value;
}

double NumberOfText(const QString &AText)
{
    bool Ok = false;
    const double Value = TypedNumber(AText.trimmed(), Ok);
    return Ok ? Value : std::numeric_limits<double>::quiet_NaN();
}

int CodeOfText(const QString &AText)
{
    return UngroupedInputLocale().toInt(AText.trimmed());
}

int IntegerOfText(const QString &AText)
{
    bool Ok = false;
    const int Value = QLocale().toInt(AText.trimmed(), &Ok);
    return Ok ? Value : -1;
}

double DateOfText(const QString &AText)
{
    const QLocale Locale;
    const QString Text = AText.trimmed();
    QDate Date = Locale.toDate(Text, FullYearFormat(Locale));
    if (!Date.isValid()) {
        // Two-digit years mean this century or the last, whichever is nearer.
        Date = Locale.toDate(Text, QLocale::ShortFormat);
        if (Date.isValid() && Date.year() < 1950)
            Date = Date.addYears(100);
    }
    return Date.isValid() ? ZavDateTimeToDays(QDateTime(Date, QTime(0, 0))) : 0;
}

QString DateTextOfDays(double ADays)
{
    const QLocale Locale;
    return Locale.toString(ZavDaysToDateTime(ADays).date(), FullYearFormat(Locale));
}
