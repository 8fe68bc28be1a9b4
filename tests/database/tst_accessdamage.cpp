// Access files with bytes flipped in their table definitions, taken over: each is either
// refused, naming a table and leaving the target as it was, or taken over whole, with
// every column of every table and as many values in each column as the undamaged file
// gives. Never a column quietly missing.

#include "AccessImport.h"
#include "DatabaseTestUtil.h"
#include "ZavAccessFile.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString AccessData(const QString &AName)
{
    return QDir(QStringLiteral(ZAVREX_ACCESS_DATA)).filePath(AName);
}

bool WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QFile F(APath);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(ABytes) == ABytes.size();
}

// What a take-over left in the target: per table its columns and, per column, how many
// values are not NULL. A column dropped on the way shows as a count of 0.
using TContent = QHash<QString, QStringList>;

TContent TargetContent(const QString &ATarget, const TAccessImportReport &AReport)
{
    TContent Content;
    TZavConnection Conn;
    Conn.SetConnectionString(u"Provider=SQLite;Data Source="_s + ATarget);
    Conn.Open();
    for (const auto &[Name, Rows] : AReport.Rows) {
        TZavQuery Info(Conn);
        Info.SetSQL(u"SELECT name FROM pragma_table_info('%1')"_s.arg(Name));
        Info.Open();
        QStringList Columns;
        for (; !Info.Eof(); Info.Next())
            Columns.append(Info.Fields(0).AsString());
        QStringList Counts;
        for (const QString &Column : std::as_const(Columns)) {
            TZavQuery Count(Conn);
            Count.SetSQL(u"SELECT count(\"%1\") FROM \"%2\""_s.arg(Column, Name));
            Count.Open();
            Counts.append(Column + u'=' + Count.Fields(0).AsString());
        }
        Content.insert(Name, Counts + QStringList{u"rows=%1"_s.arg(Rows)});
    }
    return Content;
}

// The columns of every table as the reader gives them.
TContent SourceColumns(const QString &ASource)
{
    TContent Columns;
    const TZavAccessFile File(ASource);
    for (const QString &Name : File.TableNames())
        Columns.insert(Name, File.ReadTable(Name).Columns);
    return Columns;
}

// The pages that hold table definitions (type 2), the first page, the file's header, left out.
QList<qsizetype> DefinitionPages(const QByteArray &AFile)
{
    constexpr qsizetype PageSize = 4096;
    QList<qsizetype> Pages;
    for (qsizetype Page = 1; Page < AFile.size() / PageSize; ++Page) {
        if (AFile[Page * PageSize] == 0x02)
            Pages.append(Page);
    }
    return Pages;
}

} // namespace

class TestAccessDamage : public QObject
{
    Q_OBJECT

private slots:
    void flippedDefinitionBytes_data();
    void flippedDefinitionBytes();

private:
    QTemporaryDir FDir;
};

void TestAccessDamage::flippedDefinitionBytes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("flips");
    for (const QString &File : {u"boreholes.accdb"_s, u"boreholes.mdb"_s, u"boreholes_prefixed.accdb"_s}) {
        for (quint32 Seed = 1; Seed <= 24; ++Seed) {
            const int Flips = Seed % 3 == 0 ? 1 : (Seed % 3 == 1 ? 4 : 16);
            QTest::addRow("%s seed %u, %d bytes", qPrintable(File), Seed, Flips) << File << Seed << Flips;
        }
    }
}

void TestAccessDamage::flippedDefinitionBytes()
{
    QFETCH(QString, file);
    QFETCH(quint32, seed);
    QFETCH(int, flips);
    const QString Good = AccessData(file);
    const QByteArray GoodBytes = FileBytes(Good);

    // The undamaged file's take-over, once per file.
    const QString Reference = FDir.filePath(file + u".reference.sqlite"_s);
    static QHash<QString, TContent> ReferenceContent;
    if (!ReferenceContent.contains(file))
        ReferenceContent.insert(file, TargetContent(Reference, ImportAccessCatalogue(Good, Reference)));
    const TContent GoodColumns = SourceColumns(Good);

    // Bytes changed at seeded places of the definition pages, each to another value.
    const QList<qsizetype> Pages = DefinitionPages(GoodBytes);
    QVERIFY(Pages.size() > 4);
    QByteArray Bytes = GoodBytes;
    QRandomGenerator Random(seed);
    QStringList Changes;
    for (int I = 0; I < flips; ++I) {
        const qsizetype At = Pages[Random.bounded(int(Pages.size()))] * 4096 + Random.bounded(4096);
        Bytes[At] = char(Bytes[At] ^ (1 + Random.bounded(255)));
        Changes.append(QString::number(At));
    }
    const QString Where = u"bytes changed at "_s + Changes.join(u", ");

    QTemporaryDir Dir;
    const QString Source = QDir(Dir.path()).filePath(u"quelle.accdb"_s);
    QVERIFY(WriteFile(Source, Bytes));
    const QString Target = QDir(Dir.path()).filePath(u"ziel.sqlite"_s);
    QVERIFY(WriteFile(Target, "alt"));
    const QString Before = FolderState(Dir.path());
    try {
        const TAccessImportReport Report = ImportAccessCatalogue(Source, Target);
        // Taken over: whole.
        QVERIFY2(Report.SkippedColumns.isEmpty(), qPrintable(Where + u": left out "_s + Report.SkippedColumns.join(u", ")));
        const TContent Columns = SourceColumns(Source);
        for (const auto &[Name, Rows] : Report.Rows)
            QVERIFY2(Columns.value(Name) == GoodColumns.value(Name),
                     qPrintable(Where + u": the columns of "_s + Name + u" are "_s + Columns.value(Name).join(u',')));
        const TContent Content = TargetContent(Target, Report);
        for (auto It = ReferenceContent[file].cbegin(); It != ReferenceContent[file].cend(); ++It)
            QVERIFY2(Content.value(It.key()) == It.value(),
                     qPrintable(Where + u": "_s + It.key() + u" holds "_s + Content.value(It.key()).join(u',')));
    } catch (const EDatabaseError &E) {
        // Refused: naming the damaged table, with nothing written.
        bool NamesTable = E.Message().contains(u"„MSysObjects“"_s);
        for (auto It = GoodColumns.cbegin(); It != GoodColumns.cend(); ++It)
            NamesTable = NamesTable || E.Message().contains(u'„' + It.key() + u'“');
        QVERIFY2(NamesTable, qPrintable(Where + u": "_s + E.Message()));
        QVERIFY2(E.Message().endsWith(u"Es wurde nichts übernommen."_s), qPrintable(E.Message()));
        QCOMPARE(FolderState(Dir.path()), Before);
    }
}

QTEST_GUILESS_MAIN(TestAccessDamage)
#include "tst_accessdamage.moc"
