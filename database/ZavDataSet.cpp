/*
 * Runs a query once and keeps all its rows in memory as one flat, row-major list of values, with
 * an optional row id per row, so the cursor only moves a record number. TZavField is a handle on
 * one column of the current row: it reads through CurrentValue and writes through SetFieldValue.
 * The usual order is Open, then Edit or Append, field writes and Post or Cancel. Moving the cursor
 * posts a pending edit first. Post writes only the modified columns back to the one table the rows
 * came from. Each data set registers with its connection, so the connection can close it.
 */
#include "ZavDataSet.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDateTime.h"
#include "ZavNumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>

namespace {

// Only a QString-typed variant counts as text; numbers, byte arrays and other null types do not.
// Callers test isNull first, so a null QString never reaches the text branches.
bool IsTextValue(const QVariant &AValue)
{
    return AValue.typeId() == QMetaType::QString;
}

// A shared null that CurrentValue can return by reference when the data set holds no row.
const QVariant NullValue;

} // namespace

// ---------------------------------------------------------------------------------------
// TZavField

TZavField::TZavField(TZavDataSet &ADataSet, int AIndex, const QString &AFieldName)
    : FDataSet(ADataSet)
    , FIndex(AIndex)
    , FFieldName(AFieldName)
{
}

QVariant TZavField::Value() const
{
    return FDataSet.CurrentValue(FIndex);
}

bool TZavField::IsNull() const
{
    return FDataSet.CurrentValue(FIndex).isNull();
}

QString TZavField::AsString() const
{
    const QVariant &V = FDataSet.CurrentValue(FIndex);
    if (V.isNull())
        return QString();
    // Doubles go through GeneralNumber, and blobs are decoded as UTF-8 rather than left to
    // QVariant's own conversion.
    switch (V.typeId()) {
    case QMetaType::Double:
        return GeneralNumber(V.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(V.toByteArray());
    default:
        return V.toString();
    }
}

double TZavField::AsFloat() const
{
    const QVariant &V = FDataSet.CurrentValue(FIndex);
    if (V.isNull())
        return 0;
    if (IsTextValue(V)) {
        bool Ok = false;
        const double D = V.toString().trimmed().toDouble(&Ok);
        if (!Ok)
            throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert (Feld %2)").arg(V.toString(), FFieldName));
        return D;
    }
    return V.toDouble();
}

int TZavField::AsInteger() const
{
    const QVariant &V = FDataSet.CurrentValue(FIndex);
    if (V.isNull())
        return 0;
    // Doubles round half away from zero: 2.5 gives 3, -2.5 gives -3.
    if (V.typeId() == QMetaType::Double)
        return int(std::llround(V.toDouble()));
    if (IsTextValue(V)) {
        bool Ok = false;
        // toInt takes no decimal part, so the text "2.0" raises here even though the double 2.0
        // would pass.
        const int I = V.toString().trimmed().toInt(&Ok);
        if (!Ok)
            throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Integerwert (Feld %2)").arg(V.toString(), FFieldName));
        return I;
    }
    return int(V.toLongLong());
}

double TZavField::AsDateTime() const
{
    const QVariant &V = FDataSet.CurrentValue(FIndex);
    if (V.isNull())
        return 0;
    // Text is tried as an ISO date-time, then as an ISO date at midnight, and last as a plain
    // number of days. Only text that fits none of the three raises.
    if (IsTextValue(V)) {
        const QString Text = V.toString().trimmed();
        const QDateTime DT = QDateTime::fromString(Text, Qt::ISODate);
        if (DT.isValid())
            return ZavDateTimeToDays(DT);
        const QDate D = QDate::fromString(Text, Qt::ISODate);
        if (D.isValid())
            return ZavDateTimeToDays(QDateTime(D, QTime(0, 0)));
        bool Ok = false;
        const double Days = Text.toDouble(&Ok);
        if (!Ok)
            throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Datumswert (Feld %2)").arg(Text, FFieldName));
        return Days;
    }
    return V.toDouble();
}

void TZavField::SetValue(const QVariant &AValue)
{
    FDataSet.SetFieldValue(FIndex, AValue);
}

void TZavField::Clear()
{
    FDataSet.SetFieldValue(FIndex, QVariant());
}

// ---------------------------------------------------------------------------------------
// TZavDataSet

TZavDataSet::TZavDataSet(TZavConnection &AConnection)
    : FConnection(AConnection)
{
    // Registering lets the connection's Close close this set. The destructor unregisters, so the
    // connection keeps no dangling pointer.
    FConnection.RegisterDataSet(this);
}

TZavDataSet::~TZavDataSet()
{
    FConnection.UnregisterDataSet(this);
}

void TZavDataSet::Open()
{
    // An active set is not re-read; the caller must Close it first to get fresh rows.
    if (Active())
        return;
    TZavRows Rows = DoOpen();
    const int Count = int(Rows.FieldNames.size());
    FFields.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        FFields.push_back(std::make_unique<TZavField>(*this, I, Rows.FieldNames[I]));
        const QString Key = Rows.FieldNames[I].toUpper();
        // For example, fields "Id" and "ID" both map to key "ID" at index 0, so the second is
        // reachable only through Fields(1).
        if (!FFieldIndex.contains(Key)) // the first of equal names wins
            FFieldIndex.insert(Key, I);
    }
    FValues = std::move(Rows.Values);
    FRowIds = std::move(Rows.RowIds);
    // 3 fields and 12 values give 4 rows. A result without fields has no rows.
    FRowCount = Count == 0 ? 0 : int(FValues.size() / Count);
    FEditTable = Rows.Table;
    FState = dsBrowse;
    FRecNo = 0;
    FBof = true;
    FEof = FRowCount == 0;
    if (AfterOpen)
        AfterOpen(*this);
}

void TZavDataSet::Close()
{
    // A pending edit is dropped without posting. FColumns is cleared so that the next Open reads
    // the column info again.
    FState = dsInactive;
    FFields.clear();
    FFieldIndex.clear();
    FValues.clear();
    FRowIds.clear();
    FRowCount = 0;
    FRecNo = 0;
    FBof = FEof = true;
    FEditTable.clear();
    FColumns.clear();
    FBuffer.clear();
    FModified.clear();
}

void TZavDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Die Datenmenge ist geschlossen"));
}

void TZavDataSet::CheckBrowseMode()
{
    CheckActive();
    // A failed Post raises here, before the cursor has moved.
    if (FState == dsEdit || FState == dsInsert)
        Post();
}

void TZavDataSet::First()
{
    CheckBrowseMode();
    FRecNo = 0;
    FBof = true;
    FEof = FRowCount == 0;
}

void TZavDataSet::Next()
{
    CheckBrowseMode();
    // On the last row the cursor stays put and only Eof is set. With 2 rows: RecNo goes 0 to 1,
    // and the next call sets Eof with RecNo still 1.
    if (FRecNo + 1 < FRowCount) {
        ++FRecNo;
        FBof = false;
    } else {
        FEof = true;
    }
}

void TZavDataSet::Last()
{
    CheckBrowseMode();
    // Eof is set even when there is a row, so a loop that tests Eof ends right after Last.
    FRecNo = FRowCount > 0 ? FRowCount - 1 : 0;
    FBof = FRowCount == 0;
    FEof = true;
}

int TZavDataSet::CheckFieldIndex(int AIndex) const
{
    CheckActive();
    if (AIndex < 0 || AIndex >= int(FFields.size()))
        throw EDatabaseError(QStringLiteral("Feldindex %1 außerhalb des gültigen Bereichs").arg(AIndex));
    return AIndex;
}

TZavField &TZavDataSet::Fields(int AIndex)
{
    return *FFields[size_t(CheckFieldIndex(AIndex))];
}

TZavField *TZavDataSet::FindField(const QString &AFieldName)
{
    // FindField does not check Active; on a closed set the index is empty, so it yields nullptr.
    const auto It = FFieldIndex.constFind(AFieldName.toUpper());
    return It == FFieldIndex.constEnd() ? nullptr : FFields[size_t(*It)].get();
}

TZavField &TZavDataSet::FieldByName(const QString &AFieldName)
{
    CheckActive();
    TZavField *Field = FindField(AFieldName);
    if (!Field)
        throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(AFieldName));
    return *Field;
}

const QVariant &TZavDataSet::CurrentValue(int AIndex) const
{
    CheckFieldIndex(AIndex);
    // While editing, fields read the buffer, so edited values show before Post.
    if (FState == dsEdit || FState == dsInsert)
        return FBuffer[AIndex];
    if (FRowCount == 0)
        return NullValue;
    // Row-major: with 5 fields, field 3 of row 2 sits at 2*5+3 = 13.
    return FValues[qsizetype(FRecNo) * FFields.size() + AIndex];
}

void TZavDataSet::CheckEditable()
{
    CheckActive();
    // FEditTable is empty when the rows did not come from one table.
    if (FEditTable.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Datenmenge kann nicht geändert werden (keine einzelne Tabelle)"));
    if (!FColumns.isEmpty() || FFields.empty())
        return;
    // Column types decide how text given for a column converts, and what a column takes.
    for (const auto &Field : FFields)
        FColumns.append(FConnection.ColumnInfo(FEditTable, Field->FieldName()));
}

void TZavDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckEditable();
    if (FRowCount == 0)
        throw EDatabaseError(QStringLiteral("Keine aktuelle Zeile zum Bearbeiten"));
    const qsizetype N = qsizetype(FFields.size());
    // Edit copies the current row into the buffer with nothing marked modified. Calling Edit again
    // while editing keeps the buffer as it is.
    FBuffer = FValues.mid(qsizetype(FRecNo) * N, N);
    FModified = QList<bool>(N, false);
    FState = dsEdit;
}

void TZavDataSet::Append()
{
    // Any pending edit is posted first. The new buffer holds only nulls.
    CheckBrowseMode();
    CheckEditable();
    const qsizetype N = qsizetype(FFields.size());
    FBuffer = QList<QVariant>(N);
    FModified = QList<bool>(N, false);
    FState = dsInsert;
}

QVariant TZavDataSet::ConvertForColumn(int AIndex, const QVariant &AValue) const
{
    // Non-text values pass unchanged; only typed text is converted.
    if (AValue.isNull())
        return QVariant();
    if (!IsTextValue(AValue))
        return AValue;
    const TZavColumnKind A = FColumns[AIndex].Kind;
    if (A == TZavColumnKind::Text || A == TZavColumnKind::Blob) // QtSql would bind a null QString as NULL
        return AValue.toString().isNull() ? QVariant(QStringLiteral("")) : AValue;
    // Typed text reads as the pages read it; empty text clears, as Delphi's numeric fields did.
    const QString Text = AValue.toString();
    if (Text.isEmpty())
        return QVariant();
    // For numeric columns: empty text gives NULL, a value read from the text is returned (an
    // integer column's as qlonglong), and anything else is refused with the reader's reason or the
    // column's own.
    const TZavTyped Typed = A == TZavColumnKind::Integer ? ReadTypedInteger(Text) : ReadTypedNumber(Text);
    if (Typed.IsEmpty())
        return QVariant();
    if (Typed.IsValue())
        return A == TZavColumnKind::Integer ? QVariant(qlonglong(Typed.Value.toInt())) : Typed.Value;
    throw EDatabaseError::ValueRefused(FColumns[AIndex].Table, FColumns[AIndex].Column, AValue,
                                       Typed.IsRefused() ? Typed.Reason : TZavConnection::ValueReason(FColumns[AIndex]));
}

void TZavDataSet::SetFieldValue(int AIndex, const QVariant &AValue)
{
    CheckFieldIndex(AIndex);
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Die Datenmenge ist nicht im Bearbeitungsmodus"));
    // Both the conversion and the check may raise before the buffer changes.
    const QVariant Value = ConvertForColumn(AIndex, AValue);
    // Refused here, the field keeps its value and the row can still be posted.
    FConnection.CheckColumnValue(FColumns[AIndex], Value);
    FBuffer[AIndex] = Value;
    FModified[AIndex] = true;
}

// Stores the value without text conversion, after the column check only. A null of any type is
// stored untyped.
void TZavDataSet::SetFieldStored(int AIndex, const QVariant &AValue)
{
    CheckFieldIndex(AIndex);
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Die Datenmenge ist nicht im Bearbeitungsmodus"));
    FConnection.CheckColumnValue(FColumns[AIndex], AValue);
    FBuffer[AIndex] = AValue.isNull() ? QVariant() : AValue;
    FModified[AIndex] = true;
}

void TZavDataSet::SetFieldValue(const QString &AFieldName, const QVariant &AValue)
{
    SetFieldValue(FieldByName(AFieldName).Index(), AValue);
}

void TZavDataSet::SetFieldNull(const QString &AFieldName)
{
    SetFieldValue(FieldByName(AFieldName).Index(), QVariant());
}

void TZavDataSet::SetKeyFields(const QStringList &AFields)
{
    // The names are resolved only at Post, by FieldByName, so an unknown name raises there.
    FKeyFields = AFields;
}

void TZavDataSet::Post(bool AOverwrite)
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    const qsizetype N = qsizetype(FFields.size());
    QStringList Columns;
    QList<QVariant> Values;
    // Only modified columns are written; the SET placeholders come first in the bind order.
    for (qsizetype I = 0; I < N; ++I) {
        if (FModified[I]) {
            Columns.append(FFields[size_t(I)]->FieldName());
            Values.append(FBuffer[I]);
        }
    }
    const TZavEngine Engine = FConnection.Engine();
    auto Quote = [Engine](const QString &AName) { return QuoteIdentifier(AName, Engine); };
    for (QString &Column : Columns)
        Column = Quote(Column);
    QString Statement;
    QString KeyWhere; // with FKeyFields: the row by its key as read
    QList<QVariant> KeyValues;
    // Keyed only when editing with key fields and at least one modified column.
    const bool Keyed = FState == dsEdit && !FKeyFields.isEmpty() && !Columns.isEmpty();
    if (Keyed) {
        for (const QString &Key : FKeyFields) {
            const int At = FieldByName(Key).Index();
            KeyWhere += QStringLiteral("%1%2 %3 ?")
                            .arg(KeyWhere.isEmpty() ? QString() : QStringLiteral(" AND "), Quote(FFields[size_t(At)]->FieldName()),
                                 NullSafeEqual(Engine));
            // Key values come from the row as read, not from the buffer, so a changed key column
            // still finds the row.
            KeyValues.append(FValues[qsizetype(FRecNo) * N + At]);
        }
        // A row is one of another user's changes only in the columns written here. A
        // server's ctid changes with every update of the row, so there the key alone
        // finds it; SQLite's rowid stays and tells a row deleted and stored anew.
        QString Where;
        if (Engine != TZavEngine::PostgreSQL) {
            Where = RowIdColumn(Engine) + QStringLiteral("=? AND ");
            // The binds follow the order of the "?" marks: SET values first, then the rowid, then
            // the key values, then the old values of the written columns.
            Values.append(FRowIds[FRecNo]);
        }
        Where += KeyWhere;
        Values.append(KeyValues);
        // With AOverwrite the row is found by rowid and key alone, so another user's change to the
        // same columns is overwritten.
        if (!AOverwrite) {
            for (qsizetype I = 0; I < N; ++I) {
                if (!FModified[I])
                    continue;
                Where += QStringLiteral(" AND %1 %2 ?").arg(Quote(FFields[size_t(I)]->FieldName()), NullSafeEqual(Engine));
                Values.append(FValues[qsizetype(FRecNo) * N + I]);
            }
        }
        Statement = QStringLiteral("UPDATE %1 SET %2=? WHERE %3")
                        .arg(Quote(FEditTable), Columns.join(QStringLiteral("=?, ")), Where);
    } else if (FState == dsEdit) {
        // With no modified column no statement runs, and the buffer is copied back unchanged.
        if (!Columns.isEmpty()) {
            // Rowids of a table without key are reused after deletes and renumbered by
            // VACUUM; another program may have done either since the rows were read. The
            // row must still hold every value as read, or the update finds nothing.
            // A server's ctid changes with every update of the row, so there a row
            // changed since it was read is not found either.
            QString Where = RowIdColumn(Engine) + QStringLiteral("=?");
            Values.append(FRowIds[FRecNo]);
            for (qsizetype I = 0; I < N; ++I) {
                Where += QStringLiteral(" AND %1 %2 ?").arg(Quote(FFields[size_t(I)]->FieldName()), NullSafeEqual(Engine));
                Values.append(FValues[qsizetype(FRecNo) * N + I]);
            }
            Statement = QStringLiteral("UPDATE %1 SET %2=? WHERE %3")
                            .arg(Quote(FEditTable), Columns.join(QStringLiteral("=?, ")), Where);
        }
    } else if (Columns.isEmpty()) {
        // An insert with no field set lets every column take its default.
        Statement = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quote(FEditTable));
    } else {
        QStringList Marks(Columns.size(), QStringLiteral("?"));
        Statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(Quote(FEditTable), Columns.join(u','), Marks.join(u','));
    }
    // A server names the row's new address itself: an update moves the row too.
    const bool Returning = Engine == TZavEngine::PostgreSQL && !Statement.isEmpty();
    if (Returning)
        Statement += QStringLiteral(" RETURNING ctid");
    QVariant NewRowId;
    // A keyed update that meets the key twice is undone.
    std::optional<TZavTransaction> Transaction;
    // The guard's destructor rolls back when Post throws below, so an update that matched two rows
    // is undone. A guard made inside a running transaction joins it instead.
    if (Keyed)
        Transaction.emplace(FConnection);
    QSqlQuery Query(FConnection.Database());
    if (!Statement.isEmpty()) {
        if (!Query.prepare(Statement))
            FConnection.RaiseEngineError(Query.lastError(), Statement);
        for (const QVariant &V : std::as_const(Values))
            Query.addBindValue(V);
        if (!Query.exec())
            FConnection.RaiseEngineError(Query.lastError(), Statement);
        int Affected = 0;
        if (Returning) {
            // With RETURNING each row the statement changed comes back, so the count of fetched
            // rows is the count of affected rows.
            while (Query.next()) {
                NewRowId = Query.value(0);
                ++Affected;
            }
        } else {
            Affected = Query.numRowsAffected();
            NewRowId = Query.lastInsertId();
        }
        if (Keyed && Affected > 1)
            throw EDatabaseError(QStringLiteral("Die Zeile ist im Katalog doppelt gespeichert und wird deshalb nicht "
                                                "geschrieben."),
                                 Statement, EDatabaseError::ekOther);
        // When the keyed update matched nothing, a count by the key alone tells a deleted row
        // (count 0) from a changed one.
        if (Keyed && Affected == 0) {
            QSqlQuery Probe(FConnection.Database());
            const QString Count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Quote(FEditTable), KeyWhere);
            if (!Probe.prepare(Count))
                FConnection.RaiseEngineError(Probe.lastError(), Count);
            for (const QVariant &V : std::as_const(KeyValues))
                Probe.addBindValue(V);
            if (!Probe.exec() || !Probe.next())
                FConnection.RaiseEngineError(Probe.lastError(), Count);
            if (Probe.value(0).toLongLong() == 0)
                throw EDatabaseError(QStringLiteral("Die Zeile wurde inzwischen von einem anderen Benutzer gelöscht"),
                                     Statement, EDatabaseError::ekRowDeleted);
            throw EDatabaseError(QStringLiteral("Die Zeile wurde inzwischen von einem anderen Benutzer geändert"),
                                 Statement, EDatabaseError::ekRowChanged);
        }
        // An unkeyed update must hit exactly one row. Inserts are not checked.
        if (FState == dsEdit && Affected != 1)
            throw EDatabaseError(QStringLiteral("Die Zeile wurde inzwischen geändert oder gelöscht und deshalb nicht "
                                                "überschrieben"),
                                 Statement, EDatabaseError::ekRowChanged);
    }
    // The local rows change only after the write has been committed.
    if (Transaction)
        Transaction->Commit();
    if (FState == dsEdit) {
        for (qsizetype I = 0; I < N; ++I)
            FValues[qsizetype(FRecNo) * N + I] = FBuffer[I];
        // SQLite's rowid stays the same through an update; only a server's ctid moves.
        if (Returning)
            FRowIds[FRecNo] = NewRowId;
    } else {
        // The inserted row is appended and becomes the current row. Bof holds only when it is the
        // only row.
        FValues.append(FBuffer);
        FRowIds.append(NewRowId);
        ++FRowCount;
        FRecNo = FRowCount - 1;
        FEof = false;
        FBof = FRowCount == 1;
    }
    FBuffer.clear();
    FModified.clear();
    FState = dsBrowse;
}

void TZavDataSet::Cancel()
{
    // FValues is untouched, so the row shows its stored values again.
    if (FState != dsEdit && FState != dsInsert)
        return;
    FBuffer.clear();
    FModified.clear();
    FState = dsBrowse;
}

void TZavDataSet::FetchRows(TZavConnection &AConnection, const QString &AStatement, const QString &AShownStatement,
                            const QList<QVariant> &ABindValues, bool AHasRowId, TZavRows &ARows)
{
    QSqlQuery Query(AConnection.Database());
    // The rows are read once, front to back, so a forward-only query is enough.
    Query.setForwardOnly(true);
    if (!Query.prepare(AStatement))
        AConnection.RaiseEngineError(Query.lastError(), AShownStatement);
    for (const QVariant &V : ABindValues)
        Query.addBindValue(V);
    if (!Query.exec())
        AConnection.RaiseEngineError(Query.lastError(), AShownStatement);
    // Checked after exec, so a statement that writes has already run when this raises.
    if (!Query.isSelect())
        throw EDatabaseError(QStringLiteral("Die Anweisung liefert keine Datenmenge"), AShownStatement);
    const QSqlRecord Record = Query.record();
    // When AHasRowId is set, column 0 is the row id; it is kept in RowIds and never becomes a
    // field.
    const int First = AHasRowId ? 1 : 0;
    const int Count = Record.count();
    // A server folds the unquoted names of the schema to lower case; the callers know
    // them in upper case, as a catalogue file keeps them.
    const bool Fold = AConnection.IsServer();
    for (int I = First; I < Count; ++I)
        ARows.FieldNames.append(Fold ? Record.fieldName(I).toUpper() : Record.fieldName(I));
    while (Query.next()) {
        if (AHasRowId)
            ARows.RowIds.append(Query.value(0));
        for (int I = First; I < Count; ++I) {
            // QSQLITE gives NULL as a null QVariant typed QString; keep it untyped, so
            // that a copied NULL stays NULL in any column.
            const QVariant V = Query.value(I);
            ARows.Values.append(V.isNull() ? QVariant() : V);
        }
    }
    // An error while stepping raises after the rows read so far were already appended to ARows.
    if (Query.lastError().isValid())
        AConnection.RaiseEngineError(Query.lastError(), AShownStatement);
}
