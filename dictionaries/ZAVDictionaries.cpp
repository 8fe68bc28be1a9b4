#include "ZAVDictionaries.h"

#include "Exceptions.h"
#include "RawResource.h"
#include "Str_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <new>

TZAVDictionaries *ZAV_Dictionaries = nullptr;

bool ZAV3_Translate = true;
bool ZAV3_DeleteBracketText = true;
bool ZAV3_RemoveFirstBrackets = true;

TClass TZAVDictionaries::ClassInfo()
{
    // Not registered for streaming: a set is always read into an existing set.
    static const TClassInfo Info{QStringLiteral("TZAVDictionaries"), TQDObjectList::ClassInfo(), nullptr, {}};
    return &Info;
}

TZAVDictionaries::TZAVDictionaries()
{
    for (int I = wbPetro; I <= wbBsBv; ++I)
        Add(new TZAVDict);
}

TZAVDict *TZAVDictionaries::GetDictionary(TZAV_WB AType) const
{
    return Dictionary(int(AType));
}

TZAVDict *TZAVDictionaries::GetDictionary(const QString &ATablename) const
{
    for (TObject *Obj : *this) {
        auto *D = static_cast<TZAVDict *>(Obj);
        if (D->Tablename() == ATablename)
            return D;
    }
    return nullptr;
}

bool TZAVDictionaries::AcceptsStreamed(TClass AClass) const
{
    return AClass->InheritsFrom(TZAVDict::ClassInfo());
}

std::unique_ptr<TZAVDictionaries> LoadDictionariesFromResource(const QString &AName)
{
    std::unique_ptr<TZAVDictionaries> Set;
    try {
        Set = std::make_unique<TZAVDictionaries>();
        std::unique_ptr<QIODevice> Stream = OpenRawResource(AName);
        if (!Stream)
            return nullptr;
        // Read from memory: the set is read field by field.
        QBuffer Buffer;
        Buffer.setData(Stream->readAll());
        Buffer.open(QIODevice::ReadOnly);
        Stream.reset();
        Set->Clear();
        Set->ReadData(&Buffer);
        return Set;
    } catch (const std::exception &) {
        return nullptr;
    }
}

namespace {

// Why the file at AFileName, which the reader refused, is no dictionary file: told from
// its first bytes, since the reader's own errors ("Stream-Lesefehler") say nothing to a user.
QString NotADictionaryFile(const QString &AFileName)
{
    const QString Native = QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath());
    QFile F(AFileName);
    QByteArray Head;
    if (F.open(QIODevice::ReadOnly))
        Head = F.read(4096);
    // A set starts with its ownership byte, the count and the class name of its first entry.
    QBuffer Expected;
    Expected.open(QIODevice::WriteOnly);
    WriteStrToStream(&Expected, TZAVDict::ClassInfo()->ClassName);
    const QByteArray Rest = Head.mid(5);
    const bool Starts = Head.size() >= 5 && quint8(Head.at(0)) <= 1
                        && qFromLittleEndian<qint32>(Head.constData() + 1) > 0
                        && (Rest.startsWith(Expected.data()) || Expected.data().startsWith(Rest));
    QString Reason;
    if (Head.isEmpty())
        Reason = QStringLiteral("Sie ist leer.");
    else if (Starts)
        return QStringLiteral("Die Wörterbuchdatei „%1“ ist beschädigt oder unvollständig.").arg(Native);
    else if (std::all_of(Head.cbegin(), Head.cend(), [](char C) {
                 // Text in any 8-bit encoding or UTF-8: no control characters but line breaks and tabs.
                 const auto U = quint8(C);
                 return (U >= 0x20 && U != 0x7F) || C == '\t' || C == '\n' || C == '\r' || C == '\f';
             }))
        Reason = QStringLiteral("Sie enthält Text.");
    else
        Reason = QStringLiteral("Ihr Inhalt hat nicht das Format eines Wörterbuchsatzes.");
    return QStringLiteral("Die Datei „%1“ ist keine Wörterbuchdatei. %2").arg(Native, Reason);
}

} // namespace

std::unique_ptr<TZAVDictionaries> LoadDictionariesFromFile(const QString &AFileName)
{
    auto Set = std::make_unique<TZAVDictionaries>();
    Set->Clear();
    try {
        Set->LoadFromFile(AFileName);
    } catch (const EFOpenError &) {
        throw; // names the file and why it cannot be opened
    } catch (const Exception &) {
        throw EStreamError(NotADictionaryFile(AFileName));
    } catch (const std::bad_alloc &) {
        throw EStreamError(NotADictionaryFile(AFileName));
    }
    return Set;
}
