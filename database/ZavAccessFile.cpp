#include "ZavAccessFile.h"

#include "ZavDatabaseError.h"

// mdbtools.h includes glib.h inside its extern "C" block, which g++ refuses unless glib came first.
#include <glib.h>
#include <mdbtools.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// All reading goes through one MdbHandle, whose page buffers every call shares: one
// TZavAccessFile is not for several threads at once.
//
// No column is bound. A bound value is the text libmdb makes of it: doubles with 16
// digits in the process locale, dates wrong before 1900, texts cut at the bind size.
// Values are taken from the row instead, right after mdb_fetch_row has cracked it.

namespace {

// The offsets in a data page's row table carry flags in their top bits.
constexpr int RowOffsetMask = 0x1FFF;
// A memo or OLE field in the row: length and flags, where the data lies, 4 bytes unused.
constexpr int LongValueHeader = MDB_MEMO_OVERHEAD;

struct TTableFree
{
    void operator()(MdbTableDef *ATable) const { mdb_free_tabledef(ATable); }
};
using TTablePtr = std::unique_ptr<MdbTableDef, TTableFree>;

MdbColumn *ColumnAt(MdbTableDef *ATable, unsigned AIndex)
{
    return static_cast<MdbColumn *>(g_ptr_array_index(ATable->columns, AIndex));
}

} // namespace

struct TZavAccessFile::TImpl
{
    QString Path;
    MdbHandle *Mdb = nullptr;
    qint64 FileSize = 0;
    // The user tables. Entries of our own: libmdb's catalogue also parses every object's
    // properties, and on damaged files that code reads past its buffers and leaks.
    std::vector<std::unique_ptr<MdbCatalogEntry>> Tables;
    QStringList TableNames;

    ~TImpl()
    {
        if (Mdb)
            mdb_close(Mdb);
    }

    // The three kinds of damage a table can show, each naming the file and the table.
    [[noreturn]] void Damaged(const QString &ATable, const QString &AReason) const
    {
        throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> ist beschädigt: die Tabelle „%2“ hat unlesbare "
                                            "Daten (%3)")
                                 .arg(Path, ATable, AReason));
    }
    [[noreturn]] void DamagedDefinition(const QString &ATable, const QString &AReason) const
    {
        throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> ist beschädigt: die Tabelle „%2“ hat eine "
                                            "unlesbare Tabellendefinition (%3)")
                                 .arg(Path, ATable, AReason));
    }
    [[noreturn]] void DamagedColumn(const QString &ATable, const QString &AReason) const
    {
        throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> ist beschädigt: die Tabelle „%2“ hat eine "
                                            "unlesbare Spaltendefinition (%3)")
                                 .arg(Path, ATable, AReason));
    }

    int PageSize() const { return int(std::min<ssize_t>(Mdb->fmt->pg_size, MDB_PGSIZE)); }
    qint64 PageCount() const { return FileSize / PageSize(); }
    // A copy of page APage, or an empty array when it lies beyond the file.
    QByteArray ReadPage(quint32 APage) const;

    // One column as the definition pages state it.
    struct TColumnDef
    {
        int Type = 0;
        int Number = 0;
        int VarNumber = 0;
        int FixedOffset = 0;
        int Size = 0;
        bool Fixed = false;
        QString Name;
    };
    // Checks a table's definition, its page maps and the row tables of its data pages
    // before libmdb reads them: libmdb trusts every count, size and pointer in there and
    // reads past its buffers, or silently skips rows and columns, when one is damaged.
    QList<TColumnDef> CheckTable(const MdbCatalogEntry &AEntry, const QString &AName) const;
    QByteArray CheckedPageRow(quint32 APageRow, const QString &AName, const QString &AWhat) const;
    void CheckUsageMap(const QByteArray &AMap, quint32 AOwner, const QString &AName) const;
    void CheckDataPage(quint32 APage, quint32 AOwner, const QString &AName) const;

    void ReadCatalog();
    TTablePtr OpenTable(MdbCatalogEntry *AEntry, const QString &AName) const;
    // The values of AColumns (indexes into the table's columns) of every row.
    void ReadRows(MdbTableDef *ATable, const QString &AName, const QList<unsigned> &AColumns,
                  QList<QList<QVariant>> &ARows) const;
    QVariant FieldValue(const MdbColumn &AColumn, const MdbField &AField, const QString &ATable) const;
    QByteArray LongValue(int AStart, int ASize, const QString &ATable) const;
    QString Text(const char *AData, size_t ASize) const;
};

TTablePtr TZavAccessFile::TImpl::OpenTable(MdbCatalogEntry *AEntry, const QString &AName) const
{
    QList<TColumnDef> Defs = CheckTable(*AEntry, AName);
    TTablePtr Table(mdb_read_table(AEntry));
    if (!Table)
        DamagedDefinition(AName, QStringLiteral("libmdb kann sie nicht lesen"));
    // libmdb would walk a missing page map through a null pointer.
    if (!Table->usage_map || Table->map_sz == 0)
        DamagedDefinition(AName, QStringLiteral("Seitenverzeichnis nicht lesbar"));
    if (!mdb_read_columns(Table.get()) || !Table->columns || Table->columns->len != Table->num_cols
        || Table->num_cols != unsigned(Defs.size()))
        DamagedColumn(AName, QStringLiteral("libmdb kann die Spalten nicht lesen"));
    // libmdb orders the columns by number; what it read must be what was checked.
    std::stable_sort(Defs.begin(), Defs.end(), [](const TColumnDef &A, const TColumnDef &B) { return A.Number < B.Number; });
    for (unsigned I = 0; I < Table->num_cols; ++I) {
        const MdbColumn &Col = *ColumnAt(Table.get(), I);
        if (Col.col_type != Defs[I].Type || QString::fromUtf8(Col.name) != Defs[I].Name)
            DamagedColumn(AName, QStringLiteral("Spalte „%1“ von libmdb anders gelesen").arg(Defs[I].Name));
    }
    return Table;
}

QByteArray TZavAccessFile::TImpl::ReadPage(quint32 APage) const
{
    if (qint64(APage) >= PageCount() || mdb_read_pg(Mdb, APage) != Mdb->fmt->pg_size)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(Mdb->pg_buf), PageSize());
}

namespace {

// Data pages carry type 1, table definitions 2, the pages of a page map 5.
constexpr char DataPage = 0x01;
constexpr char TableDefPage = 0x02;
constexpr char UsageMapPage = 0x05;
// Access allows 255 columns and names of 64 characters.
constexpr int MaxColumns = 255;
constexpr int MaxNameChars = 64;
// More indexes than Access allows (32) by a margin; beyond it a count is damage.
constexpr quint32 MaxIndexes = 1000;

quint16 Word(const QByteArray &AData, qsizetype AAt)
{
    return qFromLittleEndian<quint16>(AData.constData() + AAt);
}

quint32 DWord(const QByteArray &AData, qsizetype AAt)
{
    return qFromLittleEndian<quint32>(AData.constData() + AAt);
}

// The byte size a fixed-size type always has, 0 for the others.
int FixedTypeSize(int AType)
{
    switch (AType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

bool KnownType(int AType)
{
    return AType == MDB_BOOL || AType == MDB_BINARY || AType == MDB_TEXT || AType == MDB_OLE || AType == MDB_MEMO
           || FixedTypeSize(AType) > 0;
}

// Why a column name is no name Access would have stored; empty when it is one. A flipped
// byte in a name mostly gives control characters, unassigned or private code points,
// lone surrogates, or characters Access forbids in names.
QString NameFault(const QString &AName)
{
    if (AName.isEmpty())
        return QStringLiteral("leerer Name");
    if (AName.size() > MaxNameChars)
        return QStringLiteral("Name länger als %1 Zeichen").arg(MaxNameChars);
    if (AName.startsWith(u' '))
        return QStringLiteral("Name beginnt mit einem Leerzeichen");
    for (qsizetype I = 0; I < AName.size(); ++I) {
        const QChar C = AName[I];
        if (C.isHighSurrogate() && I + 1 < AName.size() && AName[I + 1].isLowSurrogate()) {
            ++I;
            continue;
        }
        const QChar::Category Kind = C.category();
        if (C.isSurrogate() || Kind == QChar::Other_Control || Kind == QChar::Other_Format
            || Kind == QChar::Other_PrivateUse || Kind == QChar::Other_NotAssigned || C.isNonCharacter()
            || C == QChar::ReplacementCharacter || QStringLiteral(".!`[]").contains(C))
            return QStringLiteral("Name mit dem Zeichen U+%1").arg(QString::number(C.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    return QString();
}

} // namespace

QByteArray TZavAccessFile::TImpl::CheckedPageRow(quint32 APageRow, const QString &AName, const QString &AWhat) const
{
    // A row pointer: page number above, row number in the low byte.
    const quint32 Page = APageRow >> 8;
    const int Row = int(APageRow & 0xFF);
    const QByteArray Data = Page == 0 ? QByteArray() : ReadPage(Page);
    if (Data.isEmpty() || Data[0] != DataPage)
        DamagedDefinition(AName, QStringLiteral("%1 verweist auf Seite %2, die keine Datenseite ist").arg(AWhat).arg(Page));
    const int Rco = Mdb->fmt->row_count_offset;
    const int Rows = Word(Data, Rco);
    const int RowTableEnd = Rco + 2 + 2 * Rows;
    if (Row >= Rows || RowTableEnd > PageSize())
        DamagedDefinition(AName, QStringLiteral("%1 verweist auf die fehlende Zeile %2 der Seite %3").arg(AWhat).arg(Row).arg(Page));
    const int Start = Word(Data, Rco + 2 + 2 * Row);
    const int Next = Row == 0 ? PageSize() : Word(Data, Rco + 2 * Row) & RowOffsetMask;
    // libmdb copies from the unmasked offset: flags there would send it off the page.
    if (Start < RowTableEnd || Start >= Next || Next > PageSize())
        DamagedDefinition(AName, QStringLiteral("%1 liegt außerhalb der Seite %2").arg(AWhat).arg(Page));
    return Data.mid(Start, Next - Start);
}

void TZavAccessFile::TImpl::CheckDataPage(quint32 APage, quint32 AOwner, const QString &AName) const
{
    // Pages a stale map still marks may hold other data; libmdb skips them, and so do we.
    const QByteArray Data = ReadPage(APage);
    if (Data.isEmpty())
        DamagedDefinition(AName, QStringLiteral("Seite %1 nicht lesbar").arg(APage));
    if (Data[0] != DataPage || DWord(Data, 4) != AOwner)
        return;
    // What libmdb's row search accepts; a row outside it would be left out without a word.
    const int Rco = Mdb->fmt->row_count_offset;
    const int Rows = Word(Data, Rco);
    const int RowTableEnd = Rco + 2 + 2 * Rows;
    if (RowTableEnd > PageSize())
        Damaged(AName, QStringLiteral("Seite %1 mit %2 Zeilen").arg(APage).arg(Rows));
    for (int Row = 0; Row < Rows; ++Row) {
        const int Raw = Word(Data, Rco + 2 + 2 * Row);
        if (Raw & ~RowOffsetMask) // deleted, or reached through another row
            continue;
        const int Next = Row == 0 ? PageSize() : Word(Data, Rco + 2 * Row) & RowOffsetMask;
        if (Raw < RowTableEnd || Raw > Next || Next > PageSize())
            Damaged(AName, QStringLiteral("Zeile %1 der Seite %2 liegt außerhalb der Seite").arg(Row).arg(APage));
    }
}

void TZavAccessFile::TImpl::CheckUsageMap(const QByteArray &AMap, quint32 AOwner, const QString &AName) const
{
    // The map marks every data page of the table. A page it names that is not in the file
    // would end libmdb's walk early, and the rows after it would be missing.
    if (AMap.isEmpty())
        DamagedDefinition(AName, QStringLiteral("leeres Seitenverzeichnis"));
    const auto Marked = [&](const char *ABits, qsizetype ABytes, qint64 AFirst) {
        for (qsizetype I = 0; I < ABytes * 8; ++I) {
            if (!(ABits[I / 8] & (1 << (I % 8))))
                continue;
            if (AFirst + I >= PageCount())
                DamagedDefinition(AName, QStringLiteral("das Seitenverzeichnis nennt Seite %1 hinter dem Dateiende").arg(AFirst + I));
            CheckDataPage(quint32(AFirst + I), AOwner, AName);
        }
    };
    if (AMap[0] == 0) {
        // Inline: the first page, then one bit per page.
        if (AMap.size() < 5)
            DamagedDefinition(AName, QStringLiteral("Seitenverzeichnis zu kurz"));
        Marked(AMap.constData() + 5, AMap.size() - 5, DWord(AMap, 1));
    } else if (AMap[0] == 1) {
        // By reference: pages of bits, each covering (page size - 4) * 8 pages.
        const qint64 PerPage = qint64(PageSize() - 4) * 8;
        for (qsizetype I = 0; I + 1 + 4 <= AMap.size(); I += 4) {
            const quint32 MapPage = DWord(AMap, 1 + I);
            if (MapPage == 0)
                continue;
            const QByteArray Bits = ReadPage(MapPage);
            if (Bits.isEmpty() || Bits[0] != UsageMapPage)
                DamagedDefinition(AName, QStringLiteral("Seitenverzeichnis verweist auf Seite %1, die keines ist").arg(MapPage));
            Marked(Bits.constData() + 4, PageSize() - 4, (I / 4) * PerPage);
        }
    } else {
        DamagedDefinition(AName, QStringLiteral("Seitenverzeichnis unbekannter Art %1").arg(int(quint8(AMap[0]))));
    }
}

QList<TZavAccessFile::TImpl::TColumnDef> TZavAccessFile::TImpl::CheckTable(const MdbCatalogEntry &AEntry,
                                                                           const QString &AName) const
{
    const MdbFormatConstants &Fmt = *Mdb->fmt;
    const bool Jet3 = IS_JET3(Mdb);
    const quint32 First = quint32(AEntry.table_pg);
    // The definition: its first page whole, then each further page after its 8-byte head,
    // as libmdb reads it.
    QByteArray Def = ReadPage(First);
    if (Def.isEmpty() || First == 0)
        DamagedDefinition(AName, QStringLiteral("Seite %1 liegt außerhalb der Datei").arg(First));
    if (Def[0] != TableDefPage)
        DamagedDefinition(AName, QStringLiteral("Seite %1 ist keine Tabellendefinition").arg(First));
    const qsizetype Length = DWord(Def, 8);
    QSet<quint32> Seen{First};
    for (quint32 Next = DWord(Def, 4); Next != 0;) {
        // Each page holds the next one's number; a damaged one may point anywhere, also back.
        if (Seen.contains(Next) || Def.size() >= Length + PageSize())
            DamagedDefinition(AName, QStringLiteral("Seitenkette der Definition läuft im Kreis oder ist zu lang"));
        Seen.insert(Next);
        const QByteArray More = ReadPage(Next);
        if (More.isEmpty() || More[0] != TableDefPage)
            DamagedDefinition(AName, QStringLiteral("Folgeseite %1 ist keine Tabellendefinition").arg(Next));
        Def.append(More.mid(8));
        Next = DWord(More, 4);
    }
    if (Length > Def.size())
        DamagedDefinition(AName, QStringLiteral("Länge %1 größer als ihre Seiten").arg(Length));

    const int ColsAt = Fmt.tab_num_cols_offset;
    const int MaxCols = Word(Def, ColsAt - 4);
    const int VarCols = Word(Def, ColsAt - 2);
    const int Cols = Word(Def, ColsAt);
    const quint32 Indexes = DWord(Def, Fmt.tab_num_idxs_offset);
    const quint32 RealIndexes = DWord(Def, Fmt.tab_num_ridxs_offset);
    if (Cols == 0 || Cols > MaxCols || MaxCols > MaxColumns || VarCols > MaxCols)
        DamagedColumn(AName, QStringLiteral("%1 Spalten bei höchstens %2").arg(Cols).arg(MaxCols));
    if (Indexes > MaxIndexes || RealIndexes > MaxIndexes)
        DamagedDefinition(AName, QStringLiteral("%1 Indexe").arg(qMax(Indexes, RealIndexes)));

    // The column entries, then the names in the same order.
    qsizetype At = Fmt.tab_cols_start_offset + qsizetype(RealIndexes) * Fmt.tab_ridx_entry_size;
    const qsizetype Entry = Fmt.tab_col_entry_size;
    if (At + Cols * Entry > Length)
        DamagedColumn(AName, QStringLiteral("%1 Spalten passen nicht in die Definition").arg(Cols));
    QList<TColumnDef> Defs;
    QSet<int> Numbers, VarNumbers;
    QList<QPair<int, int>> FixedSpans;
    for (int I = 0; I < Cols; ++I, At += Entry) {
        TColumnDef Col;
        Col.Type = quint8(Def[At]);
        Col.Number = Word(Def, At + Fmt.col_num_offset);
        Col.VarNumber = Word(Def, At + Fmt.tab_col_offset_var);
        Col.Fixed = Def[At + Fmt.col_flags_offset] & 0x01;
        Col.FixedOffset = Word(Def, At + Fmt.tab_col_offset_fixed);
        Col.Size = Word(Def, At + Fmt.col_size_offset);
        const QString Which = QStringLiteral("Spalte %1").arg(I + 1);
        if (!KnownType(Col.Type))
            DamagedColumn(AName, QStringLiteral("%1 mit unbekanntem Typ %2").arg(Which).arg(Col.Type));
        if (Col.Number >= MaxCols || Numbers.contains(Col.Number))
            DamagedColumn(AName, QStringLiteral("%1 mit ungültiger Nummer %2").arg(Which).arg(Col.Number));
        Numbers.insert(Col.Number);
        const int TypeSize = FixedTypeSize(Col.Type);
        if (TypeSize > 0 && (!Col.Fixed || Col.Size != TypeSize))
            DamagedColumn(AName, QStringLiteral("%1: Größe %2 passt nicht zum Typ").arg(Which).arg(Col.Size));
        if ((Col.Type == MDB_TEXT || Col.Type == MDB_MEMO || Col.Type == MDB_OLE) && Col.Fixed)
            DamagedColumn(AName, QStringLiteral("%1: Text fester Länge").arg(Which));
        // Text is stored as UTF-16 since Access 2000, so its size counts bytes of two per
        // character, at most 255 characters.
        if (Col.Type == MDB_TEXT && (Col.Size == 0 || Col.Size > (Jet3 ? 255 : 510) || (!Jet3 && Col.Size % 2 != 0)))
            DamagedColumn(AName, QStringLiteral("%1: Textgröße %2").arg(Which).arg(Col.Size));
        if (Col.Type == MDB_BINARY && (Col.Size == 0 || Col.Size > 510))
            DamagedColumn(AName, QStringLiteral("%1: Binärgröße %2").arg(Which).arg(Col.Size));
        if (Col.Type != MDB_BOOL && Col.Fixed) {
            // Fixed values lie side by side at the row's start; two may never overlap.
            const int End = Col.FixedOffset + Col.Size;
            if (End > PageSize())
                DamagedColumn(AName, QStringLiteral("%1 liegt außerhalb der Zeile").arg(Which));
            for (const auto &[Begin, Stop] : std::as_const(FixedSpans)) {
                if (Col.FixedOffset < Stop && Begin < End)
                    DamagedColumn(AName, QStringLiteral("%1 überlappt eine andere Spalte").arg(Which));
            }
            FixedSpans.append({Col.FixedOffset, End});
        } else if (!Col.Fixed) {
            if (Col.VarNumber >= VarCols || VarNumbers.contains(Col.VarNumber))
                DamagedColumn(AName, QStringLiteral("%1 mit ungültiger Nummer %2 variabler Länge").arg(Which).arg(Col.VarNumber));
            VarNumbers.insert(Col.VarNumber);
        }
        Defs.append(Col);
    }
    QSet<QString> Names;
    for (int I = 0; I < Cols; ++I) {
        const int LengthBytes = Jet3 ? 1 : 2;
        if (At + LengthBytes > Length)
            DamagedColumn(AName, QStringLiteral("Namen passen nicht in die Definition"));
        const int Bytes = Jet3 ? quint8(Def[At]) : Word(Def, At);
        At += LengthBytes;
        if (Bytes == 0 || At + Bytes > Length || (!Jet3 && Bytes % 2 != 0))
            DamagedColumn(AName, QStringLiteral("Name der Spalte %1 mit Länge %2").arg(I + 1).arg(Bytes));
        // Names are plain UTF-16 since Access 2000, single bytes of the code page before.
        QString Name;
        if (Jet3) {
            Name = QString::fromLatin1(Def.constData() + At, Bytes);
        } else {
            for (int C = 0; C < Bytes; C += 2)
                Name.append(QChar(Word(Def, At + C)));
        }
        At += Bytes;
        const QString Fault = NameFault(Name);
        if (!Fault.isEmpty())
            DamagedColumn(AName, QStringLiteral("Spalte %1: %2").arg(I + 1).arg(Fault));
        if (Names.contains(Name.toCaseFolded()))
            DamagedColumn(AName, QStringLiteral("Spalte „%1“ doppelt").arg(Name));
        Names.insert(Name.toCaseFolded());
        Defs[I].Name = Name;
    }

    // Where the rows are found, and the map of pages with free space, which libmdb copies.
    const quint32 UsagePointer = DWord(Def, Fmt.tab_usage_map_offset);
    const quint32 FreePointer = DWord(Def, Fmt.tab_free_map_offset);
    if (UsagePointer == FreePointer)
        DamagedDefinition(AName, QStringLiteral("Seitenverzeichnis und Freiraumverzeichnis sind dieselbe Zeile"));
    const QByteArray Usage = CheckedPageRow(UsagePointer, AName, QStringLiteral("das Seitenverzeichnis"));
    CheckedPageRow(FreePointer, AName, QStringLiteral("das Freiraumverzeichnis"));
    CheckUsageMap(Usage, First, AName);
    return Defs;
}

void TZavAccessFile::TImpl::ReadCatalog()
{
    // What mdb_read_catalog does, without the properties: the system table of all objects
    // starts on page 2.
    MdbCatalogEntry System{};
    System.mdb = Mdb;
    System.object_type = MDB_TABLE;
    System.table_pg = 2;
    std::strcpy(System.object_name, "MSysObjects");
    // Damage there names this table: without it no other table can be found.
    const QString Catalog = QStringLiteral("MSysObjects");
    QList<QList<QVariant>> Rows;
    TTablePtr Table = OpenTable(&System, Catalog);
    QStringList Columns;
    for (unsigned I = 0; I < Table->num_cols; ++I)
        Columns.append(QString::fromUtf8(ColumnAt(Table.get(), I)->name));
    QList<unsigned> Wanted;
    for (const QString &Name : {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Flags")}) {
        const qsizetype Col = Columns.indexOf(Name);
        if (Col < 0)
            DamagedColumn(Catalog, QStringLiteral("Spalte „%1“ fehlt").arg(Name));
        Wanted.append(unsigned(Col));
    }
    ReadRows(Table.get(), Catalog, Wanted, Rows);
    constexpr int IdCol = 0, NameCol = 1, TypeCol = 2, FlagsCol = 3;
    for (const QList<QVariant> &Row : std::as_const(Rows)) {
        // The type's top bit and the id's top byte are flags, as in libmdb.
        if ((Row[TypeCol].toLongLong() & 0x7F) != MDB_TABLE || Row[NameCol].toString().isEmpty())
            continue;
        auto Entry = std::make_unique<MdbCatalogEntry>();
        Entry->mdb = Mdb;
        Entry->object_type = MDB_TABLE;
        Entry->table_pg = static_cast<unsigned long>(Row[IdCol].toLongLong() & 0x00FFFFFF);
        Entry->flags = static_cast<int>(Row[FlagsCol].toLongLong());
        const QByteArray Name = Row[NameCol].toString().toUtf8();
        std::snprintf(Entry->object_name, sizeof Entry->object_name, "%s", Name.constData());
        if (mdb_is_system_table(Entry.get()))
            continue;
        TableNames.append(Row[NameCol].toString());
        Tables.push_back(std::move(Entry));
    }
}

void TZavAccessFile::TImpl::ReadRows(MdbTableDef *ATable, const QString &AName, const QList<unsigned> &AColumns,
                                    QList<QList<QVariant>> &ARows) const
{
    const unsigned Count = ATable->num_cols;
    // mdb_crack_row fills one field per column; libmdb itself keeps room for the most
    // columns a table can have.
    std::vector<MdbField> Fields(std::max<size_t>(Count, MDB_MAX_COLS) + 1);
    std::vector<int> FieldOf(Count);
    mdb_rewind_table(ATable);
    while (mdb_fetch_row(ATable)) {
        // The row just read is still in the page buffer; cracking it again gives what
        // the bound values hide: NULL apart from empty text, and where each value lies.
        int Start = 0;
        size_t Size = 0;
        if (ATable->cur_row == 0 || mdb_find_row(Mdb, int(ATable->cur_row) - 1, &Start, &Size) != 0)
            Damaged(AName, QStringLiteral("Zeile nicht auffindbar"));
        Start &= RowOffsetMask;
        if (size_t(Start) + Size > size_t(PageSize()) || mdb_crack_row(ATable, Start, Size, Fields.data()) < 0)
            Damaged(AName, QStringLiteral("Zeile nicht lesbar"));
        std::fill(FieldOf.begin(), FieldOf.end(), -1);
        for (unsigned I = 0; I < Count; ++I) {
            if (Fields[I].colnum >= 0 && unsigned(Fields[I].colnum) < Count)
                FieldOf[size_t(Fields[I].colnum)] = int(I);
        }
        QList<QVariant> Row;
        Row.reserve(AColumns.size());
        for (const unsigned Col : AColumns) {
            if (Col >= Count || FieldOf[Col] < 0)
                Damaged(AName, QStringLiteral("Zeile nicht lesbar"));
            Row.append(FieldValue(*ColumnAt(ATable, Col), Fields[size_t(FieldOf[Col])], AName));
        }
        ARows.append(std::move(Row));
    }
}

QVariant TZavAccessFile::TImpl::FieldValue(const MdbColumn &AColumn, const MdbField &AField, const QString &ATable) const
{
    // A yes/no column keeps its value in the null mask: "null" there means false.
    if (AColumn.col_type == MDB_BOOL)
        return qlonglong(AField.is_null ? 0 : 1);
    if (AField.is_null)
        return QVariant();
    const int Start = AField.start;
    const int Size = AField.siz;
    if (Start < 0 || Size < 0 || Start > PageSize() - Size)
        Damaged(ATable, QStringLiteral("Wert außerhalb der Seite"));
    const unsigned char *Data = Mdb->pg_buf + Start;
    const auto Need = [&](int ABytes) {
        if (Size < ABytes)
            Damaged(ATable, QStringLiteral("Wert der Spalte %1 zu kurz").arg(QString::fromUtf8(AColumn.name)));
    };
    switch (AColumn.col_type) {
    case MDB_BYTE:
        Need(1);
        return qlonglong(Data[0]);
    case MDB_INT:
        Need(2);
        return qlonglong(qFromLittleEndian<qint16>(Data));
    case MDB_LONGINT:
        Need(4);
        return qlonglong(qFromLittleEndian<qint32>(Data));
    case MDB_MONEY:
        // Currency is an integer of ten-thousandths; up to 2^53 of them (some 900 billion)
        // one division rounds it as exactly as parsing its decimal text would.
        Need(8);
        return double(qFromLittleEndian<qint64>(Data)) / 10000.0;
    case MDB_FLOAT:
        Need(4);
        return double(mdb_get_single(Mdb->pg_buf, Start));
    case MDB_DOUBLE:
    case MDB_DATETIME:
        // Date-times are the same double, days since 1899-12-30, negative before it.
        Need(8);
        return mdb_get_double(Mdb->pg_buf, Start);
    case MDB_NUMERIC: {
        Need(17);
        // Access allows a precision of 28 digits; more would be damage.
        if (AColumn.col_prec < 0 || AColumn.col_prec > 28 || AColumn.col_scale < 0 || AColumn.col_scale > 28)
            Damaged(ATable, QStringLiteral("Spalte %1 mit ungültiger Genauigkeit").arg(QString::fromUtf8(AColumn.name)));
        char *Raw = mdb_numeric_to_string(Mdb, Start, AColumn.col_scale, AColumn.col_prec);
        QByteArray Digits(Raw);
        g_free(Raw);
        // QByteArray parses in the C locale; a decimal comma would come from the process
        // locale.
        Digits.replace(',', '.');
        bool Ok = false;
        const double Value = Digits.toDouble(&Ok);
        if (!Ok)
            Damaged(ATable, QStringLiteral("Zahl der Spalte %1 nicht lesbar").arg(QString::fromUtf8(AColumn.name)));
        return Value;
    }
    case MDB_TEXT:
        return Text(reinterpret_cast<const char *>(Data), size_t(Size));
    case MDB_MEMO: {
        if (Size == 0)
            return QStringLiteral("");
        const QByteArray Raw = LongValue(Start, Size, ATable);
        return Text(Raw.constData(), size_t(Raw.size()));
    }
    case MDB_OLE:
        return Size == 0 ? QByteArray("") : LongValue(Start, Size, ATable);
    case MDB_REPID: {
        Need(16);
        char *Raw = mdb_uuid_to_string(Mdb->pg_buf, Start);
        const QString Value = QString::fromLatin1(Raw);
        g_free(Raw);
        return Value;
    }
    default:
        // Binary, and the key of an attachment or multi-value field: the stored bytes.
        return QByteArray(reinterpret_cast<const char *>(Data), Size);
    }
}

QByteArray TZavAccessFile::TImpl::LongValue(int AStart, int ASize, const QString &ATable) const
{
    // A memo or OLE value beyond the row, read here rather than by libmdb, whose walk of
    // the page chain has no guard against a chain that loops.
    if (ASize < LongValueHeader)
        Damaged(ATable, QStringLiteral("langer Wert ohne Kopf"));
    const quint32 Head = qFromLittleEndian<quint32>(Mdb->pg_buf + AStart);
    const qint64 Length = Head & 0x3FFFFFFF;
    if (Length > FileSize)
        Damaged(ATable, QStringLiteral("langer Wert größer als die Datei"));
    if (Head & 0x80000000) // inline, after the header
        return QByteArray(reinterpret_cast<const char *>(Mdb->pg_buf + AStart + LongValueHeader), ASize - LongValueHeader);
    quint32 PageRow = qFromLittleEndian<quint32>(Mdb->pg_buf + AStart + 4);
    const bool OnePiece = Head & 0x40000000;
    if (!OnePiece && (Head & 0xC0000000) != 0)
        Damaged(ATable, QStringLiteral("langer Wert unbekannter Art"));
    QByteArray Result;
    QSet<quint32> Seen;
    while (PageRow != 0) {
        if (Seen.contains(PageRow))
            Damaged(ATable, QStringLiteral("Seitenkette eines langen Werts läuft im Kreis"));
        Seen.insert(PageRow);
        void *Buffer = nullptr;
        int RowStart = 0;
        size_t RowSize = 0;
        if (mdb_find_pg_row(Mdb, int(PageRow), &Buffer, &RowStart, &RowSize) != 0)
            Damaged(ATable, QStringLiteral("Seite eines langen Werts nicht lesbar"));
        const int Offset = RowStart & RowOffsetMask;
        if (Offset > PageSize() || RowSize > size_t(PageSize() - Offset))
            Damaged(ATable, QStringLiteral("Teil eines langen Werts außerhalb der Seite"));
        const char *Piece = static_cast<const char *>(Buffer) + Offset;
        if (OnePiece) {
            // The whole value is that row.
            Result = QByteArray(Piece, qsizetype(RowSize));
            break;
        }
        // Each piece starts with the page and row of the next one, zero for the last.
        if (RowSize < 4)
            Damaged(ATable, QStringLiteral("Teil eines langen Werts zu kurz"));
        PageRow = qFromLittleEndian<quint32>(Piece);
        Result.append(Piece + 4, qsizetype(RowSize - 4));
        if (Result.size() > Length)
            Damaged(ATable, QStringLiteral("langer Wert länger als angegeben"));
    }
    return Result;
}

QString TZavAccessFile::TImpl::Text(const char *AData, size_t ASize) const
{
    if (ASize == 0)
        return QStringLiteral("");
    // libmdb turns UCS-2 (also compressed) or a Jet 3 code page into UTF-8: at most three
    // bytes per stored byte, so nothing is cut.
    std::vector<char> Utf8(3 * ASize + 16, '\0');
    mdb_unicode2ascii(Mdb, AData, ASize, Utf8.data(), Utf8.size());
    QString Result = QString::fromUtf8(Utf8.data(), qsizetype(strnlen(Utf8.data(), Utf8.size())));
    return Result.isNull() ? QStringLiteral("") : Result;
}

// ---------------------------------------------------------------------------------------
// TZavAccessFile

TZavAccessFile::TZavAccessFile(const QString &APath)
    : FImpl(std::make_unique<TImpl>())
    , FPath(APath)
{
    FImpl->Path = APath;
    const QFileInfo Info(APath);
    if (!Info.exists())
        throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> wurde nicht gefunden").arg(APath));
    if (!Info.isFile())
        throw EDatabaseError(QStringLiteral("<%1> ist keine Datei").arg(APath));
    if (!IsAccessFile(APath))
        throw EDatabaseError(QStringLiteral("Die Datei <%1> ist keine Access-Datei").arg(APath));
    FImpl->FileSize = Info.size();
    // MDB_NOFLAGS opens read-only: libmdb never writes, and no lock file is made.
    FImpl->Mdb = mdb_open(QFile::encodeName(APath).constData(), MDB_NOFLAGS);
    if (!FImpl->Mdb)
        throw EDatabaseError(QStringLiteral("Die Access-Datei <%1> kann nicht geöffnet werden").arg(APath));
    FImpl->ReadCatalog();
}

TZavAccessFile::~TZavAccessFile() = default;

bool TZavAccessFile::IsAccessFile(const QString &APath)
{
    // Opening a FIFO or a device would block or consume input: regular files only.
    if (!QFileInfo(APath).isFile())
        return false;
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Head = File.read(19);
    if (Head.size() < 19)
        return false;
    const QByteArray Kind = Head.mid(4, 15);
    return Kind == "Standard Jet DB" || Kind == "Standard ACE DB";
}

QStringList TZavAccessFile::TableNames() const
{
    return FImpl->TableNames;
}

TZavAccessFile::TTable TZavAccessFile::ReadTable(const QString &AName) const
{
    // Access compares object names without regard to case; an exact match goes first.
    const QStringList &Names = FImpl->TableNames;
    qsizetype At = Names.indexOf(AName);
    if (At < 0)
        At = std::find_if(Names.begin(), Names.end(), [&](const QString &AEach) {
                 return AEach.compare(AName, Qt::CaseInsensitive) == 0;
             }) - Names.begin();
    if (At >= Names.size())
        throw EDatabaseError(QStringLiteral("Die Tabelle <%1> fehlt in <%2>").arg(AName, FPath));
    TTable Result;
    Result.Name = Names[At];
    TTablePtr Table = FImpl->OpenTable(FImpl->Tables[size_t(At)].get(), Result.Name);
    for (unsigned I = 0; I < Table->num_cols; ++I)
        Result.Columns.append(QString::fromUtf8(ColumnAt(Table.get(), I)->name));
    QList<unsigned> All;
    for (unsigned I = 0; I < Table->num_cols; ++I)
        All.append(I);
    FImpl->ReadRows(Table.get(), Result.Name, All, Result.Rows);
    return Result;
}

// ---------------------------------------------------------------------------------------
// TZavAccessTable

TZavAccessTable::TZavAccessTable(TZavConnection &AConnection, const TZavAccessFile &AFile, const QString &ATableName)
    : TZavDataSet(AConnection)
    , FFile(AFile)
    , FTableName(ATableName)
{
}

void TZavAccessTable::SetTableName(const QString &ATableName)
{
    Close();
    FTableName = ATableName;
}

TZavDataSet::TZavRows TZavAccessTable::DoOpen()
{
    TZavAccessFile::TTable Table = FFile.ReadTable(FTableName);
    TZavRows Rows; // Table stays empty: nothing is written back to an Access file
    Rows.FieldNames = Table.Columns;
    Rows.Values.reserve(Table.Rows.size() * Table.Columns.size());
    for (QList<QVariant> &Row : Table.Rows)
        Rows.Values.append(std::move(Row));
    return Rows;
}
