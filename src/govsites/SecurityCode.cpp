/*
 * Brings a captcha question from the thread that needs the code to the prompt on the main thread,
 * and the answer back. AskSecurityCode fills a TAsker that both threads share; for a worker it is
 * queued to the main thread, where ServeWaiting takes the askers in order and RunPrompt stores the
 * answer and wakes the worker. While it waits, the worker does the reloads itself and looks for
 * its own cancellation. The queue and the open mark have no lock and rely on the main thread alone
 * using them.
 */
#include "govsites/SecurityCode.h"

#include "framework/Closing.h"
#include "framework/InstallSettings.h"
#include "framework/NotifyLog.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/SiteAddress.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace telvaran {

// Shared by the asking thread and the main thread.
struct TSecurityCodeRequest::TAsker {
    // These four are filled in before another thread sees the asker and stay unchanged, so they
    // are read without Lock.
    int Kind = 0;
    QString Address;
    std::function<void(const QString&)> Reload;
    QThread* Thread = nullptr;

    // Lock guards the four fields below; Changed is notified for an answer and for a reload wish.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Answered = false;
    QString Code;
    bool ReloadWanted = false;
    bool Withdrawn = false;

    // Main thread only: the request of the open prompt.
    TSecurityCodeRequest* Request = nullptr;
};

using TAsker = TSecurityCodeRequest::TAsker;

namespace {

// How often a waiting worker looks at its cancel mark.
constexpr std::chrono::milliseconds CancelPoll{25};

std::mutex gCodeLock;
QString gSecurityCode;

// Main thread only.
TSecurityCodePrompt gPrompt;
std::deque<std::shared_ptr<TAsker>> gWaiting;
bool gPromptOpen = false;

// Takes Lock itself, so the caller must not hold it: std::mutex is not recursive.
bool IsWithdrawn(TAsker& Asker) {
    std::lock_guard lock(Asker.Lock);
    return Asker.Withdrawn;
}

// Without a prompt, or while closing, the asker is still marked as answered, with an empty code,
// so that its worker does not wait on.
void RunPrompt(const std::shared_ptr<TAsker>& Asker) {
    QString code;
    if (gPrompt && !ProgramClosing::IsClosing()) {
        // A modal prompt keeps handling events, so a queued ask can reach ServeWaiting before
        // gPrompt returns; this mark makes it stay in the queue.
        gPromptOpen = true;
        TSecurityCodeRequest request(Asker);
        Asker->Request = &request;
        code = gPrompt(request);
        Asker->Request = nullptr;
        gPromptOpen = false;
        LogDialog(QStringLiteral("none"), text(govsites_texts::AskCaptchaTitle), text(govsites_texts::AskCaptchaText),
                  code.isEmpty() ? QStringLiteral("Cancel") : QStringLiteral("Ok"));
    }
    // The code is for the captcha the asker showed, never for a later one.
    if (IsWithdrawn(*Asker))
        code.clear();
    // Stored before the worker is woken, so SecurityCode() already agrees with the answer it gets.
    SetSecurityCode(code);
    std::lock_guard lock(Asker->Lock);
    Asker->Answered = true;
    Asker->Code = code;
    Asker->Changed.notify_all();
}

// One prompt at a time; asks that come while one is open wait their turn.
void ServeWaiting() {
    // If B and C arrive during A's prompt, their own calls stop at the mark, and the loop that
    // served A goes on with B, then C.
    while (!gPromptOpen && !gWaiting.empty()) {
        const std::shared_ptr<TAsker> next = gWaiting.front();
        gWaiting.pop_front();
        if (!IsWithdrawn(*next))
            RunPrompt(next);
    }
}

// Request is null while the asker is still queued or once its prompt has returned; a queued one is
// dropped by ServeWaiting instead.
void Withdraw(const std::shared_ptr<TAsker>& Asker) {
    if (Asker->Request)
        emit Asker->Request->Withdrawn();
}

bool StopWaiting() {
    if (QThread::currentThread()->isInterruptionRequested() || ProgramClosing::IsClosing())
        return true;
    TThreadEx* worker = TThreadEx::Current();
    return worker && worker->IsTerminated();
}

} // namespace

int SecurityCodeLength(int Kind) {
    return Kind == 3 ? 5 : 4;
}

bool SecurityCodeComplete(int Kind, const QString& Text) {
    return Text.size() == SecurityCodeLength(Kind);
}

QString CaptchaPage(int Kind) {
    switch (Kind) {
    case 1: return QStringLiteral("/WPEB/PG");
    case 2: return QStringLiteral("/SigortaliTescil/PG");
    case 3: return QStringLiteral("/captcha/captcha.jsp");
    default: return {};
    }
}

QString CaptchaAddress(int Kind) {
    const WebConfig web = CurrentInstallConfig().Web;
    switch (Kind) {
    case 1: return SiteAddress(web.SgkEDeclarationHost, CaptchaPage(Kind));
    case 2: return SiteAddress(web.SgkApplicationsHost, CaptchaPage(Kind));
    case 3: return SiteAddress(web.IvdNewHost, CaptchaPage(Kind));
    default: return {};
    }
}

QString SecurityCode() {
    std::lock_guard lock(gCodeLock);
    return gSecurityCode;
}

void SetSecurityCode(const QString& Code) {
    std::lock_guard lock(gCodeLock);
    gSecurityCode = Code;
}

TSecurityCodeRequest::TSecurityCodeRequest(std::shared_ptr<TAsker> Asker) : fAsker(std::move(Asker)) {}

TSecurityCodeRequest::~TSecurityCodeRequest() = default;

int TSecurityCodeRequest::Kind() const {
    return fAsker->Kind;
}

QString TSecurityCodeRequest::CaptchaAddress() const {
    return fAsker->Address;
}

void TSecurityCodeRequest::ReloadCaptcha() {
    // On the asking thread the reload must run here, since no waiting loop would pick up the wish.
    // Otherwise the wish is only noted, and several made before the worker looks become one
    // reload.
    if (fAsker->Thread == QThread::currentThread()) {
        if (fAsker->Reload)
            fAsker->Reload(fAsker->Address);
        return;
    }
    std::lock_guard lock(fAsker->Lock);
    fAsker->ReloadWanted = true;
    fAsker->Changed.notify_all();
}

int WaitingSecurityCodeAsks() {
    return int(gWaiting.size());
}

void SetSecurityCodePrompt(TSecurityCodePrompt Prompt) {
    gPrompt = std::move(Prompt);
}

QString AskSecurityCode(const TSecurityCodeAsk& Ask) {
    auto asker = std::make_shared<TAsker>();
    asker->Kind = Ask.Kind;
    asker->Address = Ask.CaptchaAddress.isEmpty() ? CaptchaAddress(Ask.Kind) : Ask.CaptchaAddress;
    asker->Reload = Ask.ReloadCaptcha;
    asker->Thread = QThread::currentThread();

    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    if (asker->Thread == app->thread()) {
        // A prompt open further up this thread's stack cannot end before this one would.
        if (gPromptOpen)
            return {};
        RunPrompt(asker);
        // Asks that came during this prompt were left in the queue and need a new start; it is
        // queued so that this caller gets its code first.
        if (!gWaiting.empty())
            QMetaObject::invokeMethod(app, &ServeWaiting, Qt::QueuedConnection);
        return asker->Code;
    }

    // The captured shared_ptr keeps the asker alive when the worker gives up before its turn
    // comes.
    QMetaObject::invokeMethod(
        app,
        [asker] {
            gWaiting.push_back(asker);
            ServeWaiting();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(asker->Lock);
    for (;;) {
        // Tested first, so an answer that is already there wins over a reload wish or a
        // cancellation.
        if (asker->Answered)
            return asker->Code;
        if (asker->ReloadWanted) {
            asker->ReloadWanted = false;
            // Reload runs unlocked, or the main thread would block on Lock meanwhile; the flags
            // are then tested again.
            lock.unlock();
            if (asker->Reload)
                asker->Reload(asker->Address);
            lock.lock();
            continue;
        }
        if (StopWaiting()) {
            asker->Withdrawn = true;
            lock.unlock();
            QMetaObject::invokeMethod(app, [asker] { Withdraw(asker); }, Qt::QueuedConnection);
            return {};
        }
        // Cancellation does not notify Changed, hence the time limit.
        asker->Changed.wait_for(lock, CancelPoll);
    }
}

} // namespace telvaran
