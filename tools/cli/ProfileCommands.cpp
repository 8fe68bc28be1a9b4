#include "ProfileCommands.h"

#include "DMBorehole.h"
#include "ZavError.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

void WriteError(const QString &AMessage)
{
    const QByteArray Text = QStringLiteral("zavrex-cli: %1\n").arg(AMessage).toUtf8();
    std::fwrite(Text.constData(), 1, size_t(Text.size()), stderr);
}

// A project as the user reads it: an empty key has no name.
QString ProjectName(const QString &AProject)
{
    return AProject.isEmpty() ? QStringLiteral("(ohne Projekt)") : QStringLiteral("„%1“").arg(AProject);
}

} // namespace

QString ParseProfileArgs(const QStringList &AArgs, TProfileArgs &AResult)
{
    QStringList Positional;
    bool HasLocID = false;
    bool OptionsEnded = false;
    for (qsizetype I = 0; I < AArgs.size(); ++I) {
        const QString &A = AArgs[I];
        if (!OptionsEnded && A == u"--") {
            OptionsEnded = true;
            continue;
        }
        if (OptionsEnded || !A.startsWith(u"--") || A.size() <= 2) {
            Positional.append(A);
            continue;
        }
        if (A != u"--locid" && A != u"--project" && A != u"--scale")
            return QStringLiteral("profile: unbekannte Option „%1“.").arg(A);
        if (I + 1 >= AArgs.size())
            return QStringLiteral("profile: %1 ohne Wert.").arg(A);
        const QString Value = AArgs[++I];
        if (A == u"--locid") {
            bool Ok = false;
            AResult.LocID = Value.toInt(&Ok);
            if (!Ok)
                return QStringLiteral("profile: --locid erwartet eine Zahl, nicht „%1“.").arg(Value);
            HasLocID = true;
        } else if (A == u"--project") {
            AResult.Project = Value;
        } else {
            // 1:N, N a whole or decimal number with "." or ",".
            QString Text = Value;
            if (Text.startsWith(QStringLiteral("1:")))
                Text = Text.mid(2);
            bool Ok = false;
            const double Scale = QString(Text).replace(u',', u'.').toDouble(&Ok);
            if (!Ok || !std::isfinite(Scale) || Scale < 1 || Scale > 100000)
                return QStringLiteral("profile: --scale erwartet die Maßstabszahl N von 1:N (1 bis 100000), nicht "
                                      "„%1“.")
                    .arg(Value);
            AResult.Scale = Scale;
        }
    }
    if (Positional.size() != 2 || Positional[0].isEmpty() || Positional[1].isEmpty())
        return QStringLiteral("profile: KATALOG und AUSGABE erwartet.");
    if (!HasLocID)
        return QStringLiteral("profile: --locid N fehlt.");
    if (!ProfileFormatOfPath(Positional[1]))
        return QStringLiteral("profile: AUSGABE „%1“ muss auf .pdf, .svg oder .png enden.").arg(Positional[1]);
    AResult.Catalogue = Positional[0];
    AResult.Output = Positional[1];
    return QString();
}

std::optional<TZavBoreholeKey> ChooseBorehole(TDMBorehole &ADM, const QString &ACommand, int ALocID,
                                              const std::optional<QString> &AProject, int &AStatus)
{
    const QStringList Projects = ProjectsOfLocID(ADM, ALocID);
    if (AProject) {
        if (Projects.contains(*AProject))
            return TZavBoreholeKey{ALocID, *AProject};
        AStatus = ExitFailed;
        WriteError(QStringLiteral("%1: keine Bohrung mit der ID %2 im Projekt %3.")
                       .arg(ACommand)
                       .arg(ALocID)
                       .arg(ProjectName(*AProject)));
        return std::nullopt;
    }
    if (Projects.isEmpty()) {
        AStatus = ExitFailed;
        WriteError(QStringLiteral("%1: keine Bohrung mit der ID %2 im Bohrungskatalog.").arg(ACommand).arg(ALocID));
        return std::nullopt;
    }
    if (Projects.size() > 1) {
        AStatus = ExitUsage;
        QStringList Names;
        for (const QString &P : Projects)
            Names.append(ProjectName(P));
        WriteError(QStringLiteral("%1: die ID %2 gibt es in mehreren Projekten (%3); bitte mit --project eines "
                                  "wählen.")
                       .arg(ACommand)
                       .arg(ALocID)
                       .arg(Names.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return TZavBoreholeKey{ALocID, Projects.first()};
}

int ProfileCommand(const TProfileArgs &AArgs)
{
    TDMBorehole Module;
    if (!Module.ConnectToDatabase(AArgs.Catalogue)) {
        WriteError(QStringLiteral("Katalog „%1“ kann nicht geöffnet werden: %2").arg(AArgs.Catalogue, Module.ConnectError()));
        return ExitFailed;
    }
    try {
        int Status = ExitOk;
        const std::optional<TZavBoreholeKey> Key =
            ChooseBorehole(Module, QStringLiteral("profile"), AArgs.LocID, AArgs.Project, Status);
        if (!Key)
            return Status;
        const TZavProfileRecord Record = ReadProfileRecord(Module, Key->LocID, Key->Prj_ID);
        // The user's own signature table lies where the window keeps it, in the data folder
        // named after the program.
        QCoreApplication::setApplicationName(QStringLiteral("Zavrex"));
        QStringList Messages;
        const TZavSignatureTable Table = TZavSignatureTable::Load(&Messages);
        for (const QString &Message : std::as_const(Messages))
            WriteError(Message);
        WriteProfileFile(Record.Drawn(), Table, AArgs.Scale, AArgs.Output);
    } catch (const EZavError &E) {
        WriteError(E.Message());
        return ExitFailed;
    }
    return ExitOk;
}
