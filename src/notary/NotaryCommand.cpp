/*
 * Runs the ledger submission as a command: the keys are read from the command's context, the work
 * is done in SubmitLedgers() on a worker thread behind a wait window, and the result is shown once
 * that window is hidden. The two sides share only the local variables that CmdTNBDefterTasdik()
 * lends to the worker. The key table serves the reading, the check for missing keys and the
 * registration alike.
 */
#include "notary/NotaryCommand.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "notary/NotaryTexts.h"
#include "notary/WebServiceTNB.h"

#include <QFileInfo>
#include <atomic>
#include <thread>

namespace telvaran {

namespace {

// Atomic because the worker thread reads it while another thread may set it.
std::atomic<long long> gReadingPauseMs{2000};

TNotaryKeys ReadNotaryKeys(const CommandContext& context) {
    const TableKeyValues values = NotaryCommandKeys().read(context);
    return {values.value(QStringLiteral("KullaniciKodu")), values.value(QStringLiteral("Parola")),
            values.value(QStringLiteral("KaynakDosya"))};
}

} // namespace

void SetLedgerReadingPause(std::chrono::milliseconds pause) {
    gReadingPauseMs = pause.count();
}

// Stops at the first obstacle: missing keys, then a path that is not an existing file, then a
// submission that returns false. In these cases unsent is left untouched.
bool SubmitLedgers(const TNotaryKeys& keys, QStringList& unsent) {
    const QString missing = NotaryCommandKeys().missingMessage(TableKeyValues({{QStringLiteral("KullaniciKodu"), keys.KullaniciKodu},
                                                                              {QStringLiteral("Parola"), keys.Parola},
                                                                              {QStringLiteral("KaynakDosya"), keys.KaynakDosya}}));
    if (!missing.isEmpty()) {
        ShowCommandError(missing);
        return false;
    }
    const QString file = Identity::nativePath(keys.KaynakDosya);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // The message names the path as the command gave it, not the converted one.
        ShowCommandError(FillPlaceholders(text(core_texts::FileNotFound), {keys.KaynakDosya}));
        return false;
    }
    TNotaryReports reports;
    reports.error = [](const QString& message) { ShowCommandError(message); };
    reports.information = [](const QString& message) { SetWaitInformation(message); };
    // Asked by the service through the reports. It says true only when a TThreadEx is running and
    // its CheckPoint() returns false; outside such a thread Current() is null and nothing counts
    // as cancelled.
    reports.cancelled = [] {
        TThreadEx* worker = TThreadEx::Current();
        return worker && !worker->CheckPoint();
    };
    TWebServiceTNB service(TWebServiceTNB::InstalledHost(), TWebServiceTNB::InstalledTransport(), reports);
    service.SetUserCode(keys.KullaniciKodu);
    service.SetPassWord(keys.Parola);
    if (!service.DefterTakimiGonder(file))
        return false;
    unsent = service.UnsentTaxpayers();
    SetWaitHeader(text(core_texts::JobDone));
    SetWaitInformation(text(notary_texts::LedgersSent));
    // Holds the worker itself, because the caller hides the wait window after RunThread(); without
    // the pause the success texts would vanish at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(gReadingPauseMs.load()));
    return true;
}

void CmdTNBDefterTasdik(CommandContext& context) {
    const TNotaryKeys keys = ReadNotaryKeys(context);
    bool submitted = false;
    // Known from the submission itself rather than guessed again from the file: a line without a
    // status may well end in "2" (its page count or capital).
    QStringList unsent;
    ShowWait(text(core_texts::PleaseWait), text(notary_texts::SendingLedgers), true);
    // The lambda refers to locals of this function, and submitted is read right afterwards, so the
    // worker has to be finished when RunThread() returns.
    RunThread([&] { submitted = SubmitLedgers(keys, unsent); }, true);
    // Hidden before either message, so that the wait window does not stay up behind a dialog.
    HideWait();
    if (!submitted) {
        ShowWarning(text(notary_texts::AuthenticationFailed), text(notary_texts::AuthenticationHint), 10);
        return;
    }
    if (!unsent.isEmpty())
        ShowInformation(text(notary_texts::UnsentTaxpayers), unsent.join(QStringLiteral(", ")));
}

// Built on the first call and shared from then on. C++ makes this initialisation thread-safe,
// which matters because the worker uses the table as well.
const CommandKeyTable& NotaryCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("TNBDefterTasdik");
        // Read as one joined text: a value ends at its first ";".
        t.ThroughCommandKey = true;
        t.Keys = {{QStringLiteral("KullaniciKodu"), {}, true},
                  {QStringLiteral("Parola"), {}, true},
                  {QStringLiteral("KaynakDosya"), {}, true, KeyPathRole::Source}};
        t.Summary = QStringLiteral("Defter listelerini noterler birliğine gönderir.");
        return t;
    }();
    return table;
}

void RegisterNotaryCommandKeys() {
    RegisterCommandKeys(NotaryCommandKeys());
}

// The handler is registered under a name with the "Cmd" prefix, while the key table's Word has
// none; the two strings have to be changed separately.
void InstallNotary(TDataModuleCommonTelvaran& module) {
    (void)module;
    RegisterNotaryCommandKeys();
    RegisterCommandHandler(QStringLiteral("CmdTNBDefterTasdik"),
                           [](CommandContext& context) { CmdTNBDefterTasdik(context); });
}

} // namespace telvaran
