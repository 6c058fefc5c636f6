/*
 * Answers who and where this workstation is by combining overrides, the environment, the registry,
 * the terminal settings file and files that sibling programs leave behind. The terminal number
 * comes first: it forms the extension of the settings file, whose drive entries then give the
 * roots of the source and destination folders, and the licence and reseller look-ups read their
 * files under the Zent source folder. Paths stay in Windows form between these steps and go
 * through nativePath() just before the file system is touched. Missing data travels up as an empty
 * string, so each step tests for empty before building on the last.
 */
#include "core/Identity.h"

#include "core/Overrides.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/AnyPath.h"
#include "platform/AppDir.h"
#include "platform/DriveMap.h"
#include "platform/Environment.h"
#include "platform/InstallConfig.h"
#include "platform/PrivateFiles.h"
#include "platform/Registry.h"
#include "platform/SessionLock.h"
#include "platform/TerminalNo.h"
#include "platform/TerminalSettings.h"
#include "platform/TextFile.h"
#include "platform/UserFolders.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace telvaran {
namespace {

// The path's root with a trailing "\"; empty when the path has no root.
QString rootWithBackslash(const QString& path) {
    const std::string root = WinPath::pathRoot(str(path));
    return root.empty() ? QString() : qstr(WinPath::includeTrailingBackslash(root));
}

bool isWholeNumber(const QString& text) {
    // all_of is true for an empty range, so without the first test a blank line would pass as a
    // number.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Lines of a sibling program's text file, read in code page 857.
QStringList siblingFileLines(const QString& path) {
    // nativePath() leaves a path starting with "/" alone, so callers may pass either form.
    const auto text = readTextFile(str(Identity::nativePath(path)), CodePage::Cp857);
    // An unreadable file gives the same empty list as an empty one; callers cannot tell the two
    // apart.
    if (!text)
        return {};
    QStringList lines;
    for (const auto& line : splitLines(*text))
        lines << qstr(line);
    return lines;
}

} // namespace

IdentityContext IdentityContext::fromEnvironment() {
    IdentityContext context;
    const std::string appDir = AppDir();
    std::string folder = DriveMap::active().toWindows(appDir);
    // The folder lies on no mapped drive, so the native form is kept; the methods below that look
    // for a leading "/" depend on this.
    if (folder.empty())
        folder = appDir;
    // The name has no extension, which leaves room for the terminal number to become one.
    context.programFile = qstr(AnyPath::join(folder, "Telvaran"));
    context.ansiCodePage = CurrentInstallConfig().ansiCodePage().value_or(CodePage::Cp1254);
    return context;
}

Identity::Identity(IdentityContext context) : fContext(std::move(context)) {}

QString Identity::joinPath(const QString& folder, const QString& name) {
    return qstr(AnyPath::join(str(folder), str(name)));
}

QString Identity::nativePath(const QString& path) {
    if (path.startsWith(u'/'))
        return path;
    return qstr(DriveMap::active().toNative(str(path)));
}

QString Identity::GetTerminalNo(bool WithDefault) const {
    return qstr(LookupTerminalNo(str(Overrides::terminalNo()), str(fContext.programName), WithDefault,
                                 fContext.ansiCodePage));
}

QString Identity::GetTelvaranIniFileName() const {
    const QString extension = u'.' + GetTerminalNo(true);
    if (fContext.programFile.startsWith(u'/'))
        return fContext.programFile + extension;
    // With terminal number 12, "C:\Zent\Telvaran" becomes "C:\Zent\Telvaran.12"; the native branch
    // above reaches the same form by appending.
    return qstr(WinPath::changeFileExt(str(fContext.programFile), str(extension)));
}

QString Identity::GetRavelkinIniFileName() const {
    QString folder = Overrides::siblingFolder();
    if (folder.isEmpty())
        folder = qstr(WinPath::extractFileDir(str(fContext.programFile)));
    return joinPath(folder, QStringLiteral("Ravelkin.") + GetTerminalNo(true));
}

// Built for each call rather than kept, because the file name depends on the current terminal
// number.
TerminalSettings Identity::settings() const {
    return TerminalSettings(str(nativePath(GetTelvaranIniFileName())), fContext.ansiCodePage);
}

// The first non-empty base wins: the override, then the drive setting picked by the member
// pointer, then the program's own path. Just its root is used, so a base of "D:\Data" with folder
// "Zent" gives "D:\Zent". A base without a root ends in an empty answer; the next candidate is not
// tried.
QString Identity::sourcePath(std::string (TerminalSettings::*drive)() const, const QString& folder) const {
    QString base = Overrides::siblingFolder();
    if (base.isEmpty())
        base = qstr((settings().*drive)());
    if (base.isEmpty())
        base = fContext.programFile;
    const QString root = rootWithBackslash(base);
    return root.isEmpty() ? QString() : root + folder;
}

QString Identity::GetSrcPathZent() const { return sourcePath(&TerminalSettings::sourceDriveZent, QStringLiteral("Zent")); }

QString Identity::GetSrcPathZentBri() const {
    return sourcePath(&TerminalSettings::sourceDriveZentBri, QStringLiteral("ZentBri"));
}

QString Identity::GetSrcPathZentBriSQL() const {
    // Shares the drive setting of GetSrcPathZentBri(); the two differ in the folder name alone.
    return sourcePath(&TerminalSettings::sourceDriveZentBri, QStringLiteral("WinBrimsel"));
}

QString Identity::GetDstPath() const {
    // Unlike sourcePath(), the sibling folder override plays no part here.
    QString base = qstr(settings().destinationDrive());
    if (base.isEmpty())
        base = fContext.programFile;
    const QString root = rootWithBackslash(base);
    return root.isEmpty() ? QString() : root + QStringLiteral("ZentYedek");
}

QString Identity::GetFolderZentTemp() const {
    // Outputs of fixed names are written here, so a folder another user made or can swap is passed
    // over: with the default drive map ZentTemp lies at the root of the file system, where whoever
    // comes first makes it.
    const auto usable = [](const QString& native) {
        return !native.isEmpty() && isOwnFolder(str(native));
    };
    QString root = qstr(envValue("SystemDrive"));
    if (root.isEmpty()) {
        const QString winDir = qstr(envValue("WinDir"));
        const QString nativeWinDir = winDir.isEmpty() ? QString() : nativePath(winDir);
        // WinDir counts only when it leads to an existing folder on this machine; otherwise the
        // program's own path supplies the root.
        root = !nativeWinDir.isEmpty() && QFileInfo(nativeWinDir).isDir() ? winDir : fContext.programFile;
        root = qstr(WinPath::pathRoot(str(root)));
    }
    if (!root.isEmpty()) {
        const QString folder = qstr(WinPath::includeTrailingBackslash(str(root))) + QStringLiteral("ZentTemp");
        const QString native = nativePath(folder);
        if (!native.isEmpty())
            makeFolders(str(native), 0700); // nothing happens to one that exists
        // The ownership test must follow the creation attempt, since a folder that already existed
        // keeps its owner. The check uses the native path, but the answer is in Windows form.
        if (usable(native))
            return folder;
    }
    // Returned as the environment spells it, while the last fallback is native, so callers should
    // convert the result with nativePath().
    const QString temp = qstr(envValueAnyCase("Temp"));
    if (!temp.isEmpty() && usable(nativePath(temp)))
        return temp;
    // Callers write their files here without asking: a folder of this user's own, made private.
    return privateTempFolder();
}

QString Identity::privateTempFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = qstr(runtimeDir());
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Telvaran/ZentTemp"));
    makePrivateFolder(str(folder));
    return folder;
}

// The customer number: the first line of "Lisans.Set" in the Zent folder that, trimmed, is a
// whole number; else the digits of the name of the first ".OLC" file there (by name, e.g.
// "1234.OLC"); else empty.
QString Identity::GetLicenseNo() const {
    const QString zent = GetSrcPathZent();
    if (zent.isEmpty())
        return {};
    for (const QString& line : siblingFileLines(joinPath(zent, QStringLiteral("Lisans.Set")))) {
        const QString number = line.trimmed();
        if (isWholeNumber(number))
            return number;
    }
    const QString folder = nativePath(zent);
    // QDir takes an empty path as the current directory, so an unmapped drive has to stop here.
    if (folder.isEmpty())
        return {};
    QStringList olcFiles;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (file.suffix().compare(QStringLiteral("OLC"), Qt::CaseInsensitive) == 0)
            olcFiles << file.completeBaseName();
    if (olcFiles.isEmpty())
        return {};
    QString digits;
    // Digits are gathered across the whole base name, so "12-34.OLC" gives "1234". If the first
    // file's name has none, the answer is empty and later files are not tried.
    for (QChar c : olcFiles.first())
        if (c.isDigit())
            digits += c;
    return digits;
}

QString Identity::GetLicenseName() const {
    const QString description = qstr(settings().description());
    // The description in the settings file takes precedence over the name cached by a look-up.
    return description.isEmpty() ? fLicenseNameCache : description;
}

// The reseller named by the sibling programs' "Destek.Dat". The column mark of its second line
// is byte 0xB3, which code page 857 reads as a box-drawing bar and the ANSI page as "³"; both end
// the name.
QString Identity::GetReSellerNameFromSupportFile() const {
    const QString zent = GetSrcPathZent();
    if (zent.isEmpty())
        return {};
    const QStringList lines = siblingFileLines(joinPath(zent, QStringLiteral("Destek.Dat")));
    if (lines.isEmpty())
        return {};
    if (lines.first().contains(QStringLiteral("[ Eğitim / Destek ]")))
        return QStringLiteral("Zent Bilgisayar");
    if (lines.size() < 2)
        return {};
    // Skipping two characters keeps a column mark at the start of the line from ending the name at
    // once. For "³ ABC  ³ x" the rest is "ABC  ³ x", the mark is found at 5, and trimming the left
    // part gives "ABC".
    const QString rest = lines.at(1).mid(2);
    qsizetype mark = -1;
    for (QChar c : {QChar(0x00B3), QChar(0x2502)}) {
        const qsizetype at = rest.indexOf(c);
        // Keeps the earlier of the two marks; -1 means none found yet, and a line without a mark
        // yields no name.
        if (at >= 0 && (mark < 0 || at < mark))
            mark = at;
    }
    return mark < 0 ? QString() : rest.left(mark).trimmed();
}

QString Identity::GetTeamViewerId() const {
    const Registry machine(RegistryRoot::LocalMachine);
    std::optional<std::uint32_t> clientId;
    // The loop does not stop at a hit, so the last version in the list that has a value wins.
    for (const char* version : {"Version4", "Version5", "Version5.1", "Version6"})
        if (const auto value = machine.readDWord(std::string("\\SoftWare\\TeamViewer\\") + version, "ClientId"))
            clientId = value;
    if (clientId)
        return QString::number(*clientId);

    const QString appData = qstr(envValueAnyCase("AppData"));
    if (appData.isEmpty())
        return {};
    const QString logFile =
        nativePath(joinPath(appData, QStringLiteral("TeamViewer\\TeamViewer6_LogFile.Log")));
    if (logFile.isEmpty() || !QFileInfo::exists(logFile))
        return {};
    // Read a copy: the support program may hold the log open.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/telvaran-tvlog-XXXXXX"));
    if (!copy.open())
        return {};
    QFile source(logFile);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    copy.write(source.readAll());
    // The copy is reopened by name below, so buffered data must reach the file first. The file is
    // deleted when this object goes out of scope, after the lines are read.
    copy.flush();
    for (const QString& line : siblingFileLines(copy.fileName())) {
        if (!line.contains(u'&'))
            continue;
        // The first 41 characters are dropped before splitting; a shorter line leaves nothing to
        // match. If "a=1&ID = 987" remains, the entry "a=1" is passed over and "ID = 987" gives
        // 987.
        for (const QString& entry : line.mid(41).split(u'&')) {
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0 || entry.left(equals).trimmed().compare(QStringLiteral("Id"), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const qlonglong id = entry.mid(equals + 1).trimmed().toLongLong(&ok);
            // Text that is no number, zero and negative values do not end the search; the next
            // entry or line is tried.
            if (ok && id > 0)
                return QString::number(id);
        }
    }
    return {};
}

QString GetTerminalNo(bool WithDefault) {
    // Needs no Identity object: the program name is fixed and the code page is read here, so an
    // Identity with another context may answer differently.
    return qstr(LookupTerminalNo(str(Overrides::terminalNo()), "Telvaran", WithDefault,
                                 CurrentInstallConfig().ansiCodePage().value_or(CodePage::Cp1254)));
}

} // namespace telvaran
