#include "ServerCommands.h"

#include "CatalogueCopy.h"
#include "ServerCatalogue.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

void Write(std::FILE *AFile, const QString &AText)
{
    const QByteArray Utf8 = AText.toUtf8();
    std::fwrite(Utf8.constData(), 1, size_t(Utf8.size()), AFile);
    std::fflush(AFile);
}

void WriteError(const QString &AMessage)
{
    Write(stderr, QStringLiteral("zavrex-cli: ") + AMessage + u'\n');
}

// Typed on the terminal without echo; a null text when standard input is no terminal.
QString AskPassword(const QString &AAddress)
{
    if (!isatty(STDIN_FILENO))
        return QString();
    Write(stderr, QStringLiteral("Passwort für %1: ").arg(AAddress));
    termios Old{};
    const bool Quiet = tcgetattr(STDIN_FILENO, &Old) == 0;
    if (Quiet) {
        termios NoEcho = Old;
        NoEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &NoEcho);
    }
    std::string Line;
    for (int C = std::fgetc(stdin); C != EOF && C != '\n'; C = std::fgetc(stdin))
        Line.push_back(char(C));
    if (Quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &Old);
    Write(stderr, QStringLiteral("\n"));
    return QString::fromStdString(Line);
}

} // namespace

int CreateServerCatalogueCommand(const QString &AAddress)
{
    try {
        TZavConnection Connection;
        OpenCatalogueLocation(Connection, AAddress, AskPassword);
        CreateServerCatalogue(Connection);
        const QStringList Tables = ExistingCatalogueTables(Connection, BuiltinServerSchema());
        Write(stdout, QStringLiteral("Bohrungskatalog auf <%1> angelegt: %2 Tabellen (%3)\n")
                          .arg(Connection.DatabasePath())
                          .arg(Tables.size())
                          .arg(Tables.join(QStringLiteral(", "))));
    } catch (const EDatabaseError &E) {
        WriteError(E.Message());
        return 1;
    }
    return 0;
}

int CopyCatalogueCommand(const QString &ASource, const QString &ATarget)
{
    TCatalogueCopyOptions Options;
    Options.AskPassword = AskPassword;
    TCatalogueCopyReport Report;
    try {
        Report = CopyCatalogue(ASource, ATarget, Options);
    } catch (const EDatabaseError &E) {
        WriteError(E.Message());
        return 1;
    }
    QString Out;
    if (Report.TablesCreated)
        Out += QStringLiteral("Tabellen des Bohrungskatalogs angelegt\n");
    for (const auto &[Table, Rows] : std::as_const(Report.Rows))
        Out += Table + u'\t' + QString::number(Rows) + u'\n';
    Write(stdout, Out);
    if (!Report.MissingTables.isEmpty())
        WriteError(QStringLiteral("in der Quelle fehlen die Tabellen %1; sie bleiben im Ziel leer")
                       .arg(Report.MissingTables.join(QStringLiteral(", "))));
    for (const QString &Column : std::as_const(Report.SkippedColumns))
        WriteError(QStringLiteral("Spalte %1 ausgelassen: der Bohrungskatalog kennt sie nicht").arg(Column));
    if (!Report.OtherTables.isEmpty())
        WriteError(QStringLiteral("nicht kopiert, da keine Tabellen des Bohrungskatalogs: %1")
                       .arg(Report.OtherTables.join(QStringLiteral(", "))));
    return 0;
}
