#pragma once

// The remote-assistance window's surroundings in a test: a stand-in assistance server on loopback
// (the window's own connection and the help channel both reach it), the tray window's link with the
// identity of one installation, the CRM on a SQLite file of the test, a main window, and dialogs
// answered without a user (TELVARAN_DIALOGS) and written to the notify log.
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "peers/AssistanceTestServer.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/NotifyLog.h"
#include "support/qt/TestPresenter.h"
#include "vendorlink/AssistanceLink.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace telvaran::test {

inline const QString ClientGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
inline const QString AssistA = QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}");
inline const QString AssistB = QStringLiteral("{BBBBBBBB-0000-4000-8000-000000000002}");

// A ready channel and one out of service, both on loopback.
inline QString TwoChannels() {
    return QStringLiteral("GetServerList|{C1}|127.0.0.1|8856|Genel Destek|1|1|3|{C2}|127.0.0.1|8856|Bordro|0|0|0");
}

class RemoteAssistanceFixture : public ::testing::Test {
protected:
    RemoteAssistanceFixture() {
        InstallConfig config = CurrentInstallConfig();
        config.Assistance.Host = "127.0.0.1";
        config.Assistance.Port = fServer.Port();
        config.CrmDatabase = DatabaseConfig::named((fDir / "ZentCRM.db").string());
        config.SupportModule.Password = "DestekParolasi";
        UseInstallConfig(config);
        fPresenter.MainWindow = true;
        fDatabase = std::make_unique<TDataModuleDataBaseTelvaran>(QString::fromStdString(fDir.path().string()),
                                                                  CurrentInstallConfig());
        fLink.SupportModuleLimits = {20, 300, 300};
    }
    ~RemoteAssistanceFixture() override {
        QCoreApplication::processEvents();
        fDatabase.reset();
    }

    static AssistanceClient ReadClient() {
        AssistanceClient client;
        client.GUId = ClientGuid;
        client.LicenseNo = 1234;
        client.TerminalNo = 1;
        client.TVId = 555;
        client.Name = QStringLiteral("Ofis");
        client.Version = QStringLiteral("1.0.0.0");
        client.ProgramFolder = QStringLiteral("C:\\Zent");
        return client;
    }

    // How the unattended dialogs answer from now on: "yes", "no" or "default".
    static void Answer(const char* how) { qputenv("TELVARAN_DIALOGS", how); }

    // The connection whose first text passes the test; -1 while there is none.
    int PeerWhoseFirstText(const std::function<bool(const QString&)>& test) const {
        for (int i = 0; i < fServer.Connections(); ++i)
            if (!fServer.At(i).Texts.isEmpty() && test(fServer.At(i).Texts.front()))
                return i;
        return -1;
    }
    // The window's own connection: it subscribes first.
    int NotifyPeer() const {
        return PeerWhoseFirstText([](const QString& text) { return text.startsWith(QStringLiteral("AddNotify|")); });
    }
    // The help channel: it announces a request (state 1).
    int ChannelPeer() const {
        return PeerWhoseFirstText([](const QString& text) {
            return text.startsWith(QStringLiteral("AddClient|")) && text.section(u'|', 9, 9) == u"1";
        });
    }
    // The tray window's IDTCPClient1: it announces the installation as present (state 2).
    int LinkPeer() const {
        return PeerWhoseFirstText([](const QString& text) {
            return text.startsWith(QStringLiteral("AddClient|")) && text.section(u'|', 9, 9) == u"2";
        });
    }
    QStringList TextsOf(int peer) const { return peer < 0 ? QStringList() : fServer.At(peer).Texts; }
    // Waits until the window's own connection has subscribed to the channel list.
    bool WaitForNotifyPeer() {
        return SpinEventsUntil([&] { return NotifyPeer() >= 0; });
    }

    QStringList Dialogs() const { return NotifyLogDialogs(fDir / "notify.log"); }

    TempDir fDir;
    EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"};
    InstallConfigGuard fInstall;
    MainWindowPresenter fPresenter;
    AssistanceTestServer fServer;
    std::unique_ptr<TDataModuleDataBaseTelvaran> fDatabase;
    AssistanceLink fLink{&RemoteAssistanceFixture::ReadClient};
};

} // namespace telvaran::test
