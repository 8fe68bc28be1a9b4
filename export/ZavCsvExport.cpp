/*
 * Writes the records of a borehole database as CSV text: master rows, layers with a clear-text
 * column after each translated code, water levels and samples. WriteCsvExport picks the writer for
 * the kind; each writer sends a header and then one row per record through TCsvWriter, which
 * gathers the text in a buffer and writes it out in large blocks. The layer, water-level and
 * sample exports first read every borehole name into a hash so that each row can carry its ANAME.
 * ExportCsvFile wraps all of this in a file: it writes a UTF-8 byte order mark, writes the rows,
 * and commits the file only after every write has succeeded.
 */
#include "ZavCsvExport.h"

#include "DMBorehole.h"
#include "ZAV_LayerFields.h"
#include "ZavDateTime.h"
#include "ZavError.h"
#include "ZavExportRows.h"
#include "ZavReader.h"
#include "ZavSafeFile.h"

#include <QHash>
#include <QIODevice>
#include <QLocale>

#include <cmath>

// Example: a Swiss German locale gives ";" and "."; English gives "," and "."; a German locale
// with an empty decimal point falls back to ",".
TZavCsvFormat TZavCsvFormat::ForLocale(const QLocale &ALocale)
{
    // German spreadsheets split at ";"; the decimal mark is the locale's own ("," in
    // Germany and Austria, "." in Switzerland).
    if (ALocale.language() == QLocale::German)
        return {u';', ALocale.decimalPoint().isEmpty() ? QChar(u',') : ALocale.decimalPoint().at(0)};
    return {u',', u'.'};
}

QString TZavCsvFormat::Description() const
{
    return QStringLiteral("Trennzeichen „%1“, Dezimalzeichen „%2“").arg(Separator).arg(DecimalMark);
}

namespace {

// Name is the exact text that ExportKindFromName matches; Caption is the German label shown to the
// user.
struct TKindInfo
{
    TZavExportKind Kind;
    const char16_t *Name;
    const char16_t *Caption;
};
constexpr TKindInfo Kinds[] = {
    {TZavExportKind::Boreholes, u"boreholes", u"Bohrungen (Stammdaten)"},
    {TZavExportKind::Layers, u"layers", u"Schichten"},
    {TZavExportKind::Waterlevels, u"waterlevels", u"Wasserstände"},
    {TZavExportKind::Samples, u"samples", u"Proben"},
};

// Linear search; a kind missing from Kinds gets the first entry, the boreholes.
const TKindInfo &KindInfo(TZavExportKind AKind)
{
    for (const TKindInfo &K : Kinds) {
        if (K.Kind == AKind)
            return K;
    }
    return Kinds[0];
}

// Rows into CSV text, written to the device in large blocks.
class TCsvWriter
{
public:
    TCsvWriter(QIODevice &AOut, const TZavCsvFormat &AFormat)
        : FOut(AOut)
        , FFormat(AFormat)
    {
        // The extra 4096 characters leave room for the row that pushes the buffer past BlockSize,
        // so the buffer usually does not reallocate before EndRow flushes it.
        FBuffer.reserve(BlockSize + 4096);
    }

    // A value of a text column: guarded against formulas where the format asks for it.
    void Text(QStringView AText)
    {
        // A leading apostrophe makes a spreadsheet read the value as text; for example "-5 m" is
        // written as "'-5 m". Field then adds quotes if they are still needed.
        if (FFormat.GuardFormulas && !AText.isEmpty() && QStringView(u"=+-@\t\r").contains(AText.front())) {
            Field(QChar(u'\'') + AText.toString());
            return;
        }
        Field(AText);
    }
    // A field as it is: numbers, dates, header names.
    void Field(QStringView AText)
    {
        Separate();
        // Quotes are added only when the separator, a quote, CR or LF occurs; inner quotes are
        // doubled, so a"b becomes "a""b".
        bool NeedsQuotes = false;
        for (const QChar C : AText) {
            if (C == FFormat.Separator || C == u'"' || C == u'\n' || C == u'\r') {
                NeedsQuotes = true;
                break;
            }
        }
        if (!NeedsQuotes) {
            FBuffer += AText;
            return;
        }
        FBuffer += u'"';
        for (const QChar C : AText) {
            if (C == u'"')
                FBuffer += u'"';
            FBuffer += C;
        }
        FBuffer += u'"';
    }
    void Empty() { Separate(); }
    void Number(double AValue)
    {
        // NaN and infinities become an empty field, so the row keeps its column count.
        if (!std::isfinite(AValue)) {
            Empty();
            return;
        }
        // The shortest text of up to 15 significant digits, as the window shows numbers.
        QString S = QString::number(AValue, 'g', 15);
        // Only the "." of the formatted number is replaced; for example 0.25 is written as "0,25"
        // in the German format. Exponent forms such as "1e+20" keep their letters.
        if (FFormat.DecimalMark != u'.')
            S.replace(u'.', FFormat.DecimalMark);
        Field(S);
    }
    void Integer(qlonglong AValue) { Field(QString::number(AValue)); }
    // A stored value as it is: NULL empty, numbers in the format, texts quoted as needed.
    void Value(const QVariant &AValue)
    {
        // An invalid QVariant (database NULL) becomes an empty field. All four integer types go
        // through toLongLong, and every other type, strings included, goes through Text and its
        // formula guard.
        switch (AValue.typeId()) {
        case QMetaType::UnknownType:
            Empty();
            break;
        case QMetaType::Double:
            Number(AValue.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            Integer(AValue.toLongLong());
            break;
        default:
            Text(AValue.toString());
        }
    }
    // A date-time column: days since 1899-12-30 as ISO 8601, the time only when there is
    // one; a text some other program stored stays as it is.
    void DateTime(const QVariant &AValue)
    {
        if (AValue.isNull()) {
            Empty();
            return;
        }
        // A value already stored as text is written unchanged and is not read as a day count.
        if (AValue.typeId() == QMetaType::QString) {
            Text(AValue.toString());
            return;
        }
        const QDateTime D = ZavDaysToDateTime(AValue.toDouble());
        // A number that does not convert to a valid date-time is written as the plain value.
        if (!D.isValid()) {
            Value(AValue);
            return;
        }
        Field(D.time() == QTime(0, 0) ? D.toString(QStringLiteral("yyyy-MM-dd"))
                                      : D.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // Rows end in CRLF. Resetting FFirstInRow keeps the next field from starting with a separator.
    // The buffer is flushed only once it holds at least BlockSize characters.
    void EndRow()
    {
        FBuffer += QStringLiteral("\r\n");
        FFirstInRow = true;
        if (FBuffer.size() >= BlockSize)
            Flush();
    }
    void Header(const QStringList &ANames)
    {
        for (const QString &N : ANames)
            Field(N);
        EndRow();
    }
    void Flush()
    {
        // The buffer is cleared before the write is checked, so after a failed write the rows it
        // held are gone and the error is thrown.
        const QByteArray Bytes = FBuffer.toUtf8();
        FBuffer.clear();
        if (FOut.write(Bytes) != Bytes.size())
            throw EZavError(QStringLiteral("Schreibfehler: %1").arg(ZavFileErrorText(FOut.errorString())));
    }

private:
    // A separator goes before every field except the first one of a row; Empty relies on this,
    // since it writes nothing but the separator and so leaves an empty field.
    void Separate()
    {
        if (!FFirstInRow)
            FBuffer += FFormat.Separator;
        FFirstInRow = false;
    }

    // 524288 UTF-16 characters per block before a flush.
    static constexpr qsizetype BlockSize = 1 << 19;
    QIODevice &FOut;
    TZavCsvFormat FFormat;
    QString FBuffer;
    bool FFirstInRow = true;
};

// (PRJ_ID, LOCID) -> ANAME of every borehole, so the child exports can name theirs.
QHash<QString, QString> BoreholeNames(TDMBorehole &ADM, const std::optional<TZavBoreholeKey> &AOnly)
{
    // The key is PRJ_ID, character 0x1f, then LOCID as the reader returns it as text. It must
    // equal what NameKey builds, or the rows get empty names.
    QHash<QString, QString> Names;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select LOCID, PRJ_ID, ANAME from ") + ADM.S3Tablename() +
                                            BoreholeWhere(AOnly));
    while (Reader.Next())
        Names.insert(Reader.Text(1) + u'\x1f' + Reader.Text(0), Reader.Text(2));
    return Names;
}

// Example: "P1" and 17 give "P1", then 0x1f, then "17". This is the same text BoreholeNames stores
// when the reader formats LOCID as a plain integer.
QString NameKey(const QString &APrj_ID, int ALocID)
{
    return APrj_ID + u'\x1f' + QString::number(ALocID);
}

// Master columns with the dictionary of their codes (empty: no clear text).
struct TMasterColumn
{
    const char16_t *Column;
    const char16_t *Dictionary;
};
// The order fixes both the select list and the header. WriteBoreholes indexes Columns and
// MasterColumns with the same I, so the two must stay in step.
constexpr TMasterColumn MasterColumns[] = {
    {u"LOCID", nullptr},  {u"PRJ_ID", nullptr},    {u"ANAME", nullptr},     {u"SHORTNAME", nullptr},
    {u"XCOORD", nullptr}, {u"YCOORD", nullptr},    {u"KSYS", u"S3KSYS"},    {u"EPSG", nullptr},
    {u"KFIND", u"S3KFIND"}, {u"ZCOORDB", nullptr}, {u"HSYS", u"S3HSYS"},    {u"HFIND", u"S3HFIND"},
    {u"ZCOORDE", nullptr}, {u"BLAND", u"S3BLAND"}, {u"TK25", u"S3TK25"},    {u"ARFACH", u"S3FACH"},
    {u"BART", u"S3BART"}, {u"BVER", u"S3ASBBV"},   {u"BZW", u"S3BZW"},      {u"VERTR", u"S3VERT"},
};

const QString ClearTextSuffix = QStringLiteral("_KLARTEXT");

qint64 WriteBoreholes(TDMBorehole &ADM, TCsvWriter &AOut, const std::optional<TZavBoreholeKey> &AOnly)
{
    QStringList Columns;
    QStringList Header;
    for (const TMasterColumn &C : MasterColumns) {
        Columns.append(QString::fromUtf16(C.Column));
        Header.append(Columns.last());
        if (C.Dictionary)
            Header.append(Columns.last() + ClearTextSuffix);
    }
    AOut.Header(Header);
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select ") + Columns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" from ") + ADM.S3Tablename() + BoreholeWhere(AOnly));
    qint64 Rows = 0;
    while (Reader.Next()) {
        for (int I = 0; I < Columns.size(); ++I) {
            const QVariant V = Reader.Value(I);
            AOut.Value(V);
            // The clear-text column follows its code at once, in the same order the header was
            // built; NULL codes reach DictionaryClearText as the reader's text.
            if (MasterColumns[I].Dictionary)
                AOut.Text(DictionaryClearText(QString::fromUtf16(MasterColumns[I].Dictionary), Reader.Text(I)));
        }
        AOut.EndRow();
        ++Rows;
    }
    return Rows;
}

qint64 WriteLayers(TDMBorehole &ADM, TCsvWriter &AOut, const std::optional<TZavBoreholeKey> &AOnly)
{
    const QList<TZAV_LayerField> &Fields = ZAV_LayerFields();
    // Eight fixed columns, then each layer field in ZAV_LayerFields order. L.Values[I] has to
    // match Fields[I].
    QStringList Header{QStringLiteral("LOCID"),   QStringLiteral("PRJ_ID"),    QStringLiteral("ANAME"),
                       QStringLiteral("RECID"),   QStringLiteral("LAYERID"),   QStringLiteral("LAYERCNTR"),
                       QStringLiteral("DEPTHFROM"), QStringLiteral("DEPTHTO")};
    for (const TZAV_LayerField &F : Fields) {
        Header.append(QString::fromLatin1(F.Column));
        if (F.Translate)
            Header.append(Header.last() + ClearTextSuffix);
    }
    AOut.Header(Header);
    const QHash<QString, QString> Names = BoreholeNames(ADM, AOnly);
    // Catalogues repeat their codes; each distinct text is translated once per field.
    QList<QHash<QString, QString>> Translated(Fields.size());
    qint64 Rows = 0;
    ForEachBoreholeLayers(ADM, AOnly, [&](const TZavBoreholeKey &AKey, const QList<TZavLayerRecord> &ALayers) {
        const QString Name = Names.value(NameKey(AKey.Prj_ID, AKey.LocID));
        for (const TZavLayerRecord &L : ALayers) {
            AOut.Integer(AKey.LocID);
            AOut.Text(AKey.Prj_ID);
            AOut.Text(Name);
            AOut.Value(L.RecID);
            AOut.Value(L.LayerID);
            AOut.Value(L.LayerCntr);
            AOut.Number(L.Top);
            AOut.Number(L.Base);
            for (int I = 0; I < Fields.size(); ++I) {
                const QString &Code = L.Values[I];
                AOut.Text(Code);
                if (!Fields[I].Translate)
                    continue;
                // An empty code gives an empty clear-text field without calling Translate, so the
                // column count stays the same.
                if (Code.isEmpty()) {
                    AOut.Empty();
                    continue;
                }
                auto It = Translated[I].constFind(Code);
                if (It == Translated[I].cend())
                    It = Translated[I].insert(Code, Fields[I].Translate(Code));
                AOut.Text(*It);
            }
            AOut.EndRow();
            ++Rows;
        }
    });
    return Rows;
}

// Water levels and samples: the borehole, then the columns as stored.
struct TChildColumn
{
    const char16_t *Column;
    bool IsDate;
};

qint64 WriteChildren(TDMBorehole &ADM, TCsvWriter &AOut, const QString &ATablename,
                     std::initializer_list<TChildColumn> AColumns, const std::optional<TZavBoreholeKey> &AOnly)
{
    QStringList Columns{QStringLiteral("LOCID"), QStringLiteral("PRJ_ID"), QStringLiteral("RECID")};
    for (const TChildColumn &C : AColumns)
        Columns.append(QString::fromUtf16(C.Column));
    QStringList Header = Columns;
    // The select list stays LOCID, PRJ_ID, RECID and so on, while the header becomes LOCID,
    // PRJ_ID, ANAME, RECID and so on. The row loop below writes in the header order: reader
    // columns 0 and 1, the name, column 2, then columns from 3 on.
    Header.insert(2, QStringLiteral("ANAME"));
    AOut.Header(Header);
    const QHash<QString, QString> Names = BoreholeNames(ADM, AOnly);
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select ") + Columns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" from ") + ATablename + BoreholeWhere(AOnly) +
                                            QStringLiteral(" order by LOCID, PRJ_ID, RECID"));
    qint64 Rows = 0;
    while (Reader.Next()) {
        AOut.Value(Reader.Value(0));
        AOut.Text(Reader.Text(1));
        // LOCID is turned into an int for NameKey. A LOCID that does not convert gives 0 and so,
        // most likely, an empty name.
        AOut.Text(Names.value(NameKey(Reader.Text(1), Reader.Value(0).toInt())));
        AOut.Value(Reader.Value(2));
        int I = 3;
        for (const TChildColumn &C : AColumns) {
            if (C.IsDate)
                AOut.DateTime(Reader.Value(I));
            else
                AOut.Value(Reader.Value(I));
            ++I;
        }
        AOut.EndRow();
        ++Rows;
    }
    return Rows;
}

} // namespace

QString ExportKindName(TZavExportKind AKind)
{
    return QString::fromUtf16(KindInfo(AKind).Name);
}

std::optional<TZavExportKind> ExportKindFromName(QStringView AName)
{
    for (const TKindInfo &K : Kinds) {
        // Exact and case-sensitive: "Layers" does not match "layers" and yields nullopt.
        if (AName == QStringView(K.Name))
            return K.Kind;
    }
    return std::nullopt;
}

QString ExportKindCaption(TZavExportKind AKind)
{
    return QString::fromUtf16(KindInfo(AKind).Caption);
}

qint64 WriteCsvExport(TDMBorehole &ADM, TZavExportKind AKind, const TZavCsvFormat &AFormat, QIODevice &AOut,
                      const std::optional<TZavBoreholeKey> &AOnly)
{
    TCsvWriter Out(AOut, AFormat);
    qint64 Rows = 0;
    switch (AKind) {
    case TZavExportKind::Boreholes:
        Rows = WriteBoreholes(ADM, Out, AOnly);
        break;
    case TZavExportKind::Layers:
        Rows = WriteLayers(ADM, Out, AOnly);
        break;
    case TZavExportKind::Waterlevels:
        Rows = WriteChildren(ADM, Out, ADM.S3GrundWTablename(),
                             {{u"GWDATUM", true}, {u"GW", false}, {u"GWF", false}, {u"GWS", false}, {u"GWV", false},
                              {u"GWR", false}, {u"GWZEIT", false}},
                             AOnly);
        break;
    case TZavExportKind::Samples:
        Rows = WriteChildren(ADM, Out, ADM.S3ProbenTablename(),
                             {{u"INVNAME", false}, {u"INVZBEG", false}, {u"INVZEND", false}}, AOnly);
        break;
    }
    // EndRow flushes only full blocks, so this call writes the last partial block. Without it the
    // output would be cut short.
    Out.Flush();
    return Rows;
}

qint64 ExportCsvFile(TDMBorehole &ADM, TZavExportKind AKind, const TZavCsvFormat &AFormat, const QString &APath,
                     const std::optional<TZavBoreholeKey> &AOnly)
{
    // Checked before the file is opened, so the catalogue is never opened for writing.
    CheckNotTheCatalogue(ADM, APath);
    TZavSafeFile F(APath);
    if (!F.Open())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht erstellt werden: %2").arg(APath, F.ErrorString()));
    qint64 Rows = 0;
    // Any EZavError from the mark, the rows or a flush is thrown again with the path in front.
    // Commit is reached only when all of them succeeded.
    try {
        // The byte order mark tells spreadsheets that the file is UTF-8.
        if (F.Device().write("\xEF\xBB\xBF", 3) != 3)
            throw EZavError(QStringLiteral("Schreibfehler: %1").arg(ZavFileErrorText(F.Device().errorString())));
        Rows = WriteCsvExport(ADM, AKind, AFormat, F.Device(), AOnly);
    } catch (const EZavError &E) {
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, E.Message()));
    }
    if (!F.Commit())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, F.ErrorString()));
    return Rows;
}
