/*
 * Ends running copies of a program, starts it afresh and polls a probe for its ID, as a chain of
 * short steps on the event loop. Steps that must wait go through Later, which has room for one
 * pending step and one single-shot timer, so two waits must not overlap. fDeadline is shared by
 * the two timed phases and set anew for each: first the process must appear, then its ID. Every
 * way out ends in deleteLater.
 */
#include "vendorlink/SupportModuleStart.h"

#include "core/CoreTexts.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "platform/AppDir.h"
#include "platform/Process.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace telvaran {

namespace {

bool running(const char* name) {
    TProcessInfo processes;
    processes.UpDateProcesses();
    return processes.FindByName(name) != nullptr;
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// The ID as the probe prints it, blanks removed; nothing unless it is a whole number.
std::optional<int> idFrom(QString printed) {
    // The ID may be printed in groups: "123 456 789" and a line end become 123456789.
    printed.remove(u' ').remove(u'\t').remove(u'\r').remove(u'\n');
    bool ok = false;
    const int id = printed.toInt(&ok);
    // Empty output, letters and numbers beyond the int range fail in toInt; zero and negatives are
    // dropped here. ReadId takes nothing as "not yet" and asks again.
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

} // namespace

// Begin can already have called deleteLater when this returns, so the pointer may be good only
// until control is back in the event loop.
SupportModuleStart* SupportModuleStart::Run(std::function<void(std::optional<int>)> done, Limits limits) {
    auto* start = new SupportModuleStart(std::move(done), limits);
    start->Begin();
    return start;
}

SupportModuleStart::SupportModuleStart(std::function<void(std::optional<int>)> done, Limits limits)
    : fDone(std::move(done)), fLimits(limits), fStep(new QTimer(this)) {
    fStep->setSingleShot(true);
    // The step is moved out of fNext before it runs, because it may call Later itself and put the
    // following step there.
    connect(fStep, &QTimer::timeout, this, [this] {
        if (auto next = std::exchange(fNext, nullptr))
            next();
    });
}

void SupportModuleStart::Later(std::function<void()> step) {
    fNext = std::move(step);
    fStep->start(fLimits.PollMs);
}

void SupportModuleStart::Begin() {
    const QString program = qstr(CurrentInstallConfig().SupportModule.programPath(AppDir()));
    if (!QFileInfo(program).isFile()) {
        ShowError(text(core_texts::FileNotFound).replace(u'|', program), QString());
        deleteLater();
        return;
    }
    // The process goes first, then the service, and the module starts only once neither is listed.
    EndRunning(ProcessName, [this] { EndRunning(ServiceName, [this] { StartModule(); }); });
}

// Ends every process of that name and goes on once none is listed any more.
void SupportModuleStart::EndRunning(const char* name, std::function<void()> next) {
    // Each round reads a new process list. The next step runs only from a round that found nothing
    // to end, so a process that is slow to go is met again after PollMs.
    TProcessInfo processes;
    processes.UpDateProcesses();
    bool any = false;
    for (const TProcessItem& item : processes.RunningProcesses())
        if (QString::fromStdString(item.ExeFile).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            item.TerminateProcess();
            any = true;
        }
    if (!any) {
        next();
        return;
    }
    // Only the pointer to the name is kept across rounds, so it must outlive them, as the two
    // class constants do.
    Later([this, name, next = std::move(next)]() mutable { EndRunning(name, std::move(next)); });
}

void SupportModuleStart::StartModule() {
    const std::string program = CurrentInstallConfig().SupportModule.programPath(AppDir());
    int processId = 0;
    if (RunProcess(program, {}, false, &processId) < 0) {
        ShowError(text(vendorlink_texts::SupportModuleNotStarted), QString());
        deleteLater();
        return;
    }
    fDeadline = now() + fLimits.AppearMs;
    WaitForProcess();
}

void SupportModuleStart::WaitForProcess() {
    // Looked at before the deadline, so a process that shows up at the last look still counts.
    if (running(ProcessName)) {
        // The ID search gets its full time from this moment, whatever the wait for the process has
        // used up.
        fDeadline = now() + fLimits.IdSearchMs;
        ReadId();
        return;
    }
    if (now() >= fDeadline) {
        ShowError(text(vendorlink_texts::SupportModuleNotStarted), QString());
        deleteLater();
        return;
    }
    Later([this] { WaitForProcess(); });
}

// The module shows its ID once it has registered; the probe of the installation prints it.
void SupportModuleStart::ReadId() {
    // The first word is the probe's program, the others are its arguments. Without a probe the
    // search ends at once and done hears nothing.
    const std::vector<std::string> probe = SplitCommandLine(CurrentInstallConfig().SupportModule.IdProbe);
    if (probe.empty() || now() >= fDeadline) {
        Finish(std::nullopt);
        return;
    }
    auto* process = new QProcess(this);
    QStringList arguments;
    for (std::size_t i = 1; i < probe.size(); ++i)
        arguments << qstr(probe[i]);
    // A probe that hangs is ended at the search's end.
    QTimer::singleShot(std::max<qint64>(0, fDeadline - now()), process, [process] { process->kill(); });
    // Killing the process also leads here. If its output holds no ID, the next ReadId finds the
    // deadline passed and finishes with nothing.
    connect(process, &QProcess::finished, this, [this, process] {
        const std::optional<int> id = idFrom(QString::fromLocal8Bit(process->readAllStandardOutput()));
        process->deleteLater();
        if (id) {
            Finish(id);
            return;
        }
        Later([this] { ReadId(); });
    });
    // A program that failed to start never emits finished, so the search must go on from here.
    // After a crash or a kill finished does come, and acting on both would queue the step twice.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        Later([this] { ReadId(); });
    });
    process->start(qstr(probe[0]), arguments);
}

void SupportModuleStart::Finish(std::optional<int> id) {
    if (fDone)
        fDone(id);
    deleteLater();
}

} // namespace telvaran
