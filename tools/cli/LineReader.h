#pragma once

#include <QString>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Lines of text read from a stream in fixed blocks, for the commands that read line by
// line. A line longer than MaxLineBytes is reported as soon as it is seen and skipped to
// its end without being kept, so an endless line costs no memory.
class TLineReader
{
public:
    // Bytes of one line, without its line break and a CR before it.
    static constexpr std::size_t MaxLineBytes = 64 * 1024;

    enum class TResult { Line, TooLong, End };

    explicit TLineReader(std::FILE *AInput);

    // The next line into ALine (valid until the next call), or TooLong for a line that is
    // skipped, or End. A final line without a line break counts as a line.
    TResult Next(std::string_view &ALine);
    // The number (from 1) of the line Next returned last.
    long long LineNumber() const { return FLineNumber; }
    // Whether reading stopped at a read error rather than at the end of the input.
    bool Failed() const { return FFailed; }

private:
    bool Fill();
    static TResult Finish(std::string_view AText, std::string_view &ALine);

    std::FILE *FInput;
    std::vector<char> FBlock;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    std::string FPending; // the start of a line that goes on in the next block
    bool FPendingHanded = false;
    bool FSkipping = false;
    bool FAtEnd = false;
    bool FFailed = false;
    long long FLineNumber = 0;
};

// What the user reads about a line Next refused: ACommand, then the line's number.
QString LineTooLongMessage(const QString &ACommand, long long ALineNumber);
