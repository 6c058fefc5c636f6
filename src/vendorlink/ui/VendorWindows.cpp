/*
 * Shows the release-notes window and the about box, each at most once at a time, and registers
 * both with the tray menu. Each hook entry pairs an opener with an "is it open" test, and both
 * work on the same guarded pointer. The opener blocks in the dialog's modal loop, during which a
 * second call finds the pointer set.
 */
#include "vendorlink/ui/VendorWindows.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/LocalLog.h"
#include "vendorlink/ui/AboutWindow.h"
#include "vendorlink/ui/ReleaseNotesWindow.h"

#include <QPointer>

namespace telvaran {

namespace {
// Null again once the dialog is deleted, which is what the open tests rely on.
QPointer<TDialogTelvaranUpDates> gUpDates;
QPointer<TDialogTelvaranAbout> gAbout;
} // namespace

bool UpDatesOpen() {
    return !gUpDates.isNull();
}
bool AboutOpen() {
    return !gAbout.isNull();
}

void ShowUpDates(TDataModuleDataBaseTelvaran& database) {
    if (gUpDates) {
        gUpDates->raise();
        gUpDates->activateWindow();
        return;
    }
    gUpDates = new TDialogTelvaranUpDates(database);
    gUpDates->exec(); // freed on close
}

void ShowAbout(TDataModuleCommonTelvaran& module, TDataModuleDataBaseTelvaran& database) {
    if (gAbout)
        return;
    Identity& identity = module.identity();
    gAbout = new TDialogTelvaranAbout(CollectAboutFacts(identity, database, QDateTime::currentDateTime()),
                                      TLocalLog::Program());
    gAbout->exec();
}

void InstallVendorWindows(TDataModuleCommonTelvaran& module, TDataModuleDataBaseTelvaran& database) {
    // The stored lambdas hold references, so the module and the database must outlive the hooks.
    Hooks().Windows[TrayItem::TrayUpDates] = {[&database] { ShowUpDates(database); }, [] { return UpDatesOpen(); }};
    Hooks().Windows[TrayItem::HelpAbout] = {[&module, &database] { ShowAbout(module, database); },
                                            [] { return AboutOpen(); }};
}

} // namespace telvaran
