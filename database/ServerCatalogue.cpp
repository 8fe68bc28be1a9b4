#include "ServerCatalogue.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The same UTF-16 count as the file's check: code points, plus one more for each one
// outside the Basic Multilingual Plane.
QString Utf16LengthCheck(const QString &AColumn, const QString &ASize)
{
    // regexp_replace deletes every character inside the Basic Multilingual Plane and keeps the
    // rest; for a value of "a" plus one emoji, char_length gives 2 and the remainder gives 1, so 3
    // units are compared with ASize.
    return QStringLiteral("CHECK (char_length(%1) + char_length(regexp_replace(%1, '[^\\U00010000-\\U0010FFFF]', '', 'g')) <= %2)")
        .arg(AColumn, ASize);
}

// ALineNo is the 1-based line of the file schema and appears only in error messages.
QString ConvertLine(const QString &ALine, int ALineNo)
{
    const QString Trimmed = ALine.trimmed();
    if (Trimmed.isEmpty() || Trimmed.startsWith(QStringLiteral("--")))
        return ALine;
    if (Trimmed.startsWith(QStringLiteral("PRAGMA"), Qt::CaseInsensitive))
        return QString();
    if (Trimmed.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
        return ALine;
    // Only this exact closing line is recognised; any other spelling of STRICT falls through and
    // fails the column pattern below.
    if (Trimmed == u") STRICT;")
        return QStringLiteral(");");

    // The index name is quoted so that PostgreSQL keeps its case instead of folding it to lower
    // case; matching the trimmed line drops any indentation.
    static const QRegularExpression Index(
        QStringLiteral(R"(^CREATE (UNIQUE )?INDEX (\w+) ON (\w+) \(([\w, ]+)\);$)"));
    if (const auto M = Index.match(Trimmed); M.hasMatch())
        return QStringLiteral("CREATE %1INDEX \"%2\" ON %3 (%4);").arg(M.captured(1), M.captured(2), M.captured(3), M.captured(4));

    // One column: NAME TYPE [DEFAULT n] [CHECK (...)] [,]
    static const QRegularExpression Column(QStringLiteral(R"(^(\s*)(\w+) (TEXT|INTEGER|REAL|BLOB)( DEFAULT -?\d+)?(?: CHECK \((.*)\))?(,?)$)"));
    // Matched against the untrimmed line so that the indentation in group 1 is kept in the output.
    const auto M = Column.match(ALine);
    if (!M.hasMatch())
        throw EDatabaseError(QStringLiteral("Zeile %1 des Datenbankschemas ist nicht umsetzbar: %2").arg(ALineNo).arg(ALine));
    const QString Indent = M.captured(1);
    const QString Name = M.captured(2);
    const QString Type = M.captured(3);
    const QString Default = M.captured(4);
    const QString Check = M.captured(5);
    const QString Comma = M.captured(6);
    QString Result;
    if (Type == u"TEXT") {
        // A size is accepted only when the check names this same column: "length(CAST(Site AS
        // BLOB)) / 2 <= 40" becomes "Site varchar(40)" followed by the UTF-16 check with the limit
        // 40.
        static const QRegularExpression Size(QStringLiteral(R"(^length\(CAST\((\w+) AS BLOB\)\) / 2 <= (\d+)$)"));
        const auto S = Size.match(Check);
        if (Check.isEmpty())
            Result = Name + QStringLiteral(" text");
        else if (S.hasMatch() && S.captured(1) == Name)
            Result = QStringLiteral("%1 varchar(%2) %3").arg(Name, S.captured(2), Utf16LengthCheck(Name, S.captured(2)));
        else
            throw EDatabaseError(QStringLiteral("Zeile %1 des Datenbankschemas: unbekannte Prüfung %2").arg(ALineNo).arg(Check));
    } else if (Type == u"INTEGER") {
        // The range must match the text exactly: "Depth BETWEEN -32768 AND 32767" gives smallint,
        // while any other range, or no check at all, throws.
        if (Check == QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(Name))
            Result = Name + QStringLiteral(" smallint");
        else if (Check == QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(Name))
            Result = Name + QStringLiteral(" integer");
        else
            throw EDatabaseError(QStringLiteral("Zeile %1 des Datenbankschemas: unbekannter Zahlenbereich %2").arg(ALineNo).arg(Check));
        // The captured default keeps its leading space, so " DEFAULT 0" follows the type directly.
        Result += Default;
    } else if (Type == u"REAL") {
        if (!Check.isEmpty())
            throw EDatabaseError(QStringLiteral("Zeile %1 des Datenbankschemas: unbekannte Prüfung %2").arg(ALineNo).arg(Check));
        Result = Name + QStringLiteral(" double precision");
    } else {
        Result = Name + QStringLiteral(" bytea");
    }
    // The trailing comma is carried over so that the column list stays separated as in the file.
    return Indent + Result + Comma;
}

} // namespace

QString ServerSchemaFromFileSchema(const QString &AFileSchema)
{
    QStringList Out{QStringLiteral("-- Schema of the Zavrex borehole catalogue on a PostgreSQL server, made at build time"),
                    QStringLiteral("-- from the file schema: the same tables, columns, limits and index names."),
                    QStringLiteral("-- Text sizes count UTF-16 code units as the file does; date-times are days since"),
                    QStringLiteral("-- 1899-12-30 in double precision, as in the file.")};
    const QStringList Lines = AFileSchema.split(u'\n');
    bool Header = true; // the file's own opening comment speaks of SQLite
    for (int I = 0; I < Lines.size(); ++I) {
        QString Line = Lines[I];
        // Files with CRLF line ends leave a carriage return after splitting on '\n'.
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        const QString Trimmed = Line.trimmed();
        if (Header && (Trimmed.isEmpty() || Trimmed.startsWith(QStringLiteral("--")) || Trimmed.startsWith(QStringLiteral("PRAGMA"))))
            continue;
        Header = false;
        Out.append(ConvertLine(Line, I + 1));
    }
    return Out.join(u'\n');
}

QString BuiltinServerSchema()
{
    QFile Resource(QStringLiteral(":/SchemaPostgreSQL"));
    if (!Resource.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(Resource.readAll());
}

QStringList ExistingCatalogueTables(TZavConnection &AConnection, const QString &ASchema)
{
    // The table names come from the schema's own CREATE TABLE lines, so the result keeps their
    // order and spelling.
    static const QRegularExpression Table(QStringLiteral(R"(CREATE TABLE (\w+))"));
    const QStringList Existing = AConnection.GetTableNames();
    QStringList Result;
    for (auto It = Table.globalMatch(ASchema); It.hasNext();) {
        const QString Name = It.next().captured(1);
        // Compared without case because PostgreSQL folds unquoted names to lower case.
        if (Existing.contains(Name, Qt::CaseInsensitive))
            Result.append(Name);
    }
    return Result;
}

void CreateServerCatalogue(TZavConnection &AConnection)
{
    if (!AConnection.IsServer())
        throw EDatabaseError(QStringLiteral("Ein Serverkatalog kann nur auf einem PostgreSQL-Server angelegt werden"));
    const QString Schema = BuiltinServerSchema();
    if (Schema.isEmpty())
        throw EDatabaseError(QStringLiteral("Das Datenbankschema für den Server fehlt im Programm"));
    // This check runs before the transaction begins, so a refused database is left untouched.
    const QStringList Existing = ExistingCatalogueTables(AConnection, Schema);
    if (!Existing.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Datenbank <%1> enthält schon Tabellen eines Bohrungskatalogs (%2); "
                                            "es wurde nichts angelegt")
                                 .arg(AConnection.DatabasePath(), Existing.join(QStringLiteral(", "))));
    // Commit is reached only after the whole script has run; an exception from ExecScript skips
    // it.
    TZavTransaction Transaction(AConnection);
    AConnection.ExecScript(Schema);
    Transaction.Commit();
}
