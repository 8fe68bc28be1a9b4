/*
 * Implements the stream primitives: raw bytes, little-endian 32-bit integers, counted UTF-16
 * strings and single-byte short strings over any QIODevice. TStreamReader does the reading: for a
 * readable QBuffer it copies straight from the buffer's bytes and advances its own position,
 * seeking the buffer once in its destructor; for any other device it repeats read calls until the
 * count has arrived. Each free read function builds a temporary reader, so one call leaves the
 * device where that reader's destructor puts it. Writes go straight to the device and raise
 * EWriteError when fewer bytes are accepted.
 */
#include "Str_util.h"

#include "Exceptions.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// Strings are copied with memcpy between the stream and QString's UTF-16 storage, which matches
// the format only when the host is little-endian too.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the stream formats store UTF-16LE text as it is held in memory");

namespace {

// Any device but an in-memory buffer: read until ACount bytes have come.
void ReadFromDevice(QIODevice *S, void *ABuffer, qint64 ACount)
{
    char *P = static_cast<char *>(ABuffer);
    qint64 Done = 0;
    while (Done < ACount) {
        // read may deliver fewer bytes than asked, so the loop continues from Done: asking 10 may
        // come as 6 and then 4.
        const qint64 N = S->read(P + Done, ACount - Done);
        if (N <= 0) {
            // A sequential device may simply not have the data yet.
            if (N == 0 && S->isSequential() && S->waitForReadyRead(30000))
                continue;
            // An error (negative result), or a zero result that is not cured within a 30-second
            // wait on a sequential device, ends the read.
            throw EReadError();
        }
        Done += N;
    }
}

} // namespace

TStreamReader::TStreamReader(QIODevice *S)
    : FDevice(S)
{
    // The meta-object must match exactly, so a subclass of QBuffer takes the device path.
    if (S->metaObject() == &QBuffer::staticMetaObject && S->isReadable()) {
        const auto *B = static_cast<const QBuffer *>(S);
        const QByteArray &Data = B->data();
        FData = Data.constData();
        FSize = Data.size();
        // FStart is kept so the destructor can tell whether anything was consumed.
        FStart = FPos = B->pos();
    }
}

TStreamReader::~TStreamReader()
{
    // Nothing read means no seek. This also runs after a failure, because FailAt sets FPos before
    // throwing.
    if (FData && FPos != FStart)
        FDevice->seek(FPos);
}

void TStreamReader::FailAt(qint64 APos)
{
    FPos = APos;
    throw EReadError();
}

void TStreamReader::ReadBuffer(void *ABuffer, qint64 ACount)
{
    if (ACount <= 0)
        return;
    if (!FData) {
        ReadFromDevice(FDevice, ABuffer, ACount);
        return;
    }
    // A short in-memory stream is left at its end, as a device would be.
    if (ACount > FSize - FPos)
        FailAt(FSize);
    std::memcpy(ABuffer, FData + FPos, size_t(ACount));
    FPos += ACount;
}

quint8 TStreamReader::ReadByte()
{
    quint8 B = 0;
    ReadBuffer(&B, 1);
    return B;
}

qint32 TStreamReader::ReadInt32()
{
    uchar Raw[4];
    ReadBuffer(Raw, 4);
    return qFromLittleEndian<qint32>(Raw);
}

void TStreamReader::ReadStr(QString &ATarget)
{
    const qint32 N = ReadInt32();
    if (N <= 0) {
        ATarget.clear();
        return;
    }
    // The length counts UTF-16 code units: N = 3 means 6 bytes of text.
    const qint64 Bytes = qint64(N) * 2;
    if (FData) {
        // A damaged length must not make us allocate what the stream cannot deliver: fail
        // right behind the length.
        if (Bytes > FSize - FPos)
            FailAt(FPos);
        // An unshared string with enough capacity is resized in place; otherwise a new one is
        // made.
        if (ATarget.isDetached() && ATarget.capacity() >= N)
            ATarget.resize(N);
        else
            ATarget = QString(N, Qt::Uninitialized);
        std::memcpy(ATarget.data(), FData + FPos, size_t(Bytes));
        FPos += Bytes;
        return;
    }
    // A random-access device reports what is left, so an oversized length fails before anything is
    // allocated.
    const qint64 Left = StreamBytesLeft(FDevice);
    if (Left >= 0) {
        if (Bytes > Left)
            throw EReadError();
        QString Text(N, Qt::Uninitialized);
        // Read into a local and moved in only after the full read, so ATarget is untouched if
        // ReadFromDevice throws.
        ReadFromDevice(FDevice, Text.data(), Bytes);
        ATarget = std::move(Text);
        return;
    }
    // Sequential stream: grow with the data that actually arrives.
    constexpr qint32 Chunk = 32768;
    QString Text;
    qint32 Done = 0;
    while (Done < N) {
        const qint32 Part = std::min(Chunk, N - Done);
        Text.resize(Done + Part);
        ReadFromDevice(FDevice, Text.data() + Done, qint64(Part) * 2);
        Done += Part;
    }
    ATarget = std::move(Text);
}

bool TStreamReader::SkipStrIfEqual(const QString &AText)
{
    // Only in memory: another device cannot look at the length without consuming it.
    if (!FData || FSize - FPos < 4)
        return false;
    const qint32 N = qFromLittleEndian<qint32>(FData + FPos);
    // A negative length matches only an empty AText, and then just the 4 length bytes are skipped.
    const qint64 Length = N > 0 ? N : 0; // a negative length reads as the empty string
    // The text must also fit in the bytes after the 4-byte length.
    if (Length != AText.size() || Length * 2 > FSize - FPos - 4)
        return false;
    if (std::memcmp(FData + FPos + 4, AText.constData(), size_t(Length) * 2) != 0)
        return false;
    FPos += 4 + Length * 2;
    return true;
}

void ReadBuffer(QIODevice *S, void *ABuffer, qint64 ACount)
{
    TStreamReader(S).ReadBuffer(ABuffer, ACount);
}

void WriteBuffer(QIODevice *S, const void *ABuffer, qint64 ACount)
{
    if (ACount <= 0)
        return;
    // A write accepting fewer bytes counts as failure; there is no retry.
    if (S->write(static_cast<const char *>(ABuffer), ACount) != ACount)
        throw EWriteError();
}

quint8 ReadByte(QIODevice *S)
{
    return TStreamReader(S).ReadByte();
}

qint32 ReadInt32(QIODevice *S)
{
    return TStreamReader(S).ReadInt32();
}

void WriteByte(QIODevice *S, quint8 AValue)
{
    WriteBuffer(S, &AValue, 1);
}

void WriteInt32(QIODevice *S, qint32 AValue)
{
    uchar Raw[4];
    qToLittleEndian(AValue, Raw);
    WriteBuffer(S, Raw, 4);
}

qint64 StreamBytesLeft(QIODevice *S)
{
    if (S->isSequential())
        return -1;
    // Clamped at 0 when the position lies beyond the size.
    return std::max<qint64>(0, S->size() - S->pos());
}

void WriteStrToStream(QIODevice *S, const QString &AString)
{
    // The length is in code units; the byte count written is twice that.
    WriteInt32(S, qint32(AString.size()));
    WriteBuffer(S, AString.constData(), qint64(AString.size()) * 2);
}

void LoadStrFromStreamInto(QIODevice *S, QString &ATarget)
{
    TStreamReader(S).ReadStr(ATarget);
}

QString LoadStrFromStream(QIODevice *S)
{
    QString Result;
    LoadStrFromStreamInto(S, Result);
    return Result;
}

QString LoadShortString(QIODevice *S)
{
    // Code page 1252 differs from Latin-1 only in 0x80..0x9F.
    static constexpr char16_t Cp1252High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const quint8 N = ReadByte(S);
    // 255 bytes always suffice, since the length is a single byte.
    char Raw[255];
    ReadBuffer(S, Raw, N);
    QString Result(N, Qt::Uninitialized);
    for (int I = 0; I < N; ++I) {
        const uchar C = uchar(Raw[I]);
        // Bytes 0x80 to 0x9F index the table at C - 0x80 (0x85 gives entry 5); every other byte is
        // its own code point.
        Result[I] = (C >= 0x80 && C < 0xA0) ? QChar(Cp1252High[C - 0x80]) : QChar(char16_t(C));
    }
    return Result;
}
