#pragma once

// A PostgreSQL server of a test's own, started in a temporary folder by
// tests/server/postgresql.sh (path in ZAVREX_PG_SCRIPT), for tests that crash and restart
// it. Needs the server programs, as the shared test server does.

#include "ZavConnection.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Runs tests/server/postgresql.sh ACommand ADir; its output, or an empty text when it failed.
inline QString RunServerScript(const QString &ACommand, const QString &ADir)
{
    QProcess Script;
    Script.start(QStringLiteral("bash"), {QStringLiteral(ZAVREX_PG_SCRIPT), ACommand, ADir});
    if (!Script.waitForFinished(120000) || Script.exitStatus() != QProcess::NormalExit || Script.exitCode() != 0) {
        qWarning("postgresql.sh %s failed: %s", qPrintable(ACommand), Script.readAllStandardError().constData());
        return QString();
    }
    const QString Out = QString::fromUtf8(Script.readAllStandardOutput()).trimmed();
    return Out.isEmpty() ? QStringLiteral("ok") : Out;
}

// Starts a server in ADir's folder "db" and makes its commits synchronous (the script's
// server commits asynchronously, which a crash may undo); its address, or an empty text
// when it did not start.
inline QString StartPrivateServer(const QTemporaryDir &ADir)
{
    // As root the script runs the server as "postgres", who must reach the folder.
    QFile::setPermissions(ADir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);
    const QString Address = RunServerScript(QStringLiteral("start"), ADir.filePath(QStringLiteral("db")));
    if (Address.isEmpty())
        return Address;
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(Address));
    Conn.Open();
    Conn.ExecRaw(QStringLiteral("ALTER DATABASE postgres SET synchronous_commit = on"));
    return Address;
}
