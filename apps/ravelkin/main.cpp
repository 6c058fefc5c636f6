// Console launcher: hands a sibling program's request to the tray program.
#include "launcher/Launcher.h"
#include "platform/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Handles --version and --help here when one of them is the sole argument; every other command
// line goes to RunLauncher with the setup taken from the executable. An exception from that call
// ends up on standard output as class name and message, for example "std::runtime_error: text",
// with className supplying the first part.
std::string className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // The returned string is copied before demangled frees its buffer. When demangling fails, the
    // raw type name is returned instead.
    return status == 0 && demangled ? demangled.get() : mangled;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // With a second argument, as in "--version -B", the test fails and the launcher receives both.
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("Ravelkin %s\n", telvaran::BuildVersion);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::printf("Kullanım: Ravelkin [seçenekler]\n"
                    "Zent programlarının isteklerini Telvaran'a iletir.\n\n"
                    "  (yok)      Komut dosyasını Telvaran'a iletir, beklemez.\n"
                    "  -B         Komut dosyasını iletir, komutlar bitene kadar bekler.\n"
                    "  -Kill      Çalışan Telvaran'ı kapatır.\n"
                    "  -KillAll   Ağdaki tüm Telvaran'ları kapatır.\n"
                    "  -Run       Telvaran çalışmıyorsa başlatır.\n"
                    "  --version  Sürüm bilgisini gösterir.\n"
                    "  --help     Bu yardımı gösterir.\n");
        return 0;
    }
    // The exit status is always 0: the sibling programs do not look at it.
    try {
        telvaran::RunLauncher(arguments, telvaran::LauncherSetup::fromExecutable());
    } catch (const std::exception& error) {
        std::printf("%s: %s\n", className(error).c_str(), error.what());
    } catch (...) {
        // A thrown object not derived from std::exception offers no what(), so a fixed text stands
        // in.
        std::printf("Exception: unknown error\n");
    }
    return 0;
}
