/*
 * Carries out one check request from the command line and returns the exit code. It loads the
 * settings and registers the key tables, then either prints the key list or resolves the command
 * file, checks it and prints the report. Both outputs depend on the registered tables, so
 * registration comes first.
 */
#include "core/CommandCheckRun.h"

#include "core/CommandCheckReport.h"
#include "core/CommandFileCheck.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/Identity.h"
#include "core/Overrides.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"

#include <QFileInfo>
#include <cstdio>

namespace telvaran {
namespace {

void print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Accepts a drive letter with a colon, such as "C:", or a path starting with two backslashes.
bool isWindowsPath(const QString& path) {
    return (path.size() >= 2 && path[0].isLetter() && path[1] == u':') || path.startsWith(QStringLiteral("\\\\"));
}

} // namespace

int RunCommandCheck(const CheckRequest& request, const std::function<void()>& registerAreas) {
    // Bad arguments end the run before any settings are loaded; the message goes to standard
    // error, leaving standard output empty.
    if (!request.BadArgument.isEmpty()) {
        print(stderr, (FillPlaceholders(text(core_texts::CheckBadArguments), {request.BadArgument}) + u'\n' +
                       text(core_texts::CheckUsage) + u'\n')
                          .toUtf8());
        return 2;
    }
    UseInstallConfig(InstallConfig::load(AppDir()));
    RegisterCoreCommandKeys();
    if (registerAreas)
        registerAreas();
    if (request.ListKeys) {
        print(stdout, CommandKeysList(request.Markdown).toUtf8());
        return 0;
    }
    // Set before the Identity below is built, since the command file name is asked from it.
    if (!request.TerminalNo.isEmpty())
        Overrides::setTerminalNo(request.TerminalNo);
    const Identity identity(IdentityContext::fromEnvironment());
    const QString file = request.File.isEmpty() ? identity.GetRavelkinIniFileName() : request.File;
    // A path given on this machine's terms is taken as it is; a Windows path goes through the drive map.
    const QString native = isWindowsPath(file) ? Identity::nativePath(file) : QFileInfo(file).absoluteFilePath();
    CommandFileCheck check = CheckCommandFile(native, identity.context().ansiCodePage);
    check.File = file;
    check.TerminalNo = identity.GetTerminalNo(true);
    print(stdout, request.Json ? CheckReportJson(check) : CheckReportText(check).toUtf8());
    return check.ExitCode();
}

} // namespace telvaran
