// A catalogue file this user may not write opens read-only: reading works, every way of
// writing fails with the German read-only message, and the file stays as it was. Runs as
// nobody when started as root (RunAsNobody.h), since root may write any file.

#include "DatabaseTestUtil.h"
#include "RunAsNobody.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"
#include "ZavReader.h"
#include "ZavTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions ReadAndList = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions ReadOnlyFile = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

using TWrite = std::function<void(TZavConnection &)>;

} // namespace

class TestReadOnly : public QObject
{
    Q_OBJECT

private slots:
    void writableFileIsNotReadOnly();
    void protectedCatalogueIsReadOnly_data();
    void protectedCatalogueIsReadOnly();
};

void TestReadOnly::writableFileIsNotReadOnly()
{
    QTemporaryDir Dir;
    const QString Path = MakeDatabase(Dir.path());
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(Path));
    Conn.Open();
    QVERIFY(!Conn.ReadOnly());
    QCOMPARE(Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (1)"_s), 1);
}

void TestReadOnly::protectedCatalogueIsReadOnly_data()
{
    QTest::addColumn<bool>("protectFolder");
    QTest::addColumn<TWrite>("write");
    const QList<std::pair<const char *, TWrite>> Writes{
        {"raw insert", [](TZavConnection &AConn) { AConn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (2)"_s); }},
        {"query with parameters",
         [](TZavConnection &AConn) {
             TZavQuery Q(AConn);
             Q.SetSQL(u"UPDATE S3STAMM SET ANAME = :Name WHERE LOCID = :Id"_s);
             Q.ParamByName(u"Name"_s).SetValue(u"Brunnen Müller"_s);
             Q.ParamByName(u"Id"_s).SetValue(1);
             Q.ExecSQL();
         }},
        {"table row posted",
         [](TZavConnection &AConn) {
             TZavTable T(AConn);
             T.SetTableName(u"S3STAMM"_s);
             T.Open();
             T.Append();
             T.FieldByName(u"LOCID"_s).SetValue(3);
             T.Post();
         }},
        {"write lock", [](TZavConnection &AConn) { TZavTransaction T(AConn); }},
        {"write in a deferred transaction",
         [](TZavConnection &AConn) {
             TZavTransaction T(AConn, TZavTransaction::tmDeferred);
             AConn.ExecRaw(u"DELETE FROM S3STAMM"_s);
             T.Commit();
         }},
    };
    for (const auto &[Name, Write] : Writes) {
        QTest::addRow("file 0444, %s", Name) << false << Write;
        QTest::addRow("folder 0555, %s", Name) << true << Write;
    }
}

void TestReadOnly::protectedCatalogueIsReadOnly()
{
    QFETCH(bool, protectFolder);
    QFETCH(TWrite, write);
    QTemporaryDir Dir;
    const QString Path = MakeDatabase(Dir.path());
    OnFile(Path, {u"INSERT INTO S3STAMM (LOCID, ANAME) VALUES (1, 'Bohrung 1')"_s});
    const QByteArray Before = FileBytes(Path);
    QVERIFY(protectFolder ? QFile::setPermissions(Dir.path(), ReadAndList) : QFile::setPermissions(Path, ReadOnlyFile));
    const auto Restore = qScopeGuard([&] {
        QFile::setPermissions(Dir.path(), ReadAndList | QFileDevice::WriteOwner);
        QFile::setPermissions(Path, ReadOnlyFile | QFileDevice::WriteOwner);
    });

    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(Path));
    Conn.Open();
    QVERIFY(Conn.ReadOnly());
    {
        TZavReader R(Conn, u"SELECT ANAME FROM S3STAMM WHERE LOCID = 1"_s);
        QVERIFY(R.Next());
        QCOMPARE(R.Text(0), u"Bohrung 1"_s);
    }
    try {
        write(Conn);
        QFAIL("a write-protected catalogue took a write");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekReadOnly);
        QCOMPARE(E.Message(), u"Der Bohrungskatalog <%1> ist schreibgeschützt; er kann gelesen, aber nicht geändert "
                              "werden. Die Änderung wurde nicht gespeichert."_s.arg(Path));
    }
    // Still readable after the refusal, and nothing changed.
    TZavReader R(Conn, u"SELECT count(*) FROM S3STAMM"_s);
    QVERIFY(R.Next());
    QCOMPARE(R.Value(0).toInt(), 1);
    QCOMPARE(FileBytes(Path), Before);
}

int main(int argc, char *argv[])
{
    return RunAsNobody([&] {
        QCoreApplication App(argc, argv);
        TestReadOnly Test;
        return QTest::qExec(&Test, argc, argv);
    });
}

#include "tst_readonly.moc"
