// No zavrex-cli command writes over a file it reads: given its own source as the target
// (by another path or through a link) or with standard output sent into it, each command
// refuses, names the file and leaves the source byte for byte as it was.

#include "DatabaseTemplate.h"
#include "RawResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

struct TRun
{
    int ExitCode = -1;
    QByteArray Err;
};

// AStdout, AStdin: files standard output is appended to and standard input read from, as
// a shell's ">>" and "<" do; empty for pipes.
TRun RunCli(const QStringList &AArgs, const QString &AStdout = QString(), const QString &AStdin = QString())
{
    QProcess P;
    if (!AStdout.isEmpty())
        P.setStandardOutputFile(AStdout, QIODevice::Append);
    if (!AStdin.isEmpty())
        P.setStandardInputFile(AStdin);
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    if (!P.waitForStarted()) {
        qWarning("zavrex-cli did not start: %s", qPrintable(P.errorString()));
        return R;
    }
    if (AStdin.isEmpty())
        P.closeWriteChannel();
    if (!P.waitForFinished(120000)) {
        P.kill();
        P.waitForFinished();
        qWarning("zavrex-cli did not finish");
        return R;
    }
    R.Err = P.readAllStandardError();
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

QByteArray FileBytes(const QString &APath)
{
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QFile F(APath);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(ABytes) == ABytes.size();
}

// A source of the kind named: a borehole catalogue, an Access catalogue, a dictionary
// file or a text of codes.
bool MakeSource(const QString &AKind, const QString &APath)
{
    if (AKind == u"sqlite") {
        WriteDatabaseTemplate(APath, BuiltinDatabaseTemplate());
        return QFileInfo(APath).size() > 0;
    }
    if (AKind == u"accdb")
        return QFile::copy(QStringLiteral(ZAVREX_ACCESS_DATA "/catalogue.accdb"), APath);
    if (AKind == u"wb3") {
        std::unique_ptr<QIODevice> Stream = OpenRawResource(QStringLiteral("Dictionary"));
        return Stream && WriteFile(APath, Stream->readAll());
    }
    return WriteFile(APath, "mS,fs2\nG\n");
}

} // namespace

class TestCliOwnSource : public QObject
{
    Q_OBJECT

private slots:
    void sourceAsTargetIsRefused_data();
    void sourceAsTargetIsRefused();
    void outputIntoAnotherFileIsWritten();
};

void TestCliOwnSource::sourceAsTargetIsRefused_data()
{
    // In the arguments, QUELLE stands for the source and ZIEL for the same file by another
    // name; KATALOG for a second catalogue where a command needs one besides the source.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("intoStandardOutput");
    QTest::addColumn<bool>("fromStandardInput");
    QTest::addColumn<QString>("variant");

    struct TCommand
    {
        const char *Name;
        const char *Kind;
        QStringList Arguments;
        bool IntoStandardOutput;
        bool FromStandardInput;
    };
    const TCommand Commands[] = {
        {"build-dictionary over its catalogue", "sqlite", {"build-dictionary", "QUELLE", "ZIEL"}, false, false},
        {"build-dictionary over an Access catalogue", "accdb", {"build-dictionary", "QUELLE", "ZIEL"}, false, false},
        {"build-dictionary over the dictionary file", "wb3",
         {"--dictionary", "QUELLE", "build-dictionary", "KATALOG", "ZIEL"}, false, false},
        {"export-dictionary over the dictionary file", "wb3", {"--dictionary", "QUELLE", "export-dictionary", "ZIEL"},
         false, false},
        {"export over its catalogue", "sqlite", {"export", "QUELLE", "layers", "ZIEL"}, false, false},
        {"export over the dictionary file", "wb3", {"--dictionary", "QUELLE", "export", "KATALOG", "layers", "ZIEL"},
         false, false},
        {"import-access over its source", "accdb", {"import-access", "QUELLE", "ZIEL"}, false, false},
        {"copy over its source", "sqlite", {"copy", "QUELLE", "ZIEL"}, false, false},
        {"export, output appended to its catalogue", "sqlite", {"export", "QUELLE", "boreholes"}, true, false},
        {"check, output appended to its catalogue", "sqlite", {"check", "QUELLE"}, true, false},
        {"dictionaries, output appended to the dictionary file", "wb3", {"--dictionary", "QUELLE", "dictionaries"},
         true, false},
        {"translate, output appended to its input", "txt", {"translate", "petro"}, true, true},
    };
    for (const TCommand &C : Commands) {
        for (const char *Variant : {"relative path", "absolute path", "symbolic link", "hard link"}) {
            QTest::addRow("%s, %s", C.Name, Variant)
                << QString::fromLatin1(C.Kind) << C.Arguments << C.IntoStandardOutput << C.FromStandardInput
                << QString::fromLatin1(Variant);
        }
    }
}

void TestCliOwnSource::sourceAsTargetIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(bool, intoStandardOutput);
    QFETCH(bool, fromStandardInput);
    QFETCH(QString, variant);

    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Source = QDir(Dir.path()).filePath(QStringLiteral("Quelle Ä.") + kind);
    QVERIFY(MakeSource(kind, Source));
    const QString Catalogue = QDir(Dir.path()).filePath(QStringLiteral("Katalog.sqlite"));
    QVERIFY(MakeSource(QStringLiteral("sqlite"), Catalogue));

    QString Target;
    if (variant == u"relative path") {
        Target = QDir::current().relativeFilePath(Source);
        QVERIFY(QFileInfo(Target).isRelative());
    } else if (variant == u"absolute path") {
        // Not as written: through ".." of the folder.
        Target = Dir.path() + QStringLiteral("/../") + QFileInfo(Dir.path()).fileName() + u'/' + QFileInfo(Source).fileName();
    } else if (variant == u"symbolic link") {
        Target = QDir(Dir.path()).filePath(QStringLiteral("Verweis.") + kind);
        QVERIFY(QFile::link(Source, Target));
    } else {
        Target = QDir(Dir.path()).filePath(QStringLiteral("Zweiter Name.") + kind);
        QCOMPARE(::link(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()), 0);
    }
    const QByteArray Before = FileBytes(Source);
    QVERIFY(!Before.isEmpty());

    QStringList Args;
    for (const QString &A : std::as_const(arguments))
        Args << (A == u"QUELLE" ? Source : A == u"ZIEL" ? Target : A == u"KATALOG" ? Catalogue : A);
    const TRun R = RunCli(Args, intoStandardOutput ? Target : QString(), fromStandardInput ? Source : QString());

    QCOMPARE(R.ExitCode, 1);
    const QString Err = QString::fromUtf8(R.Err);
    QVERIFY2(Err.contains(u"wird nicht überschrieben"), qPrintable(Err));
    // Named as the user gave it: the target, or the source standard output went into.
    const QString Named = intoStandardOutput ? (fromStandardInput ? QString() : Source) : Target;
    QVERIFY2(Err.contains(Named), qPrintable(Err));
    QVERIFY(FileBytes(Source) == Before);
    if (variant == u"symbolic link")
        QVERIFY(QFileInfo(Target).isSymLink());
    // No temporary file of a writer left behind.
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             variant == u"symbolic link" || variant == u"hard link" ? 3 : 2);
}

void TestCliOwnSource::outputIntoAnotherFileIsWritten()
{
    // The guard looks at the file, not at redirection as such.
    QTemporaryDir Dir;
    const QString Dictionary = QDir(Dir.path()).filePath(QStringLiteral("Satz.WB3"));
    QVERIFY(MakeSource(QStringLiteral("wb3"), Dictionary));
    const QString Codes = QDir(Dir.path()).filePath(QStringLiteral("codes.txt"));
    QVERIFY(MakeSource(QStringLiteral("txt"), Codes));
    const QString Out = QDir(Dir.path()).filePath(QStringLiteral("out.txt"));
    const TRun Listed = RunCli({QStringLiteral("--dictionary"), Dictionary, QStringLiteral("dictionaries")}, Out);
    QCOMPARE(QString::fromUtf8(Listed.Err), QString());
    QCOMPARE(Listed.ExitCode, 0);
    QVERIFY(FileBytes(Out).startsWith("S3PETRO\t"));
    const TRun Translated = RunCli({QStringLiteral("translate"), QStringLiteral("petro")}, Out, Codes);
    QCOMPARE(Translated.ExitCode, 0);
    QVERIFY2(FileBytes(Out).endsWith("Mittelsand, schwach feinsandig\nKies\n"), FileBytes(Out).constData());
}

QTEST_GUILESS_MAIN(TestCliOwnSource)
#include "tst_cli_ownsource.moc"
