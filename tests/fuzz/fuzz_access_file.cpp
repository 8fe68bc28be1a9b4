// The Access reader on the bytes of an .accdb/.mdb file: opens it and reads every table.
// Rules: either everything reads, or the reader fails with one of its German messages.

#include "FuzzRules.h"
#include "ZavAccessFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each "%" matches any text, also none, as MessageHasForm reads it; an error from the reader that
// fits none of these forms aborts as a finding.
const QStringList AccessErrorForms = {
    QStringLiteral("Die Datei <%> ist keine Access-Datei"),
    QStringLiteral("Die Access-Datei <%> kann nicht geöffnet werden"),
    QStringLiteral("Die Access-Datei <%> ist beschädigt: die Tabelle „%“ hat unlesbare Daten (%)"),
    QStringLiteral("Die Access-Datei <%> ist beschädigt: die Tabelle „%“ hat eine unlesbare Tabellendefinition (%)"),
    QStringLiteral("Die Access-Datei <%> ist beschädigt: die Tabelle „%“ hat eine unlesbare Spaltendefinition (%)"),
    QStringLiteral("Die Tabelle <%> fehlt in <%>"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // Made once per process and reused by every input, so each run overwrites the same file
    // instead of making a new one.
    static QTemporaryDir Dir;
    static const QString Path = Dir.filePath(QStringLiteral("fuzz.accdb"));
    {
        // The inner scope closes the file before the reader opens it, so all the bytes are
        // written.
        QFile F(Path);
        // Truncate keeps a shorter input from leaving the tail of an earlier, longer input in the
        // file.
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || F.write(reinterpret_cast<const char *>(Data), qint64(Size)) != qint64(Size))
            FuzzFinding("cannot write the input file", Path);
    }
    try {
        const TZavAccessFile File(Path);
        for (const QString &Name : File.TableNames()) {
            const TZavAccessFile::TTable Table = File.ReadTable(Name);
            for (const QList<QVariant> &Row : Table.Rows) {
                // Even for damaged data the reader accepts, every row must hold exactly one value
                // per column.
                if (Row.size() != Table.Columns.size())
                    FuzzFinding("a row without a value per column", Name);
            }
        }
    } catch (const EZavError &E) {
        // Only EZavError may end a read, and only with a documented message; any other exception
        // is a finding.
        CheckDocumentedError(E, AccessErrorForms);
    } catch (const std::exception &E) {
        FuzzFinding("foreign exception", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("unknown exception");
    }
    return 0;
}
