#include "vendorlink/AssistanceLink.h"

#include "framework/DataModuleCommon.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/Process.h"
#include "peers/AssistanceTestServer.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/NotifyLog.h"
#include "support/qt/TestTrayIcon.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;
using telvaran::test::AssistanceTestServer;
using telvaran::test::EnvGuard;
using telvaran::test::FlushPostedEvents;
using telvaran::test::SpinEventsUntil;
using telvaran::test::TempDir;

namespace {

const QString Present = u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555|Ofis|1.0.0.0|C:\\Zent|1|2|"_s;

// The tray window's link against a stand-in server on loopback, with the identity of one
// installation; dialogs and balloons go to the notify log.
class AssistanceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(fServer.Port());
        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();
        fLink.Client.GUId = u"{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s;
    }
    void TearDown() override {
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
    }

    static void UseServer(quint16 port, const std::string& host = "127.0.0.1") {
        InstallConfig config = CurrentInstallConfig();
        config.Assistance.Host = host;
        config.Assistance.Port = port;
        UseInstallConfig(config);
    }
    static AssistanceClient ReadClient() {
        AssistanceClient client;
        client.GUId = u"{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s;
        client.LicenseNo = 1234;
        client.TerminalNo = 1;
        client.TVId = 555;
        client.Name = sName;
        client.Version = u"1.0.0.0"_s;
        client.ProgramFolder = u"C:\\Zent"_s;
        return client;
    }
    // Connects IDTCPClient1 and waits for its announcement.
    void Connect() {
        fLink.ConnectToServer();
        ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == 1 && fServer.At(0).Texts.size() == 1; }));
        ASSERT_EQ(fServer.At(0).Texts, QStringList{Present});
    }
    // The server sends a text; true once the link has handled it.
    bool Deliver(const QString& text, int connection = -1) {
        QStringList handled;
        auto watch = QObject::connect(&fLink, &AssistanceLink::MessageHandled,
                                      [&handled](const QString& done) { handled << done; });
        fServer.Send(text, connection);
        const bool done = SpinEventsUntil([&] { return handled.contains(text); });
        QObject::disconnect(watch);
        return done;
    }
    QStringList Balloons() const { return test::NotifyLogBalloons(fDir / "notify.log"); }
    QStringList Dialogs() const { return test::NotifyLogDialogs(fDir / "notify.log"); }

    static inline QString sName = u"Ofis"_s;
    TempDir fDir;
    EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::InstallConfigGuard fInstall;
    test::TestTrayIcon fIcon;
    AssistanceTestServer fServer;
    AssistanceLink fLink{&AssistanceLinkTest::ReadClient};
};

TEST_F(AssistanceLinkTest, AnnouncesOnConnectionAndSendsKeepAlivesOnEveryTick) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    fLink.Timer3Timer();
    fLink.Timer3Timer();
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(0).KeepAlives == 2; }));
    EXPECT_EQ(fServer.At(0).Texts, QStringList{Present});
    EXPECT_EQ(fServer.Connections(), 1);
    // A keep-alive from the server is read and dropped.
    QStringList handled;
    QObject::connect(&fLink, &AssistanceLink::MessageHandled, [&handled](const QString& text) { handled << text; });
    fServer.SendRaw(AssistanceTestServer::Length(0));
    ASSERT_TRUE(Deliver(u"GetWaitOrder|1"_s));
    EXPECT_EQ(handled, QStringList{u"GetWaitOrder|1"_s});
}

// The link is lost; the next tick of a short Timer3 reconnects and announces again.
TEST_F(AssistanceLinkTest, ALostConnectionIsRepairedAndAnnouncedByTheNextTick) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    QTimer timer3;
    timer3.setInterval(50);
    QObject::connect(&timer3, &QTimer::timeout, &fLink, &AssistanceLink::Timer3Timer);
    timer3.start();
    for (int loss = 1; loss <= 2; ++loss) {
        fServer.Drop();
        ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == loss + 1 && !fServer.Last().Texts.empty(); }));
        EXPECT_EQ(fServer.Last().Texts.front(), Present);
    }
    EXPECT_EQ(fServer.OpenConnections(), 1);
}

TEST_F(AssistanceLinkTest, WithoutAHostNothingConnectsAndNothingIsRetried) {
    UseServer(fServer.Port(), "");
    fLink.ConnectToServer();
    fLink.Timer3Timer();
    fLink.Timer3Timer();
    EXPECT_FALSE(fLink.IDTCPClient1.IsConnected());
    EXPECT_FALSE(fLink.IDTCPClient1.IsConnecting());
    EXPECT_FALSE(fLink.SendOnChannel(u"x"_s));
    // A host that refuses: the attempt fails quietly, and the next tick tries once more.
    AssistanceTestServer closed;
    const quint16 port = closed.Port();
    closed.StopListening();
    UseServer(port);
    fLink.Timer3Timer();
    EXPECT_TRUE(SpinEventsUntil([&] { return !fLink.IDTCPClient1.IsConnecting(); }));
    EXPECT_FALSE(fLink.IDTCPClient1.IsConnected());
    EXPECT_EQ(fServer.Connections(), 0);
}

TEST_F(AssistanceLinkTest, BalloonsAndMessageBoxesOfTheServerAreShown) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(Deliver(u"ShowBalloonHintToClient|{S}|Sunucu|Yeni sürüm hazır"_s));
    EXPECT_EQ(Balloons(), QStringList{u"info|Zent|Yeni sürüm hazır"_s});
    ASSERT_TRUE(Deliver(u"ShowMessageBoxToClient|{S}|Sunucu|Bakım saat 22:00'de"_s));
    EXPECT_EQ(Dialogs(), QStringList{u"information|Bakım saat 22:00'de"_s});
}

TEST_F(AssistanceLinkTest, UnknownMessagesAndCommandsAreIgnoredAndReadingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    int terminated = 0;
    fLink.OnTerminate = [&] { ++terminated; };
    ASSERT_TRUE(Deliver(u"SendCommandToClient|{A}|Ayşe|CommandFormatDisk"_s));
    ASSERT_TRUE(Deliver(u"SomethingNew|1|2|3"_s));
    ASSERT_TRUE(Deliver(u"SendCommandToClient|{A}|Ayşe|CommandCloseChat"_s)); // no window to close it in
    ASSERT_TRUE(Deliver(u"GetServerList|{}"_s));                              // not read by the tray window
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(Balloons().isEmpty());
    EXPECT_TRUE(Dialogs().isEmpty());
    EXPECT_TRUE(fLink.PendingForRemoteAssistance().empty());
    EXPECT_TRUE(fLink.IDTCPClient1.IsConnected());
    ASSERT_TRUE(Deliver(u"SendCommandToClient|{A}|Ayşe|CommandTerminate"_s));
    EXPECT_EQ(terminated, 1);
}

// Chats and files wait for the remote-assistance window and reach it in the order they came.
TEST_F(AssistanceLinkTest, ChatsAndFilesWaitForTheRemoteAssistanceWindow) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(Deliver(u"SendMessageToClient|{A}|Ayşe|Merhaba|17.12.2026 21:40:00"_s));
    ASSERT_TRUE(Deliver(u"SendMessageToClient|{A}|Ayşe|a|b|17.12.2026 21:41:00"_s));
    ASSERT_TRUE(Deliver(u"SendFileToClient|{A}|Ayşe|Kurulum.pdf"_s));
    ASSERT_EQ(fLink.PendingForRemoteAssistance().size(), 3u);

    QStringList seen;
    fLink.SetRemoteAssistanceHandler([&seen](const AssistanceMessage& message) {
        if (const auto* chat = std::get_if<AssistantChatMessage>(&message))
            seen << chat->AssistName + u':' + chat->Message + u'@' + chat->Date;
        else if (const auto* file = std::get_if<AssistantFile>(&message))
            seen << file->AssistName + u":file:" + file->FileName;
        else if (const auto* command = std::get_if<AssistantCommand>(&message))
            seen << command->AssistGUId + u":close:" + QString::number(command->Command);
    });
    EXPECT_EQ(seen, (QStringList{u"Ayşe:Merhaba@17.12.2026 21:40:00"_s, u"Ayşe:a@b"_s, u"Ayşe:file:Kurulum.pdf"_s}));
    EXPECT_TRUE(fLink.PendingForRemoteAssistance().empty());
    seen.clear();
    ASSERT_TRUE(Deliver(u"SendCommandToClient|{A}|Ayşe|CommandCloseChat"_s));
    ASSERT_TRUE(Deliver(u"SendMessageToClient|{B}|Can|Selam|17.12.2026 21:42:00"_s));
    EXPECT_EQ(seen, (QStringList{u"{A}:close:"_s + QString::number(AssistantCommand::CloseChat),
                                 u"Can:Selam@17.12.2026 21:42:00"_s}));
}

// A length that cannot be a frame of this link closes the connection; nothing after it is read, and
// Timer3 opens a fresh one.
TEST_F(AssistanceLinkTest, NegativeAndOversizedLengthsCloseTheConnection) {
    for (const qint32 length : {-1, -2147483647 - 1, MaxAssistanceFrameLength + 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(length);
        const int before = fServer.Connections();
        fLink.Timer3Timer();
        ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == before + 1 && !fServer.Last().Texts.empty(); }));
        QStringList handled;
        auto watch = QObject::connect(&fLink, &AssistanceLink::MessageHandled,
                                      [&handled](const QString& text) { handled << text; });
        fServer.SendRaw(AssistanceTestServer::Length(length) +
                        AssistanceTestServer::Frame(u"ShowBalloonHintToClient|{S}|S|after"_s));
        ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Last().Closed; }));
        EXPECT_FALSE(fLink.IDTCPClient1.IsConnected());
        FlushPostedEvents();
        EXPECT_TRUE(handled.isEmpty());
        QObject::disconnect(watch);
    }
    EXPECT_TRUE(Balloons().isEmpty());
}

// A frame that comes in pieces is handled once, when it is whole.
TEST_F(AssistanceLinkTest, AFrameSplitOverManyReadsIsHandledWhenComplete) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    QStringList handled;
    QObject::connect(&fLink, &AssistanceLink::MessageHandled, [&handled](const QString& text) { handled << text; });
    const QString text = u"ShowBalloonHintToClient|{S}|Sunucu|Parça parça gelen ileti"_s;
    const QByteArray frame = AssistanceTestServer::Frame(text) + AssistanceTestServer::Frame(u"GetWaitOrder|2"_s);
    qsizetype from = 0;
    for (const qsizetype cut : {2, 5, 6, 31}) {
        fServer.SendRaw(frame.mid(from, cut - from));
        from = cut;
        // Each piece is read before the next one is sent.
        ASSERT_TRUE(SpinEventsUntil([&] { return fLink.IDTCPClient1.PendingBytes() == cut; }));
        EXPECT_TRUE(handled.isEmpty());
    }
    fServer.SendRaw(frame.mid(31));
    ASSERT_TRUE(SpinEventsUntil([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (QStringList{text, u"GetWaitOrder|2"_s}));
    EXPECT_EQ(Balloons(), QStringList{u"info|Zent|Parça parça gelen ileti"_s});
}

// The rest of a begun frame does not come within the read time-out: the connection is given up.
TEST_F(AssistanceLinkTest, AFrameLeftUnfinishedClosesTheConnectionAfterTheReadTimeOut) {
    fLink.IDTCPClient1.SetReadTimeOut(100);
    ASSERT_NO_FATAL_FAILURE(Connect());
    fServer.SendRaw(AssistanceTestServer::Frame(u"GetWaitOrder|1"_s).left(9));
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Last().Closed; }));
    EXPECT_FALSE(fLink.IDTCPClient1.IsConnected());
}

// While one message is handled (a message box waits in its own event loop) the next one, even from
// the other connection, waits until the first is done.
TEST_F(AssistanceLinkTest, OneMessageIsHandledAtATimeAcrossBothConnections) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    bool channel = false;
    fLink.ConnectChannel(u"127.0.0.1"_s, [&channel](bool connected) { channel = connected; });
    ASSERT_TRUE(SpinEventsUntil([&] { return channel && fServer.Connections() == 2; }));

    QStringList order;
    bool secondDuringFirst = false;
    fLink.SetRemoteAssistanceHandler([&](const AssistanceMessage& message) {
        const auto& chat = std::get<AssistantChatMessage>(message);
        order << chat.Message;
        if (chat.Message == u"first"_s) {
            fServer.Send(u"SendMessageToClient|{B}|Can|second|d"_s, 1);
            fServer.Send(u"SendMessageToClient|{A}|Ayşe|third|d"_s, 0);
            // Long enough for both to have arrived, and handled if nothing held them back.
            SpinEventsUntil([&] { return false; }, 300);
            secondDuringFirst = order.size() > 1;
        }
    });
    fServer.Send(u"SendMessageToClient|{A}|Ayşe|first|d"_s, 0);
    ASSERT_TRUE(SpinEventsUntil([&] { return order.size() == 3; }));
    EXPECT_FALSE(secondDuringFirst);
    EXPECT_EQ(order.front(), u"first"_s);
}

// The channel is IDTCPClient2 while it is connected, else IDTCPClient1; the program's end leaves
// on both.
TEST_F(AssistanceLinkTest, TheChannelRuleAnnouncementsAndLeaving) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(fLink.SendOnChannel(u"SetClientState|{G}|1"_s));
    EXPECT_FALSE(fLink.AnnounceOnChannel(AnnounceState::Requesting, u"Yazıcı"_s));

    int answers = 0;
    bool connected = false;
    fLink.ConnectChannel(u"127.0.0.1"_s, [&](bool ok) {
        ++answers;
        connected = ok;
    });
    ASSERT_TRUE(SpinEventsUntil([&] { return answers == 1 && fServer.Connections() == 2; }));
    ASSERT_TRUE(connected);
    EXPECT_TRUE(fLink.AnnounceOnChannel(AnnounceState::Requesting, u"Yazıcı çalışmıyor"_s));
    EXPECT_TRUE(fLink.SendOnChannel(u"SendMessageToAssist|{A}|{G}|selam"_s));
    fLink.Timer3Timer();
    ASSERT_TRUE(SpinEventsUntil([&] {
        return fServer.At(1).Texts.size() == 2 && fServer.At(1).KeepAlives == 1 && fServer.At(0).KeepAlives == 1;
    }));

    // The office name changed in the options: announced again on both, state 0.
    sName = u"Yeni Ofis"_s;
    fLink.AnnounceAfterOptions();
    sName = u"Ofis"_s;
    fLink.DisconnectFromServer();
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.OpenConnections() == 0; }));
    const QString leaving =
        u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555|Yeni Ofis|1.0.0.0|C:\\Zent|1|0|"_s;
    const QString remove = u"ReMoveClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s;
    EXPECT_EQ(fServer.At(0).Texts, (QStringList{Present, u"SetClientState|{G}|1"_s, leaving, remove}));
    EXPECT_EQ(fServer.At(1).Texts,
              (QStringList{u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|555|Ofis|1.0.0.0|C:\\Zent|1|1|"
                           u"Yazıcı çalışmıyor"_s,
                           u"SendMessageToAssist|{A}|{G}|selam"_s, leaving, remove}));
    EXPECT_FALSE(fLink.SendOnChannel(u"x"_s));

    // A channel that cannot be reached answers false.
    AssistanceTestServer closed;
    UseServer(closed.Port());
    closed.StopListening();
    answers = 0;
    fLink.ConnectChannel(u"127.0.0.1"_s, [&](bool ok) {
        ++answers;
        connected = ok;
    });
    ASSERT_TRUE(SpinEventsUntil([&] { return answers == 1; }));
    EXPECT_FALSE(connected);
}

} // namespace

namespace {

bool processAlive(int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid) + "/cmdline") &&
                                    telvaran::test::readFileBytes("/proc/" + std::to_string(pid) + "/cmdline").size() > 0; }

void endModules() {
    TProcessInfo processes;
    processes.UpDateProcesses();
    for (const TProcessItem& item : processes.RunningProcesses())
        if (item.ExeFile == SupportModuleStart::ProcessName)
            item.TerminateProcess();
}

// "CommandStartTeamViewer": a running copy of the module is ended, the module started, its ID read
// and announced on the help channel with the order answered; without an ID the old one is sent; a
// missing module is reported and answers nothing. One test, since each case ends the other's module.
TEST_F(AssistanceLinkTest, StartingTheSupportModuleOnAnAssistantsOrder) {
    struct Ended {
        ~Ended() { endModules(); }
    } ended;
    fDir.write("Telvaran.OUY", "#!/bin/bash\nexec -a TeamViewer.Exe sleep 60\n");
    fDir.write("probe", "#!/bin/sh\necho ' 987 654 321'\n");
    fDir.write("noid", "#!/bin/sh\necho 'ID yok'\n");
    for (const char* name : {"Telvaran.OUY", "probe", "noid"})
        std::filesystem::permissions(fDir / name, std::filesystem::perms::owner_all);
    const auto useModule = [&](const std::string& program, const std::string& probe) {
        InstallConfig config = CurrentInstallConfig();
        config.SupportModule.Program = (fDir / program).string();
        config.SupportModule.IdProbe = probe.empty() ? std::string() : (fDir / probe).string();
        UseInstallConfig(config);
    };
    fLink.SupportModuleLimits = {20, 20000, 300};
    ASSERT_NO_FATAL_FAILURE(Connect());
    bool channel = false;
    fLink.ConnectChannel(u"127.0.0.1"_s, [&channel](bool connected) { channel = connected; });
    ASSERT_TRUE(SpinEventsUntil([&] { return channel && fServer.Connections() == 2; }));

    // A copy left running from before.
    int old = 0;
    ASSERT_EQ(RunProcess("/bin/bash", {"-c", "exec -a TeamViewer.Exe sleep 60"}, false, &old), 0);
    ASSERT_TRUE(SpinEventsUntil([&] { return processAlive(old) && fServer.Connections() == 2; }));
    ASSERT_TRUE(SpinEventsUntil([] {
        TProcessInfo processes;
        processes.UpDateProcesses();
        return processes.FindByName(SupportModuleStart::ProcessName) != nullptr;
    }));

    const QString order = u"SendCommandToClient|{A}|Ayşe|CommandStartTeamViewer"_s;
    const QString answer = u"SendCommandToAssist|{A}|{0A1B2C3D-0000-4000-8000-00000000ABCD}|CommandStartTeamViewer|"_s;
    const QString prefix = u"AddClient|{0A1B2C3D-0000-4000-8000-00000000ABCD}|1234|1|"_s;
    const QString suffix = u"|Ofis|1.0.0.0|C:\\Zent|1|1|"_s;
    useModule("Telvaran.OUY", "probe");
    fServer.Send(order, 1);
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(1).Texts.size() == 2; }));
    EXPECT_EQ(fServer.At(1).Texts, (QStringList{prefix + u"987654321"_s + suffix, answer}));
    EXPECT_EQ(fLink.Client.TVId, 987654321);
    EXPECT_FALSE(processAlive(old)) << "the copy from before was ended";

    // No ID shows within the search: the one known is sent.
    fLink.Client.TVId = 555;
    useModule("Telvaran.OUY", "noid");
    fServer.Send(order, 1);
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(1).Texts.size() == 4; }));
    EXPECT_EQ(fServer.At(1).Texts.mid(2), (QStringList{prefix + u"555"_s + suffix, answer}));

    // The module is missing: the user is told, the assistant hears nothing.
    useModule("Yok.OUY", "probe");
    ASSERT_TRUE(Deliver(order, 1));
    EXPECT_EQ(Dialogs(), QStringList{u"error|Dosya bulunamadı ("_s + qstr((fDir / "Yok.OUY").string()) + u") !"_s});
    FlushPostedEvents();
    EXPECT_EQ(fServer.At(1).Texts.size(), 4);
}

} // namespace
