// Start-up benchmark: how soon the game shows its first frame, and what a short level costs as a
// whole process, start-up included.
//
// Reports, each over several runs (best, median and worst):
//   - in this process: a fresh app to the first frame of level 19 (the gameplay scene, which builds
//     that level's group only), and a fresh app to the first frame of the menu scene (headless; the
//     desktop adds its window and GL start on top);
//   - as a process: `jawbreak --headless` from spawn to the end of the first frame of level 19
//     (a script prints a line after it, read from a terminal so that it is not held back in a
//     buffer) and on to its exit, and `jawbreak --headless --bot --level 0` as a whole, as game
//     time over wall time;
//   - the peak resident set size of that whole-level process, the child's own (VmHWM read from
//     /proc while it runs: the rusage of a spawned child also counts the parent's memory at
//     the spawn, so a parent holding 200 MB saw /bin/true at 201 MB);
//   - the process floor: `jawbreak --help` from spawn to exit, in the same rounds.
// Targets: both first frames <= 100 ms (in this process and as a process), level 19's first
// frame as a process within 3x the process floor, the whole level >= 150x real time, peak RSS
// <= 100 MB. The best run is held to the target, since the machine may be busy with other
// work; the CPU time of each process is printed beside its wall time. Exits 1 when a target is
// missed. Usage:
//     jb_startup_bench [--runs K] [--app PATH]

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"

extern char** environ;

using namespace jb;
using namespace jb::game;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kHeavyLevel = 19;
constexpr double kFirstFrameTargetMs = 100;
constexpr double kRealTimeTarget = 150;
constexpr double kFloorRatioTarget = 3;
constexpr double kPeakRssTargetMb = 100;

double msSince(WallClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double best(bool lowIsBetter = true) const {
        if (values.empty()) return lowIsBetter ? 1e300 : 0;
        return lowIsBetter ? *std::min_element(values.begin(), values.end())
                           : *std::max_element(values.begin(), values.end());
    }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double worst(bool lowIsBetter = true) const { return best(!lowIsBetter); }
};

// A fresh app (as the process makes it) up to the end of the first frame of a scene.
double firstFrameMs(const char* scene, int level) {
    const auto t0 = WallClock::now();
    GameApp app(AppOptions::throwaway());
    app.state().globalConstant.selectedlevel = level;
    app.engine().loadScene(scene);
    app.engine().tick(1.0f / 60.0f);
    const double ms = msSince(t0);
    if (app.engine().activeSceneName() == "First")
        std::printf("  (scene %s did not load)\n", scene);
    return ms;
}

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    /// From spawn to the first output line containing the marker (0: not seen).
    double markMs = 0;
    /// The child's own peak resident set size (0: never read).
    double peakRssMb = 0;
    /// User plus system CPU time of the child.
    double cpuMs = 0;
};

// VmHWM of a running process, in MB (0 when it cannot be read).
double peakRssOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Spawns the app with args and waits for it. Its standard output goes to a pseudo-terminal,
// so that it is line-buffered and a line shows when it is written; with a marker, the time
// that marker first shows is noted. Standard error is discarded.
ProcessRun runProcess(const std::string& app, const std::vector<std::string>& args,
                      const std::string& marker = {}) {
    ProcessRun run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(app.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::printf("  no pseudo-terminal: %s\n", std::strerror(errno));
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, ptsname(master), O_WRONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, master);
    const auto t0 = WallClock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::printf("  cannot start %s: %s\n", app.c_str(), std::strerror(rc));
        close(master);
        return run;
    }
    // Read until the child closes its end (reads then fail with EIO); between reads, and every
    // millisecond without output, the child's peak RSS is read (it only grows).
    std::string seen;
    char buf[4096];
    while (true) {
        run.peakRssMb = std::max(run.peakRssMb, peakRssOf(pid));
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 1) == 0) continue;
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        if (!marker.empty() && run.markMs == 0) {
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos) run.markMs = msSince(t0);
        }
    }
    close(master);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallMs = msSince(t0);
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) std::printf("  %s exited with status %d\n", app.c_str(), status);
    return run;
}

void print(const char* what, const Figures& f, const char* unit, bool lowIsBetter = true) {
    std::printf("  %-44s best %8.1f  median %8.1f  worst %8.1f %s\n", what, f.best(lowIsBetter),
                f.median(), f.worst(lowIsBetter), unit);
}

}  // namespace

int main(int argc, char** argv) {
    log::setStderrEnabled(false);
    int runs = 7;
#ifdef JB_APP_PATH
    std::string app = JB_APP_PATH;
#else
    std::string app;
#endif
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--app"))
            app = argv[i + 1];
    }
    if (app.empty()) {
        std::printf("no app to spawn: pass --app PATH\n");
        return 1;
    }

    // The game time of the whole-level process: the bot's run is deterministic, so the same
    // run in this process gives it.
    float gameSeconds = 0;
    {
        GameApp g(AppOptions::throwaway());
        bot::BotOptions bo;
        bo.level = 0;
        const bot::BotResult r = bot::playLevel(g, bo);
        gameSeconds = r.gameTime;
        std::printf("level 0 with the bot: %s after %.2f s of game time\n",
                    bot::outcomeText(r.outcome), gameSeconds);
    }

    const std::string script = "/tmp/jb_startup_bench_" + std::to_string(getpid()) + ".jbs";
    {
        std::ofstream out(script);
        out << "set-global selectedlevel " << kHeavyLevel
            << "\nload GamePlay\nframes 1\necho first frame done\n";
    }

    Figures levelInProcess, menuInProcess, levelProcess, levelProcessExit, wholeRatio, wholeRss;
    Figures floor, floorCpu, levelCpu, wholeCpuRatio, floorRatio;
    bool processesOk = true;
    for (int r = 0; r < runs; ++r) {
        levelInProcess.add(firstFrameMs("GamePlay", kHeavyLevel));
        menuInProcess.add(firstFrameMs("Menu", 0));
        const ProcessRun first = runProcess(
            app, {"--headless", "--memory-store", "--script", script}, "first frame done");
        const ProcessRun whole =
            runProcess(app, {"--headless", "--memory-store", "--bot", "--level", "0"});
        const ProcessRun help = runProcess(app, {"--help"});
        processesOk = processesOk && first.ok && first.markMs > 0 && whole.ok && help.ok;
        floor.add(help.wallMs);
        floorCpu.add(help.cpuMs);
        levelCpu.add(first.cpuMs);
        floorRatio.add(help.wallMs > 0 ? first.markMs / help.wallMs : 0);
        wholeCpuRatio.add(whole.cpuMs > 0 ? gameSeconds * 1000.0 / whole.cpuMs : 0);
        levelProcess.add(first.markMs);
        levelProcessExit.add(first.wallMs);
        wholeRatio.add(whole.wallMs > 0 ? gameSeconds * 1000.0 / whole.wallMs : 0);
        wholeRss.add(whole.peakRssMb);
    }
    std::remove(script.c_str());

    std::printf("%d runs:\n", runs);
    print("level 19, fresh app to first frame", levelInProcess, "ms");
    print("menu, fresh app to first frame (headless)", menuInProcess, "ms");
    print("level 19, process spawn to first frame", levelProcess, "ms");
    print("level 19, process spawn to exit after frame 1", levelProcessExit, "ms");
    print("level 19, process CPU time to exit", levelCpu, "ms");
    print("process floor (--help), spawn to exit", floor, "ms");
    print("process floor (--help), CPU time", floorCpu, "ms");
    print("level 19 first frame / process floor, wall", floorRatio, "x");
    print("level 0 with the bot, process, x real time", wholeRatio, "x", false);
    print("level 0 with the bot, game time / CPU time", wholeCpuRatio, "x", false);
    print("level 0 with the bot, process, peak RSS", wholeRss, "MB");

    // The floor ratio compares the best of each side: both are measured in every round.
    const double floorRatioBest = floor.best() > 0 ? levelProcess.best() / floor.best() : 1e9;
    std::printf("  level 19 first frame / process floor, best of each: %.2fx\n", floorRatioBest);
    const bool ok =
        processesOk && levelInProcess.best() <= kFirstFrameTargetMs &&
        menuInProcess.best() <= kFirstFrameTargetMs && levelProcess.best() <= kFirstFrameTargetMs &&
        floorRatioBest <= kFloorRatioTarget && wholeRatio.best(false) >= kRealTimeTarget &&
        wholeRss.worst() <= kPeakRssTargetMb;
    std::printf(
        "targets: first frames <= %.0f ms, level 19 within %.0fx the process floor, whole level "
        ">= %.0fx real time, peak RSS <= %.0f MB\n",
        kFirstFrameTargetMs, kFloorRatioTarget, kRealTimeTarget, kPeakRssTargetMb);
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
