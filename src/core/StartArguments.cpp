/*
 * Reads the stored argument list to choose the process's role from the first argument and to parse
 * a "--check" line into a request, matching case-sensitively throughout.
 */
#include "core/StartArguments.h"

namespace telvaran {

TelvaranRole StartArguments::role() const {
    if (fArguments.isEmpty())
        return TelvaranRole::Resident;
    const QString& first = fArguments.first();
    if (first == QLatin1String("-X") || first == QLatin1String("-B"))
        return TelvaranRole::Runner;
    if (first == QLatin1String("-KillAll"))
        return TelvaranRole::KillAll;
    return TelvaranRole::Other;
}

std::optional<CheckRequest> StartArguments::checkRequest() const {
    // value(0) gives an empty string for an empty list, so a start without arguments is no check.
    if (fArguments.value(0) != QLatin1String("--check"))
        return std::nullopt;
    CheckRequest request;
    // "--check a.txt --terminal 007 --json" sets File, TerminalNo and Json. A second file or a
    // second "--terminal" goes to BadArgument, which keeps the first one it gets.
    for (qsizetype i = 1; i < fArguments.size(); ++i) {
        const QString& argument = fArguments[i];
        if (argument == QLatin1String("--json"))
            request.Json = true;
        else if (argument == QLatin1String("--list-keys"))
            request.ListKeys = true;
        else if (argument == QLatin1String("--markdown"))
            request.Markdown = true;
        else if (argument == QLatin1String("--terminal") && i + 1 < fArguments.size() && request.TerminalNo.isEmpty())
            request.TerminalNo = fArguments[++i].trimmed();
        else if (!argument.startsWith(QLatin1String("--")) && request.File.isEmpty() && !argument.isEmpty())
            request.File = argument;
        else if (request.BadArgument.isEmpty())
            request.BadArgument = argument;
    }
    // Catches a terminal number that was blank after trimming, which the loop consumed without
    // complaint.
    if (request.TerminalNo.isEmpty() && fArguments.contains(QStringLiteral("--terminal")) && request.BadArgument.isEmpty())
        request.BadArgument = QStringLiteral("--terminal");
    return request;
}

} // namespace telvaran
