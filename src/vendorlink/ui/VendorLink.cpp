#include "vendorlink/ui/VendorLink.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/DataModuleCommon.h"
#include "framework/LocalLog.h"
#include "vendorlink/AssistanceLink.h"
#include "vendorlink/AboutInfo.h"
#include "vendorlink/CustomerLookup.h"
#include "vendorlink/TaxValues.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/NewsNotifier.h"
#include "vendorlink/ui/RemoteAssistanceWindow.h"
#include "vendorlink/ui/SupportEMail.h"
#include "vendorlink/ui/VendorWindows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace telvaran {

namespace {

// Owns the vendor link: the news objects go first, the database module they use after them.
class TVendorLink : public QObject {
public:
    explicit TVendorLink(QObject* parent)
        : QObject(parent), fDatabase(std::make_unique<TDataModuleDataBaseTelvaran>()) {
        TDataModuleDataBaseTelvaran::SetInstance(fDatabase.get());
    }
    ~TVendorLink() override { qDeleteAll(children()); }
    TDataModuleDataBaseTelvaran& Database() { return *fDatabase; }

private:
    std::unique_ptr<TDataModuleDataBaseTelvaran> fDatabase;
};

TNewsClient newsClient(TDataModuleCommonTelvaran& module) {
    const Identity& identity = module.identity();
    return {module.GUId.toString(QUuid::WithBraces).toUpper(), identity.GetLicenseNo(),
            identity.GetTerminalNo(true), identity.GetTeamViewerId()};
}

} // namespace

QObject* InstallVendorLink(TDataModuleCommonTelvaran& module) {
    SetProgramStartTime(QDateTime::currentDateTime());
    // Lives as long as the application object; the database module goes with it.
    auto* holder = new TVendorLink(QCoreApplication::instance());
    TDataModuleDataBaseTelvaran* database = &holder->Database();

    auto* news = new TNewsNotifier(
        *database, [&module] { return newsClient(module); }, TNewsEnvironment::Program(),
        // The tray window is made after the subsystems attach; its hook is looked up when needed.
        [](bool enabled) {
            if (Hooks().SetNewsTimer)
                Hooks().SetNewsTimer(enabled);
        },
        holder);
    // Recorded as the general error handler would, without throwing through Qt's event delivery.
    news->OnClickError = [](const QString& message) { LogToLocalLog(message); };
    Hooks().CheckNews = [news] { news->Timer1Timer(); };
    Hooks().GetLicenseName = [database](Identity& identity) { return GetLicenseName(identity, *database); };
    Hooks().TaxValueOfYear = [database](int year) { return TaxValueOfYear(*database, year); };
    QObject::connect(&TDataModuleCommon::instance(), &TDataModuleCommon::BalloonHintClicked, news,
                     &TNewsNotifier::TrayIconBalloonHintClick);

    InstallVendorWindows(module, *database);
    InstallSupportEMail(module, *database);

    // The assistance server link of the tray window.
    AssistanceLink* link = InstallAssistanceLink(module, holder);
    InstallRemoteAssistance(*link, database);
    return holder;
}

} // namespace telvaran
