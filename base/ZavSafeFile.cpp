#include "ZavSafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString ZavFileErrorText(const QString &ASystemText)
{
    struct TReason
    {
        int Code;
        const char16_t *Text;
    };
    static const TReason Reasons[] = {
        {ENOSPC, u"Der Datenträger ist voll"},
        {EDQUOT, u"Das Speicherkontingent ist erschöpft"},
        {EFBIG, u"Die Datei wird zu groß für das Dateisystem"},
        {EACCES, u"Zugriff verweigert"},
        {EPERM, u"Die Aktion ist nicht erlaubt"},
        {EROFS, u"Das Dateisystem ist schreibgeschützt"},
        {ENOENT, u"Der Ordner oder die Datei wurde nicht gefunden"},
        {EIO, u"Ein Ein-/Ausgabefehler des Datenträgers"},
        {EISDIR, u"Ist ein Verzeichnis"},
    };
    // A write that stopped short without a reason from the system: the file system took no
    // more bytes (a full disk, a size limit).
    if (ASystemText == u"Unknown error")
        return QStringLiteral("Nicht alle Daten konnten geschrieben werden: der Datenträger ist voll oder die Datei wird "
                              "zu groß");
    // Qt reports the C library's text; it may stand inside a longer message of Qt's.
    for (const TReason &R : Reasons) {
        const QString System = QString::fromLocal8Bit(std::strerror(R.Code));
        if (!System.isEmpty() && ASystemText.contains(System, Qt::CaseInsensitive))
            return QString::fromUtf16(R.Text);
    }
    return ASystemText;
}

bool ZavFileIsWritable(const QString &APath)
{
    // Opened for appending and closed again: nothing is changed.
    QFile F(APath);
    return F.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
}

TZavSafeFile::TZavSafeFile(const QString &APath)
    : FPath(APath)
{
    const QFileInfo Info(APath);
    if (Info.exists() && !Info.isFile() && !Info.isDir())
        FDirectFile = std::make_unique<QFile>(APath);
    else
        FSaveFile = std::make_unique<QSaveFile>(APath);
}

TZavSafeFile::~TZavSafeFile()
{
    // QSaveFile discards its temporary file unless committed.
    if (FSaveFile && !FCommitted && FSaveFile->isOpen())
        FSaveFile->cancelWriting();
}

QFileDevice &TZavSafeFile::Device()
{
    if (FDirectFile)
        return *FDirectFile;
    return *FSaveFile;
}

bool TZavSafeFile::Open()
{
    FOpenError.clear();
    if (FDirectFile)
        return FDirectFile->open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QFileInfo Info(FPath);
    // A write-protected file is not replaced, even where renaming over it would work.
    if (Info.isFile() && !ZavFileIsWritable(FPath)) {
        FOpenError = QStringLiteral("Die Datei ist schreibgeschützt");
        return false;
    }
    // No writing in place: a failure part-way would leave a truncated target.
    FSaveFile->setDirectWriteFallback(false);
    if (FSaveFile->open(QIODevice::WriteOnly))
        return true;
    const QFileInfo Folder(Info.absolutePath());
    if (Info.isDir())
        FOpenError = QStringLiteral("Ist ein Verzeichnis");
    else if (!Folder.exists())
        FOpenError = QStringLiteral("Der Ordner wurde nicht gefunden");
    else if (!Folder.isWritable() || ZavFileErrorText(FSaveFile->errorString()) == u"Zugriff verweigert")
        FOpenError = QStringLiteral("Im Ordner „%1“ kann keine Datei angelegt werden (schreibgeschützt); die Datei wird "
                                    "nur als Ganzes ersetzt, nie an Ort und Stelle überschrieben")
                         .arg(QDir::toNativeSeparators(Info.absolutePath()));
    return false;
}

bool TZavSafeFile::Commit()
{
    if (FDirectFile) {
        const bool Ok = FDirectFile->error() == QFileDevice::NoError && FDirectFile->flush();
        FDirectFile->close();
        FCommitted = Ok;
        return Ok;
    }
    // QSaveFile notices a failed write only where it passes its buffer on while writing:
    // data still buffered at commit would be cut short without a word. Flushed here, a
    // failure keeps the target as it was.
    if (!FSaveFile->flush()) {
        FOpenError = ZavFileErrorText(FSaveFile->errorString());
        return false;
    }
    FCommitted = FSaveFile->commit();
    return FCommitted;
}

QString TZavSafeFile::ErrorString() const
{
    if (!FOpenError.isEmpty())
        return FOpenError;
    return ZavFileErrorText(FDirectFile ? FDirectFile->errorString() : FSaveFile->errorString());
}

bool ZavSameFile(const QString &A, const QString &B)
{
    // The canonical path resolves links and "..", and is empty for a file that is not there.
    const QString CanonicalA = QFileInfo(A).canonicalFilePath();
    if (CanonicalA.isEmpty())
        return false;
    if (CanonicalA == QFileInfo(B).canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    // A hard link is a second name of the same file: only the file's identity tells.
    struct stat StatA {};
    struct stat StatB {};
    return ::stat(QFile::encodeName(A).constData(), &StatA) == 0 && ::stat(QFile::encodeName(B).constData(), &StatB) == 0
           && StatA.st_dev == StatB.st_dev && StatA.st_ino == StatB.st_ino;
#else
    return false;
#endif
}
