// Watches every socket a headless run opens: a preloaded recorder logs each connect/sendto/
// sendmsg destination of a real jawbreak process playing through the menu, the gameplay
// panels and the ad flows, once with the default settings and once with ads switched on.
// Nothing may reach past loopback.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    int exitCode = -1;
    std::string err;
    std::vector<std::string> destinations;  // "4 127.0.0.1 80"
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ChildRun runScript(const fs::path& dir, const char* script, std::vector<std::string> args) {
    const fs::path log = dir / "connects.log";
    const fs::path err = dir / "err";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(std::string("LD_PRELOAD=") + JB_CONNECT_RECORDER);
    env.push_back("JB_CONNECT_LOG=" + log.string());
    // A sanitizer build's runtime must come first; the recorder is loaded ahead of it here.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    std::vector<char*> argv{const_cast<char*>(JB_JAWBREAK_BINARY)};
    args.insert(args.begin(), {"--memory-store", "--script", script});
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(errFd, 2);
        alarm(120);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readFile(err);
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) r.destinations.push_back(line);
    return r;
}

bool isLoopback(const std::string& destination) {
    std::istringstream in(destination);
    int family = 0;
    std::string host;
    in >> family >> host;
    if (family == 4) return host.rfind("127.", 0) == 0;
    return host == "::1";
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("jb_noremote_" + std::to_string(getpid()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(NoRemoteConnection, DefaultRunOpensNoConnectionBeyondLoopback) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "needs fork and a preloaded library; a page opens no socket at all";
#endif
    TempDir dir;
    const ChildRun r = runScript(dir.path, JB_ADS_DEFAULT_SCRIPT, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& d : r.destinations) EXPECT_TRUE(isLoopback(d)) << d;
}

TEST(NoRemoteConnection, AdsOnRunProbesLoopbackOnlyAndPlaysTheAdFlow) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "needs fork and a preloaded library; a page opens no socket at all";
#endif
    TempDir dir;
    const fs::path remote = dir.path / "remote.json";
    std::ofstream(remote) << R"({"AdsOn": true, "BannerView": true})";
    const ChildRun r = runScript(dir.path, JB_ADS_FLOW_SCRIPT,
                                 {"--set", "device.network=online", "--set",
                                  "remote_settings.url=file://" + remote.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The recorder saw the connectivity probe, so it does watch this process.
    int probes = 0;
    for (const std::string& d : r.destinations) {
        EXPECT_TRUE(isLoopback(d)) << d;
        probes += d == "4 127.0.0.1 80";
    }
    EXPECT_GE(probes, 2);
}

}  // namespace
