#pragma once

// The stand-in e-declaration site (tests/peers/edeclaration_site.py) over HTTPS for one test suite,
// the worker's browser pointed at it (headless, its server key accepted) and the settings of a test
// pointed at it (host and authority).
#include "DeclarationXml.h"
#include "declarations/GibSite.h"
#include "declarations/ThreadOpenGIB.h"
#include "framework/InstallSettings.h"
#include "mail/DataModuleStores.h"
#include "govsites/BrowserTestLaunch.h"
#include "govsites/BrowserTestSite.h"
#include "support/TestCertificates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fstream>

namespace telvaran::test {

// The SHA-256 of the server certificate's public key, base64: the browser accepts that one key.
inline std::string PublicKeyPin(const std::string& certificate) {
    const std::string command = "openssl x509 -in '" + certificate +
                                "' -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64";
    std::string pin;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            pin += buffer;
        pclose(pipe);
    }
    while (!pin.empty() && (pin.back() == '\n' || pin.back() == '\r'))
        pin.pop_back();
    return pin;
}

// A monthly declaration of 2018 (office 034251, code KDV1_41) of the tax number.
inline std::string Declaration(const std::string& taxNo, const std::string& month) {
    DeclarationXml xml;
    xml.kodVer = "KDV1_41";
    xml.vdKodu = "034251";
    xml.vergiNo = taxNo;
    xml.ay = month;
    return xml.bytes();
}

class EDeclarationTestSite : public BrowserTestSite {
public:
    EDeclarationTestSite()
        : BrowserTestSite(
              "edeclaration_site.py",
              [](const std::filesystem::path& dir) {
                  return std::vector<std::string>{dir.string(), "--cert", TestCertificates::Shared().serverPem()};
              },
              QStringLiteral("https")) {
        const QString pin = QString::fromStdString(PublicKeyPin(TestCertificates::Shared().serverCertificate()));
        SetGibBrowserLaunch([pin](TBrowserMode) {
            TBrowserLaunch launch = TestLaunch();
            launch.ExtraArguments << QStringLiteral("--ignore-certificate-errors-spki-list=") + pin;
            return launch;
        });
        // The site's fixed pauses wait for nothing on loopback.
        SetGibSitePauseFactor(0.1);
        // The stores are made once per process, in the program folder of their first use: here the
        // test program's own, not the passing one of a fixture that points it elsewhere.
        TDataModuleStores::Instance();
    }
    ~EDeclarationTestSite() {
        SetGibBrowserLaunch({});
        SetGibSitePauseFactor(1.0);
    }

    // The installation settings of a test: the site's host and the authority of its certificate.
    void UseInInstallConfig() const {
        InstallConfig config = CurrentInstallConfig();
        config.Web.EDeclarationHost = "127.0.0.1:" + std::to_string(port());
        config.System.CaBundle = TestCertificates::Shared().caFile();
        UseInstallConfig(config);
    }

    // site.json: the accountant's login and the documents the site lists.
    void WriteConfig(const QJsonArray& documents, int pageSize, const QString& user, const QString& password2,
                     const QString& password1) const {
        const QJsonObject site{{QStringLiteral("user"), user},           {QStringLiteral("password2"), password2},
                               {QStringLiteral("password1"), password1}, {QStringLiteral("pageSize"), pageSize},
                               {QStringLiteral("documents"), documents}};
        std::ofstream(folder() / "site.json", std::ios::binary | std::ios::trunc) << QJsonDocument(site).toJson().toStdString();
    }
};

} // namespace telvaran::test
