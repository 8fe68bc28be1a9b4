/*
 * Checks the command line before any Qt object exists: help and version print and exit 0, an
 * unknown option or more than one file prints the help to stderr and exits 2. Then the
 * application, the German Qt translations, both data modules and the window are set up, and the
 * event loop runs. The data modules are reached through the globals DMDict and DMBorehole, which
 * are set before the window is built and cleared after it is gone.
 */
#include "DMBorehole.h"
#include "DMDict.h"
#include "MainForm.h"
#include "ZavDialogs.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char HelpText[] =
    "Aufruf: zavrex [DATEI]\n"
    "       zavrex postgresql://BENUTZER@SERVER/DATENBANK\n"
    "\n"
    "Zavrex, Editor für geologische Bohrungsdaten (Stammdaten, Schichten nach SEP 3,\n"
    "Wasserstände, Proben).\n"
    "\n"
    "  DATEI        diesen Bohrungskatalog beim Start öffnen (.sqlite; ein Access-Katalog\n"
    "               .accdb/.mdb wird in einen neuen Katalog übernommen)\n"
    "  postgresql://...\n"
    "               den Bohrungskatalog auf diesem PostgreSQL-Server öffnen; nach dem\n"
    "               Passwort wird gefragt, wenn der Server eines verlangt (~/.pgpass gilt)\n"
    "  --help       diese Hilfe anzeigen\n"
    "  --version    die Version anzeigen\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window exists, so they work without a display.
    QStringList Files;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--help") == 0 || std::strcmp(argv[I], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return 0;
        }
        if (std::strcmp(argv[I], "--version") == 0) {
            std::printf("Zavrex %s\n", ZAVREX_VERSION);
            return 0;
        }
        // A lone "-" is not taken as an option and passes on as a file name, while e.g. "-x" ends
        // with exit code 2.
        if (argv[I][0] == '-' && argv[I][1] != '\0') {
            std::fprintf(stderr, "zavrex: unbekannte Option „%s“\n\n%s", argv[I], HelpText);
            return 2;
        }
        // Arguments arrive in the local 8-bit encoding, so they are converted from it to keep
        // non-ASCII paths intact.
        Files.append(QString::fromLocal8Bit(argv[I]));
    }
    if (Files.size() > 1) {
        std::fprintf(stderr, "zavrex: höchstens eine DATEI\n\n%s", HelpText);
        return 2;
    }

    // The arguments reach QApplication only after the check above, so Qt's own options such as
    // "-style" have already been refused as unknown.
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zavrex"));
    QApplication::setApplicationVersion(QStringLiteral(ZAVREX_VERSION));
    // The interface is German, Qt's own dialogs included, whatever the locale says;
    // numbers and dates still follow the locale.
    InstallGermanQtTranslations();

    // Creation order: the catalogue data module, the borehole data module, the window.
    auto Dict = std::make_unique<TDMDict>();
    // The globals point into the unique_ptrs and are set to null before those are destroyed at
    // return, so no global dangles while the modules are torn down.
    DMDict = Dict.get();
    auto Borehole = std::make_unique<TDMBorehole>();
    DMBorehole = Borehole.get();
    int Result = 0;
    {
        // The inner block destroys the window before the data modules, while the globals still
        // point at live objects.
        TZAV3MainForm MainForm;
        MainForm.show();
        MainForm.OpenAtStart(Files);
        Result = App.exec();
    }
    DMBorehole = nullptr;
    DMDict = nullptr;
    return Result;
}
