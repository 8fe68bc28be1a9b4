// The dictionary set reader on the bytes of a dictionary file (.WB3). Rules: a read either
// succeeds or fails with one of the reader's German messages; what was read writes itself
// back and reads again to the very same bytes.

#include "FuzzRules.h"
#include "ZAVDictionaries.h"

#include <QBuffer>

namespace {

const QStringList ReadErrorForms = {
    QStringLiteral("Stream-Lesefehler"),
    QStringLiteral("Klasse <%> ist nicht registriert"),
    QStringLiteral("Die Load-Methode <%> wurde nicht gefunden"),
    QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%)"),
    QStringLiteral("Kapazität der Liste ist erschöpft (%)"),
};

QByteArray Written(const TZAVDictionaries &ASet)
{
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    ASet.WriteData(&Out);
    return Out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    QBuffer In;
    In.setData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    In.open(QIODevice::ReadOnly);
    // As the program loads a set: create, clear, read.
    TZAVDictionaries Set;
    Set.Clear();
    try {
        Set.ReadData(&In);
    } catch (const EZavError &E) {
        CheckDocumentedError(E, ReadErrorForms);
        return 0;
    } catch (const std::exception &E) {
        FuzzFinding("foreign exception", QString::fromUtf8(E.what()));
    } catch (...) {
        FuzzFinding("unknown exception");
    }
    try {
        const QByteArray First = Written(Set);
        QBuffer Again;
        Again.setData(First);
        Again.open(QIODevice::ReadOnly);
        TZAVDictionaries Copy;
        Copy.Clear();
        Copy.ReadData(&Again);
        if (Again.pos() != First.size() || Written(Copy) != First)
            FuzzFinding("a set read does not write and read back to the same bytes");
    } catch (const std::exception &E) {
        FuzzFinding("a set read cannot be written and read back", QString::fromUtf8(E.what()));
    }
    return 0;
}
