#include "ServerCommands.h"

#include "CatalogueCopy.h"
#include "ServerCatalogue.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include "LineReader.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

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
    // Bounded like every line read: the rest of an overlong one is read, not kept.
    std::string Line;
    bool TooLong = false;
    for (int C = std::fgetc(stdin); C != EOF && C != '\n'; C = std::fgetc(stdin)) {
        if (Line.size() < TLineReader::MaxLineBytes)
            Line.push_back(char(C));
        else
            TooLong = true;
    }
    if (Quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &Old);
    Write(stderr, QStringLiteral("\n"));
    if (TooLong) {
        WriteError(QStringLiteral("Das eingegebene Passwort ist länger als %1 KiB und wird nicht verwendet.")
                       .arg(TLineReader::MaxLineBytes / 1024));
        return QString();
    }
    return QString::fromStdString(Line);
}

} // namespace

bool AddressHoldsPassword(const QString &AArgument)
{
    if (!TZavServerAddress::IsServerAddress(AArgument))
        return false;
    // Read from the text itself as well: an address QUrl finds malformed may still carry one.
    const qsizetype AuthorityAt = AArgument.indexOf(QStringLiteral("://")) + 3;
    qsizetype AuthorityEnd = AArgument.size();
    for (const char16_t Stop : {u'/', u'?', u'#'}) {
        const qsizetype At = AArgument.indexOf(QChar(Stop), AuthorityAt);
        if (At >= 0 && At < AuthorityEnd)
            AuthorityEnd = At;
    }
    const QStringView Authority = QStringView(AArgument).mid(AuthorityAt, AuthorityEnd - AuthorityAt);
    const qsizetype UserEnd = Authority.lastIndexOf(u'@');
    if (UserEnd >= 0) {
        const qsizetype Colon = Authority.left(UserEnd).indexOf(u':');
        if (Colon >= 0 && Colon + 1 < UserEnd)
            return true;
    }
    const QUrl Url(AArgument);
    if (!Url.password().isEmpty())
        return true;
    const qsizetype QueryAt = AArgument.indexOf(u'?');
    if (QueryAt < 0)
        return false;
    const qsizetype FragmentAt = AArgument.indexOf(u'#', QueryAt);
    const QUrlQuery Query(AArgument.mid(QueryAt + 1, FragmentAt < 0 ? -1 : FragmentAt - QueryAt - 1));
    for (const auto &[Key, Value] : Query.queryItems(QUrl::FullyDecoded)) {
        if (Key.compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0 && !Value.isEmpty())
            return true;
    }
    return false;
}

QString PasswordOnCommandLineMessage(const QString &AAddress)
{
    return QStringLiteral("Die Serveradresse <%1> enthält ein Passwort; auf der Befehlszeile kann es jeder Benutzer "
                          "dieses Rechners lesen. Die Adresse wird deshalb nicht verwendet. Geben Sie sie ohne "
                          "Passwort an: verlangt der Server eines, fragt zavrex-cli im Terminal danach. Ohne Terminal "
                          "kommt es aus ~/.pgpass (eine Zeile RECHNER:PORT:DATENBANK:BENUTZER:PASSWORT, nur für Sie "
                          "lesbar, chmod 600) oder aus der Umgebungsvariablen PGPASSWORD.")
        .arg(TZavServerAddress::Shown(AAddress));
}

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
