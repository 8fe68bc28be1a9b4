#pragma once

// What every fuzz target shares: how a broken rule is reported, and the test whether an
// error message has one of the program's documented forms.

#include "ZavError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

// The entry point libFuzzer calls, and the standalone runner too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

// A broken rule: abort, which libFuzzer and the standalone runner both report with the input.
[[noreturn]] inline void FuzzFinding(const char *AWhat, const QString &ADetail = QString())
{
    std::fprintf(stderr, "FUZZ FINDING: %s: %s\n", AWhat, ADetail.toUtf8().constData());
    std::abort();
}

// Whether AMessage has the form AForm, where each "%" stands for any text (also empty).
// By hand rather than by regular expression: a message may quote text that is no valid
// UTF-16, which a regular expression refuses to match.
inline bool MessageHasForm(const QString &AMessage, const QString &AForm)
{
    const QStringList Parts = AForm.split(u'%');
    if (Parts.size() == 1)
        return AMessage == AForm;
    if (!AMessage.startsWith(Parts.first()) || !AMessage.endsWith(Parts.last()))
        return false;
    qsizetype At = Parts.first().size();
    const qsizetype End = AMessage.size() - Parts.last().size();
    if (End < At)
        return false;
    for (qsizetype I = 1; I + 1 < Parts.size(); ++I) {
        const qsizetype Found = AMessage.indexOf(Parts[I], At);
        if (Found < 0 || Found + Parts[I].size() > End)
            return false;
        At = Found + Parts[I].size();
    }
    return true;
}

// A finding unless AError carries one of the documented message forms.
inline void CheckDocumentedError(const EZavError &AError, const QStringList &AForms)
{
    for (const QString &Form : AForms) {
        if (MessageHasForm(AError.Message(), Form))
            return;
    }
    FuzzFinding("undocumented error message", AError.Message());
}

// The input bytes as text: UTF-8, as typed text and the statements reach the program.
inline QString InputText(const uint8_t *Data, size_t Size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
}
