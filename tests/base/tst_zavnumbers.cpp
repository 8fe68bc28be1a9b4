// The one reader of typed numbers and dates and the formats that show them, under a
// German and an American locale.

#include "LocaleGuard.h"
#include "ZavDateTime.h"
#include "ZavNumbers.h"

#include <QTest>

#include <cmath>

namespace {

// Every data row runs under one of these two locales: German, where the comma is the decimal sign
// and the point groups, and American, where it is the other way round. Each test function installs
// the row's locale through TLocaleGuard for its own run only.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale American(QLocale::English, QLocale::UnitedStates);

// Expected day numbers come from ZavDateTimeToDays of a local date and time, so the rows compare
// the readers with that conversion rather than with hand-counted constants. Hour and minute
// default to midnight.
double Days(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return ZavDateTimeToDays(QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute)));
}

} // namespace

class TestZavNumbers : public QObject
{
    Q_OBJECT

private slots:
    void readNumber_data();
    void readNumber();
    void readInteger_data();
    void readInteger();
    void readDate_data();
    void readDate();
    void shownValuesReadBack_data();
    void shownValuesReadBack();
};

void TestZavNumbers::readNumber_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("value");
    // Only checked for refused rows; a row's text must occur somewhere in the reason, so empty
    // text passes for any reason.
    QTest::addColumn<QString>("reason"); // part of the refusal's reason

    const int V = TZavTyped::tsValue, R = TZavTyped::tsRefused, E = TZavTyped::tsEmpty;
    QTest::newRow("de_DE: comma decimal") << German << "3,95" << V << 3.95 << "";
    QTest::newRow("de_DE: point once, two digits") << German << "3.95" << V << 3.95 << "";
    QTest::newRow("de_DE: point once, four digits") << German << "1.2345" << V << 1.2345 << "";
    QTest::newRow("de_DE: point once, one digit, negative") << German << "-0.5" << V << -0.5 << "";
    QTest::newRow("de_DE: leading point") << German << ".5" << V << 0.5 << "";
    QTest::newRow("de_DE: whole number, spaces around") << German << "  12 " << V << 12.0 << "";
    // The locale's own decimal sign is never taken for grouping, so German "2,500" is 2.5 even
    // with three digits after it.
    QTest::newRow("de_DE: comma, three digits") << German << "2,500" << V << 2.5 << "";
    QTest::newRow("de_DE: 17 digits") << German << "0,12345678901234567" << V << 0.12345678901234567 << "";
    QTest::newRow("de_DE: point, three digits is ambiguous") << German << "2.500" << R << 0.0 << "2,5 oder 2500?";
    // Grouping sign and decimal sign together are refused too; the expected reason holds the
    // ungrouped form "1234,5" to offer instead.
    QTest::newRow("de_DE: grouping and decimal") << German << "1.234,5" << R << 0.0 << "1234,5";
    QTest::newRow("de_DE: two points") << German << "1.2.3" << R << 0.0 << "keine Zahl";
    QTest::newRow("de_DE: letters") << German << "abc" << R << 0.0 << "keine Zahl";
    QTest::newRow("de_DE: trailing letter") << German << "3,5x" << R << 0.0 << "keine Zahl";
    QTest::newRow("de_DE: point and letter") << German << "3.5x" << R << 0.0 << "keine Zahl";
    // Words a C-style parser would take for special doubles are refused like any other letters.
    QTest::newRow("de_DE: not a number") << German << "nan" << R << 0.0 << "keine Zahl";
    QTest::newRow("de_DE: infinity") << German << "inf" << R << 0.0 << "keine Zahl";
    // Empty and blank-only text is tsEmpty, not a refusal; the value column is unused there.
    QTest::newRow("de_DE: empty") << German << "" << E << 0.0 << "";
    QTest::newRow("de_DE: blanks only") << German << "   " << E << 0.0 << "";
    QTest::newRow("en_US: point decimal") << American << "3.95" << V << 3.95 << "";
    QTest::newRow("en_US: comma once, two digits") << American << "3,95" << V << 3.95 << "";
    QTest::newRow("en_US: comma, three digits is ambiguous") << American << "1,234" << R << 0.0 << "1.234 oder 1234?";
    QTest::newRow("en_US: grouping and decimal") << American << "1,234.5" << R << 0.0 << "1234.5";
    QTest::newRow("en_US: point, three digits") << American << "2.500" << V << 2.5 << "";
    QTest::newRow("en_US: letters") << American << "abc" << R << 0.0 << "keine Zahl";
}

void TestZavNumbers::readNumber()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(double, value);
    QFETCH(QString, reason);
    const TLocaleGuard Guard(locale);
    const TZavTyped Typed = ReadTypedNumber(text);
    // The state is compared as int because the data columns hold the enum values as int.
    QCOMPARE(int(Typed.State), state);
    if (Typed.IsValue())
        QCOMPARE(Typed.Value.toDouble(), value);
    if (Typed.IsRefused())
        QVERIFY2(Typed.Reason.contains(reason), qPrintable(Typed.Reason));
    // Stored() is NULL exactly when no value was read, so an empty field and a refused one both
    // store NULL.
    QCOMPARE(Typed.Stored().isNull(), !Typed.IsValue());
}

// The integer reader takes no separator at all: "2.500" and "25,832" are refused although each
// locale could read them, and "3000000000" is refused because it exceeds 2147483647.
void TestZavNumbers::readInteger_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");

    const int V = TZavTyped::tsValue, R = TZavTyped::tsRefused, E = TZavTyped::tsEmpty;
    QTest::newRow("de_DE: whole") << German << "12" << V << 12;
    QTest::newRow("de_DE: zero") << German << "0" << V << 0;
    QTest::newRow("de_DE: negative") << German << "-3" << V << -3;
    QTest::newRow("de_DE: fraction") << German << "1,5" << R << 0;
    QTest::newRow("de_DE: grouping") << German << "2.500" << R << 0;
    QTest::newRow("de_DE: beyond 32 bits") << German << "3000000000" << R << 0;
    QTest::newRow("de_DE: letters") << German << "zwölf" << R << 0;
    QTest::newRow("de_DE: empty") << German << "" << E << 0;
    QTest::newRow("en_US: whole") << American << "25832" << V << 25832;
    QTest::newRow("en_US: grouping") << American << "25,832" << R << 0;
}

void TestZavNumbers::readInteger()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(int, value);
    const TLocaleGuard Guard(locale);
    const TZavTyped Typed = ReadTypedInteger(text);
    QCOMPARE(int(Typed.State), state);
    if (Typed.IsValue()) {
        // The value must be an Int variant, not LongLong or Double.
        QCOMPARE(Typed.Value.typeId(), QMetaType::Int);
        QCOMPARE(Typed.Value.toInt(), value);
    }
}

// Rows cover the locale's short date order, dates without leading zeros, two-digit years (24
// becomes 2024, 87 becomes 1987), an optional time with or without seconds, ISO dates in German,
// and dates before 1900. Seconds add their share of a day, 15 seconds being 15/86400. An
// impossible day, an hour of 25, trailing words, and German order under the American locale (month
// 13) are refused.
void TestZavNumbers::readDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("days");

    const int V = TZavTyped::tsValue, R = TZavTyped::tsRefused, E = TZavTyped::tsEmpty;
    QTest::newRow("de_DE: date") << German << "13.03.2024" << V << Days(2024, 3, 13);
    QTest::newRow("de_DE: without leading zeros") << German << "1.3.2024" << V << Days(2024, 3, 1);
    QTest::newRow("de_DE: two-digit year") << German << "13.03.24" << V << Days(2024, 3, 13);
    QTest::newRow("de_DE: two-digit year, last century") << German << "13.03.87" << V << Days(1987, 3, 13);
    QTest::newRow("de_DE: with time") << German << "13.03.2024 08:30" << V << Days(2024, 3, 13, 8, 30);
    QTest::newRow("de_DE: with seconds") << German << "13.03.2024 08:30:15"
                                         << V << Days(2024, 3, 13, 8, 30) + 15.0 / 86400;
    QTest::newRow("de_DE: before 1900") << German << "01.06.1850" << V << Days(1850, 6, 1);
    QTest::newRow("de_DE: before 1900 with time") << German << "01.06.1850 18:00" << V << Days(1850, 6, 1, 18);
    QTest::newRow("de_DE: ISO") << German << "2024-03-13" << V << Days(2024, 3, 13);
    QTest::newRow("de_DE: no such day") << German << "31.02.2024" << R << 0.0;
    QTest::newRow("de_DE: bad time") << German << "13.03.2024 25:00" << R << 0.0;
    QTest::newRow("de_DE: letters after") << German << "13.03.2024 abends" << R << 0.0;
    QTest::newRow("de_DE: letters") << German << "gestern" << R << 0.0;
    QTest::newRow("de_DE: empty") << German << " " << E << 0.0;
    QTest::newRow("en_US: date") << American << "3/13/2024" << V << Days(2024, 3, 13);
    QTest::newRow("en_US: with time") << American << "3/13/2024 8:30 AM" << V << Days(2024, 3, 13, 8, 30);
    QTest::newRow("en_US: with 24-hour time") << American << "3/13/2024 20:30" << V << Days(2024, 3, 13, 20, 30);
    QTest::newRow("en_US: German order") << American << "13.03.2024" << R << 0.0;
}

void TestZavNumbers::readDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(double, days);
    const TLocaleGuard Guard(locale);
    const TZavTyped Typed = ReadTypedDate(text);
    // QVERIFY2 instead of QCOMPARE, so that a wrong state prints the reader's reason.
    QVERIFY2(int(Typed.State) == state, qPrintable(Typed.Reason));
    if (Typed.IsValue())
        QCOMPARE(Typed.Value.toDouble(), days);
}

// DateTextOfDays shows a day number in the locale's format: the date alone at midnight, hours and
// minutes otherwise, seconds only when there are any. Each shown text must read back as a date.
void TestZavNumbers::shownValuesReadBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("shown");

    QTest::newRow("de_DE: midnight") << German << Days(2024, 3, 13) << "13.03.2024";
    QTest::newRow("de_DE: time of day") << German << Days(2024, 3, 13, 8, 30) << "13.03.2024 08:30";
    QTest::newRow("de_DE: seconds") << German << Days(2024, 3, 13, 8, 30) + 15.0 / 86400 << "13.03.2024 08:30:15";
    QTest::newRow("de_DE: before 1900") << German << Days(1850, 6, 1, 18) << "01.06.1850 18:00";
    QTest::newRow("en_US: time of day") << American << Days(2024, 3, 13, 8, 30) << "3/13/2024 8:30\u202fAM";
}

void TestZavNumbers::shownValuesReadBack()
{
    QFETCH(QLocale, locale);
    QFETCH(double, days);
    QFETCH(QString, shown);
    const TLocaleGuard Guard(locale);
    const QString Text = DateTextOfDays(days);
    // Qt's American time format may use a narrow space before AM.
    QCOMPARE(QString(Text).replace(u'\u202f', u' '), QString(shown).replace(u'\u202f', u' '));
    const TZavTyped Back = ReadTypedDate(Text);
    QVERIFY2(Back.IsValue(), qPrintable(Back.Reason));
    // The shown text holds whole seconds, so the read-back may differ from the days only by less
    // than half a second, 0.5/86400 of a day.
    QVERIFY(std::fabs(Back.Value.toDouble() - days) < 0.5 / 86400);
    // Numbers shown in both formats read back.
    for (const double Number : {0.0, -3.95, 12.5, 1234567.891, 0.12345678901234567}) {
        // GeneralNumber's text must read back as the number rounded to 15 significant digits, so
        // 0.12345678901234567 is expected back as 0.123456789012346; the DblValueToStr text with
        // "-" need only read as a value.
        QCOMPARE(ReadTypedNumber(GeneralNumber(Number)).Value.toDouble(), QString::number(Number, 'g', 15).toDouble());
        QVERIFY(ReadTypedNumber(DblValueToStr(QStringLiteral("-"), Number)).IsValue());
    }
}

QTEST_GUILESS_MAIN(TestZavNumbers)
#include "tst_zavnumbers.moc"
