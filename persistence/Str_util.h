#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// The string primitives of the stream formats.

// Writes a counted string: 4-byte length in UTF-16 code units, then UTF-16LE text.
void WriteStrToStream(QIODevice *S, const QString &AString);
// Reads a counted string; a zero or negative length gives the empty string.
QString LoadStrFromStream(QIODevice *S);
// The same into ATarget, reusing its memory where it can (for hot read loops); ATarget
// stays as it was on failure.
void LoadStrFromStreamInto(QIODevice *S, QString &ATarget);
// Reads a short string: one length byte, then single-byte text of the ANSI code page (1252).
QString LoadShortString(QIODevice *S);

// Raw little-endian reads and writes; a short read raises "Stream-Lesefehler",
// a short write "Stream-Schreibfehler".
void ReadBuffer(QIODevice *S, void *ABuffer, qint64 ACount);
void WriteBuffer(QIODevice *S, const void *ABuffer, qint64 ACount);
quint8 ReadByte(QIODevice *S);
qint32 ReadInt32(QIODevice *S);
void WriteByte(QIODevice *S, quint8 AValue);
void WriteInt32(QIODevice *S, qint32 AValue);

// Bytes a random-access stream can still deliver; -1 for sequential streams,
// which cannot tell in advance.
qint64 StreamBytesLeft(QIODevice *S);

// Reads the primitives above from S, with the same failures, leaving S where they would.
// A readable QBuffer is read straight from its bytes and moved once, when the reader goes:
// records of many fields then cost one seek instead of one or two per field. S must not be
// read through any other way while the reader lives.
class TStreamReader
{
public:
    explicit TStreamReader(QIODevice *S);
    ~TStreamReader();
    TStreamReader(const TStreamReader &) = delete;
    TStreamReader &operator=(const TStreamReader &) = delete;

    void ReadBuffer(void *ABuffer, qint64 ACount);
    quint8 ReadByte();
    qint32 ReadInt32();
    // A counted string into ATarget, reusing its memory; ATarget stays as it was on failure.
    void ReadStr(QString &ATarget);
    // Skips the counted string at the position if it is exactly AText; false, nothing read,
    // when it is not or the stream is not in memory.
    bool SkipStrIfEqual(const QString &AText);

private:
    [[noreturn]] void FailAt(qint64 APos);

    QIODevice *FDevice;
    const char *FData = nullptr; // the QBuffer's bytes; null for any other device
    qint64 FSize = 0;
    qint64 FStart = 0;
    qint64 FPos = 0;
};
