// One libFuzzer target: TELVARAN_FUZZ_ENTRY names the entry function it feeds.
#include "entries/FuzzEntries.h"

#include <QGuiApplication>

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Some parsers need an application object (SQL drivers, text documents); no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The registry and the key of stored secrets in the scratch folder, never the user's.
    const std::string registry = telvaran::fuzz::ScratchFolder() + "/registry";
    std::filesystem::create_directories(registry);
    qputenv("TELVARAN_REGISTRY_DIR", QByteArray::fromStdString(registry));
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    telvaran::fuzz::TELVARAN_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
