/*
 * Writes values into statement text the same way under every locale. SQLFloat and SQLQuoted render
 * a double or a text as a literal. ZavFormat fills a printf-like template from a list of QVariants
 * and raises EDatabaseError on a wrong count or an unknown conversion. BoreholeKeyCondition builds
 * a WHERE condition from a quoted project key and a LOCID.
 */
#include "ZavFormat.h"

#include "ZavDatabaseError.h"

#include <cmath>

QString SQLFloat(double AValue)
{
    // "inf" or "nan" would be read as column names; SQLite reads 9e999 as infinity and
    // stores NaN as NULL anyway.
    if (std::isnan(AValue))
        return QStringLiteral("NULL");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
    // QString::number ignores the locale, so the point stays "."; with 15 significant digits
    // 0.1+0.2 comes out as "0.3".
    return QString::number(AValue, 'g', 15);
}

QString SQLQuoted(const QString &AText)
{
    QString Inner = AText;
    Inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + Inner + u'\'';
}

QString ZavFormat(const QString &ATemplate, const QList<QVariant> &AArgs)
{
    QString Result;
    Result.reserve(ATemplate.size() + 32);
    qsizetype Arg = 0;
    auto NextArg = [&]() -> const QVariant & {
        if (Arg >= AArgs.size())
            throw EDatabaseError(QStringLiteral("Zu wenige Argumente für <%1>").arg(ATemplate));
        return AArgs[Arg++];
    };
    for (qsizetype I = 0; I < ATemplate.size(); ++I) {
        const QChar C = ATemplate[I];
        // A '%' as the last character has nothing after it to convert and is copied as it stands.
        if (C != u'%' || I + 1 >= ATemplate.size()) {
            Result += C;
            continue;
        }
        const QChar Conversion = ATemplate[++I];
        if (Conversion == u's')
            Result += NextArg().toString();
        else if (Conversion == u'd')
            Result += QString::number(NextArg().toLongLong());
        else if (Conversion == u'g')
            Result += SQLFloat(NextArg().toDouble());
        else if (Conversion == u'%')
            Result += u'%';
        else
            throw EDatabaseError(QStringLiteral("Unbekanntes Format %%%1 in <%2>").arg(Conversion).arg(ATemplate));
    }
    // Checked only after the loop, so ("X=%d AND Y=%g", {3, 1.5}) gives "X=3 AND Y=1.5", while a
    // third argument is refused here.
    if (Arg != AArgs.size())
        throw EDatabaseError(QStringLiteral("Zu viele Argumente für <%1>").arg(ATemplate));
    return Result;
}

QString BoreholeKeyCondition(const QString &APrj_ID, int ALocID)
{
    const QString Project = APrj_ID.isEmpty() ? QStringLiteral("((PRJ_ID IS NULL) OR (PRJ_ID=''))")
                                              : QStringLiteral("(PRJ_ID=%1)").arg(SQLQuoted(APrj_ID));
    // One arg() call: a "%2" inside the quoted key must stay as it is.
    return QStringLiteral("%1 AND (LOCID=%2)").arg(Project, QString::number(ALocID));
}
