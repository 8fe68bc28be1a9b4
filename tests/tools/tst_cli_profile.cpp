// zavrex-cli profile end to end on real catalogues made from the template: the drawn column
// as PDF, SVG and PNG at the scale asked for, the borehole chosen by LOCID and project, the
// errors a user meets; and export's --project, which chooses alike.

#include "DatabaseTestUtil.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Result of one run. ExitCode stays -1 when the program did not start, timed out or crashed.
struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The user's data folder of the runs: where a signature table of his own would lie.
QString &DataHome()
{
    // Empty until initTestCase sets it. Every run reads it, so it must be set before the first
    // RunCli. A reference is returned so that the assignment reaches the static.
    static QString Path;
    return Path;
}

// Runs the program under a German locale; no display, as on a server.
TRun RunCli(const QStringList &AArgs)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // The German locale makes numbers come out with a decimal comma, e.g. "312,45", which the
    // expected texts rely on.
    Env.insert(u"LC_ALL"_s, u"de_DE.UTF-8"_s);
    // XDG_DATA_HOME points into the test folder, so only a signature table written by
    // userSignatureTable is found, never the real user's.
    Env.insert(u"XDG_DATA_HOME"_s, DataHome());
    // Without DISPLAY and QT_QPA_PLATFORM the runs see no display setting from the calling shell.
    Env.remove(u"DISPLAY"_s);
    Env.remove(u"QT_QPA_PLATFORM"_s);
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(ZAVREX_CLI_PATH), AArgs);
    TRun R;
    if (!P.waitForStarted() || !P.waitForFinished(120000)) {
        P.kill();
        // Waiting after kill reaps the process before P goes out of scope.
        P.waitForFinished();
        return R;
    }
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    // A crash counts as -1, an exit code no row expects.
    R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

// Borehole 1 alone in its project; LOCID 5 in two projects, each with a layer of its own.
const QStringList Boreholes = {
    u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,ZCOORDB,HSYS,ZCOORDE) "
    u"VALUES ('ZAVGEN',1,1,'B 1 Profil',312.45,'NN',20)"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT) VALUES "
    u"('ZAVGEN',1,1,0,1,0,2.5,'Mu,h','dbn','qh'), ('ZAVGEN',1,2,0,2,0,6,'U,fs2,t','bn','qh'), "
    u"('ZAVGEN',1,3,0,3,0,13.75,'G,s,u2','gr','qp'), ('ZAVGEN',1,4,0,4,0,20,'^k','hgr','jo')"_s,
    u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW,GWR,GWDATUM) VALUES ('ZAVGEN',1,1,4.1,3.7,45413.4375)"_s,
    u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZBEG,INVZEND) VALUES ('ZAVGEN',1,1,'P1 Schluff',3,3.5)"_s,
    u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('NORD',5,1,'Nordbohrung'), ('SÜD',5,1,'Südbohrung')"_s,
    u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES "
    u"('NORD',5,1,0,1,0,3,'S'), ('SÜD',5,1,0,1,0,7,'T')"_s,
};

// The middle heights of the words of a PDF, by text (the first of each).
QHash<QString, double> PdfWordHeights(const QString &APath, QString *AText = nullptr)
{
    QProcess P;
    // pdftotext -bbox prints each word with its box as XHTML; "-" sends it to standard output.
    P.start(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, APath, u"-"_s});
    // Without waitForStarted, a missing pdftotext also makes waitForFinished return false, and
    // qFatal then ends the whole test run.
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -bbox failed");
    // Captures yMin, yMax and the word's text; the x values are only matched. Static, so it is
    // compiled once for all calls.
    static const QRegularExpression Word(
        u"<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    QHash<QString, double> Heights;
    QStringList Words;
    for (const QRegularExpressionMatch &M : Word.globalMatch(QString::fromUtf8(P.readAllStandardOutput()))) {
        // NFKC folds compatibility forms, such as the ligature "ﬁ" into "fi", so the texts compare
        // against plain strings.
        const QString Text = M.captured(3).normalized(QString::NormalizationForm_KC);
        Words.append(Text);
        // Only the first occurrence of a text is kept. Its height is the middle of its box: yMin
        // 100 and yMax 110 give 105.
        if (!Heights.contains(Text))
            Heights.insert(Text, (M.captured(1).toDouble() + M.captured(2).toDouble()) / 2);
    }
    if (AText)
        *AText = Words.join(u' ');
    return Heights;
}

} // namespace

class TestCliProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // DataHome is set before any run, so every run of the object shares one data folder.
        DataHome() = QDir(Dir.path()).filePath(u"daten"_s);
        Catalogue = MakeDatabase(Dir.path(), u"Katalog Ä.sqlite"_s);
        // The catalogue is filled with the boreholes above once and read by every test.
        OnFile(Catalogue, Boreholes);
    }

    // Each format, chosen by the suffix; what is in it.
    void outputs_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::newRow("PDF") << "Profil.pdf";
        QTest::newRow("SVG") << "Profil.svg";
        // An upper-case suffix, so the PNG row also covers the format being chosen without regard
        // to case.
        QTest::newRow("PNG") << "Profil.PNG";
    }
    void outputs()
    {
        QFETCH(QString, Name);
        const QString Out = QDir(Dir.path()).filePath(Name);
        const TRun R = RunCli({u"profile"_s, Catalogue, u"--locid"_s, u"1"_s, Out});
        // Success means exit 0, an empty standard error and nothing on standard output.
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        QVERIFY2(R.Err.isEmpty(), qPrintable(R.Err));
        QVERIFY(R.Out.isEmpty());
        if (Name.endsWith(u".pdf")) {
            QString Text;
            PdfWordHeights(Out, &Text);
            // Texts from the inserted rows as drawn under the German locale: name, height and
            // scale, a depth, a layer's description and stratigraphy, the sample, the water level
            // with its date, final depth and page count.
            for (const QString &Expected : {u"B 1 Profil"_s, u"Ansatzhöhe 312,45 m NN"_s, u"Maßstab 1:100"_s,
                                            u"13,75 m"_s, u"Kies, sandig, schwach schluffig"_s, u"Pleistozän"_s,
                                            u"Kalkstein"_s, u"P1 Schluff"_s, u"4,10 m 01.05.2024"_s,
                                            u"Endteufe 20,00 m"_s, u"Seite 1 von 1"_s})
                QVERIFY2(Text.contains(Expected), qPrintable(Expected + u" not in: "_s + Text));
        } else if (Name.endsWith(u".svg")) {
            QFile F(Out);
            QVERIFY(F.open(QIODevice::ReadOnly));
            const QString Svg = QString::fromUtf8(F.readAll());
            QVERIFY(Svg.contains(u"<svg"_s));
            QVERIFY(Svg.contains(u">13,75 m</text>"_s));
            QVERIFY(Svg.contains(u"Pleistozän"_s));
        } else {
            // Read explicitly as PNG, so the file must really be PNG whatever its suffix. The
            // drawn column is taller than it is wide.
            const QImage Image(Out, "PNG");
            QVERIFY(!Image.isNull());
            QVERIFY(Image.height() > Image.width());
        }
        // No file with zavrex-tmp in its name, hidden or not, may remain in the shared folder
        // after writing.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u"zavrex-tmp"_s), QStringList());
    }

    // --scale: the same depths twice as far apart at 1:100 as at 1:200; "1:N" taken too.
    void scale_data()
    {
        QTest::addColumn<QString>("Scale");
        QTest::addColumn<double>("Denominator");
        // Without --scale the drawing uses 1:100.
        QTest::newRow("default") << "" << 100.0;
        QTest::newRow("200") << "200" << 200.0;
        QTest::newRow("1:50") << "1:50" << 50.0;
        // The decimal comma is read as in German: 62,5 means 1:62.5.
        QTest::newRow("decimal comma") << "62,5" << 62.5;
    }
    void scale()
    {
        QFETCH(QString, Scale);
        QFETCH(double, Denominator);
        // Each row overwrites the same file; only its word heights are read.
        const QString Out = QDir(Dir.path()).filePath(u"Massstab.pdf"_s);
        QStringList Args{u"profile"_s, Catalogue, u"--locid"_s, u"1"_s};
        if (!Scale.isEmpty())
            Args << u"--scale"_s << Scale;
        const TRun R = RunCli(Args << Out);
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        const QHash<QString, double> Heights = PdfWordHeights(Out);
        // "2,50" and "6,00" are the depths of the first two layer boundaries of borehole 1.
        QVERIFY(Heights.contains(u"2,50"_s) && Heights.contains(u"6,00"_s));
        // One metre at 1:N is 1000/N mm on paper, and a point is 25.4/72 mm. At 1:100 that gives
        // about 28.35 pt per metre, so the 3.5 m between the two labels should be about 99.2 pt
        // apart, within half a point.
        const double PointsPerMetre = 72 / 25.4 * 1000 / Denominator;
        const double Got = Heights[u"6,00"_s] - Heights[u"2,50"_s];
        QVERIFY2(std::abs(Got - 3.5 * PointsPerMetre) < 0.5, qPrintable(QString::number(Got)));
    }

    // LOCID 5 is in two projects: --project chooses, without it the projects are named.
    void project_data()
    {
        QTest::addColumn<QStringList>("Options");
        QTest::addColumn<int>("ExitCode");
        QTest::addColumn<QString>("Expected"); // in the file, or in the message
        QTest::newRow("north") << QStringList{u"--project"_s, u"NORD"_s} << 0 << "Nordbohrung";
        QTest::newRow("south, umlaut") << QStringList{u"--project"_s, u"SÜD"_s} << 0 << "Südbohrung";
        QTest::newRow("ambiguous") << QStringList{} << 2 << "mehreren Projekten („NORD“, „SÜD“)";
        QTest::newRow("project unknown") << QStringList{u"--project"_s, u"WEST"_s} << 1
                                         << "keine Bohrung mit der ID 5 im Projekt „WEST“";
    }
    void project()
    {
        QFETCH(QStringList, Options);
        QFETCH(int, ExitCode);
        QFETCH(QString, Expected);
        const QString Out = QDir(Dir.path()).filePath(u"Projekt.pdf"_s);
        // Removed first, so a failing row proves no file was written rather than finding one from
        // an earlier row.
        QFile::remove(Out);
        // The project options come between --locid and the output file.
        const TRun R = RunCli(QStringList{u"profile"_s, Catalogue, u"--locid"_s, u"5"_s} + Options + QStringList{Out});
        QCOMPARE(R.ExitCode, ExitCode);
        if (ExitCode == 0) {
            QString Text;
            PdfWordHeights(Out, &Text);
            QVERIFY2(Text.contains(Expected), qPrintable(Text));
        } else {
            // A failed choice names the reason and writes no file.
            QVERIFY2(R.Err.contains(Expected), qPrintable(R.Err));
            QVERIFY(!QFile::exists(Out));
        }
    }

    // Wrong calls (2) and failures (1), each named; no file left behind.
    void errors_data()
    {
        QTest::addColumn<QStringList>("Args"); // KATALOG, AUSGABE stand for the files
        QTest::addColumn<int>("ExitCode");
        QTest::addColumn<QString>("Message");
        const auto Row = [](const char *AName, QStringList AArgs, int ACode, const QString &AMessage) {
            // Each row: its name, the arguments with placeholders, the expected exit code and a
            // part of the message.
            QTest::newRow(AName) << AArgs << ACode << AMessage;
        };
        Row("unknown LOCID", {u"KATALOG"_s, u"--locid"_s, u"99"_s, u"AUSGABE"_s}, 1,
            u"keine Bohrung mit der ID 99 im Bohrungskatalog"_s);
        Row("LOCID missing", {u"KATALOG"_s, u"AUSGABE"_s}, 2, u"--locid N fehlt"_s);
        Row("LOCID not a number", {u"KATALOG"_s, u"--locid"_s, u"eins"_s, u"AUSGABE"_s}, 2,
            u"--locid erwartet eine Zahl"_s);
        Row("scale text", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"--scale"_s, u"groß"_s, u"AUSGABE"_s}, 2,
            u"--scale erwartet"_s);
        Row("scale zero", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"--scale"_s, u"0"_s, u"AUSGABE"_s}, 2,
            u"--scale erwartet"_s);
        Row("scale negative", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"--scale"_s, u"-100"_s, u"AUSGABE"_s}, 2,
            u"--scale erwartet"_s);
        Row("scale without value", {u"KATALOG"_s, u"AUSGABE"_s, u"--locid"_s, u"1"_s, u"--scale"_s}, 2,
            u"--scale ohne Wert"_s);
        Row("unknown option", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"--farbig"_s, u"AUSGABE"_s}, 2,
            u"unbekannte Option „--farbig“"_s);
        Row("unknown format", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"Profil.jpg"_s}, 2,
            u"muss auf .pdf, .svg oder .png enden"_s);
        Row("output missing", {u"KATALOG"_s, u"--locid"_s, u"1"_s}, 2, u"KATALOG und AUSGABE erwartet"_s);
        Row("unwritable target", {u"KATALOG"_s, u"--locid"_s, u"1"_s, u"fehlt/Profil.pdf"_s}, 1,
            u"kann nicht erstellt werden"_s);
        Row("catalogue missing", {u"nicht-da.sqlite"_s, u"--locid"_s, u"1"_s, u"AUSGABE"_s}, 1,
            u"kann nicht geöffnet werden"_s);
    }
    void errors()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, ExitCode);
        QFETCH(QString, Message);
        QTemporaryDir Out;
        QStringList Call{u"profile"_s};
        // KATALOG becomes the shared catalogue and AUSGABE Profil.pdf in this row's own empty
        // folder. Other names with a slash, starting with Profil or ending in .sqlite are also
        // placed in that folder, e.g. "fehlt/Profil.pdf" under a folder that does not exist.
        for (const QString &A : std::as_const(Args)) {
            if (A == u"KATALOG")
                Call << Catalogue;
            else if (A == u"AUSGABE")
                Call << QDir(Out.path()).filePath(u"Profil.pdf"_s);
            else if (A.contains(u'/') || A.startsWith(u"Profil") || A.endsWith(u".sqlite"))
                Call << QDir(Out.path()).filePath(A);
            else
                Call << A;
        }
        const TRun R = RunCli(Call);
        QCOMPARE(R.ExitCode, ExitCode);
        // Every message starts with the program's name.
        QVERIFY2(R.Err.startsWith(u"zavrex-cli: "_s) && R.Err.contains(Message), qPrintable(R.Err));
        // The row's folder must stay wholly empty, hidden entries included: no output, partial
        // file or temporary file.
        QCOMPARE(QDir(Out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The user's own table, where the window keeps it, is used; a line of it that cannot be
    // read is named, and the file is written all the same.
    void userSignatureTable()
    {
        // The table is looked for in the Zavrex folder under XDG_DATA_HOME, which RunCli sets to
        // DataHome.
        const QString Folder = QDir(DataHome()).filePath(u"Zavrex"_s);
        QVERIFY(QDir().mkpath(Folder));
        QFile Table(QDir(Folder).filePath(u"signatures.tsv"_s));
        QVERIFY(Table.open(QIODevice::WriteOnly));
        Table.write("[Farben]\nbn\t#123456\ngr\tgrau\n");
        Table.close();
        const QString Out = QDir(Dir.path()).filePath(u"Eigene.svg"_s);
        const TRun R = RunCli({u"profile"_s, Catalogue, u"--locid"_s, u"1"_s, Out});
        // Removed before any check, so a failing check still leaves the later tests without the
        // user's table.
        QVERIFY(Table.remove());
        QCOMPARE(R.ExitCode, 0);
        QVERIFY2(R.Err.contains(u"signatures.tsv, Zeile 3: „grau“ ist keine Farbe"_s), qPrintable(R.Err));
        QFile F(Out);
        QVERIFY(F.open(QIODevice::ReadOnly));
        // The layer coloured "bn" in the user's brown.
        QVERIFY(QString::fromUtf8(F.readAll()).contains(u"#123456"_s, Qt::CaseInsensitive));
    }

    // A catalogue that happens to carry a picture's name is never drawn over.
    void catalogueIsNoTarget()
    {
        // A catalogue named .pdf passes the suffix rule for outputs, so only the guard against
        // overwriting the source stops the run.
        const QString Odd = MakeDatabase(Dir.path(), u"Katalog.pdf"_s);
        OnFile(Odd, Boreholes);
        const QByteArray Before = FileBytes(Odd);
        const TRun R = RunCli({u"profile"_s, Odd, u"--locid"_s, u"1"_s, Odd});
        QCOMPARE(R.ExitCode, 1);
        QVERIFY2(R.Err.contains(u"wird nicht überschrieben"_s), qPrintable(R.Err));
        // The catalogue must stay byte for byte as it was.
        QVERIFY(FileBytes(Odd) == Before);
    }

    // export --project: chooses the borehole of a LOCID that projects share.
    void exportProject_data()
    {
        QTest::addColumn<QStringList>("Options");
        QTest::addColumn<int>("ExitCode");
        QTest::addColumn<QString>("Expected"); // a line of the output, or the message
        // A semicolon-separated line of the layers export, starting with LOCID and project.
        QTest::newRow("project given") << QStringList{u"--locid"_s, u"5"_s, u"--project"_s, u"SÜD"_s} << 0
                                       << "5;SÜD;Südbohrung;1;1;0;0;7;;;T;Ton;";
        QTest::newRow("ambiguous") << QStringList{u"--locid"_s, u"5"_s} << 2 << "„NORD“, „SÜD“";
        QTest::newRow("one project, none given") << QStringList{u"--locid"_s, u"1"_s} << 0 << "1;ZAVGEN;B 1 Profil;4;4;0;13,75;20;";
        QTest::newRow("project unknown") << QStringList{u"--locid"_s, u"5"_s, u"--project"_s, u"WEST"_s} << 1
                                         << "im Projekt „WEST“";
        QTest::newRow("project without LOCID") << QStringList{u"--project"_s, u"SÜD"_s} << 2
                                               << "--project nur zusammen mit --locid";
    }
    void exportProject()
    {
        QFETCH(QStringList, Options);
        QFETCH(int, ExitCode);
        QFETCH(QString, Expected);
        // --locale de gives decimal commas in the values, e.g. "13,75".
        const TRun R = RunCli(QStringList{u"export"_s, Catalogue, u"layers"_s, u"--locale"_s, u"de"_s} + Options);
        QCOMPARE(R.ExitCode, ExitCode);
        if (ExitCode == 0) {
            // The export ends its lines with CRLF.
            const QStringList Lines = R.Out.split(u"\r\n"_s, Qt::SkipEmptyParts);
            bool Found = false;
            for (const QString &Line : Lines)
                Found |= Line.contains(Expected);
            QVERIFY2(Found, qPrintable(R.Out));
            // Only that borehole's layers.
            for (const QString &Line : Lines.mid(1))
                QVERIFY2(Line.startsWith(Expected.section(u';', 0, 1) + u';'), qPrintable(Line));
        } else {
            QVERIFY2(R.Err.contains(Expected), qPrintable(R.Err));
        }
    }

private:
    // Shared by all tests: the catalogue, the data home and the outputs of the rows that do not
    // use a folder of their own.
    QTemporaryDir Dir;
    QString Catalogue;
};

QTEST_MAIN(TestCliProfile)
#include "tst_cli_profile.moc"
