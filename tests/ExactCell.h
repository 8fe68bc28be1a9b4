#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstring>

// A cell as compared: its kind and its exact value, a double with its bits, so that two
// cells read alike only when they are stored alike.
inline QString DescribedCell(const QVariant &AValue)
{
    using namespace Qt::Literals::StringLiterals;
    if (AValue.isNull())
        return u"NULL"_s;
    switch (AValue.typeId()) {
    case QMetaType::Double: {
        const double Value = AValue.toDouble();
        quint64 Bits = 0;
        std::memcpy(&Bits, &Value, sizeof Bits);
        return u"REAL %1 (%2)"_s.arg(QString::number(Value, 'g', 17)).arg(qulonglong(Bits), 16, 16, QLatin1Char('0'));
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: return u"INTEGER %1"_s.arg(AValue.toLongLong());
    case QMetaType::QString: return u"TEXT '%1'"_s.arg(AValue.toString());
    case QMetaType::QByteArray: return u"BLOB %1"_s.arg(QString::fromLatin1(AValue.toByteArray().toHex()));
    default: return u"%1 %2"_s.arg(QString::fromLatin1(AValue.typeName()), AValue.toString());
    }
}
