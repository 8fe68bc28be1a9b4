// Dictionaries from catalogue databases: one table into a dictionary, the twelve
// description tables into a set, further tables appended. And the key in the survey's
// exchange form, a table of codes and a table of types, mapped by data field.

#include "DMDict.h"
#include "ZAVDictionaries.h"
#include "ZavAccessFile.h"
#include "ZavConnection.h"
#include "ZavDataSet.h"
#include "ZavDatabaseError.h"
#include "ZavError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

// The nine tables BuildSetFromDB appends after the description dictionaries, in this order.
// DictionaryTables puts them after the twelve description tables, so in a set made by Build they
// take the positions after the description tables, in list order.
const QStringList FurtherCatalogueTables{QStringLiteral("S3FACH"), QStringLiteral("S3KFIND"), QStringLiteral("S3HFIND"),
                                         QStringLiteral("S3BART"), QStringLiteral("S3ASBBV"), QStringLiteral("S3BZW"),
                                         QStringLiteral("S3VERT"), QStringLiteral("S3BLAND"), QStringLiteral("S3TK25")};

namespace {

// The description tables, by position in the set.
const QString DescriptionTables[12] = {QStringLiteral("S3PETRO"), QStringLiteral("S3FARBE"), QStringLiteral("S3KSYS"),
                                       QStringLiteral("S3HSYS"),  QStringLiteral("S3SART"),  QStringLiteral("S3KALK"),
                                       QStringLiteral("S3STRAT"), QStringLiteral("S3GENES"), QStringLiteral("S3BOGRP"),
                                       QStringLiteral("S3ZUSAT"), QStringLiteral("S3BSBG"),  QStringLiteral("S3BSBV")};

} // namespace

// Fills the dictionary from a whole dataset, opening it if needed. Only Attribute is looked up
// with FindField, so it is the one column that may be absent: the pointer is then null and the
// atoms keep their default quantity type. The only return is true, so failures surface only as
// exceptions from the dataset calls.
bool TZAVDict::CreateFromDB(TZavDataSet *ADataset)
{
    if (!ADataset->Active())
        ADataset->Open();
    FTablename = TDMDict::TableNameOf(ADataset);
    // Clearing first makes a second read replace the entries rather than append to them.
    Clear();
    const TZavField &Kuerzel = ADataset->FieldByName(QStringLiteral("Kuerzel"));
    const TZavField &Klartext = ADataset->FieldByName(QStringLiteral("Klartext"));
    const TZavField *Attribute = ADataset->FindField(QStringLiteral("Attribute"));
    SetCapacity(ADataset->RecordCount());
    // The field references are fetched once, before the loop, and read the record the cursor
    // stands on at each pass.
    for (ADataset->First(); !ADataset->Eof(); ADataset->Next()) {
        auto *Atom = new TZAVAtom(Kuerzel.AsString(), Klartext.AsString());
        if (Attribute)
            Atom->SetQuantityType(QuantityTypeFromAttribute(Attribute->AsString()));
        Add(Atom);
    }
    // Sorting after loading makes the table's own row order irrelevant to lookups.
    SortAlphabet();
    return true;
}

// Deep copy into a new dictionary owned by the caller. Each atom is rebuilt with abbreviation,
// clear text, ZS and quantity type, so the copy shares no atoms with the source. Entries keep the
// source's order without a new sort.
TZAVDict *TZAVDict::Copy() const
{
    auto *Result = new TZAVDict;
    Result->SetTablename(FTablename);
    Result->SetCapacity(Count());
    for (TObject *Obj : *this) {
        const auto *A = static_cast<const TZAVAtom *>(Obj);
        auto *Atom = new TZAVAtom(A->Abbr(), A->ClearText());
        Atom->SetZS(A->ZS());
        Atom->SetQuantityType(A->QuantityType());
        Result->Add(Atom);
    }
    return Result;
}

// The result of MakeFromDB is dropped here. On a failed connection the caller still gets a set,
// holding the dictionaries the constructor created, unfilled.
std::unique_ptr<TZAVDictionaries> TZAVDictionaries::CreateFromDB(const QString &ADatabase)
{
    auto Set = std::make_unique<TZAVDictionaries>();
    Set->MakeFromDB(ADatabase);
    return Set;
}

bool TZAVDictionaries::MakeFromDB(const QString &ADatabase)
{
    // Without DMDict, or with a failed connection, the dictionaries are left as they were and
    // false is returned.
    const bool Ok = DMDict && DMDict->ConnectToDB(ADatabase);
    if (Ok) {
        // A set of fewer than twelve fails at the first missing position with the list's
        // index error, after filling the ones before it.
        for (int Kind = wbPetro; Kind <= wbBsBv; ++Kind)
            GetDictionary(TZAV_WB(Kind))->CreateFromDB(DMDict->DataSet(DescriptionTables[Kind]));
    }
    return Ok;
}

// The dictionary is appended only after CreateFromDB has returned. On a missing connection or a
// std::exception, the unique_ptr deletes it and the set is unchanged.
bool TZAVDictionaries::AddDictionary(const QString &ATablename, bool IsTK25)
{
    auto Dict = std::make_unique<TZAVDict>();
    Dict->SetTablename(ATablename);
    if (!DMDict || !DMDict->Connected())
        return false;
    try {
        Dict->CreateFromDB(DMDict->DataSet(IsTK25 ? QStringLiteral("S3TK25") : ATablename));
    } catch (const std::exception &) {
        return false;
    }
    Add(Dict.release());
    return true;
}

// Prefers the exchange form. When TryRead finds both key tables, Build maps them with an empty
// mapping, so each data field goes to its default table. Otherwise the catalogue path reads the
// description tables, then each further table, copying any table it cannot read from AFallback
// when that set holds one of the same name. TryRead throws on sources it cannot read, so such a
// source never reaches the catalogue path.
std::unique_ptr<TZAVDictionaries> BuildSetFromDB(const QString &ADatabase, const TZAVDictionaries *AFallback,
                                                  QStringList *ATakenOver)
{
    if (const std::unique_ptr<TZAVKeyExchange> Key = TZAVKeyExchange::TryRead(ADatabase)) {
        TZAVKeyReport Report;
        std::unique_ptr<TZAVDictionaries> Set = Key->Build(TZAVKeyMapping(), AFallback, &Report);
        if (ATakenOver) {
            // Report.Kept also lists tables that stayed empty because AFallback had none. On this
            // path ATakenOver therefore names those too, while the catalogue path below appends
            // only tables it really copied.
            for (const auto &Kept : std::as_const(Report.Kept))
                ATakenOver->append(Kept.first);
        }
        return Set;
    }
    auto Set = std::make_unique<TZAVDictionaries>();
    // False here means DMDict is missing or the connection failed.
    if (!Set->MakeFromDB(ADatabase))
        throw ECatalogueNotOpened(
            QStringLiteral("Zur Datenbank %1 konnte keine Verbindung aufgebaut werden.").arg(ADatabase));
    for (const QString &Table : FurtherCatalogueTables) {
        const bool IsTK25 = Table == u"S3TK25";
        if (Set->AddDictionary(Table, IsTK25))
            continue;
        // Missing in the catalogue: the set in use keeps serving it.
        if (const TZAVDict *Old = AFallback ? AFallback->GetDictionary(Table) : nullptr) {
            Set->Add(Old->Copy());
            if (ATakenOver)
                ATakenOver->append(Table);
        }
    }
    return Set;
}

// ---------------------------------------------------------------------------------------
// The key in the exchange form

namespace {

// Both names are matched against the source's table list without regard to case, through FindName.
const QString CodeTable = QStringLiteral("Woerterbuch");
const QString TypeTable = QStringLiteral("Schluesseltypen");
// The readers index ColumnsOf's result by these positions; for example, the fourth entry in a code
// row is the Attribute value.
const QStringList CodeColumns{QStringLiteral("Typ"), QStringLiteral("Kuerzel"), QStringLiteral("Klartext"),
                              QStringLiteral("Attribute")};
const QStringList TypeColumns{QStringLiteral("Nebentypbez"), QStringLiteral("Datenfeld")};
// Whole tables; names come from the engine's own table list, quoted as they are spelt.
const QString SelectAll = QStringLiteral("SELECT * FROM \"%1\"");

// Data fields of the published key and the dictionary each fills.
const QList<QPair<QString, QString>> FieldTables{
    {QStringLiteral("PETRO"), QStringLiteral("S3PETRO")},  {QStringLiteral("FARBE"), QStringLiteral("S3FARBE")},
    {QStringLiteral("STRAT"), QStringLiteral("S3STRAT")},  {QStringLiteral("GENESE"), QStringLiteral("S3GENES")},
    {QStringLiteral("KALKGEH"), QStringLiteral("S3KALK")}, {QStringLiteral("BGRUPPE"), QStringLiteral("S3BOGRP")},
    {QStringLiteral("ZUSATZ"), QStringLiteral("S3ZUSAT")}, {QStringLiteral("BESCHBG"), QStringLiteral("S3BSBG")},
    {QStringLiteral("BESCHBV"), QStringLiteral("S3BSBV")}, {QStringLiteral("SART"), QStringLiteral("S3SART")},
    {QStringLiteral("KSYS"), QStringLiteral("S3KSYS")},    {QStringLiteral("HSYS"), QStringLiteral("S3HSYS")},
    {QStringLiteral("TK25"), QStringLiteral("S3TK25")},    {QStringLiteral("ARFACH"), QStringLiteral("S3FACH")},
    {QStringLiteral("KFIND"), QStringLiteral("S3KFIND")},  {QStringLiteral("HFIND"), QStringLiteral("S3HFIND")},
    {QStringLiteral("BART"), QStringLiteral("S3BART")},    {QStringLiteral("BVER"), QStringLiteral("S3ASBBV")},
    {QStringLiteral("BZW"), QStringLiteral("S3BZW")},      {QStringLiteral("VERTR"), QStringLiteral("S3VERT")},
    {QStringLiteral("BLAND"), QStringLiteral("S3BLAND")},  {QStringLiteral("DIVERSE"), QStringLiteral("S3PETRO")},
};

// Every refusal of a source goes through here as ECatalogueNotOpened with a message for the user.
// Being noreturn lets CheckSourceFile end on it without a return statement.
[[noreturn]] void Refuse(const QString &AMessage)
{
    throw ECatalogueNotOpened(AMessage);
}

// Trims and upper-cases the name, for example " petro " → "PETRO". It serves as the case-free key
// for fields, types and mappings.
QString Unquoted(const QString &AName)
{
    return AName.trimmed().toUpper();
}

// The table of ANames spelt like AWanted in any case; empty when there is none.
QString FindName(const QStringList &ANames, const QString &AWanted)
{
    // The first match in list order wins, and the name comes back spelt as the source stores it,
    // which is what ReadTable and the query need.
    for (const QString &Name : ANames) {
        if (Name.compare(AWanted, Qt::CaseInsensitive) == 0)
            return Name;
    }
    return QString();
}

bool HoldsExchangeTables(const QStringList &ATables)
{
    // If either table is missing, TryRead returns null and BuildSetFromDB falls back to the
    // catalogue form.
    return !FindName(ATables, CodeTable).isEmpty() && !FindName(ATables, TypeTable).isEmpty();
}

// Column positions of AWanted in AColumns, without regard to case; a missing one refuses
// the source, naming table and column.
QList<int> ColumnsOf(const QStringList &AColumns, const QStringList &AWanted, const QString &ATable,
                     const QString &ASource)
{
    // The positions follow the order of AWanted, not the order of the table's columns.
    QList<int> Result;
    for (const QString &Wanted : AWanted) {
        const QString Name = FindName(AColumns, Wanted);
        if (Name.isEmpty())
            Refuse(QStringLiteral("Der Tabelle „%1“ in „%2“ fehlt die Spalte „%3“.").arg(ATable, ASource, Wanted));
        // If two columns differ only in case, the first one in AColumns is used.
        Result.append(int(AColumns.indexOf(Name)));
    }
    return Result;
}

enum class TSourceKind { Access, SQLite };

// Tells a file source by its content; everything else is refused with its own message.
TSourceKind CheckSourceFile(const QString &APath)
{
    // The checks run from the plainest fault to the content, so the message names the first
    // problem: missing, a folder, not a regular file, empty, or unreadable.
    const QFileInfo Info(APath);
    if (!Info.exists())
        Refuse(QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(APath));
    if (Info.isDir())
        Refuse(QStringLiteral("„%1“ ist ein Ordner, keine Datenbankdatei.").arg(APath));
    if (!Info.isFile())
        Refuse(QStringLiteral("„%1“ ist keine Datei.").arg(APath));
    if (Info.size() == 0)
        Refuse(QStringLiteral("Die Datei „%1“ ist leer.").arg(APath));
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (keine Leseberechtigung).").arg(APath));
    // The first 4096 bytes are enough for the signature and the text test; a shorter file yields a
    // shorter Head.
    const QByteArray Head = File.read(4096);
    // QByteArrayLiteral keeps the trailing NUL, so the full 16-byte SQLite header, terminator
    // included, must match.
    if (Head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return TSourceKind::SQLite;
    if (TZavAccessFile::IsAccessFile(APath)) {
        // Access files are whole pages (2 KiB in Jet 3, 4 KiB later); a cut-off one is
        // damaged, whatever libmdb would still make of it.
        const int PageSize = Head.size() > 20 && Head.at(20) == 0 ? 2048 : 4096;
        if (Info.size() % PageSize != 0)
            Refuse(QStringLiteral("Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden.").arg(APath));
        return TSourceKind::Access;
    }
    // A file counts as text only if it has no NUL byte and decodes as UTF-8. Latin-1 text with
    // umlauts fails to decode and gets the general message below.
    if (!Head.contains('\0')) {
        QStringDecoder Utf8(QStringDecoder::Utf8);
        const QString Decoded = Utf8(Head);
        if (!Utf8.hasError() && !Decoded.isEmpty())
            Refuse(QStringLiteral("Die Datei „%1“ ist eine Textdatei, keine Datenbank.").arg(APath));
    }
    Refuse(QStringLiteral("Die Datei „%1“ ist weder eine Access- noch eine SQLite-Datenbank.").arg(APath));
}

QString TextOf(const QVariant &AValue)
{
    // Null cells become empty strings, so a row with missing text is still recorded.
    return AValue.isNull() ? QString() : AValue.toString();
}

} // namespace

// Reads the exchange key from a local Access file, a SQLite file or a server address. It returns
// null when the source opens but lacks either key table, and throws ECatalogueNotOpened when the
// source cannot be read. Otherwise types and codes are kept in their tables' row order. Server
// addresses skip the file checks and, like SQLite files, go through TZavConnection and SQL.
std::unique_ptr<TZAVKeyExchange> TZAVKeyExchange::TryRead(const QString &ASource, const QString &APassword)
{
    std::unique_ptr<TZAVKeyExchange> Key(new TZAVKeyExchange);
    const bool IsServer = TZavServerAddress::IsServerAddress(ASource);
    // Messages from the SQL path name the source in this shown form.
    const QString Shown = TZavServerAddress::Shown(ASource);
    // Both lambdas are shared by the Access and SQL paths.
    auto AddType = [&Key](const QString &AName, const QString &AField) { Key->FTypes.append({AName, AField}); };
    auto AddCode = [&Key](QString AType, QString AAbbr, QString AClearText, QString AAttribute) {
        Key->FCodes.append({std::move(AType), std::move(AAbbr), std::move(AClearText), std::move(AAttribute)});
    };

    // CheckSourceFile refuses anything that is not a database before any reader opens it. A SQLite
    // result falls through to the connection path below.
    if (!IsServer && CheckSourceFile(ASource) == TSourceKind::Access) {
        // Anything the reader refuses after the checks above is damage in the file; its
        // own text may carry libmdb's words and stays out of the message.
        try {
            const TZavAccessFile File(ASource);
            const QStringList Tables = File.TableNames();
            // A file that passed the Access check but yields no tables at all is reported as
            // damaged.
            if (Tables.isEmpty())
                Refuse(QStringLiteral("Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden.").arg(ASource));
            if (!HoldsExchangeTables(Tables))
                return nullptr;
            // Types are read before codes, on both paths.
            const TZavAccessFile::TTable Types = File.ReadTable(FindName(Tables, TypeTable));
            const QList<int> T = ColumnsOf(Types.Columns, TypeColumns, Types.Name, ASource);
            for (const QList<QVariant> &Row : Types.Rows)
                AddType(TextOf(Row[T[0]]), TextOf(Row[T[1]]));
            const TZavAccessFile::TTable Codes = File.ReadTable(FindName(Tables, CodeTable));
            const QList<int> C = ColumnsOf(Codes.Columns, CodeColumns, Codes.Name, ASource);
            Key->FCodes.reserve(Codes.Rows.size());
            for (const QList<QVariant> &Row : Codes.Rows)
                AddCode(TextOf(Row[C[0]]), TextOf(Row[C[1]]), TextOf(Row[C[2]]), TextOf(Row[C[3]]));
        } catch (const EDatabaseError &) {
            Refuse(QStringLiteral("Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden.").arg(ASource));
        }
        return Key;
    }

    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(ASource));
    // An empty password leaves the connection's own setting untouched.
    if (!APassword.isEmpty())
        Conn.SetPassword(APassword);
    try {
        Conn.Open();
    } catch (const EDatabaseError &E) {
        // A refused login on a server gets its own exception, apart from other refusals. Other
        // server errors pass the engine's message on. A file that passed as SQLite but will not
        // open is reported as damaged.
        if (IsServer && E.Kind() == EDatabaseError::ekLoginFailed)
            throw ECatalogueNotOpened::LoginRefused(E.Message());
        if (IsServer)
            Refuse(E.Message());
        Refuse(QStringLiteral("Die SQLite-Datei „%1“ ist beschädigt und kann nicht gelesen werden.").arg(ASource));
    }
    try {
        const QStringList Tables = Conn.GetTableNames();
        if (!HoldsExchangeTables(Tables))
            return nullptr;
        // One pass over a whole table; AOnRow gets the wanted columns' values.
        auto ReadAll = [&](const QString &ATable, const QStringList &AWanted, auto AOnRow) {
            const QString Name = FindName(Tables, ATable);
            QSqlQuery Query(Conn.Database());
            // Forward-only suffices because each row is visited once.
            Query.setForwardOnly(true);
            // Embedded double quotes are doubled for the quoted identifier, so a table named a"b
            // is queried as "a""b".
            const QString Statement = SelectAll.arg(QString(Name).replace(u'"', QStringLiteral("\"\"")));
            if (!Query.exec(Statement))
                Conn.RaiseEngineError(Query.lastError(), Statement);
            QStringList Columns;
            // Column names come from the result record, so matching uses the engine's spelling.
            const QSqlRecord Record = Query.record();
            for (int I = 0; I < Record.count(); ++I)
                Columns.append(Record.fieldName(I));
            const QList<int> At = ColumnsOf(Columns, AWanted, Name, Shown);
            while (Query.next())
                AOnRow(Query, At);
            // A fetch failure only ends next() early; checking the error afterwards keeps a
            // cut-off read from passing as complete.
            if (Query.lastError().isValid())
                Conn.RaiseEngineError(Query.lastError(), Statement);
        };
        ReadAll(TypeTable, TypeColumns, [&](const QSqlQuery &Q, const QList<int> &At) {
            AddType(TextOf(Q.value(At[0])), TextOf(Q.value(At[1])));
        });
        ReadAll(CodeTable, CodeColumns, [&](const QSqlQuery &Q, const QList<int> &At) {
            AddCode(TextOf(Q.value(At[0])), TextOf(Q.value(At[1])), TextOf(Q.value(At[2])), TextOf(Q.value(At[3])));
        });
    } catch (const EDatabaseError &E) {
        // Engine errors from either table are reported with the shown source and the engine's own
        // message.
        Refuse(QStringLiteral("Der Schlüssel in „%1“ kann nicht gelesen werden: %2").arg(Shown, E.Message()));
    }
    return Key;
}

QString TZAVKeyExchange::DefaultTable(const QString &AField)
{
    // Example: " petro" matches PETRO and gives S3PETRO. DIVERSE also gives S3PETRO, so two fields
    // can share one table by default; an unknown field gives an empty string.
    const QString Key = Unquoted(AField);
    for (const auto &[Field, Table] : FieldTables) {
        if (Field == Key)
            return Table;
    }
    return QString();
}

QStringList TZAVKeyExchange::DictionaryTables()
{
    // There are twelve description tables followed by the nine further ones. Build uses these 21
    // positions as dictionary indices.
    QStringList Result;
    for (const QString &Table : DescriptionTables)
        Result.append(Table);
    return Result + FurtherCatalogueTables;
}

namespace {

// Fields in the order of the types, then code types without a key type as "Typ X";
// each code's field index in ACodeField.
QList<TZAVKeyExchange::TField> CollectFields(const QList<TZAVKeyExchange::TType> &ATypes,
                                             const QList<TZAVKeyExchange::TCode> &ACodes, QList<int> *ACodeField)
{
    // Example: types (A, PETRO), (B, petro), (C, FARBE) and codes of types a, B, X, X give three
    // fields. They are PETRO with 2 rows, FARBE with 0, and "Typ X" with 2, and the code-to-field
    // list is [0, 0, 2, 2]. A field keeps the spelling of the first type that names it.
    QList<TZAVKeyExchange::TField> Fields;
    // Trimmed field keys cannot begin with a newline, so the prefix keeps an orphan type's key
    // from colliding with a real field name.
    QHash<QString, int> FieldIndex; // by upper-case field, "\n" + type for orphan codes
    QHash<QString, int> TypeField; // by upper-case type
    for (const TZAVKeyExchange::TType &Type : ATypes) {
        const QString Key = Unquoted(Type.Field);
        auto It = FieldIndex.constFind(Key);
        if (It == FieldIndex.constEnd()) {
            It = FieldIndex.insert(Key, int(Fields.size()));
            Fields.append({Type.Field.trimmed(), 0, TZAVKeyExchange::DefaultTable(Type.Field)});
        }
        // A type listed twice is mapped to the field of its later row, because insert replaces.
        TypeField.insert(Unquoted(Type.Name), It.value());
    }
    if (ACodeField)
        ACodeField->reserve(ACodes.size());
    for (const TZAVKeyExchange::TCode &Code : ACodes) {
        int At = TypeField.value(Unquoted(Code.Type), -1);
        if (At < 0) {
            const QString Orphan = u'\n' + Unquoted(Code.Type);
            At = FieldIndex.value(Orphan, -1);
            if (At < 0) {
                At = int(Fields.size());
                FieldIndex.insert(Orphan, At);
                // Orphan fields have no default table, so Build drops their codes unless a mapping
                // names a table for them.
                Fields.append({QStringLiteral("Typ %1").arg(Code.Type.trimmed()), 0, QString()});
            }
        }
        ++Fields[At].Rows;
        if (ACodeField)
            ACodeField->append(At);
    }
    return Fields;
}

} // namespace

QList<TZAVKeyExchange::TField> TZAVKeyExchange::Fields() const
{
    return CollectFields(FTypes, FCodes, nullptr);
}

// Checks the mapping first, then gives each field its default or overridden table, where an empty
// override skips the field. It then sums rows per table, creates all 21 dictionaries and fills
// them with atoms in code order. A table left with no rows gets a copy of AFallback's dictionary
// or stays empty, and the report records why.
std::unique_ptr<TZAVDictionaries> TZAVKeyExchange::Build(const TZAVKeyMapping &AMapping,
                                                         const TZAVDictionaries *AFallback,
                                                         TZAVKeyReport *AReport) const
{
    const QStringList Tables = DictionaryTables();
    QHash<QString, QString> Overrides; // by upper-case field
    for (auto It = AMapping.cbegin(); It != AMapping.cend(); ++It) {
        // A bad table name throws EZavError before anything is built; an empty value is an
        // allowed, explicit skip.
        if (!It.value().isEmpty() && !Tables.contains(It.value()))
            throw EZavError(QStringLiteral("„%1“ ist keines der 21 Wörterbücher (Datenfeld %2).").arg(It.value(), It.key()));
        // Mapping keys differing only in case collapse here, and the one iterated last wins.
        Overrides.insert(Unquoted(It.key()), It.value());
    }

    QList<int> CodeField;
    const QList<TField> Fields = CollectFields(FTypes, FCodes, &CodeField);
    TZAVKeyReport Report;
    QList<int> FieldTable; // index into Tables, -1: not taken over
    QList<int> RowsPerTable(Tables.size(), 0);
    QHash<QString, bool> FieldSeen;
    for (const TField &Field : Fields) {
        TZAVKeyReport::TField Line{Field.Field, Field.Rows, Field.DefaultTable, false};
        const auto Over = Overrides.constFind(Unquoted(Field.Field));
        if (Over != Overrides.constEnd()) {
            Line.Table = Over.value();
            Line.Skipped = Line.Table.isEmpty();
            // Marking by upper-case key lets the loop below list mapping keys that match no field
            // of the file.
            FieldSeen.insert(Over.key(), true);
        }
        // An empty or unknown table gives -1, for example "Typ X" without an override, and that
        // field's codes are dropped.
        const int At = int(Tables.indexOf(Line.Table));
        FieldTable.append(At);
        if (At >= 0)
            RowsPerTable[At] += Field.Rows;
        Report.Fields.append(Line);
    }
    for (auto It = AMapping.cbegin(); It != AMapping.cend(); ++It) {
        if (!FieldSeen.contains(Unquoted(It.key())))
            Report.UnusedMappings.append(It.key());
    }

    auto Set = std::make_unique<TZAVDictionaries>();
    // The constructor has already added the description dictionaries; this tops the set up so
    // every index in Tables has a dictionary.
    for (int I = Set->Count(); I < int(Tables.size()); ++I)
        Set->Add(new TZAVDict);
    for (int I = 0; I < int(Tables.size()); ++I) {
        Set->Dictionary(I)->SetTablename(Tables[I]);
        Set->Dictionary(I)->SetCapacity(RowsPerTable[I]);
    }
    for (qsizetype I = 0; I < FCodes.size(); ++I) {
        const int At = FieldTable[CodeField[I]];
        if (At < 0)
            continue;
        const TCode &Code = FCodes[I];
        auto *Atom = new TZAVAtom(Code.Abbr, Code.ClearText);
        Atom->SetQuantityType(QuantityTypeFromAttribute(Code.Attribute));
        Set->Dictionary(At)->Add(Atom);
    }
    for (int I = 0; I < int(Tables.size()); ++I) {
        TZAVDict *Dict = Set->Dictionary(I);
        // A table mapped from fields with no codes still has 0 rows and takes the fallback branch,
        // with "ohne Einträge" as its reason.
        if (RowsPerTable[I] > 0) {
            Dict->SortAlphabet();
            continue;
        }
        // No entries for it: the set in use keeps serving it.
        QStringList Empty, Elsewhere;
        // Empty collects fields mapped here that had no codes. Elsewhere collects fields whose
        // default is this table but that were skipped or sent elsewhere. Empty takes precedence in
        // the reason.
        for (qsizetype F = 0; F < Fields.size(); ++F) {
            if (FieldTable[F] == I)
                Empty.append(Fields[F].Field);
            else if (Fields[F].DefaultTable == Tables[I])
                Elsewhere.append(Fields[F].Field);
        }
        const QString Reason = !Empty.isEmpty()
            ? QStringLiteral("Datenfeld %1 ohne Einträge").arg(Empty.join(QStringLiteral(", ")))
            : !Elsewhere.isEmpty()
            ? QStringLiteral("Datenfeld %1 ausgelassen oder anders zugeordnet").arg(Elsewhere.join(QStringLiteral(", ")))
            : QStringLiteral("kein Datenfeld in der Datei");
        if (const TZAVDict *Old = AFallback ? AFallback->GetDictionary(Tables[I]) : nullptr) {
            // Deleting and inserting at the same index keeps every other table at its position.
            // Without a fallback, the named empty dictionary stays.
            Set->Delete(I);
            Set->Insert(I, Old->Copy());
            Report.Kept.append({Tables[I], Reason});
        } else {
            Report.Kept.append({Tables[I], Reason + QStringLiteral("; kein Satz in Gebrauch, bleibt leer")});
        }
    }
    // The report is handed over only when the caller asks for one; the set is returned either way.
    if (AReport)
        *AReport = std::move(Report);
    return Set;
}

// Writes one line per field, then one per kept table, then one per unused mapping, with a trailing
// newline. For example: "Datenfeld PETRO: 2 Einträge → S3PETRO".
QString TZAVKeyReport::Text() const
{
    QStringList Lines;
    for (const TField &Field : Fields) {
        const QString Where = !Field.Table.isEmpty() ? QStringLiteral("→ %1").arg(Field.Table)
            : Field.Skipped                          ? QStringLiteral("nicht übernommen (ausgelassen)")
                                                     : QStringLiteral("nicht übernommen (kein Wörterbuch zugeordnet)");
        Lines.append(QStringLiteral("Datenfeld %1: %2 Einträge %3").arg(Field.Field, QString::number(Field.Rows), Where));
    }
    for (const auto &[Table, Reason] : Kept)
        Lines.append(QStringLiteral("%1 aus dem Satz in Gebrauch beibehalten (%2)").arg(Table, Reason));
    for (const QString &Field : UnusedMappings)
        Lines.append(QStringLiteral("Zuordnung für Datenfeld %1 nicht verwendet: nicht in der Datei").arg(Field));
    return Lines.join(u'\n') + u'\n';
}
