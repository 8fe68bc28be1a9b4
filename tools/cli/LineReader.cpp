#include "LineReader.h"

#include <cstring>

TLineReader::TLineReader(std::FILE *AInput)
    : FInput(AInput)
    , FBlock(std::size_t(1) << 20)
{
}

bool TLineReader::Fill()
{
    if (FAtEnd)
        return false;
    const std::size_t Got = std::fread(FBlock.data(), 1, FBlock.size(), FInput);
    if (Got == 0) {
        FAtEnd = true;
        FFailed = std::ferror(FInput) != 0;
        return false;
    }
    FPos = 0;
    FEnd = Got;
    return true;
}

TLineReader::TResult TLineReader::Finish(std::string_view AText, std::string_view &ALine)
{
    // A Windows export ends its lines with CR LF; the CR is no part of the line.
    if (!AText.empty() && AText.back() == '\r')
        AText.remove_suffix(1);
    if (AText.size() > MaxLineBytes)
        return TResult::TooLong;
    ALine = AText;
    return TResult::Line;
}

TLineReader::TResult TLineReader::Next(std::string_view &ALine)
{
    if (FPendingHanded) {
        FPending.clear();
        FPendingHanded = false;
    }
    for (;;) {
        if (FPos == FEnd && !Fill()) {
            // A line skipped to the end of the input was reported when it grew too long.
            if (FSkipping || FPending.empty()) {
                FSkipping = false;
                return TResult::End;
            }
            ++FLineNumber;
            FPendingHanded = true;
            return Finish(FPending, ALine);
        }
        const char *Begin = FBlock.data() + FPos;
        const auto *Eol = static_cast<const char *>(std::memchr(Begin, '\n', FEnd - FPos));
        const std::size_t Length = Eol ? std::size_t(Eol - Begin) : FEnd - FPos;
        FPos += Length + (Eol ? 1 : 0);
        if (FSkipping) {
            FSkipping = !Eol;
            continue;
        }
        // One byte more for a CR that Finish takes off.
        if (FPending.size() + Length > MaxLineBytes + 1) {
            ++FLineNumber;
            FPending.clear();
            FSkipping = !Eol;
            return TResult::TooLong;
        }
        if (!Eol) {
            FPending.append(Begin, Length);
            continue;
        }
        ++FLineNumber;
        if (FPending.empty())
            return Finish(std::string_view(Begin, Length), ALine);
        FPending.append(Begin, Length);
        FPendingHanded = true;
        return Finish(FPending, ALine);
    }
}

QString LineTooLongMessage(const QString &ACommand, long long ALineNumber)
{
    return QStringLiteral("%1: Zeile %2 ist länger als %3 KiB und wird übersprungen.")
        .arg(ACommand)
        .arg(ALineNumber)
        .arg(TLineReader::MaxLineBytes / 1024);
}
