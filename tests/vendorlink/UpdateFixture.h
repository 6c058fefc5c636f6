/*
 * Gives a test two temporary trees, one served over FTP and one laid out as the installation, with
 * setup pointing into the second. The server exists only once SetUp has run, so settings() depends
 * on that. A test puts its input in place with publish, record and programDat, and reads what an
 * update left in the program folder through app.
 */
#pragma once

#include "support/FtpTestServer.h"
#include "framework/FtpClient.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"
#include "vendorlink/UpdateCheck.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran::test {

// A vendor FTP server with an "UpDates" folder, and a program folder with its update state.
class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(server.path() / "UpDates");
        for (const char* folder : {"app", "zent", "work", "bri", "brisql"})
            std::filesystem::create_directories(local.path() / folder);
        setup.ProgramFile = (local.path() / "app" / "Telvaran").string();
        setup.WorkFolder = (local.path() / "work").string();
        setup.OwnFolder = QString::fromStdString((local.path() / "app").string());
        setup.ZentFolder = QString::fromStdString((local.path() / "zent").string());
        setup.BriFolder = QString::fromStdString((local.path() / "bri").string());
        setup.BriSQLFolder = QString::fromStdString((local.path() / "brisql").string());
        ftpServer = std::make_unique<FtpTestServer>(server.path().string());
        ASSERT_TRUE(ftpServer->running());
    }

    FtpSettings settings() const {
        FtpSettings result;
        result.Host = "127.0.0.1";
        // The port is asked of the running server instead of being fixed here.
        result.Port = ftpServer->port();
        result.User = "tester";
        result.Password = "secret";
        result.ConnectTimeoutSecs = 5;
        result.ResponseTimeoutSecs = 10;
        return result;
    }

    void publish(const std::string& crcIni) const { server.write("UpDates/CRC.Ini", crcIni); }
    void record(const std::string& crc) const { local.write("app/Telvaran.CRC", crc); }
    // Takes UTF-8 and stores code page 857, so a letter such as ş, two bytes in the argument, is
    // one byte on disk.
    void programDat(const std::string& utf8) const {
        local.write("zent/Program.Dat", encode(utf8, CodePage::Cp857));
    }
    std::string app(const std::string& name) const { return readFileBytes(local.path() / "app" / name); }

    TempDir server;
    TempDir local;
    UpdateSetup setup;
    // Declared after the folders, so it is destroyed before the tree it serves.
    std::unique_ptr<FtpTestServer> ftpServer;
};

} // namespace telvaran::test
