#include "DatabaseTemplate.h"

#include "ZavDatabaseError.h"
#include "ZavSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

QByteArray BuiltinDatabaseTemplate()
{
    QFile Resource(QStringLiteral(":/Template"));
    if (!Resource.open(QIODevice::ReadOnly))
        return QByteArray();
    return Resource.readAll();
}

void WriteDatabaseTemplate(const QString &APath, const QByteArray &ATemplate)
{
    if (ATemplate.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Vorlage der Datenbank fehlt"));
    TZavSafeFile File(APath);
    if (!File.Open())
        throw EDatabaseError(QStringLiteral("Die Datei <%1> kann nicht angelegt werden: %2").arg(APath, File.ErrorString()),
                             QString(), EDatabaseError::ekWriteFailed);
    if (File.Device().write(ATemplate) != ATemplate.size() || !File.Commit())
        throw EDatabaseError(
            QStringLiteral("Die Datei <%1> kann nicht geschrieben werden: %2").arg(APath, File.ErrorString()), QString(),
            EDatabaseError::ekWriteFailed);
    // A journal or write-ahead log left by the replaced database (after a crash) would be
    // played back into the new file at the first connect. Removed only now, so that a
    // failed write above leaves the old database with its journal.
    for (const char16_t *Suffix : {u"-journal", u"-wal", u"-shm"}) {
        QFile Side(APath + QString::fromUtf16(Suffix));
        if (Side.exists() && !Side.remove())
            throw EDatabaseError(QStringLiteral("%1: %2").arg(Side.fileName(), Side.errorString()));
    }
}

TZavDatabaseDraft::TZavDatabaseDraft(const QString &ATarget)
    : FTarget(ATarget)
{
    // A link stays a link: the file it points to is replaced, beside which the draft lies.
    const QFileInfo Named(ATarget);
    if (Named.isSymLink())
        FTarget = Named.exists() ? Named.canonicalFilePath() : Named.symLinkTarget();
    // Hidden, named after the target, marked temporary and unique: a draft left by a killed
    // program is recognisable, and the next draft in this folder never meets it.
    const QFileInfo Target(FTarget);
    // Renaming over a device would destroy it; a write-protected file is not replaced.
    if (Target.exists() && !Target.isFile())
        throw EDatabaseError(QStringLiteral("<%1> ist keine gewöhnliche Datei und wird nicht ersetzt").arg(ATarget),
                             QString(), EDatabaseError::ekWriteFailed);
    if (Target.exists() && !ZavFileIsWritable(ATarget))
        throw EDatabaseError(QStringLiteral("Die Datei <%1> ist schreibgeschützt und wird nicht ersetzt").arg(ATarget),
                             QString(), EDatabaseError::ekWriteFailed);
    if (Target.exists())
        FPermissions = Target.permissions();
    FPath = QDir(Target.absolutePath())
                .filePath(QStringLiteral(".%1.%2.zavrex-tmp")
                              .arg(Target.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)));
    WriteDatabaseTemplate(FPath, BuiltinDatabaseTemplate());
}

TZavDatabaseDraft::~TZavDatabaseDraft()
{
    if (FCommitted)
        return;
    for (const char16_t *Suffix : {u"", u"-journal", u"-wal", u"-shm"})
        QFile::remove(FPath + QString::fromUtf16(Suffix));
}

void TZavDatabaseDraft::Commit()
{
    // The replaced file's permissions go with the new one, set before it takes its place.
    if (FPermissions)
        QFile::setPermissions(FPath, *FPermissions);
    // One rename that replaces the target: killed at any moment, the folder holds either
    // the old target or the new one, never neither.
    std::error_code Error;
    std::filesystem::rename(std::filesystem::path(FPath.toStdU16String()),
                            std::filesystem::path(FTarget.toStdU16String()), Error);
    if (Error)
        throw EDatabaseError(QStringLiteral("Die Datei <%1> kann nicht angelegt werden: %2")
                                 .arg(FTarget, ZavFileErrorText(QString::fromLocal8Bit(Error.message()))),
                             QString(), EDatabaseError::ekWriteFailed);
    FCommitted = true;
    // Journals of a replaced database would be played back into the new one.
    for (const char16_t *Suffix : {u"-journal", u"-wal", u"-shm"})
        QFile::remove(FTarget + QString::fromUtf16(Suffix));
}

void RaiseAsTargetFailure(const EDatabaseError &AError, const QString &ATarget)
{
    if (AError.Kind() != EDatabaseError::ekWriteFailed)
        throw AError;
    throw EDatabaseError(QStringLiteral("Der Bohrungskatalog <%1> kann nicht geschrieben werden, es bleibt keine "
                                        "halbe Datei zurück: %2")
                             .arg(ATarget, AError.Message()),
                         AError.Statement(), AError.Kind());
}
