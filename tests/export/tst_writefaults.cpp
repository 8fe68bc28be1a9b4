// Writes that fail part-way: a file size limit reached after N bytes (as a full disk
// would stop them), a device that is always full, a write-protected file or folder. Every
// writer of whole files must leave the old file or none, never a half one, and say in
// German which file failed and why. The drawn column's files too (profile/).

#include "AccessImport.h"
#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "ExportFixture.h"
#include "ZAVDictionaries.h"
#include "ZavCsvExport.h"
#include "ZavError.h"
#include "ZavLayerSheet.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// While it lives, writes past ABytes fail with EFBIG instead of killing the process.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t ABytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        struct sigaction Ignore = {};
        Ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &Ignore, &FOldAction);
        const rlimit Limit{ABytes, FOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        sigaction(SIGXFSZ, &FOldAction, nullptr);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FOld{};
    struct sigaction FOldAction = {};
};

// File permissions do not stop root: while it lives, this thread's file accesses are
// checked as the user "nobody". Does nothing for other users.
class TAsOrdinaryUser
{
public:
    TAsOrdinaryUser()
    {
        if (geteuid() == 0)
            FOld = setfsuid(65534);
    }
    ~TAsOrdinaryUser()
    {
        if (FOld >= 0)
            setfsuid(uid_t(FOld));
    }
    TAsOrdinaryUser(const TAsOrdinaryUser &) = delete;
    TAsOrdinaryUser &operator=(const TAsOrdinaryUser &) = delete;

private:
    int FOld = -1;
};

const QFileDevice::Permissions ReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions Everyone = ReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteGroup
    | QFileDevice::WriteOther | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

QString AccessSource()
{
    return QStringLiteral(ZAVREX_ACCESS_DATA "/boreholes.accdb");
}

} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeFailingPartWay_data();
    void writeFailingPartWay();
    void fullDevice_data();
    void fullDevice();
    void writeProtected_data();
    void writeProtected();

private:
    // Runs the writer of that name onto APath; its error's message, "" when it succeeded.
    QString Write(const QString &AWriter, const QString &APath);
    void AddWriterRows(const std::function<void(const QString &)> &AAdd);

    QTemporaryDir FDir;
    std::unique_ptr<TDMBorehole> FDM;
    QHash<QString, qint64> FFullSize;
};

void TestWriteFaults::initTestCase()
{
    QVERIFY(FDir.isValid());
    // The catalogue must stay readable while this thread acts as another user.
    QVERIFY(QFile::setPermissions(FDir.path(), Everyone));
    ZAV_Dictionaries = LoadDictionariesFromResource().release();
    QVERIFY(ZAV_Dictionaries);
    const QString Catalogue = MakeExportCatalogue(FDir.path());
    QVERIFY(QFile::setPermissions(Catalogue, Everyone));
    FDM = std::make_unique<TDMBorehole>();
    QVERIFY2(FDM->ConnectToDatabase(Catalogue), qPrintable(FDM->ConnectError()));
    // How big each complete file is, to fail half-way through it.
    for (const QString &Writer : {u"Neu"_qs, u"Wörterbuch"_qs, u"Access-Übernahme"_qs, u"CSV"_qs, u"PDF"_qs,
                                  u"Profil PDF"_qs, u"Profil SVG"_qs, u"Profil PNG"_qs}) {
        const QString Path = FDir.filePath(QStringLiteral("ganz"));
        QCOMPARE(Write(Writer, Path), QString());
        FFullSize.insert(Writer, QFileInfo(Path).size());
        QVERIFY2(FFullSize.value(Writer) > 128, qPrintable(Writer));
        QFile::remove(Path);
    }
}

void TestWriteFaults::cleanupTestCase()
{
    FDM.reset();
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
}

QString TestWriteFaults::Write(const QString &AWriter, const QString &APath)
{
    try {
        if (AWriter == u"Neu")
            WriteDatabaseTemplate(APath, BuiltinDatabaseTemplate());
        else if (AWriter == u"Wörterbuch")
            ZAV_Dictionaries->SaveToFile(APath);
        else if (AWriter == u"Access-Übernahme")
            ImportAccessCatalogue(AccessSource(), APath);
        else if (AWriter == u"CSV")
            ExportCsvFile(*FDM, TZavExportKind::Layers, TZavCsvFormat::ForLocale(QLocale::c()), APath);
        else if (AWriter == u"PDF")
            WriteLayerSheetFile(*FDM, TZavBoreholeKey{1, QStringLiteral("ZAVGEN")}, APath);
        else if (AWriter.startsWith(u"Profil ")) {
            const TZavProfileRecord Record = ReadProfileRecord(*FDM, 1, QStringLiteral("ZAVGEN"));
            const TZavProfileFormat Format = AWriter.endsWith(u"PDF")   ? TZavProfileFormat::Pdf
                                             : AWriter.endsWith(u"SVG") ? TZavProfileFormat::Svg
                                                                        : TZavProfileFormat::Png;
            WriteProfileFile(Record.Drawn(), TZavSignatureTable::Builtin(), 100, APath, Format);
        } else
            qFatal("unknown writer");
    } catch (const EZavError &E) {
        return E.Message().isEmpty() ? QStringLiteral("(leere Meldung)") : E.Message();
    }
    return QString();
}

void TestWriteFaults::AddWriterRows(const std::function<void(const QString &)> &AAdd)
{
    for (const QString &Writer : {u"Neu"_qs, u"Wörterbuch"_qs, u"Access-Übernahme"_qs, u"CSV"_qs, u"PDF"_qs,
                                  u"Profil PDF"_qs, u"Profil SVG"_qs, u"Profil PNG"_qs})
        AAdd(Writer);
}

void TestWriteFaults::writeFailingPartWay_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("limit"); // "0", "64 bytes" or "half" of the complete file
    QTest::addColumn<bool>("oldFile");
    AddWriterRows([](const QString &AWriter) {
        for (const char *Limit : {"0", "64 bytes", "half"}) {
            QTest::addRow("%s, limit %s, old file", qPrintable(AWriter), Limit) << AWriter << QString::fromLatin1(Limit) << true;
        }
        QTest::addRow("%s, limit half, no file", qPrintable(AWriter)) << AWriter << QStringLiteral("half") << false;
    });
}

void TestWriteFaults::writeFailingPartWay()
{
    QFETCH(QString, writer);
    QFETCH(QString, limit);
    QFETCH(bool, oldFile);
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Path = Dir.filePath(QStringLiteral("Ziel ä.dat"));
    const QByteArray Old("die alte Datei\n");
    if (oldFile) {
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }
    const QString Before = FolderState(Dir.path());
    const rlim_t Bytes = limit == u"0" ? 0 : limit == u"64 bytes" ? 64 : rlim_t(FFullSize.value(writer) / 2);

    QString Message;
    {
        TFileSizeLimit Guard(Bytes);
        Message = Write(writer, Path);
    }
    QVERIFY2(!Message.isEmpty(), "a write past the limit must fail");
    QVERIFY2(Message.contains(Path), qPrintable(Message));
    static const QRegularExpression Reason(QStringLiteral("Die Datei wird zu groß|Datenträger ist voll"));
    QVERIFY2(Message.contains(Reason), qPrintable(Message));
    // The old file or none, and no temporary file beside it.
    QCOMPARE(FolderState(Dir.path()), Before);
    if (oldFile)
        QCOMPARE(FileBytes(Path), Old);

    // Without the limit the same writer succeeds there.
    QCOMPARE(Write(writer, Path), QString());
    QCOMPARE(QFileInfo(Path).size(), FFullSize.value(writer));
}

void TestWriteFaults::fullDevice_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reason");
    const QString Full = QStringLiteral("Der Datenträger ist voll");
    QTest::newRow("Neu") << u"Neu"_qs << Full;
    QTest::newRow("Wörterbuch") << u"Wörterbuch"_qs << Full;
    QTest::newRow("CSV") << u"CSV"_qs << Full;
    QTest::newRow("PDF") << u"PDF"_qs << Full;
    for (const QString &Profile : {u"Profil PDF"_qs, u"Profil SVG"_qs, u"Profil PNG"_qs})
        QTest::newRow(qPrintable(Profile)) << Profile << Full;
    // A new catalogue replaces its target by renaming: never a device.
    QTest::newRow("Access-Übernahme") << u"Access-Übernahme"_qs << QStringLiteral("keine gewöhnliche Datei");
}

void TestWriteFaults::fullDevice()
{
    QFETCH(QString, writer);
    QFETCH(QString, reason);
    const QString Device = QStringLiteral("/dev/full");
    if (!QFileInfo(Device).exists() || QFileInfo(Device).isFile())
        QSKIP("no /dev/full device here");
    const QStringList DevBefore = QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    const QString Message = Write(writer, Device);
    QVERIFY2(Message.contains(Device) && Message.contains(reason), qPrintable(Message));
    QVERIFY(!QFileInfo(Device).isFile());
    QCOMPARE(QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), DevBefore);
}

void TestWriteFaults::writeProtected_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("protect"); // "file" or "folder"
    AddWriterRows([](const QString &AWriter) {
        QTest::addRow("%s, file write-protected", qPrintable(AWriter)) << AWriter << QStringLiteral("file");
        // No temporary file can be made beside the target: writing the target in place
        // would leave half a file after a failure, so the write is refused.
        QTest::addRow("%s, folder write-protected", qPrintable(AWriter)) << AWriter << QStringLiteral("folder");
    });
}

void TestWriteFaults::writeProtected()
{
    QFETCH(QString, writer);
    QFETCH(QString, protect);
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    QVERIFY(QFile::setPermissions(Dir.path(), Everyone));
    const QString Folder = Dir.filePath(QStringLiteral("Ablage"));
    QVERIFY(QDir().mkdir(Folder));
    const QString Path = QDir(Folder).filePath(QStringLiteral("Ziel.dat"));
    const QByteArray Old("die alte Datei\n");
    {
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }
    // The file or its folder made read-only between choosing it and writing it.
    QVERIFY(QFile::setPermissions(Path, protect == u"file" ? ReadOnly : Everyone));
    QVERIFY(QFile::setPermissions(Folder, protect == u"folder" ? ReadOnly | QFileDevice::ExeOwner
                                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                                            : Everyone));
    const QString Before = FolderState(Folder);
    QString Message;
    {
        TAsOrdinaryUser User;
        Message = Write(writer, Path);
    }
    QVERIFY(QFile::setPermissions(Folder, Everyone));
    QVERIFY2(Message.contains(Path), qPrintable(Message));
    static const QRegularExpression Reason(QStringLiteral("schreibgeschützt"));
    QVERIFY2(Message.contains(Reason), qPrintable(Message));
    QCOMPARE(FolderState(Folder), Before);
    QCOMPARE(FileBytes(Path), Old);
}

QTEST_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
