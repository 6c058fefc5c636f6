#include "documents/SpreadsheetApplication.h"

#include "documents/OfficeInternal.h"
#include "platform/AtomicFile.h"
#include "platform/SessionLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <rtl/bootstrap.hxx>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace telvaran {

using namespace office;
using rtl::OUString;
using namespace std::chrono_literals;

namespace office {

Reference<css::uno::XComponentContext> LocalContext() {
    static std::once_flag once;
    static Reference<css::uno::XComponentContext> context;
    std::call_once(once, [] {
        // Without it the local type manager lacks the office API types and the first remote
        // call crashes.
        if (!std::getenv("URE_BOOTSTRAP"))
            rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                                OUString("vnd.sun.star.pathname:" TELVARAN_LO_PROGRAM_DIR "/fundamentalrc"));
        try {
            context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const css::uno::Exception&) {
        }
    });
    return context;
}

OUString FileUrl(const QString& nativePath) {
    return ou(
        QUrl::fromLocalFile(QDir::cleanPath(QDir(nativePath).absolutePath())).toString(QUrl::FullyEncoded));
}

} // namespace office

namespace {

// Children started here whose end nobody waited for (an office left to the user).
std::mutex gChildrenLock;
std::vector<pid_t> gChildren;

void reapChildren() {
    std::lock_guard lock(gChildrenLock);
    std::erase_if(gChildren, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void rememberChild(pid_t pid) {
    std::lock_guard lock(gChildrenLock);
    gChildren.push_back(pid);
}

// One session at a time per profile in this process: a session ending the office must not pull it
// from under another one that is just loading.
std::mutex& profileMutex(const QString& profile) {
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<std::mutex>> mutexes;
    std::lock_guard guard(lock);
    auto& entry = mutexes[profile];
    if (!entry)
        entry = std::make_unique<std::mutex>();
    return *entry;
}

bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The child ended (and was reaped) within the time; true also when it is not our child any more.
bool waitForChild(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
        if (result == pid || (result < 0 && !alive(pid)))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool waitForNoProcesses(const QString& profile, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!OfficeProcessesOfProfile(profile).empty()) {
        reapChildren();
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

void killProfileProcesses(const QString& profile) {
    for (pid_t pid : OfficeProcessesOfProfile(profile))
        ::kill(pid, SIGTERM);
    if (waitForNoProcesses(profile, 3000ms))
        return;
    for (pid_t pid : OfficeProcessesOfProfile(profile))
        ::kill(pid, SIGKILL);
    waitForNoProcesses(profile, 3000ms);
}

bool isOwnSocket(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

// A killed office leaves its pipe's socket and the profile's lock behind. Only our own socket is
// removed: one of another user at the name is not ours to touch.
void removeStaleFiles(const OfficeOptions& options, const QString& pipeName) {
    if (!pipeName.isEmpty()) {
        const QString socket = OfficePipeSocket(pipeName);
        if (isOwnSocket(socket))
            QFile::remove(socket);
    }
    QFile::remove(QDir(options.profileFolder).filePath(QStringLiteral(".lock")));
}

// 128 random bits: a name nobody can guess and take before the office makes its socket.
QString newPipeName() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("telvaran-") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString recordedPipeName(const OfficeOptions& options) {
    static const QRegularExpression valid(QStringLiteral("^telvaran-[0-9a-f]{32}$"));
    if (options.pipeNameFile.isEmpty())
        return {};
    const auto bytes = readWholeFile(QFile::encodeName(options.pipeNameFile).toStdString());
    const QString name = bytes ? QString::fromLatin1(*bytes).trimmed() : QString();
    return valid.match(name).hasMatch() ? name : QString();
}

void recordPipeName(const OfficeOptions& options, const QString& name) {
    if (!options.pipeNameFile.isEmpty())
        writeFileAtomically(QFile::encodeName(options.pipeNameFile).toStdString(), name.toStdString(), 0600);
}

QString profileUrl(const QString& profile) {
    return QUrl::fromLocalFile(QDir(profile).absolutePath()).toString(QUrl::FullyEncoded);
}

pid_t spawnOffice(const OfficeOptions& options, const QString& pipeName) {
    const QString program =
        options.program.isEmpty() ? QStringLiteral(TELVARAN_LO_PROGRAM_DIR "/soffice") : options.program;
    QStringList arguments{program};
    if (!options.visible)
        arguments << QStringLiteral("--headless");
    arguments << QStringLiteral("--nologo") << QStringLiteral("--norestore") << QStringLiteral("--nodefault")
              << QStringLiteral("--nolockcheck")
              << QStringLiteral("-env:UserInstallation=") + profileUrl(options.profileFolder)
              << QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName);
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray log =
        QFile::encodeName(QDir(options.profileFolder).filePath(QStringLiteral("soffice.log")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the office outlives a terminal closing, and its process group can be
    // ended as a whole.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : 0;
}

Reference<css::uno::XComponentContext> tryConnect(const QString& pipeName) {
    const auto local = LocalContext();
    // Another user may have made a socket at the name first (the office then fails to make its
    // own); whoever listens there would get the workbook's content and the save path.
    if (!local.is() || !isOwnSocket(OfficePipeSocket(pipeName)))
        return {};
    try {
        const auto resolver = css::bridge::UnoUrlResolver::create(local);
        const OUString url =
            ou(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName));
        return Reference<css::uno::XComponentContext>(resolver->resolve(url), css::uno::UNO_QUERY);
    } catch (const css::uno::Exception&) {
        return {};
    }
}

// A fresh headless profile never records the version it last ran, so every start counted as the
// first after an upgrade and ran the graphics self-tests (seconds of CPU). Recorded once.
void tuneProfile(const Reference<css::uno::XComponentContext>& remote) {
    try {
        const auto provider = css::configuration::theDefaultProvider::get(remote);
        css::beans::NamedValue path(OUString("nodepath"),
                                    css::uno::Any(OUString("/org.openoffice.Setup/Product")));
        Sequence<css::uno::Any> arguments(1);
        arguments.getArray()[0] <<= path;
        Reference<css::container::XNameReplace> access(
            provider->createInstanceWithArguments(
                OUString("com.sun.star.configuration.ConfigurationUpdateAccess"), arguments),
            css::uno::UNO_QUERY_THROW);
        OUString version;
        OUString last;
        access->getByName(OUString("ooSetupVersion")) >>= version;
        access->getByName(OUString("ooSetupLastVersion")) >>= last;
        if (version.isEmpty() || last == version)
            return;
        access->replaceByName(OUString("ooSetupLastVersion"), css::uno::Any(version));
        Reference<css::util::XChangesBatch>(access, css::uno::UNO_QUERY_THROW)->commitChanges();
    } catch (const css::uno::Exception&) {
    }
}

bool closeDocument(const Reference<css::lang::XComponent>& component) {
    try {
        Reference<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (component.is())
            component->dispose();
        return true;
    } catch (const css::uno::Exception&) {
        try {
            component->dispose();
        } catch (const css::uno::Exception&) {
        }
        return false;
    }
}

// A loaded component as one of our workbooks, kept in `own` so it is closed with the office;
// anything but a spreadsheet is closed again.
std::unique_ptr<SpreadsheetWorkbook> adoptWorkbook(const Reference<css::lang::XComponent>& component,
                                                   std::vector<Reference<css::lang::XComponent>>& own) {
    Reference<css::sheet::XSpreadsheetDocument> document(component, css::uno::UNO_QUERY);
    if (!document.is()) {
        closeDocument(component);
        return nullptr;
    }
    own.push_back(component);
    auto impl = std::make_unique<SpreadsheetWorkbook::Impl>();
    impl->component = component;
    impl->document = document;
    return std::make_unique<SpreadsheetWorkbook>(std::move(impl));
}

} // namespace

OfficeOptions DefaultOfficeOptions(bool visible) {
    OfficeOptions options;
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    // Headless and visible offices run on separate profiles, so neither has to make way for the
    // other.
    options.profileFolder = QDir(cache).filePath(visible ? QStringLiteral("Telvaran/office-visible")
                                                         : QStringLiteral("Telvaran/office"));
    // One name file per profile, so offices on different profiles never meet at one pipe.
    const std::string runtime = runtimeDir();
    if (!runtime.empty()) {
        const QByteArray key =
            QCryptographicHash::hash(QFile::encodeName(options.profileFolder), QCryptographicHash::Sha256)
                .toHex()
                .left(16);
        options.pipeNameFile = QDir(QString::fromStdString(runtime))
                                   .filePath(QStringLiteral("office-%1.pipe").arg(QString::fromLatin1(key)));
    }
    options.visible = visible;
    return options;
}

QString OfficePipeSocket(const QString& pipeName) {
    // Where the office's runtime puts a pipe: the first writable of these folders.
    QString folder;
    if (::access("/tmp", W_OK) == 0)
        folder = QStringLiteral("/tmp");
    else if (::access("/var/tmp", W_OK) == 0)
        folder = QStringLiteral("/var/tmp");
    else
        return {};
    return folder + QStringLiteral("/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeName);
}

std::vector<pid_t> OfficeProcessesOfProfile(const QString& profileFolder) {
    std::vector<pid_t> result;
    const QByteArray needle =
        QFile::encodeName(QStringLiteral("-env:UserInstallation=") + profileUrl(profileFolder));
    const uid_t me = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == ::getpid())
            continue;
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.contains(needle))
            continue;
        QFile status(proc.filePath(entry + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly)) {
            const QByteArray text = status.readAll();
            if (text.contains("State:\tZ"))
                continue; // ended, waiting to be reaped
            const qsizetype at = text.indexOf("Uid:\t");
            if (at >= 0 && text.mid(at + 5).split('\t').value(0).toUInt() != me)
                continue;
        }
        result.push_back(pid);
    }
    return result;
}

SpreadsheetApplication::SpreadsheetApplication(OfficeOptions options) : d(std::make_unique<Impl>()) {
    d->options = std::move(options);
}

SpreadsheetApplication::~SpreadsheetApplication() {
    Finish();
}

bool SpreadsheetApplication::Running() const {
    return d->desktop.is() && !d->finished;
}

pid_t SpreadsheetApplication::StartedPid() const {
    return d->started;
}

bool SpreadsheetApplication::Start() {
    if (Running())
        return true;
    reapChildren();
    const OfficeOptions& options = d->options;
    if (options.profileFolder.isEmpty() || !QDir().mkpath(options.profileFolder))
        return false;
    if (!d->locked) {
        profileMutex(options.profileFolder).lock();
        d->locked = true;
    }
    d->finished = false;

    // An office of this profile that answers is reused: it may hold a workbook handed to the user.
    const QString recorded = recordedPipeName(options);
    if (!recorded.isEmpty())
        d->remote = tryConnect(recorded);
    if (d->remote.is()) {
        d->attached = true;
        d->pipeName = recorded;
    } else {
        // Nothing answers: what runs on the profile is hung or half-dead.
        killProfileProcesses(options.profileFolder);
        removeStaleFiles(options, recorded);
        d->pipeName = newPipeName();
        recordPipeName(options, d->pipeName);
        d->started = spawnOffice(options, d->pipeName);
        if (d->started <= 0) {
            d->started = 0;
            Finish();
            return false;
        }
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(options.connectTimeoutMs);
        bool childEnded = false;
        while (!d->remote.is() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            d->remote = tryConnect(d->pipeName);
            if (d->remote.is() || childEnded)
                continue;
            int status = 0;
            if (::waitpid(d->started, &status, WNOHANG) == d->started) {
                childEnded = true;
                // Status 0: another start on the profile took the request over; it will accept on
                // the pipe. Anything else is a failed start.
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    break;
            }
        }
        if (childEnded)
            d->started = 0;
        if (!d->remote.is()) {
            Finish();
            return false;
        }
    }
    try {
        d->desktop = css::frame::Desktop::create(d->remote);
    } catch (const css::uno::Exception&) {
        Finish();
        return false;
    }
    tuneProfile(d->remote);
    return true;
}

std::unique_ptr<SpreadsheetWorkbook> SpreadsheetApplication::NewWorkbook(const QString& templatePath,
                                                                         bool hidden) {
    if (!Running())
        return nullptr;
    try {
        Reference<css::frame::XComponentLoader> loader(d->desktop, css::uno::UNO_QUERY_THROW);
        const OUString url =
            templatePath.isEmpty() ? OUString("private:factory/scalc") : FileUrl(templatePath);
        auto arguments = templatePath.isEmpty()
                             ? Args({PV("Hidden", hidden)})
                             : Args({PV("Hidden", hidden), PV("AsTemplate", true), PV("ReadOnly", false)});
        Reference<css::lang::XComponent> component =
            loader->loadComponentFromURL(url, OUString("_blank"), 0, arguments);
        return adoptWorkbook(component, d->own);
    } catch (const css::uno::Exception&) {
        return nullptr;
    }
}

std::unique_ptr<SpreadsheetWorkbook> SpreadsheetApplication::LoadWorkbook(const QString& nativePath) {
    if (!Running())
        return nullptr;
    try {
        Reference<css::frame::XComponentLoader> loader(d->desktop, css::uno::UNO_QUERY_THROW);
        Reference<css::lang::XComponent> component = loader->loadComponentFromURL(
            FileUrl(nativePath), OUString("_blank"), 0, Args({PV("Hidden", true), PV("ReadOnly", true)}));
        return adoptWorkbook(component, d->own);
    } catch (const css::uno::Exception&) {
        return nullptr;
    }
}

void SpreadsheetApplication::HandOver(SpreadsheetWorkbook& workbook) {
    std::erase_if(d->own, [&](const auto& component) { return component == workbook.impl().component; });
}

void SpreadsheetApplication::Finish() {
    if (d->finished)
        return;
    d->finished = true;
    for (const auto& component : d->own)
        closeDocument(component);
    d->own.clear();

    bool terminated = false;
    bool answering = false;
    if (d->desktop.is()) {
        try {
            Reference<css::container::XEnumerationAccess> components = d->desktop->getComponents();
            answering = true;
            // A headless office shows nothing to anybody: what it still holds was left by a run that
            // died, and is closed as well.
            if (!d->options.visible) {
                const auto left = components->createEnumeration();
                while (left->hasMoreElements())
                    closeDocument(Reference<css::lang::XComponent>(left->nextElement(), css::uno::UNO_QUERY));
            }
            if (!components->createEnumeration()->hasMoreElements()) {
                d->desktop->terminate();
                terminated = true;
            }
        } catch (const css::lang::DisposedException&) {
            terminated = answering; // the office went down while answering terminate
        } catch (const css::uno::Exception&) {
        }
    }
    d->desktop.clear();
    d->remote.clear();

    // An office we started or asked to end must be gone; one that no longer answers as well.
    const bool mustEnd = terminated || (!answering && (d->started || d->attached));
    if (d->started) {
        // One that never answered is not waited for.
        if (mustEnd && !waitForChild(d->started, answering ? 10000ms : 0ms)) {
            ::kill(-d->started, SIGTERM);
            if (!waitForChild(d->started, 2000ms)) {
                ::kill(-d->started, SIGKILL);
                waitForChild(d->started, 3000ms);
            }
        } else if (!mustEnd) {
            rememberChild(d->started); // left running for the user
        }
    }
    if (mustEnd && !waitForNoProcesses(d->options.profileFolder, 10000ms)) {
        killProfileProcesses(d->options.profileFolder);
        removeStaleFiles(d->options, d->pipeName);
    }
    d->started = 0;
    d->attached = false;
    if (d->locked) {
        d->locked = false;
        profileMutex(d->options.profileFolder).unlock();
    }
}

OpenWorkbookResult OpenWorkbookVisible(const QString& nativePath, const OfficeOptions& options) {
    OfficeOptions visible = options;
    visible.visible = true;
    SpreadsheetApplication application(visible);
    if (!application.Start())
        return OpenWorkbookResult::OfficeFailed;
    // A new workbook based on the file, as the user would get it from the file's template.
    auto workbook = application.NewWorkbook(nativePath, false);
    if (!workbook)
        return OpenWorkbookResult::OpenFailed;
    workbook->Show();
    application.HandOver(*workbook);
    return OpenWorkbookResult::Opened;
}

} // namespace telvaran
