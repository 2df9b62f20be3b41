// The jawbreak binary: the desktop game, or the headless runner with --headless.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/headless/Headless.h"

namespace {

void usage(std::ostream& out) {
    out << "Usage: jawbreak [options]\n"
           "  --headless            run without a window (scripts, bots, benchmarks)\n"
           "  --script FILE         headless: run a script ('-' reads standard input)\n"
           "  --demo                headless: play the scene chain from the first scene for a while,\n"
           "                        printing progress\n"
           "  --seconds S           headless demo length in seconds of game time (default 30)\n"
           "  --data-dir DIR        keep saved data and the log in DIR\n"
           "  --memory-store        keep saved data in memory only\n"
           "  --content DIR         read scenes and templates from DIR\n"
           "  --seed N              seed of the random source (default 1)\n"
           "  --has-window-support  exit 0 when this build can open a window\n"
           "  --help                this text and the script commands\n";
}

}  // namespace

int main(int argc, char** argv) {
    jb::headless::HeadlessOptions opts;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::cerr << name << " needs a value\n";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (a == "--headless") {
            headless = true;
        } else if (a == "--script") {
            auto v = value("--script");
            if (!v) return 2;
            opts.script = *v;
        } else if (a == "--demo") {
            opts.demo = true;
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            if (!v) return 2;
            opts.demoSeconds = std::strtof(v->c_str(), nullptr);
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return 2;
            opts.app.dataDir = *v;
        } else if (a == "--memory-store") {
            opts.app.memoryStore = true;
        } else if (a == "--content") {
            auto v = value("--content");
            if (!v) return 2;
            opts.app.contentDir = *v;
        } else if (a == "--seed") {
            auto v = value("--seed");
            if (!v) return 2;
            opts.app.seed = static_cast<std::uint32_t>(std::strtoul(v->c_str(), nullptr, 10));
        } else if (a == "--has-window-support") {
            return 1;  // this build has no desktop backend
        } else if (a == "--help" || a == "-h") {
            usage(std::cout);
            jb::headless::printScriptHelp(std::cout);
            return 0;
        } else {
            std::cerr << "Unknown option " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (!headless) {
        std::cerr << "This build has no window support; running headless.\n";
        if (!opts.script) opts.demo = true;
    }
    return jb::headless::runHeadless(opts);
}
