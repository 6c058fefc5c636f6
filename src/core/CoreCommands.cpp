/*
 * Implements the core commands and registers them with the dispatcher under their handler names.
 * Most handlers pass the work on through Hooks() or to the logon registration; CmdIEVersion writes
 * its file itself. Handlers that need a key read it through their table from CommandKeys and
 * return silently when the value is empty. Where a needed hook is not set, the user gets the
 * not-available message instead.
 */
#include "core/CoreCommands.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreHooks.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "core/OptionsModel.h"
#include "core/CoreTexts.h"
#include "framework/IEVersion.h"
#include "framework/Presenter.h"
#include "platform/CodePage.h"

#include <QFile>

namespace telvaran {
namespace {

void notAvailable(const CommandContext& context) {
    ShowCommandError(CommandMessage(context.word(), QString::fromUtf16(core_texts::CommandNotAvailable)));
}

void backup(const CommandContext& context, BackupKind kind) {
    // The backup marks itself running; the tray menu starts the same backup.
    if (!Hooks().RunBackup)
        return notAvailable(context);
    Hooks().RunBackup(kind);
}

} // namespace

void CmdRegister(CommandContext&) {
    // An existing entry is left as it is, even when it names another program path.
    RegisterAtLogon(true);
}

void CmdUnRegister(CommandContext&) {
    RegisterAtLogon(false);
}

void CmdUpDates(CommandContext& context) {
    // The hook's result decides here: false leads to the message.
    if (!Hooks().OpenWindow(TrayItem::TrayUpDates))
        notAvailable(context);
}

void CmdDownLoads(CommandContext& context) {
    // The key is checked before the hook, so a section without a module code stays silent even
    // where updates are not available.
    const QString moduleCode = UpdateCommandKeys().read(context).value(QStringLiteral("Uygulama"));
    if (moduleCode.isEmpty())
        return;
    if (!Hooks().RunUpdates)
        return notAvailable(context);
    Hooks().RunUpdates(TCallMode::cmFromDOS, moduleCode, true);
}

void CmdRemoteAssistance(CommandContext& context) {
    // Only the tray program answers it, once its window exists.
    if (!Presenter() || !Presenter()->HasMainWindow())
        return;
    if (!Hooks().OpenRemoteAssistance)
        return notAvailable(context);
    // Connecting is optional: without this hook the window is still opened. Where it is set, it is
    // called before the window opens.
    if (Hooks().ConnectToServer)
        Hooks().ConnectToServer();
    Hooks().OpenRemoteAssistance(true);
}

void CmdIEVersion(CommandContext& context) {
    try {
        const QString target = IEVersionCommandKeys().read(context).value(QStringLiteral("HedefDosya"));
        if (target.isEmpty())
            return;
        // The file names a Windows path; an empty result means there is nowhere to write, and the
        // command ends without a message.
        const QString path = Identity::nativePath(target);
        if (path.isEmpty())
            return;
        const QString line = GetIEVersion() + QStringLiteral("\r\n");
        // toStdString() gives UTF-8, and encode() is handed the ANSI code page of the identity for
        // the bytes that go to disk. This happens before the file is opened, so an exception up to
        // here leaves an existing file untouched, while opening truncates it.
        const std::string bytes = encode(line.toStdString(), context.identity().context().ansiCodePage);
        QFile file(path);
        // Opened without the Text flag, so the "\r\n" is written exactly as it stands, with no
        // line-end translation on Windows.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    } catch (...) {
        // The sibling program finds no file or an old one; nothing to report.
    }
}

void CmdZIPZent(CommandContext& context) {
    backup(context, BackupKind::Zent);
}
void CmdZIPZentBri(CommandContext& context) {
    backup(context, BackupKind::ZentBri);
}
void CmdZIPZentBriSQL(CommandContext& context) {
    backup(context, BackupKind::ZentBriSQL);
}

// With replace false, a handler already registered under one of these names stays in place and
// only the gaps are filled; with true, each core handler is registered regardless. The names must
// equal the handler column of the command table.
void RegisterCoreCommands(bool replace) {
    const std::pair<const char*, void (*)(CommandContext&)> core[] = {
        {"CmdRegister", CmdRegister},
        {"CmdUnRegister", CmdUnRegister},
        {"CmdUpDates", CmdUpDates},
        {"CmdDownLoads", CmdDownLoads},
        {"CmdRemoteAssistance", CmdRemoteAssistance},
        {"CmdIEVersion", CmdIEVersion},
        {"CmdZIPZent", CmdZIPZent},
        {"CmdZIPZentBri", CmdZIPZentBri},
        {"CmdZIPZentBriSQL", CmdZIPZentBriSQL},
    };
    for (const auto& [name, handler] : core) {
        const QString handlerName = QString::fromLatin1(name);
        if (replace || !IsCommandHandlerRegistered(handlerName))
            RegisterCommandHandler(handlerName, handler);
    }
}

} // namespace telvaran
