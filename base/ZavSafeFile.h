#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

// Replaces a file all-or-nothing: the data goes to a temporary file beside the target,
// which takes the target's place only at Commit, after every byte was written. Destroyed
// without a successful Commit, it leaves the target as it was. Shared by every writer of
// whole files (dictionary files, the database template, the command-line export).
//
// A target that exists but is no regular file (a device, a pipe) is written directly:
// there is nothing to replace, and renaming over it would destroy it. A folder where no
// temporary file can be made is refused: writing the target in place would leave a half
// file after a failure part-way.
class TZavSafeFile
{
public:
    explicit TZavSafeFile(const QString &APath);
    ~TZavSafeFile();
    TZavSafeFile(const TZavSafeFile &) = delete;
    TZavSafeFile &operator=(const TZavSafeFile &) = delete;

    // False when the file cannot be created; ErrorString tells why.
    bool Open();
    // The stream to write to; valid from the construction on.
    QFileDevice &Device();
    // Flushes and puts the file in place. False when anything written before failed, or
    // the file could not be put in place; the target then stays as it was.
    bool Commit();
    // Why Open or Commit failed, in German where the reason is a common one.
    QString ErrorString() const;

private:
    QString FPath;
    std::unique_ptr<QSaveFile> FSaveFile;
    std::unique_ptr<QFile> FDirectFile;
    QString FOpenError; // our reason for a failed Open or Commit, preferred to Qt's
    bool FCommitted = false;
};

// The file system's reason for a failed file operation (Qt's or the C library's text), in
// German for the reasons a user can act on; any other text as it is.
QString ZavFileErrorText(const QString &ASystemText);

// True when the existing file APath may be written, asked of the file system itself (the
// permission bits alone do not tell for root or under access control lists).
bool ZavFileIsWritable(const QString &APath);

// Whether the paths A and B name one file, through any relative or absolute path, symbolic
// or hard link; false when either does not exist.
bool ZavSameFile(const QString &A, const QString &B);
