// A catalogue the user may only read (the file write-protected, or its folder): it opens
// for looking, says so in the title, offers no command that writes, and every page can be
// looked at and left, and the program quit, without a word and without a byte written.
// Runs as nobody when started as root, since root may write any file.

#include "DetailsPage.h"
#include "RunAsNobody.h"
#include "StartPage.h"
#include "WindowTestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

QByteArray Checksum(const QString &APath)
{
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestReadOnlyCatalogue : public TWindowTest
{
    Q_OBJECT

private slots:
    void lookAndLeave_data();
    void lookAndLeave();
};

void TestReadOnlyCatalogue::lookAndLeave_data()
{
    QTest::addColumn<bool>("folder"); // the folder write-protected, else the file
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

void TestReadOnlyCatalogue::lookAndLeave()
{
    QFETCH(bool, folder);
    QDir(FDir->path()).mkdir(u"ro"_s);
    const QString Dir = FDir->path() + u"/ro"_s;
    const QString Path = MakeCatalogue(
        Dir, {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'Erste')"_s,
              u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
              "VALUES ('ZAVGEN',1,1,0,1,0,2.5,'mS')"_s,
              u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW) VALUES ('ZAVGEN',1,1,3.5)"_s,
              u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME) VALUES ('ZAVGEN',1,1,'P1')"_s});
    const QString Locked = folder ? Dir : Path;
    QVERIFY(QFile::setPermissions(Locked, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
    const auto Unlock = qScopeGuard([&] {
        QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QByteArray Before = Checksum(Path);

    OpenCatalogue(*FForm, *FDialogs, Path);
    QCOMPARE(FForm->windowTitle(), u"Zavrex - %1 (schreibgeschützt)"_s.arg(Path));
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
    for (const char *Command : {"NewBorehole", "DeleteBorehole", "DuplicateBorehole", "SaveBorehole", "NewLayer",
                                "DeleteLayer", "NewSublayer", "NewWaterlevel", "DeleteWaterlevel", "NewSample",
                                "DeleteSample"})
        QVERIFY2(!CommandOf(*FForm, Command)->isEnabled(), Command);
    for (const char *Command : {"EditBorehole", "ShowLayers", "ShowWaterlevels", "ShowSamples", "ExportBoreholes"})
        QVERIFY2(CommandOf(*FForm, Command)->isEnabled(), Command);

    // Every page shows its records, takes no input, and is left without a word.
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(FForm->TabSheetBHDetails->edtName->text(), u"Erste"_s);
    QVERIFY(FForm->TabSheetBHDetails->edtName->isReadOnly());
    QVERIFY(!FForm->TabSheetBHDetails->cmbState->isEnabled());
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    for (const char *Show : {"ShowLayers", "ShowWaterlevels", "ShowSamples"}) {
        CommandOf(*FForm, Show)->trigger();
        QWidget *Page = FForm->PageControl1->currentWidget();
        QVERIFY2(FForm->PageControl1->currentIndex() != TZAV3MainForm::piStart, Show);
        auto *List = Page->findChild<QTreeWidget *>();
        QCOMPARE(List->topLevelItemCount(), 1);
        List->setCurrentItem(List->topLevelItem(0));
        for (QLineEdit *Edit : Page->findChildren<QLineEdit *>())
            QVERIFY2(Edit->isReadOnly(), qPrintable(Edit->objectName()));
        // Escape hatch for anything set from outside: still nothing is written.
        if (QLineEdit *First = Page->findChild<QLineEdit *>())
            First->setText(u"9"_s);
        FForm->BtnBack->click();
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    }
    QCOMPARE(FDialogs->Messages(), QStringList());

    // Quitting from a page.
    CommandOf(*FForm, "ShowLayers")->trigger();
    QVERIFY(FForm->close());
    QVERIFY(!FForm->isVisible());
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(Checksum(Path), Before);
}

int main(int argc, char *argv[])
{
    return RunAsNobody([&] {
        QApplication App(argc, argv);
        TestReadOnlyCatalogue Test;
        return QTest::qExec(&Test, argc, argv);
    });
}

#include "tst_readonlycatalogue.moc"
