// A main for the fuzz targets in builds without libFuzzer: runs the target once over every
// file of the folders given, so the regression inputs and the seed corpus are exercised in
// every build. A broken rule aborts, as under libFuzzer.

#include "FuzzRules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    int Files = 0;
    for (int I = 1; I < argc; ++I) {
        const QDir Folder(QString::fromLocal8Bit(argv[I]));
        if (!Folder.exists()) {
            std::fprintf(stderr, "no folder %s\n", argv[I]);
            return 2;
        }
        const QStringList Names = Folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &Name : Names) {
            // Notes beside the inputs are no inputs.
            if (Name.startsWith(u"README"))
                continue;
            QFile F(Folder.filePath(Name));
            if (!F.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(F.fileName()));
                return 2;
            }
            const QByteArray Data = F.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(F.fileName()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(Data.constData()), size_t(Data.size()));
            ++Files;
        }
    }
    std::printf("%d inputs passed\n", Files);
    return 0;
}
