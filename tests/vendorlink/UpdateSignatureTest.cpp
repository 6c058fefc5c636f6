/*
 * Checks how a configured key is decoded and how a package is verified against a separate Ed25519
 * signature. DecodeUpdateKey turns base64 text into the 32 raw bytes, and VerifyPackageSignature
 * takes those bytes with the package's path and the raw signature. Two tests sign with SigningKey,
 * and the third uses the openssl command, so that both ways of signing are held to the same
 * verification.
 */
#include "vendorlink/UpdateSignature.h"

#include "SigningKey.h"
#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

namespace telvaran {
namespace {

using test::SigningKey;
using test::TempDir;

TEST(UpdateSignature, KeySettingsDecodeOnlyToThirtyTwoBytes) {
    SigningKey key;
    ASSERT_TRUE(key.valid());
    const auto decoded = DecodeUpdateKey(key.publicKeyBase64());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 32u);
    // Text that cannot be decoded and text that decodes to the wrong length are refused alike,
    // with an empty result.
    for (const std::string& bad : {std::string(), std::string("not base64 !"),
                                   std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="), // 31 bytes
                                   key.publicKeyBase64() + "AAAA"})
        EXPECT_FALSE(DecodeUpdateKey(bad)) << bad;
}

TEST(UpdateSignature, OnlyTheKeysSignatureOverTheWholeFileVerifies) {
    TempDir dir;
    SigningKey key;
    SigningKey other;
    const std::string package = "PK\x03\x04 package bytes " + std::string(100000, 'z');
    const std::string file = dir.write("ZentHbr.ZIP", package).string();
    const std::string empty = dir.write("Empty.ZIP", "").string();
    const std::string raw = *DecodeUpdateKey(key.publicKeyBase64());
    const std::string good = key.sign(package);
    std::string flipped = good;
    // Flips the lowest bit of the eleventh byte. The length stays 64, so only the changed content
    // can cause the refusal.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);

    // Each refused case spoils one input and keeps the others good. The lengths miss by a single
    // byte: 63 and 65 for a signature of 64, and 31 for a key of 32.
    struct Case {
        const char* What;
        std::string File;
        std::string Signature;
        std::string Key;
        bool Valid;
    } cases[] = {
        {"signed package", file, good, raw, true},
        {"signed empty package", empty, key.sign(""), raw, true},
        {"another key's signature", file, other.sign(package), raw, false},
        {"signature of other bytes", file, key.sign(package + "x"), raw, false},
        {"one bit changed", file, flipped, raw, false},
        {"signature cut short", file, good.substr(0, 63), raw, false},
        {"signature with a byte more", file, good + "x", raw, false},
        {"no signature", file, "", raw, false},
        {"key cut short", file, good, raw.substr(0, 31), false},
        {"missing package", (dir.path() / "Yok.ZIP").string(), good, raw, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyPackageSignature(c.File, c.Signature, c.Key), c.Valid) << c.What;
}

// What the vendor's side does with the openssl command, as the README says.
TEST(UpdateSignature, SignaturesOfTheOpensslCommandVerify) {
    TempDir dir;
    const auto pem = dir.path() / "key.pem";
    const auto package = dir.write("ZentHbr.ZIP", std::string(5000, 'p') + "son");
    const auto sig = dir.path() / "ZentHbr.ZIP.sig";
    // Returns the command's standard output. The checks are EXPECT because googletest's ASSERT
    // macros need a function returning void, so a failed command is recorded and the steps after
    // it still run.
    auto run = [](const std::vector<std::string>& args) {
        QStringList arguments;
        for (const auto& arg : args)
            arguments << QString::fromStdString(arg);
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        EXPECT_TRUE(openssl.waitForFinished(20000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        return openssl.readAllStandardOutput();
    };
    run({"genpkey", "-algorithm", "ed25519", "-out", pem.string()});
    // With -rawin openssl is given the package itself and not a digest made beforehand; Ed25519
    // signs the whole message.
    run({"pkeyutl", "-sign", "-rawin", "-inkey", pem.string(), "-in", package.string(), "-out",
         sig.string()});
    const QByteArray der = run({"pkey", "-in", pem.string(), "-pubout", "-outform", "DER"});
    // An Ed25519 public key in DER form ends with its 32 raw bytes. They are encoded as base64
    // again so that they pass through DecodeUpdateKey like a configured key.
    ASSERT_GE(der.size(), 32);
    const auto key = DecodeUpdateKey(der.right(32).toBase64().toStdString());
    ASSERT_TRUE(key);
    EXPECT_TRUE(VerifyPackageSignature(package.string(), test::readFileBytes(sig), *key));
}

} // namespace
} // namespace telvaran
