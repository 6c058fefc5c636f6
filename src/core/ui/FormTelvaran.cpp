/*
 * The hidden main window that holds the program together: it owns the tray icon and menu, the
 * timers, the hot keys and the network exit listener. The constructor starts the work of the role;
 * afterwards events arrive from the menu, the timers, messages from other processes and the
 * network. Optional features are reached through Hooks(). The enabled state of the actions is
 * recomputed when the event loop goes idle and also decides whether the window may close. Every
 * ending leads to Shutdown(), which runs once and sets fClosing, the flag the other methods check
 * first.
 */
#include "core/ui/FormTelvaran.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/ui/DialogTelvaranOptions.h"
#include "core/NetworkExit.h"
#include "core/OptionsModel.h"
#include "core/Overrides.h"
#include "core/RunningCommands.h"
#include "core/StartupRules.h"
#include "core/CoreTexts.h"
#include "framework/Closing.h"
#include "framework/DataModuleCommon.h"
#include "framework/ui/ExitAction.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormRoot.h"
#include "framework/GlobalHotKeys.h"
#include "framework/InstallSettings.h"
#include "framework/LocalLog.h"
#include "framework/ProcessList.h"
#include "framework/Messages.h"
#include "framework/Shell.h"
#include "framework/ui/ShellOpen.h"
#include "framework/ui/TrayIcon.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/TerminalSettings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <cstdlib>

namespace telvaran {
namespace {

QIcon trayIconImage() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 0, 128));
    painter.setPen(Qt::NoPen);
    // From 1 to 31 in a 32-pixel square, which leaves one transparent pixel on each side for the
    // smoothed edge.
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Z"));
    return QIcon(pixmap);
}

// False for an empty path and for a plain file of that name, so a menu item depending on it stays
// disabled.
bool folderExists(const QString& windowsPath) {
    const QString native = Identity::nativePath(windowsPath);
    return !native.isEmpty() && QFileInfo(native).isDir();
}

TerminalSettings settingsOf(const Identity& identity) {
    return TerminalSettings(Identity::nativePath(identity.GetTelvaranIniFileName()).toStdString(),
                            identity.context().ansiCodePage);
}

// The answer for an item whose hook is not installed or whose window could not be opened.
void notAvailable() {
    TDataModuleCommon::instance().ShowBalloonHint(text(core_texts::ApplicationTitle), text(core_texts::NotAvailableYet), 20,
                                                  TBalloonIconType::bitInfo);
}

} // namespace

TFormTelvaran::TFormTelvaran(TDataModuleCommonTelvaran& module, StartArguments arguments, bool trayIconVisible,
                             QWidget* parent)
    : QWidget(parent), fModule(module), fArguments(std::move(arguments)) {
    setObjectName(QStringLiteral("TFormTelvaran"));
    setWindowTitle(text(core_texts::ApplicationTitle));
    // While this is set, EvaluateTrayMenu() keeps the items disabled, the exit item too unless an
    // immediate close was requested. It is cleared at the end of the constructor.
    Creating = true;

    // Has no interval yet; ApplyMinutes() sets it from the options.
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    // Half a second, once: StartRole() runs inside the constructor, so the work of a runner is put
    // off until an event loop is turning.
    Timer2->setInterval(500);
    Timer2->setSingleShot(true);
    Timer3 = new QTimer(this);
    Timer3->setInterval(30000);
    // The hook is looked up at each tick, so one installed or removed later is respected.
    connect(Timer1, &QTimer::timeout, this, [] {
        if (Hooks().CheckNews)
            Hooks().CheckNews();
    });
    connect(Timer2, &QTimer::timeout, this, &TFormTelvaran::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, [] {
        if (Hooks().KeepAlive)
            Hooks().KeepAlive();
    });

    // Must precede StartRole(): the balloons need the tray port and the enable rules need the
    // actions, both created here.
    CreateTrayIcon(trayIconVisible);
    // This hook and the next capture the form, so the destructor has to reset them.
    Hooks().SetNewsTimer = [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    };
    Hooks().TerminateProgram = [this] { CloseForNetworkExit(); };
    const NetworkConfig network = CurrentInstallConfig().Network;
    // A copy that cannot bind cannot be closed from the network; nothing more to do about it.
    fExitListener = new NetworkExitListener(this);
    connect(fExitListener, &NetworkExitListener::exitRequested, this, &TFormTelvaran::CloseForNetworkExit);
    fExitListener->start(network);
    StartRole();

    // Windows key + Up pops the menu up at the mouse; Windows key + Down asks for assistance.
    fHotKeys = new GlobalHotKeys(this);
    connect(fHotKeys, &GlobalHotKeys::HotKey1, this, [this] { fMenu->popup(QCursor::pos()); });
    // The hot key goes past the menu, so the enabled state has to be checked by hand.
    connect(fHotKeys, &GlobalHotKeys::HotKey2, this, [this] {
        if (action(TrayItem::TrayRemoteAssistance)->isEnabled())
            Execute(TrayItem::TrayRemoteAssistance);
    });
    fHotKeys->Register();

    fProcessList = new TProcessList(this);
    fProcessList->SetActive(true);

    // Every window's exit action closes this window, under the rules of the tray's own item.
    FormBehaviour::SetMainWindow(this);
    // Evaluated on demand, so exit actions in other windows follow the tray item and go dead once
    // closing begins.
    SetExitRule([this] { return !fClosing && action(TrayItem::ApplicationExit)->isEnabled(); });

    // Idle processing: enable rules, and the working set trimmed at most every 10 seconds.
    fLastTrim.start();
    // aboutToBlock comes each time the loop has no more events to handle, including loops nested
    // in dialogs.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TFormTelvaran::OnIdle);
    // Must be cleared before the update, or the first evaluation would still leave the items
    // disabled.
    Creating = false;
    UpdateActions(true);
}

TFormTelvaran::~TFormTelvaran() {
    // Only a form that is still registered withdraws the rule and itself, so another main window's
    // registration survives.
    if (FormBehaviour::MainWindow() == this) {
        SetExitRule(nullptr);
        FormBehaviour::SetMainWindow(nullptr);
    }
    Hooks().SetNewsTimer = nullptr;
    Hooks().TerminateProgram = nullptr;
    // The tray port is withdrawn only if it is still the one this form set.
    if (TDataModuleCommon::instance().TrayIcon() == fTrayPort)
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
}

// Builds the menu from trayItems() in one pass, then the icon around it. After the loop fActions
// has an entry for every TrayItem, which UpdateActions() and action() rely on.
void TFormTelvaran::CreateTrayIcon(bool visible) {
    fMenu = new QMenu(this);
    fMenu->setObjectName(QStringLiteral("PopUpMenuTray"));
    fMenu->setToolTipsVisible(true);
    // Created before the loop, though it joins the main menu only when its own row is reached;
    // that row fixes its position.
    fArchivesMenu = new QMenu(fMenu);
    for (const TrayItemInfo& info : trayItems()) {
        QMenu* menu = info.inArchivesMenu ? fArchivesMenu : fMenu;
        if (info.separatorBefore)
            menu->addSeparator();
        QAction* action = nullptr;
        if (info.item == TrayItem::TrayArchives) {
            fArchivesMenu->setTitle(text(info.caption));
            action = fMenu->addMenu(fArchivesMenu);
        } else {
            action = menu->addAction(text(info.caption));
            // The item is captured by value, since info is only a reference into the loop.
            connect(action, &QAction::triggered, this, [this, item = info.item] { Execute(item); });
        }
        action->setObjectName(QLatin1String(info.name));
        const QString shortHint = text(info.shortHint);
        if (!shortHint.isEmpty()) {
            // The tooltip is rich text, so both hints are escaped before they are put between the
            // tags.
            action->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(shortHint.toHtmlEscaped(),
                                                                    text(info.longHint).toHtmlEscaped()));
            action->setStatusTip(text(info.longHint));
        }
        fActions[static_cast<std::size_t>(info.item)] = action;
    }
    // The default item matches the double click on the icon, handled below.
    fMenu->setDefaultAction(action(TrayItem::TrayRemoteAssistance));
    // The full update looks at the folders again, so a folder that appeared since the last opening
    // counts at once.
    connect(fMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(true); });

    fTrayIcon = new QSystemTrayIcon(trayIconImage(), this);
    fTrayIcon->setToolTip(text(core_texts::ApplicationTitle));
    fTrayIcon->setContextMenu(fMenu);
    connect(fTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && action(TrayItem::TrayRemoteAssistance)->isEnabled())
            Execute(TrayItem::TrayRemoteAssistance);
    });
    // Without the icon on screen, the menu, the actions and the tray port are still set up.
    if (visible)
        fTrayIcon->show();
    fTrayPort = new TTrayIcon(fTrayIcon);
    TDataModuleCommon::instance().SetTrayIcon(fTrayPort);
}

// Runner and KillAll only arm Timer2; their work happens in Timer2Timer(). The resident's steps
// run right here, within the constructor.
void TFormTelvaran::StartRole() {
    switch (fArguments.role()) {
    case TelvaranRole::Runner:
        TakeHandOver(fArguments.terminalNo(), fArguments.siblingFolder());
        AskForTerminate = false;
        Timer2->start();
        break;
    case TelvaranRole::KillAll:
        AskForTerminate = false;
        Timer2->start();
        break;
    case TelvaranRole::Other:
        break;
    case TelvaranRole::Resident:
        StartResident();
        break;
    }
}

// Used for a runner's arguments and for a request from another process. The overrides serve this
// process, while the registry value outlives it. Both callers trim the folder, but not the
// terminal number.
void TFormTelvaran::TakeHandOver(const QString& terminalNo, const QString& siblingFolder) {
    Overrides::setTerminalNo(terminalNo);
    Registry(RegistryRoot::CurrentUser)
        .replaceString("\\SoftWare\\Telvaran", "TerminalNo", terminalNo.toStdString());
    Overrides::setSiblingFolder(siblingFolder);
}

void TFormTelvaran::StartResident() {
    AskForTerminate = true;
    // Must come before Timer1 starts: a QTimer without an interval fires as fast as the loop
    // turns.
    ApplyMinutes();
    RunWeeklyBackup();
    if (Hooks().SilentUpdateCheck)
        Hooks().SilentUpdateCheck();
    if (Hooks().ConnectToServer) {
        Hooks().ConnectToServer();
        // Keep-alive ticks make sense only with a server connection, so this timer depends on the
        // same hook.
        Timer3->start();
    }
    Timer1->start();
    TDataModuleCommon::instance().ShowBalloonHint(GreetingTitle(), text(core_texts::GreetingText), 20,
                                                  TBalloonIconType::bitInfo);
}

// Called only when the resident starts, so a workstation not started on a Tuesday waits for the
// next one.
void TFormTelvaran::RunWeeklyBackup() {
    // Without the backups in this build the date stays, so the first build that has them runs.
    if (!Hooks().RunBackup)
        return;
    TerminalSettings settings = settingsOf(fModule.identity());
    const QDate todayDate = CurrentDate();
    // The settings work with std::chrono dates and the rule with QDate, hence the conversion here
    // and back below.
    const std::chrono::year_month_day today{std::chrono::year(todayDate.year()),
                                            std::chrono::month(unsigned(todayDate.month())),
                                            std::chrono::day(unsigned(todayDate.day()))};
    const auto last = settings.lastTuesday(today);
    const QDate lastDate(int(last.year()), unsigned(last.month()), unsigned(last.day()));
    if (!WeeklyBackupDue(lastDate, todayDate))
        return;
    QCoreApplication::processEvents();
    Hooks().RunBackup(BackupKind::Zent);
    Hooks().RunBackup(BackupKind::ZentBri);
    const QString site = QString::fromStdString(CurrentInstallConfig().Vendor.WebSite);
    if (!site.isEmpty())
        OpenURLInIE(site);
    // Recorded only after both backup calls have returned. If the program ends earlier, the old
    // date stays and another start on the same Tuesday tries again.
    settings.setLastTuesday(today);
}

void TFormTelvaran::ApplyMinutes() {
    const int minutes = ClampNewsMinutes(settingsOf(fModule.identity()).minutes());
    // 15 minutes become 900000 milliseconds. Setting the interval of a running timer also begins
    // its wait anew.
    Timer1->setInterval(minutes * 60 * 1000);
}

void TFormTelvaran::Timer2Timer() {
    Timer2->stop();
    if (fClosing)
        return;
    // Also reached by a resident that received a request without waiting; it runs the commands and
    // stays, because WaitBeforeClosing() acts only for a runner.
    if (fArguments.role() != TelvaranRole::KillAll) {
        if (Hooks().ExecuteCommands)
            Hooks().ExecuteCommands();
        WaitBeforeClosing();
        return;
    }
    // DontAsk suppresses the question of ApplicationExitAll(), AskForTerminate the one of
    // RequestClose(). Both are needed for an end without a user.
    DontAsk = true;
    AskForTerminate = false;
    ApplicationExitAll();
    RequestClose();
}

void TFormTelvaran::WaitBeforeClosing() {
    if (fArguments.role() != TelvaranRole::Runner || fClosing)
        return;
    // With the dispatcher still busy this returns without closing, so the runner does not end
    // under a working command.
    if (Hooks().DispatcherBusy && Hooks().DispatcherBusy())
        return;
    // The runner ends once its balloons are gone; waiting on the count's change, not polling.
    TDataModuleCommon& common = TDataModuleCommon::instance();
    // Checked before the loop starts, because the signal reports changes only; with no balloon
    // left it would never come.
    if (common.BalloonHintCount() > 0) {
        QEventLoop loop;
        connect(&common, &TDataModuleCommon::BalloonHintCountChanged, &loop, [&loop](int count) {
            if (count <= 0)
                loop.quit();
        });
        // Shutdown() emits Closed, which releases this wait even if balloons are still showing.
        connect(this, &TFormTelvaran::Closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    RequestClose();
}

void TFormTelvaran::OnIdle() {
    if (fClosing)
        return;
    // Above 9999 means at least 10000 milliseconds since the last trim, however often the loop
    // goes idle.
    if (fLastTrim.elapsed() > 9999) {
        TrimWorkingSet();
        fLastTrim.restart();
    }
    // Idle comes very often, so the folders are not looked at here; the last known state is used.
    UpdateActions(false);
}

void TFormTelvaran::UpdateActions(bool refreshFolders) {
    const Identity& identity = fModule.identity();
    // The folder results stay in fFolderState between refreshes; the backup captions, which carry
    // the last backup time, are renewed along with them.
    if (refreshFolders) {
        fFolderState.zentSourceExists = folderExists(backupPlan(BackupKind::Zent).sourceFolder(identity));
        fFolderState.zentBriSourceExists = folderExists(backupPlan(BackupKind::ZentBri).sourceFolder(identity));
        fFolderState.zentBriSQLSourceExists =
            folderExists(backupPlan(BackupKind::ZentBriSQL).sourceFolder(identity));
        fFolderState.backupFolderExists = folderExists(identity.GetDstPath());
        const struct {
            TrayItem item;
            BackupKind kind;
        } backups[] = {{TrayItem::TrayZIPZent, BackupKind::Zent},
                       {TrayItem::TrayZIPZentBri, BackupKind::ZentBri},
                       {TrayItem::TrayZIPZentBriSQL, BackupKind::ZentBriSQL}};
        for (const auto& backup : backups)
            action(backup.item)->setText(BackupMenuCaption(text(trayItemInfo(backup.item).caption),
                                                           backupPlan(backup.kind).lastBackupTime(identity)));
    }
    // Works on a copy: the folder flags come from the last refresh, everything else is gathered
    // anew.
    TrayMenuState state = fFolderState;
    state.creating = Creating;
    state.updateRunning = UpdateRunning::get();
    state.modalWindowOpen = QApplication::activeModalWidget() != nullptr;
    state.closeImmediately = CloseImmediately;
    state.runningCommands = RunningCommands::names();
    state.openWindows.clear();
    // The options dialog belongs to this part of the program and is asked directly; the other
    // windows are known only through the hook, which must be set.
    if (IsFormOpen<TDialogTelvaranOptions>())
        state.openWindows.push_back(TrayItem::TrayOptions);
    for (TrayItem item : {TrayItem::TrayOpenMailSender, TrayItem::TraySysInfo, TrayItem::TrayUpDates,
                          TrayItem::TrayDownLoads, TrayItem::TrayRemoteAssistance, TrayItem::TrayFileManager,
                          TrayItem::HelpAbout})
        if (Hooks().IsWindowOpen(item))
            state.openWindows.push_back(item);
    // Passed separately because an open assistance window blocks the exit item as well as its own.
    state.remoteAssistanceOpen = Hooks().IsWindowOpen(TrayItem::TrayRemoteAssistance);
    const auto enabled = EvaluateTrayMenu(state);
    for (int i = 0; i < TrayItemCount; ++i)
        fActions[static_cast<std::size_t>(i)]->setEnabled(enabled[static_cast<std::size_t>(i)]);
    UpdateExitActions();
}

// Does not check whether the item is enabled; the menu does so for its own clicks, and the hot key
// and the double click check before calling.
void TFormTelvaran::Execute(TrayItem item) {
    using enum TrayItem;
    switch (item) {
    case TrayOpenZentWeb:
    case TrayOpenZentForum:
    case TrayOpenZentYenilikler:
    case TrayOpenZentTwitter:
    case TrayOpenZentFaceBook:
    case TrayOpenZentGooglePlus:
    case TrayOpenZentYouTube: {
        const QString url = trayItemUrl(item, CurrentInstallConfig());
        if (url.isEmpty())
            TDataModuleCommon::instance().ShowBalloonHint(text(core_texts::ErrorTitle), text(core_texts::PageNotConfigured),
                                                          20, TBalloonIconType::bitError);
        else
            OpenURLInIE(url);
        return;
    }
    case TrayZIPZent:
    case TrayZIPZentBri:
    case TrayZIPZentBriSQL:
        if (!Hooks().RunBackup)
            return notAvailable();
        Hooks().RunBackup(item == TrayZIPZent      ? BackupKind::Zent
                          : item == TrayZIPZentBri ? BackupKind::ZentBri
                                                   : BackupKind::ZentBriSQL);
        return;
    case TrayZIPOpenFolder:
        ShellOpen(Identity::nativePath(fModule.identity().GetDstPath()));
        return;
    case TrayOptions:
        ShowOptions(false);
        return;
    case TrayApplicationExitAll:
        ApplicationExitAll();
        return;
    case ApplicationExit:
        RequestClose();
        return;
    // Only opens the submenu, so there is nothing to run.
    case TrayArchives:
        return;
    // The remaining items, such as mail, news and assistance, open a window through the hook; a
    // false answer leads to the balloon.
    default:
        if (!Hooks().OpenWindow(item))
            notAvailable();
        return;
    }
}

void TFormTelvaran::ShowOptions(bool firstRun) {
    // The dialog runs first, and the server hears of it only after a save. The minutes are applied
    // either way.
    if (ShowOptionsDialog(fModule.identity(), firstRun) && Hooks().AnnounceToServer)
        Hooks().AnnounceToServer();
    ApplyMinutes();
}

void TFormTelvaran::closeEvent(QCloseEvent* event) {
    // The state may be older than the last event, so it is recomputed before it decides on the
    // close.
    UpdateActions(false);
    event->setAccepted(action(TrayItem::ApplicationExit)->isEnabled() && RequestClose());
}

bool TFormTelvaran::RequestClose() {
    // True means that closing has begun, not that the user was asked; repeated requests end here.
    if (fClosing)
        return true;
    if (AskForTerminate &&
        AskConfirmation(text(core_texts::ConfirmExit), QString(), TTaskButton::tbYes) != TTaskButton::tbYes)
        return false;
    FormClose();
    return true;
}

// Goes past the enabled check in closeEvent(), so a running command or an open window does not
// hold up the end of the session.
void TFormTelvaran::CloseWithoutAsking() {
    AskForTerminate = false;
    RequestClose();
}

void TFormTelvaran::CloseForNetworkExit() {
    // Enables the exit item whatever else is going on, so a later closeEvent() is not refused
    // either.
    CloseImmediately = true;
    AskForTerminate = false;
    RequestClose();
}

// Only sends the message and does not close this copy; Timer2Timer() and networkExit() do that
// themselves afterwards.
void TFormTelvaran::ApplicationExitAll() {
    if (!DontAsk) {
        const QString title = text(core_texts::ApplicationTitle);
        const QString question = text(core_texts::ExitAllTitle).replace(u'|', title);
        const QString content = text(core_texts::ExitAllContent).replace(u'|', title);
        if (AskConfirmation(question, content, TTaskButton::tbNo) != TTaskButton::tbYes)
            return;
    }
    SendNetworkExit(CurrentInstallConfig().Network);
    QCoreApplication::processEvents();
}

void TFormTelvaran::EndAtOnce() {
    // The launcher's close: no question and no closing steps, the program simply ends.
    AskForTerminate = false;
    // False leaves out stopping the exit listener, unregistering the hot keys and disconnecting
    // from the server.
    Shutdown(false);
}

// Differs from CloseWithoutAsking() only in its first letter, yet it skips the closing steps,
// while the other runs them.
void TFormTelvaran::closeWithoutAsking() { EndAtOnce(); }
void TFormTelvaran::showWaitWindow(const QString& header, const QString& information) {
    ShowWait(header, information, false);
}
void TFormTelvaran::setWaitHeader(const QString& header) { SetWaitHeader(header); }
void TFormTelvaran::setWaitInformation(const QString& information) { SetWaitInformation(information); }
void TFormTelvaran::setWaitPosition(int position) { SetWaitPosition(position); }
void TFormTelvaran::setWaitMaximum(int maximum) { SetWaitMax(maximum); }
void TFormTelvaran::closeWaitWindow() { HideWait(); }

void TFormTelvaran::runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) {
    if (fClosing)
        return; // the command file stays for the next run; the sender is answered 0
    TakeHandOver(request.terminalNo, request.folder.trimmed());
    fModule.WaitForProcess = request.wait;
    if (!request.wait) {
        // The commands start from the timer, after this call has returned, so the sender does not
        // wait for them.
        Timer2->start();
        return;
    }
    // The sender stays blocked until every command has run.
    if (Hooks().ExecuteCommands)
        Hooks().ExecuteCommands();
    // Answered before WaitBeforeClosing(), which can stay in its own loop until the last balloon
    // is gone.
    reply.send(0);
    WaitBeforeClosing();
}

void TFormTelvaran::networkExit() {
    DontAsk = true;
    AskForTerminate = false;
    ApplicationExitAll();
    RequestClose();
}

void TFormTelvaran::FormClose() { Shutdown(true); }

// The one way the program ends, whatever asked for it: nothing further starts, running jobs are asked
// to stop, nobody is asked anything, and the event loop ends once every nested wait has returned.
void TFormTelvaran::Shutdown(bool closingSteps) {
    if (fClosing)
        return;
    // Set before anything else, because the steps below close windows and emit signals whose
    // handlers may come back here.
    fClosing = true;
    ProgramClosing::Begin();
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    // Only asks the jobs to stop; a wait on one of them may still be open when this method
    // returns.
    TThreadMgr::instance().CancelAll();
    // Open questions and dialogs get their refusal, so whatever waits on them returns.
    QWidget* previous = nullptr;
    // Each refusal uncovers the next modal window. With a question over a dialog, the question
    // goes first, then the dialog, and then the loop finds none.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == previous || modal == this)
            break; // one that will not go (the first-run options)
        previous = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Every other window that is not modal closes with the main window; the wait window without its
    // question.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !window->isModal())
            window->close();
    fProcessList->SetActive(false);
    // With fClosing set the exit rule now gives false, so the exit actions in other windows are
    // disabled.
    UpdateExitActions();
    if (closingSteps) {
        fExitListener->stop();
        fHotKeys->Unregister();
        if (Hooks().DisconnectFromServer)
            Hooks().DisconnectFromServer();
    }
    TDataModuleCommon::instance().SetTrayIcon(nullptr);
    fTrayIcon->hide();
    // Comes after the windows are closed and lets the runner's balloon wait return.
    emit Closed();
    QuitWhenUnwound();
}

void TFormTelvaran::QuitWhenUnwound() {
    // Quitting inside a nested wait would make that wait and every later one return at once and spin
    // until its job ends; the main loop ends once control is back in it.
    if (QThread::currentThread()->loopLevel() <= 1) {
        // Level 1 is the main loop itself, so nothing is nested and quitting takes effect
        // directly.
        QCoreApplication::quit();
        return;
    }
    // Serves only as the context of the connection; deleting it disconnects the handler.
    auto* unwound = new QObject(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, unwound, [unwound] {
        // Still inside a nested wait; the handler stays connected and looks again the next time a
        // loop is about to block.
        if (QThread::currentThread()->loopLevel() > 1)
            return;
        delete unwound; // once: a quit interrupts every later wait for events
        QCoreApplication::quit();
    });
    // A job that ignores its stop keeps its wait open; the program ends anyway, saying which.
    QTimer::singleShot(ClosingLimit, this, [] {
        // Back at the main loop the normal quit is already on its way, so the forced end is not
        // needed.
        if (QThread::currentThread()->loopLevel() <= 1)
            return;
        LogToLocalLog(text(core_texts::JobsNotStopped) + RunningCommands::names().join(QStringLiteral(", ")));
        // Ends the process without running destructors or exit handlers, which could wait for the
        // very job that does not stop. The log entry must therefore be written before it.
        std::_Exit(0);
    });
}

} // namespace telvaran
