/*
 * Copies a borehole catalogue out of an Access file into a SQLite catalogue at ATarget.
 * ImportAccessCatalogue refuses a source that is the target itself or not an Access file, opens
 * it, and demands the four core tables before any writing starts. CopyIntoDraft then fills a draft
 * beside the target inside one transaction, table by table and row by row, and only after that
 * commits does the draft replace the target. ChooseAccessTables decides beforehand which source
 * table feeds each schema table. Errors from reading the source get NothingTaken appended; errors
 * while copying go through RaiseAsTargetFailure.
 */
#include "AccessImport.h"

#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "ZavAccessFile.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <memory>

namespace {

// The source's spelling of a schema table: its own name or with the prefix, either case.
QString SourceName(const QStringList &ASourceTables, const QString &ASchemaTable)
{
    // The plain name is tried before the prefixed one, in either case.
    for (const QString &Candidate : {ASchemaTable, GEODIN_Prefix + ASchemaTable}) {
        for (const QString &Name : ASourceTables) {
            if (Name.compare(Candidate, Qt::CaseInsensitive) == 0)
                return Name;
        }
    }
    // An empty result means the source lacks the table under both spellings.
    return QString();
}

// What the reader refuses (a damaged file above all) stops the take-over before anything
// is in place; the message says so.
const QString NothingTaken = QStringLiteral(" Es wurde nichts übernommen.");

// Runs ARead and returns its result. An EDatabaseError is rethrown with a full stop added if
// missing and NothingTaken appended. For example, "Datei beschädigt" becomes "Datei beschädigt. Es
// wurde nichts übernommen."
template <typename TRead>
auto ReadSource(TRead ARead)
{
    try {
        return ARead();
    } catch (const EDatabaseError &E) {
        throw E.Reworded(E.Message() + (E.Message().endsWith(u'.') ? QString() : QStringLiteral(".")) + NothingTaken);
    }
}

TAccessImportReport CopyIntoDraft(const TZavAccessFile &Source, const QStringList &SourceTables, const QString &ASource,
                                  const QString &ATarget, const TAccessImportProgress &AProgress);

} // namespace

TAccessTableChoice ChooseAccessTables(const QString &ASource, const QStringList &ASourceTables,
                                      const QStringList &ASchemaTables)
{
    TAccessTableChoice Choice;
    QStringList Used;
    for (const QString &Schema : ASchemaTables) {
        QString Plain;
        QString Prefixed;
        for (const QString &Name : ASourceTables) {
            // Both names are compared case-insensitively against each schema table.
            if (Name.compare(Schema, Qt::CaseInsensitive) == 0)
                Plain = Name;
            else if (Name.compare(GEODIN_Prefix + Schema, Qt::CaseInsensitive) == 0)
                Prefixed = Name;
        }
        // Taking one would silently drop the other's rows; refused as the catalogue copy refuses it.
        if (!Plain.isEmpty() && !Prefixed.isEmpty())
            throw EDatabaseError(QStringLiteral("<%1> enthält die Tabelle %2 zweimal (%3 und %4); es ist unklar, "
                                                "welche übernommen werden soll")
                                     .arg(ASource, Schema, Plain, Prefixed));
        // The plain name wins when only one exists. A schema table with neither spelling stays out
        // of Taken.
        const QString Name = Plain.isEmpty() ? Prefixed : Plain;
        if (!Name.isEmpty()) {
            Choice.Taken.append({Schema, Name});
            Used.append(Name);
        }
    }
    // Every source table not taken into a schema table is reported as left out, unless it belongs
    // to Access.
    for (const QString &Name : ASourceTables) {
        // Access's own bookkeeping (the reader drops the flagged system tables; one such as a
        // leftover MSysCompactErrors may remain) holds no user data: not worth a warning.
        if (Used.contains(Name) || Name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
            continue;
        Choice.LeftOut.append(Name);
    }
    return Choice;
}

TAccessImportReport ImportAccessCatalogue(const QString &ASource, const QString &ATarget,
                                          const TAccessImportProgress &AProgress)
{
    // Absolute paths are compared, so a relative and an absolute spelling of the same file are
    // both refused.
    if (QFileInfo(ASource).absoluteFilePath() == QFileInfo(ATarget).absoluteFilePath())
        throw EDatabaseError(QStringLiteral("Quelle und Ziel sind dieselbe Datei <%1>").arg(ASource));
    if (!TZavAccessFile::IsAccessFile(ASource))
        throw EDatabaseError(QStringLiteral("Die Datei <%1> ist keine Access-Datei").arg(ASource));
    const std::unique_ptr<TZavAccessFile> Opened =
        ReadSource([&ASource] { return std::make_unique<TZavAccessFile>(ASource); });
    const TZavAccessFile &Source = *Opened;
    const QStringList SourceTables = Source.TableNames();
    QStringList Missing;
    // Only these four tables are required; every other schema table may be absent from the source.
    for (const QString &Used : {S3StammTable, S3SchichtTable, S3GrundWTable, S3ProbenTable}) {
        if (SourceName(SourceTables, Used).isEmpty())
            Missing.append(Used);
    }
    // One missing table gets the singular message, several get the plural with their names joined.
    if (Missing.size() == 1)
        throw EDatabaseError(
            QStringLiteral("<%1> ist kein Bohrungskatalog: es fehlt die Tabelle %2").arg(ASource, Missing.constFirst()));
    if (!Missing.isEmpty())
        throw EDatabaseError(QStringLiteral("<%1> ist kein Bohrungskatalog: es fehlen die Tabellen %2")
                                 .arg(ASource, Missing.join(QStringLiteral(", "))));

    try {
        return CopyIntoDraft(Source, SourceTables, ASource, ATarget, AProgress);
    } catch (const EDatabaseError &E) {
        RaiseAsTargetFailure(E, ATarget);
    }
}

namespace {

TAccessImportReport CopyIntoDraft(const TZavAccessFile &Source, const QStringList &SourceTables, const QString &ASource,
                                  const QString &ATarget, const TAccessImportProgress &AProgress)
{
    // Written beside the target, put in its place at the end.
    TZavDatabaseDraft Draft(ATarget);

    TAccessImportReport Report;
    {
        TZavConnection Target;
        Target.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Draft.Path());
        Target.Open();
        TZavTransaction Transaction(Target);
        // The schema tables are read from the draft itself, and their order sets the copying order
        // and the progress total.
        const QStringList SchemaTables = Target.GetTableNames();
        // Decided before any row is copied; a refusal takes the draft with it.
        const TAccessTableChoice Choice = ChooseAccessTables(ASource, SourceTables, SchemaTables);
        Report.SkippedTables = Choice.LeftOut;
        QHash<QString, QString> SourceOf;
        for (const auto &[Schema, Name] : Choice.Taken)
            SourceOf.insert(Schema, Name);
        // Counts schema tables handled, including those without a source, so Done reaches
        // SchemaTables.size() by the end.
        int Done = 0;
        for (const QString &Schema : SchemaTables) {
            const QString Name = SourceOf.value(Schema);
            if (Name.isEmpty()) {
                ++Done;
                continue;
            }
            // A progress callback returning false cancels by throwing, so neither the transaction
            // nor Draft.Commit below is reached.
            if (AProgress && !AProgress(Name, Done, int(SchemaTables.size())))
                throw EDatabaseError(QStringLiteral("Die Übernahme von <%1> wurde abgebrochen").arg(ASource));
            // The data module finds the tables under the names the source used.
            if (Name.compare(Schema, Qt::CaseInsensitive) != 0)
                Target.ExecRaw(QStringLiteral("ALTER TABLE %1 RENAME TO \"%2\"").arg(Schema, Name));

            QStringList TargetColumns;
            {
                // Column 1 of SQLite's table_info result is the column name.
                QSqlQuery Info(Target.Database());
                Info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(Name));
                while (Info.next())
                    TargetColumns.append(Info.value(1).toString());
            }
            const TZavAccessFile::TTable Table = ReadSource([&] { return Source.ReadTable(Name); });
            QList<int> SourceIndex; // per copied column, its position in the source row
            QStringList Copied;
            QStringList Unknown;
            for (int I = 0; I < Table.Columns.size(); ++I) {
                QString Known;
                // Matched case-insensitively; the INSERT uses the target's spelling.
                for (const QString &C : std::as_const(TargetColumns)) {
                    if (C.compare(Table.Columns[I], Qt::CaseInsensitive) == 0)
                        Known = C;
                }
                if (Known.isEmpty()) {
                    Unknown.append(Table.Columns[I]);
                    continue;
                }
                SourceIndex.append(I);
                Copied.append(Known);
            }
            // A column of the user's own is left out with a note. But an unknown column
            // where a known one is missing is most likely that column under a damaged name:
            // leaving it out would empty the column for every borehole.
            QStringList Missing;
            for (const QString &C : std::as_const(TargetColumns)) {
                if (!Copied.contains(C))
                    Missing.append(C);
            }
            // Unknown columns alone are only noted, and missing columns alone are left unfilled.
            // Both together refuse the import: a source with XCORD but no XCOORD stops here.
            if (!Unknown.isEmpty() && !Missing.isEmpty()) {
                const auto Quoted = [](const QStringList &ANames) {
                    return u'„' + ANames.join(QStringLiteral("“, „")) + u'“';
                };
                throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> ist beschädigt oder passt nicht zum "
                                                    "Bohrungskatalog: der Tabelle „%2“ fehlen die Spalten %3, dafür hat "
                                                    "sie die unbekannten Spalten %4.")
                                         .arg(ASource, Name, Quoted(Missing), Quoted(Unknown))
                                     + NothingTaken);
            }
            for (const QString &C : std::as_const(Unknown))
                Report.SkippedColumns.append(Name + u'.' + C);
            // Positional names :P0, :P1, … in the same order as SourceIndex and Copied.
            QStringList Params;
            for (int I = 0; I < Copied.size(); ++I)
                Params.append(QStringLiteral(":P%1").arg(I));
            const QString Statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(Name, Copied.join(u','), Params.join(u','));
            // An exact-case lookup that gives -1 when the column is absent; Id then shows "NULL"
            // in messages.
            const int LocIDAt = int(Table.Columns.indexOf(QStringLiteral("LOCID")));
            const int RecIDAt = int(Table.Columns.indexOf(QStringLiteral("RECID")));
            TZavQuery Insert(Target);
            for (const QList<QVariant> &Row : Table.Rows) {
                Insert.SetSQL(Statement);
                for (int I = 0; I < SourceIndex.size(); ++I) {
                    const QVariant &V = Row[SourceIndex[I]];
                    TZavParam &P = Insert.ParamByName(QStringLiteral("P%1").arg(I));
                    // A null value clears the parameter, strings go in as strings, and every other
                    // value as it is.
                    if (V.isNull())
                        P.Clear();
                    else if (V.typeId() == QMetaType::QString)
                        P.SetAsString(V.toString());
                    else
                        P.SetValue(V);
                }
                try {
                    Insert.ExecSQL();
                } catch (const EDatabaseError &E) {
                    auto Id = [&Row](int AAt) {
                        return AAt < 0 || Row[AAt].isNull() ? QStringLiteral("NULL") : Row[AAt].toString();
                    };
                    // A refused value with a known column is reported with table, LOCID, RECID,
                    // column, value and reason.
                    if (E.Kind() == EDatabaseError::ekValueRefused && !E.Column().isEmpty())
                        throw E.Reworded(QStringLiteral("Tabelle %1, LOCID %2, RECID %3, Spalte %4: der Wert „%5“ passt "
                                                        "nicht in den Bohrungskatalog (%6)")
                                             .arg(Name, Id(LocIDAt), Id(RecIDAt), E.Column(), ShownValue(E.Value()),
                                                  E.Reason()));
                    // Error kinds other than these two are rethrown unchanged.
                    if (E.Kind() != EDatabaseError::ekOther && E.Kind() != EDatabaseError::ekValueRefused)
                        throw;
                    throw E.Reworded(QStringLiteral("Tabelle %1, LOCID %2, RECID %3: die Zeile passt nicht in den "
                                                    "Bohrungskatalog (%4)")
                                         .arg(Name, Id(LocIDAt), Id(RecIDAt), E.Message()));
                }
            }
            // The report records, per table, the number of rows read from the source, all of them
            // inserted by now.
            Report.Rows.append({Name, int(Table.Rows.size())});
            ++Done;
        }
        // One last call with an empty name and Done equal to the total, so the user can still
        // cancel before commit.
        if (AProgress && !AProgress(QString(), Done, int(SchemaTables.size())))
            throw EDatabaseError(QStringLiteral("Die Übernahme von <%1> wurde abgebrochen").arg(ASource));
        // The transaction is committed and the connection closed before the draft is put in the
        // target's place.
        Transaction.Commit();
        Target.Close();
    }
    // The user agreed to replace an existing target; only now does it go.
    Draft.Commit();
    return Report;
}

} // namespace
