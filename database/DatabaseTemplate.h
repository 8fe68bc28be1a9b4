#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class EDatabaseError;

// "Creating a database": the empty borehole database is the embedded resource
// "Template", written to the chosen path byte for byte.

// The bytes of the resource ":/Template" of the running program; empty when the program
// was linked without it.
QByteArray BuiltinDatabaseTemplate();

// Writes ATemplate unchanged to APath, creating the file or replacing the one there. The
// new file replaces the old one only once it is complete, so a failed write leaves the old
// file as it was; journal files of the replaced database are removed. Raises EDatabaseError
// with the file system's message.
void WriteDatabaseTemplate(const QString &APath, const QByteArray &ATemplate);

// A new catalogue made from the template beside ATarget, under a name of its own, for
// work that fills it before it takes ATarget's place: Commit replaces ATarget (which the
// user agreed to), and a draft destroyed without Commit removes itself with its journal,
// leaving ATarget as it was. A target that is a link stays one (the file it points to is
// replaced), and the replaced file's permissions are kept. Raises EDatabaseError.
// Rethrows AError of work on a draft: a failed write as the target's (the draft's name
// means nothing to the user), anything else as it is.
[[noreturn]] void RaiseAsTargetFailure(const EDatabaseError &AError, const QString &ATarget);

class TZavDatabaseDraft
{
public:
    explicit TZavDatabaseDraft(const QString &ATarget);
    ~TZavDatabaseDraft();
    TZavDatabaseDraft(const TZavDatabaseDraft &) = delete;
    TZavDatabaseDraft &operator=(const TZavDatabaseDraft &) = delete;

    // The draft's path, to connect to while filling it (close before Commit).
    const QString &Path() const { return FPath; }
    void Commit();

private:
    QString FPath;
    QString FTarget; // the file itself where the target named is a link
    std::optional<QFileDevice::Permissions> FPermissions; // of the file replaced
    bool FCommitted = false;
};
