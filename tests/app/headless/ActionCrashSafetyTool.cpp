// jb_action_crash_safety: kills the game at every disk write of each game action that saves more
// than one value, then reopens the saved data and checks that it is consistent across keys.
// Usage: jb_action_crash_safety [--checkpoints] [--fill N | --fills FROM TO STEP]...
//                              [--action NAME] [--dir DIR] [--verbose]
//
// Each action is a headless script in two parts: a set-up (not counted) and the action itself.
// A first run counts the disk writes the action makes, up to the end of the app's close (W);
// then, for every k in 1..W, a fresh copy of the game (a forked child on a fresh data folder)
// runs the set-up and is killed with SIGKILL just before its k-th write. The parent reopens the
// file the child left and checks: integrity, no error at open, and the action's invariant across
// keys (what was paid against what was received). The completed run must hold the action's full
// effect, so an action that silently did nothing cannot pass.
//
// Writes are counted by an SQLite file system installed as the default in this process: it
// forwards everything to the real one and counts xWrite and xTruncate calls on every file (the
// database, its -wal and its journal). --fill N first writes N filler values, so that the WAL's
// automatic checkpoint lands inside the action at other points; each --fill adds a sweep, and
// --fills adds one for each fill from FROM to TO in steps of STEP (default: one sweep, fill 0).
// --checkpoints sweeps fill 0 and then, for each action, the fills that make each of its
// commits the one that checkpoints the WAL (kills then land in the checkpoint and in the WAL's
// restart by the next write).
//
// The data folders go to /dev/shm when it can be used (a kill leaves the same files in memory
// as on a disk; only power loss differs), else to the temporary folder; --dir chooses one.
// Exit code 0 when no kill point left a bad state.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "engine/storage/SqlitePrefStore.h"
#include "game/app/GameApp.h"
#include "game/core/PrefKeys.h"
#include "game/core/Vexa_GameData.h"
#include "tests/support/SqliteIntegrity.h"

namespace {

namespace fs = std::filesystem;
using jb::game::Vexa_GameData;

// ---- A file system that kills the process at a chosen write
// --------------------------------------

sqlite3_vfs* gReal = nullptr;
long gWrites = 0;     // writes counted since arming
long gKillAt = 0;     // kill before this write (1-based); 0: count only
bool gArmed = false;  // counting

struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;  // the real VFS's file, right behind this struct
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<CountedFile*>(f)->real;
}

void beforeWrite() {
    if (!gArmed) return;
    if (++gWrites == gKillAt) raise(SIGKILL);
}

int cClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int cRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int cWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    beforeWrite();
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int cTruncate(sqlite3_file* f, sqlite3_int64 size) {
    beforeWrite();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int cSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int cFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int cLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
int cUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
int cCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int cFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int cSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int cDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int cShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int cShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void cShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int cShmUnmap(sqlite3_file* f, int del) {
    return real(f)->pMethods->xShmUnmap(real(f), del);
}
int cFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int cUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

const sqlite3_io_methods kCountedMethods = {3,
                                            cClose,
                                            cRead,
                                            cWrite,
                                            cTruncate,
                                            cSync,
                                            cFileSize,
                                            cLock,
                                            cUnlock,
                                            cCheckReservedLock,
                                            cFileControl,
                                            cSectorSize,
                                            cDeviceCharacteristics,
                                            cShmMap,
                                            cShmLock,
                                            cShmBarrier,
                                            cShmUnmap,
                                            cFetch,
                                            cUnfetch};

int cOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* cf = reinterpret_cast<CountedFile*>(f);
    cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
    cf->base.pMethods = nullptr;
    const int rc = gReal->xOpen(gReal, name, cf->real, flags, outFlags);
    if (cf->real->pMethods != nullptr) cf->base.pMethods = &kCountedMethods;
    return rc;
}
int cDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return gReal->xDelete(gReal, name, syncDir);
}
int cAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gReal->xAccess(gReal, name, flags, out);
}
int cFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
void* cDlOpen(sqlite3_vfs*, const char* name) {
    return gReal->xDlOpen(gReal, name);
}
void cDlError(sqlite3_vfs*, int n, char* out) {
    gReal->xDlError(gReal, n, out);
}
void (*cDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return gReal->xDlSym(gReal, h, sym);
}
void cDlClose(sqlite3_vfs*, void* h) {
    gReal->xDlClose(gReal, h);
}
int cRandomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int cSleep(sqlite3_vfs*, int us) {
    return gReal->xSleep(gReal, us);
}
int cCurrentTime(sqlite3_vfs*, double* out) {
    return gReal->xCurrentTime(gReal, out);
}
int cGetLastError(sqlite3_vfs*, int n, char* out) {
    return gReal->xGetLastError(gReal, n, out);
}
int cCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gReal->xCurrentTimeInt64(gReal, out);
}

sqlite3_vfs gCounted;

void installCountingVfs() {
    gReal = sqlite3_vfs_find(nullptr);
    gCounted = sqlite3_vfs{};
    gCounted.iVersion = 2;
    gCounted.szOsFile = static_cast<int>(sizeof(CountedFile)) + gReal->szOsFile;
    gCounted.mxPathname = gReal->mxPathname;
    gCounted.zName = "jb-counted";
    gCounted.xOpen = cOpen;
    gCounted.xDelete = cDelete;
    gCounted.xAccess = cAccess;
    gCounted.xFullPathname = cFullPathname;
    gCounted.xDlOpen = cDlOpen;
    gCounted.xDlError = cDlError;
    gCounted.xDlSym = cDlSym;
    gCounted.xDlClose = cDlClose;
    gCounted.xRandomness = cRandomness;
    gCounted.xSleep = cSleep;
    gCounted.xCurrentTime = cCurrentTime;
    gCounted.xGetLastError = cGetLastError;
    gCounted.xCurrentTimeInt64 = cCurrentTimeInt64;
    sqlite3_vfs_register(&gCounted, 1);
}

// ---- The actions -------------------------------------------------------------------------------

// The saved values the invariants look at.
struct Saved {
    int gold = 0;
    int coins = 0;
    int guns = 0;
    int unlocked = 0;
    int healthKit = 0;
    std::vector<int> owned;
    std::vector<int> watched;
    std::vector<bool> claimed;
};

// Achievements in the menu's list (name, reward), and coin-store video slots (target, reward);
// the completed run of each action confirms these against the game.
const std::vector<std::pair<std::string, int>> kAchievements = {
    {"Kill 5 Enemy", 200}, {"First Win", 100}, {"Level Five", 300}};
constexpr int kSlotTarget[] = {2, 3, 4, 5, 6, 8, 10};
constexpr int kSlotReward[] = {100, 150, 250, 350, 500, 750, 1000};
constexpr int kCreaturePrice[] = {0, 1500, 3000, 5000};

Saved readSaved(const jb::PrefStore& store) {
    Vexa_GameData d(const_cast<jb::PrefStore&>(store));
    Saved s;
    s.gold = d.GetGold();
    s.coins = d.GetCoins();
    s.guns = store.getInt(jb::game::prefkeys::kGuns, jb::game::prefkeys::kGunsDefault);
    s.unlocked = d.GetCurrentChaselevel();
    s.healthKit = d.GetHealthKit();
    s.owned = d.GetPurchaseItemList();
    for (int k = 1; k <= 7; ++k)
        s.watched.push_back(store.getInt(jb::game::prefkeys::kWatchVideo[k - 1], 0));
    for (const auto& [name, reward] : kAchievements)
        s.claimed.push_back(d.GetAchievemenClaim("is" + name));
    return s;
}

bool owns(const Saved& s, int creature) {
    for (int c : s.owned)
        if (c == creature) return true;
    return false;
}

struct Action {
    std::string name;
    std::vector<std::string> setup;  // not counted
    std::vector<std::string> steps;  // every write a kill point, then the app closes
    // "" when the state after a kill is consistent with the state before the action.
    std::function<std::string(const Saved& before, const Saved& after)> check;
    // "" when the completed run shows the action's whole effect.
    std::function<std::string(const Saved& before, const Saved& after)> done;
};

std::string str(const char* fmt, long a, long b = 0, long c = 0, long d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

std::vector<Action> actions() {
    std::vector<Action> list;
    // The crocodile (1500) bought in the creature store with 5000 gold.
    list.push_back(
        {"creature purchase",
         {"set-int Gold 5000", "load Vexa_Menu", "frames 2",
          "click /Menu/FirstMenu/Buttons/BtnPlay", "frames 1", "click /Menu/ModeSelection/Mode1",
          "frames 1", "click /Menu/CreatureStore/Content/BtnNext", "frames 1"},
         {"click /Menu/CreatureStore/Content/InfoBar/BuyButton", "frames 2"},
         [](const Saved& b, const Saved& a) -> std::string {
             long paid = 0;
             for (int c : a.owned)
                 if (!owns(b, c) && c >= 0 && c < 4) paid += kCreaturePrice[c];
             if (a.gold + paid != b.gold)
                 return str("gold %ld + price of creatures got %ld != gold before %ld", a.gold,
                            paid, b.gold);
             if (a.guns != b.guns && !owns(a, a.guns))
                 return str("Guns says %ld was bought, the owned list lacks it", a.guns);
             return "";
         },
         [](const Saved&, const Saved& a) -> std::string {
             return owns(a, 1) && a.gold == 3500 ? "" : "the crocodile was not bought";
         }});
    // The first achievement (200 gold) claimed.
    list.push_back({"achievement claim",
                    {"set-int Gold 1000", "load Vexa_Menu", "frames 2",
                     "call /Achievements AchievementManager.LevelUp",
                     "call /Achievements AchievementManager.LevelUp",
                     "call /Achievements AchievementManager.LevelUp",
                     "call /Achievements AchievementManager.LevelUp",
                     "call /Achievements AchievementManager.LevelUp", "load Vexa_Menu", "frames 2",
                     "click /Menu/FirstMenu/Buttons/BtnAchievement", "frames 1"},
                    {"click /Menu/AchievementPanel/List/Row_0/ClaimBtn", "frames 2"},
                    [](const Saved& b, const Saved& a) -> std::string {
                        long paid = 0;
                        for (std::size_t i = 0; i < kAchievements.size(); ++i)
                            if (a.claimed[i] && !b.claimed[i]) paid += kAchievements[i].second;
                        if (a.gold != b.gold + paid)
                            return str("gold %ld, but %ld before plus claimed rewards %ld", a.gold,
                                       b.gold, paid);
                        return "";
                    },
                    [](const Saved&, const Saved& a) -> std::string {
                        return a.claimed[0] && a.gold == 1200 ? ""
                                                              : "the achievement was not claimed";
                    }});
    // The gold pack (50 coins for 500 gold) bought in the coin store.
    list.push_back({"coin-store item",
                    {"set-int coins 100", "set-int Gold 0", "load Vexa_Menu", "frames 2",
                     "click /Menu/FirstMenu/Buttons/BtnFreeCoins", "frames 1"},
                    {"call /Menu/CoinStore Vexa_InAppStore.ItemBtnClick 0", "frames 2"},
                    [](const Saved& b, const Saved& a) -> std::string {
                        const long packs = (a.gold - b.gold) / 500;
                        if ((a.gold - b.gold) % 500 != 0 || a.coins + 50 * packs != b.coins)
                            return str("coins %ld and gold %ld from coins %ld and gold %ld",
                                       a.coins, a.gold, b.coins, b.gold);
                        return "";
                    },
                    [](const Saved&, const Saved& a) -> std::string {
                        return a.coins == 50 && a.gold == 500 ? "" : "the gold pack was not bought";
                    }});
    // Slot 1's second video: 100 gold and the counter back to 0.
    list.push_back(
        {"video slot",
         {"network online", "set-int Gold 0", "set-int GetWatchVideo1 1", "load 0", "seconds 3.2",
          "click /Menu/FirstMenu/Buttons/BtnFreeCoins", "frames 1", "seconds 2"},
         {"click /Menu/CoinStore/FreeCoinsScrollView/Slot_1", "seconds 7"},
         [](const Saved& b, const Saved& a) -> std::string {
             long paid = 0;
             for (std::size_t i = 0; i < 7; ++i) {
                 if (a.watched[i] < 0 || a.watched[i] >= kSlotTarget[i])
                     return str("slot %ld counter %ld, at or past its target %ld",
                                static_cast<long>(i + 1), a.watched[i], kSlotTarget[i]);
                 if (a.watched[i] < b.watched[i]) paid += kSlotReward[i];
             }
             if (a.gold != b.gold + paid)
                 return str("gold %ld, but %ld before plus slot rewards %ld", a.gold, b.gold, paid);
             return "";
         },
         [](const Saved&, const Saved& a) -> std::string {
             return a.watched[0] == 0 && a.gold == 100 ? "" : "slot 1 did not pay";
         }});
    // Level 0 won (two kills already saved): +500, then a second later the next level opens.
    const std::vector<std::string> levelSetup = {"network online",
                                                 "load Vexa_Menu",
                                                 "frames 2",
                                                 "set-global selectedlevel 0",
                                                 "load Gameplay",
                                                 "frames 2",
                                                 "click /HUD/ObjectivePanel/btnOk",
                                                 "seconds 1",
                                                 "call /GameManager GameManager.RefreshCoinBar 50",
                                                 "call /GameManager GameManager.TargetMinus",
                                                 "call /GameManager GameManager.RefreshCoinBar 50",
                                                 "call /GameManager GameManager.TargetMinus"};
    auto winCheck = [](const Saved& b, const Saved& a) -> std::string {
        const bool paid = a.gold == b.gold + 500;
        const bool opened = a.unlocked == b.unlocked + 1;
        if ((!paid && a.gold != b.gold) || (a.unlocked != b.unlocked && !opened))
            return str("gold %ld and unlocked %ld from gold %ld and unlocked %ld", a.gold,
                       a.unlocked, b.gold, b.unlocked);
        if (paid != opened)
            return str("gold %ld (%ld before) and unlocked %ld (%ld before): pay and unlock differ",
                       a.gold, b.gold, a.unlocked, b.unlocked);
        return "";
    };
    auto winDone = [](const Saved& b, const Saved& a) -> std::string {
        return a.gold == b.gold + 500 && a.unlocked == 2 ? "" : "the win was not saved";
    };
    list.push_back({"level win", levelSetup, {"seconds 6"}, winCheck, winDone});
    // The same, but the app is closed 4.5 s after the last kill: after the pay, before the unlock.
    list.push_back(
        {"level win, quit before the panel", levelSetup, {"seconds 4.5"}, winCheck, winDone});
    return list;
}

// ---- Runs
// ----------------------------------------------------------------------------------------

constexpr int kSetupFailed = 20;
// SQLite's default wal_autocheckpoint, which the store keeps.
constexpr long kAutoCheckpoint = 1000;

// Frames in a WAL file (0 when it is absent or empty); it is never reset within one run here.
long walFrames(const std::string& wal) {
    std::error_code ec;
    const auto size = static_cast<long>(fs::file_size(wal, ec));
    if (ec || size < 32) return 0;
    std::FILE* f = std::fopen(wal.c_str(), "rb");
    if (f == nullptr) return 0;
    unsigned char h[12] = {};
    const bool ok = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    const long page = (long{h[8]} << 24) | (long{h[9]} << 16) | (long{h[10]} << 8) | h[11];
    return ok && page > 0 ? (size - 32) / (24 + page) : 0;
}

// Runs one copy of the game in this (child) process: set-up, then the action with writes counted
// (killed before write killAt when it is not 0), then the close. Writes the count to fd.
[[noreturn]] void child(const Action& action, const std::string& dir, long fill, long killAt,
                        int fd) {
    jb::log::setStderrEnabled(false);
    std::ostringstream out;
    {
        jb::game::AppOptions o;
        o.dataDir = dir;
        o.logToFile = false;
        auto app = std::make_unique<jb::game::GameApp>(o);
        auto runner = std::make_unique<jb::headless::ScriptRunner>(*app, out);
        for (long i = 0; i < fill; ++i) app->store().setInt("filler" + std::to_string(i % 50), i);
        for (const std::string& line : action.setup)
            if (!runner->runLine(line, "setup")) {
                std::fprintf(stderr, "%s: %s\n", action.name.c_str(), out.str().c_str());
                _exit(kSetupFailed);
            }
        const long frames = walFrames((fs::path(dir) / jb::kPrefFileName).string() + "-wal");
        if (write(fd, &frames, sizeof frames) != static_cast<ssize_t>(sizeof frames))
            _exit(kSetupFailed + 2);
        gWrites = 0;
        gKillAt = killAt;
        gArmed = true;
        for (const std::string& line : action.steps)
            if (!runner->runLine(line, "action")) {
                std::fprintf(stderr, "%s: %s\n", action.name.c_str(), out.str().c_str());
                _exit(kSetupFailed + 1);
            }
        runner.reset();
        app.reset();
    }
    gArmed = false;
    const long n = gWrites;
    if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(kSetupFailed + 2);
    _exit(0);
}

struct RunResult {
    bool ran = false;     // the child got as far as the action
    bool killed = false;  // by our SIGKILL
    long writes = 0;      // of a completed run
    long frames = 0;      // in the WAL when the action began
};

RunResult runOnce(const Action& action, const std::string& dir, long fill, long killAt) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fds[0]);
        child(action, dir, fill, killAt, fds[1]);
    }
    close(fds[1]);
    RunResult r;
    long n = 0;
    if (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) r.frames = n;
    if (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) r.writes = n;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    r.ran = r.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!r.ran)
        std::fprintf(stderr, "%s: the game stopped with status %d\n", action.name.c_str(), status);
    return r;
}

// The state the set-up leaves: the same run with the action's steps left out.
bool baseline(const Action& action, const std::string& dir, long fill, Saved* out) {
    Action setupOnly = action;
    setupOnly.steps.clear();
    if (!runOnce(setupOnly, dir, fill, 0).ran) return false;
    auto store = jb::SqlitePrefStore::open((fs::path(dir) / jb::kPrefFileName).string());
    *out = readSaved(*store);
    return true;
}

// Reopens what a run left; "" when it is sound and consistent.
std::string inspect(const Action& action, const std::string& dir, const Saved& before,
                    bool completed) {
    const std::string path = (fs::path(dir) / jb::kPrefFileName).string();
    if (const std::string r = jb::test::sqliteIntegrity(path); r != "ok")
        return "integrity_check: " + r;
    jb::LogCapture log;
    auto store = jb::SqlitePrefStore::open(path);
    for (const jb::LogLine& l : log.lines())
        if (l.level == jb::LogLevel::Error) return "open: " + l.text;
    const Saved after = readSaved(*store);
    std::string bad = action.check(before, after);
    if (bad.empty() && completed) bad = action.done(before, after);
    return bad;
}

struct Tally {
    long sweeps = 0, points = 0, bad = 0, failures = 0;
};

struct Sweep {
    long frames = 0;  // in the WAL when the action began
    long writes = 0;  // the action's writes, up to the end of the close
};

// Runs action once to the end, then once killed at each of its writes, all from fill.
Sweep sweep(const Action& action, const std::string& runDir, long fill, bool verbose, Tally* t) {
    ++t->sweeps;
    Saved before;
    if (!baseline(action, runDir, fill, &before)) {
        ++t->failures;
        return {};
    }
    const RunResult full = runOnce(action, runDir, fill, 0);
    if (!full.ran || full.killed) {
        ++t->failures;
        return {};
    }
    if (verbose)
        std::fprintf(stderr, "%s (fill %ld): %ld writes, from %ld WAL frames\n",
                     action.name.c_str(), fill, full.writes, full.frames);
    if (std::string b = inspect(action, runDir, before, true); !b.empty()) {
        std::fprintf(stderr, "%s (fill %ld), completed run: %s\n", action.name.c_str(), fill,
                     b.c_str());
        ++t->bad;
    }
    for (long k = 1; k <= full.writes; ++k) {
        const RunResult r = runOnce(action, runDir, fill, k);
        if (!r.killed) {
            std::fprintf(stderr,
                         "%s (fill %ld): the run meant to die at write %ld of %ld was not "
                         "killed\n",
                         action.name.c_str(), fill, k, full.writes);
            ++t->failures;
            continue;
        }
        ++t->points;
        if (std::string b = inspect(action, runDir, before, false); !b.empty()) {
            ++t->bad;
            if (verbose || t->bad <= 3)
                std::fprintf(stderr, "%s (fill %ld), killed at write %ld of %ld: %s\n",
                             action.name.c_str(), fill, k, full.writes, b.c_str());
        }
    }
    return {full.frames, full.writes};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> fills;
    std::string only;
    std::string dir;
    bool verbose = false;
    bool checkpoints = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fill" && i + 1 < argc) {
            fills.push_back(std::atol(argv[++i]));
        } else if (a == "--fills" && i + 3 < argc) {
            const long from = std::atol(argv[i + 1]), to = std::atol(argv[i + 2]),
                       step = std::atol(argv[i + 3]);
            if (from < 0 || step < 1 || to < from) {
                std::fprintf(stderr,
                             "jb_action_crash_safety: --fills FROM TO STEP needs "
                             "0 <= FROM <= TO and STEP >= 1\n");
                return 2;
            }
            for (long f = from; f <= to; f += step) fills.push_back(f);
            i += 3;
        } else if (a == "--action" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--checkpoints") {
            checkpoints = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(
                stderr,
                "usage: jb_action_crash_safety [--checkpoints] [--fill N | --fills FROM TO "
                "STEP]... [--action NAME] [--dir DIR] [--verbose]\n");
            return 2;
        }
    }
    if (fills.empty() && !checkpoints) fills.push_back(0);
    bool ownDir = false;
    if (dir.empty()) {
        std::error_code ec;
        const fs::path base =
            access("/dev/shm", W_OK | X_OK) == 0 && fs::is_directory("/dev/shm", ec)
                ? fs::path("/dev/shm")
                : fs::temp_directory_path();
        std::string tmpl = (base / "jb-action-crash-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return 2;
        dir = tmpl;
        ownDir = true;
    }
    const std::string runDir = (fs::path(dir) / "run").string();
    installCountingVfs();
    jb::log::setStderrEnabled(false);

    const auto started = std::chrono::steady_clock::now();
    long totalPoints = 0, totalBad = 0, failures = 0;
    for (const Action& action : actions()) {
        if (!only.empty() && action.name != only) continue;
        Tally t;
        std::vector<long> todo = fills;
        if (checkpoints) {
            // The WAL is checkpointed by the commit that brings it to kAutoCheckpoint frames; one
            // filler write is one frame. These fills make that commit each of the action's own.
            const Sweep first = sweep(action, runDir, 0, verbose, &t);
            const long lo = std::max(0L, kAutoCheckpoint - first.frames - first.writes / 2 - 1);
            for (long f = lo; f <= kAutoCheckpoint - first.frames; ++f) todo.push_back(f);
        }
        for (long fill : todo) sweep(action, runDir, fill, verbose, &t);
        std::printf("action-crash-safety: %-34s %4ld kill points, %3ld bad states (%ld sweeps)\n",
                    action.name.c_str(), t.points, t.bad, t.sweeps);
        std::fflush(stdout);
        totalPoints += t.points;
        totalBad += t.bad;
        failures += t.failures;
    }
    if (ownDir) fs::remove_all(dir);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("action-crash-safety: %ld kill points, %ld bad states, %ld run failures (%.0f s)\n",
                totalPoints, totalBad, failures, secs);
    return totalBad == 0 && failures == 0 && totalPoints > 0 ? 0 : 1;
}
