// jb_crash_safety: kills a writer of the preference store with SIGKILL, again and again, and
// checks after each kill that the file passes integrity_check and holds every value whose write
// had returned. Usage: jb_crash_safety [--kills N] [--seed S] [--dir DIR]
//
// The writer (a forked child) writes ints, floats and strings of up to 6 KB under 64 keys, each
// write of a key carrying the next version number of that key, and reports (key, version) through
// a pipe after the write returns. It is killed after a random number of reports plus a random
// pause, so kills land at every point of a write and of a WAL checkpoint. A key must then hold
// its last reported version, or the one after it (a write that committed but was not reported).
// Each writer starts from the file the last one left, so damage from any kill shows in all later
// checks. Exit code 0 when every check passed.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SqlitePrefStore.h"
#include "tests/support/SqliteIntegrity.h"

namespace {

using jb::SqlitePrefStore;

constexpr int kKeys = 64;

std::string keyName(int k) {
    std::string s = "key";
    s += std::to_string(k);
    return s;
}

// Version held under key k, from whichever type the last write used; 0 when absent or unreadable.
long versionOf(const jb::PrefStore& store, int k) {
    const std::string key = keyName(k);
    switch (store.typeOf(key).value_or(jb::PrefType::Int)) {
        case jb::PrefType::Int:
            return store.getInt(key, 0);
        case jb::PrefType::Float:
            return static_cast<long>(store.getFloat(key, 0));
        case jb::PrefType::String: {
            const std::string s = store.getString(key, "");
            return s.rfind('v', 0) == 0 ? std::atol(s.c_str() + 1) : -1;
        }
    }
    return -1;
}

[[noreturn]] void writer(const std::string& path, int fd, unsigned seed) {
    jb::log::setStderrEnabled(false);
    auto store = SqlitePrefStore::open(path);
    if (!store->persistent()) _exit(2);
    std::vector<long> version(kKeys);
    for (int k = 0; k < kKeys; ++k) version[static_cast<std::size_t>(k)] = versionOf(*store, k);
    std::mt19937 rng(seed);
    for (;;) {
        const int k = static_cast<int>(rng() % kKeys);
        const long v = ++version[static_cast<std::size_t>(k)];
        const std::string key = keyName(k);
        switch (rng() % 3) {
            case 0:
                store->setInt(key, static_cast<int>(v));
                break;
            case 1:
                store->setFloat(key, static_cast<float>(v));  // exact below 2^24
                break;
            default:
                store->setString(key,
                                 "v" + std::to_string(v) + ":" +
                                     std::string(rng() % 6000, static_cast<char>('a' + k % 26)));
        }
        if (store->unsavedCount() != 0) _exit(3);
        const long report[2] = {k, v};
        if (write(fd, report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    long kills = 50;
    unsigned seed = 1;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--kills")
            kills = std::atol(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::atol(argv[i + 1]));
        else if (a == "--dir")
            dir = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: jb_crash_safety [--kills N] [--seed S] [--dir DIR]\n");
            return 2;
        }
    }
    if (kills < 1) {
        std::fprintf(stderr, "jb_crash_safety: --kills needs a count of at least 1\n");
        return 2;
    }
    bool ownDir = false;
    if (dir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "jb-crash-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return 2;
        dir = tmpl;
        ownDir = true;
    }
    const std::string path = (std::filesystem::path(dir) / jb::kPrefFileName).string();
    std::mt19937 rng(seed);
    std::vector<long> committed(kKeys);
    long reports = 0, lost = 0, badIntegrity = 0, errors = 0, unexpected = 0;

    for (long round = 1; round <= kills; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 2;
        const unsigned childSeed = static_cast<unsigned>(rng());
        const long killAfter = 1 + static_cast<long>(rng() % 400);
        const useconds_t pause = static_cast<useconds_t>(rng() % 400);
        const pid_t pid = fork();
        if (pid < 0) return 2;
        if (pid == 0) {
            close(fds[0]);
            writer(path, fds[1], childSeed);
        }
        close(fds[1]);
        long seen = 0;
        bool sent = false;
        long buf[2];
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = read(fds[0], reinterpret_cast<char*>(buf) + have, sizeof buf - have);
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
            if (have < sizeof buf) continue;
            have = 0;
            const auto k = static_cast<std::size_t>(buf[0]);
            if (k < committed.size() && buf[1] > committed[k]) committed[k] = buf[1];
            ++reports;
            if (!sent && ++seen >= killAfter) {
                usleep(pause);
                kill(pid, SIGKILL);
                sent = true;  // reports already in the pipe were committed too: keep reading
            }
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            std::fprintf(stderr, "kill %ld: the writer stopped by itself (status %d)\n", round,
                         status);
            ++unexpected;
            break;
        }

        if (const std::string r = jb::test::sqliteIntegrity(path); r != "ok") {
            std::fprintf(stderr, "kill %ld: integrity_check: %s\n", round, r.c_str());
            ++badIntegrity;
        }
        jb::log::setStderrEnabled(false);
        jb::LogCapture log;
        {
            auto store = SqlitePrefStore::open(path);
            for (const jb::LogLine& l : log.lines()) {
                if (l.level != jb::LogLevel::Error) continue;
                std::fprintf(stderr, "kill %ld: %s\n", round, l.text.c_str());
                ++errors;
            }
            for (int k = 0; k < kKeys; ++k) {
                const long want = committed[static_cast<std::size_t>(k)];
                const long got = versionOf(*store, k);
                if (got == want || got == want + 1) {
                    committed[static_cast<std::size_t>(k)] = got;
                    continue;
                }
                std::fprintf(stderr, "kill %ld: %s holds version %ld, last committed %ld\n", round,
                             keyName(k).c_str(), got, want);
                ++lost;
            }
        }
        jb::log::setStderrEnabled(true);
    }
    if (ownDir) std::filesystem::remove_all(dir);
    std::printf(
        "crash-safety: %ld kills, %ld committed writes, %ld lost values, %ld integrity failures, "
        "%ld open errors\n",
        kills, reports, lost, badIntegrity, errors);
    return lost == 0 && badIntegrity == 0 && errors == 0 && unexpected == 0 ? 0 : 1;
}
