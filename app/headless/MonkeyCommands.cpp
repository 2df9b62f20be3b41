/*
 * Feeds a running game seeded random input and checks a few rules after each tick, and gives
 * scripts assertions on saved data and on the audio mixer. In a random run, one object queues
 * input, the engine ticks, the state hash is folded into a digest, and a second object compares
 * the game's data with what it saw before. The first broken rule ends the loop and travels back in
 * the report, which the script command prints and turns into a failure. The assertion commands
 * turn the accessor's value into text or a number, compare it with the script's argument and
 * report a mismatch through the command context.
 */
#include "app/headless/MonkeyCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "app/headless/ScriptRunner.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldText.h"
#include "engine/services/RewardLedger.h"
#include "engine/services/SimulatedAds.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/PrefKeys.h"
#include "game/core/Vexa_GameData.h"

namespace jb::headless {

namespace {

namespace keys = game::prefkeys;

// The whole string has to be a number: "12x" fails because parsing stops before the x, and empty
// or overflowing text fails through the error code. out may already be written when the range test
// fails, so use it only after a true result.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= lo && out <= hi;
}

// Sixteen zero-padded digits plus the terminator fill the 17 bytes exactly, so digests of
// different runs have equal width.
std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Joins with commas and no spaces, so 0 and 2 become "0,2"; an empty list gives an empty string.
std::string listText(const std::vector<int>& items) {
    std::string out;
    for (int i : items) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
}

// Videos watched towards a coin-store slot (1..7), through the slot's own getter.
int watchVideo(const game::Vexa_GameData& d, int slot) {
    switch (slot) {
        case 1:
            return d.GetWatchVideo1();
        case 2:
            return d.GetWatchVideo2();
        case 3:
            return d.GetWatchVideo3();
        case 4:
            return d.GetWatchVideo4();
        case 5:
            return d.GetWatchVideo5();
        case 6:
            return d.GetWatchVideo6();
        default:
            return d.GetWatchVideo7();
    }
}

// The keys a player can reach on a keyboard or through the touch layer's emulated keys.
constexpr Key kMonkeyKeys[] = {Key::H,         Key::Space,      Key::Escape,  Key::Enter,
                               Key::W,         Key::A,          Key::S,       Key::D,
                               Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow,
                               Key::LeftShift, Key::R,          Key::P,       Key::Digit1};

// The rules every frame must keep. Unlock counts are compared with the highest value seen, so a
// drop is caught whenever it happens.
class RuleCheck {
public:
    explicit RuleCheck(game::GameApp& app) : app_(app) {
        // Takes the starting unlock counts as the baseline, so a drop in the very first frame is
        // already caught.
        read(unlockChase_, unlockEsc_);
        // A sink rather than a capture: a run of millions of frames keeps no log lines.
        sink_ = log::addSink([this](const LogLine& line) {
            if (line.level == LogLevel::Error && firstError_.empty()) firstError_ = line.text;
        });
    }
    ~RuleCheck() { log::removeSink(sink_); }
    RuleCheck(const RuleCheck&) = delete;
    RuleCheck& operator=(const RuleCheck&) = delete;

    /// The first broken rule after a frame, or empty.
    std::string check() {
        const game::Vexa_GameData& data = app_.state().gameData;
        // The rules are tested in a fixed order and the first broken one is returned, so a frame
        // that breaks two reports just the earlier test.
        if (int gold = data.GetGold(); gold < 0) return "gold is " + std::to_string(gold);
        int chase = 0, esc = 0;
        read(chase, esc);
        if (chase < unlockChase_)
            return "UnlockLevelChase fell from " + std::to_string(unlockChase_) + " to " +
                   std::to_string(chase);
        if (esc < unlockEsc_)
            return "UnlockLevelEsc fell from " + std::to_string(unlockEsc_) + " to " +
                   std::to_string(esc);
        // Reached only when neither count fell, so these assignments can raise the baselines but
        // not lower them. With counts of 3, 5 and 4 over three frames, the baseline goes to 5 and
        // the third frame reports a fall from 5 to 4.
        unlockChase_ = chase;
        unlockEsc_ = esc;
        const auto& violations = RewardLedger::of(app_.engine()).violations();
        if (violations.size() > violationsSeen_) return violations[violationsSeen_].what;
        if (!firstError_.empty()) return "error logged: " + firstError_;
        return {};
    }

private:
    // Shared by the constructor and check(), so the baseline and the later values come from the
    // same getters.
    void read(int& chase, int& esc) const {
        chase = app_.state().gameData.GetCurrentChaselevel();
        esc = app_.state().gameData.GetCurrentEscelevel();
    }

    game::GameApp& app_;
    int unlockChase_ = 0;
    int unlockEsc_ = 0;
    std::size_t violationsSeen_ = 0;
    int sink_ = 0;
    // Text of the first error logged since construction; later errors leave it alone, so the
    // report points at the earliest one.
    std::string firstError_;
};

// Turns random numbers into input calls. All draws come from one generator, so adding, removing or
// reordering a draw changes everything that follows for a given seed. It remembers which fingers
// are down so that a touch begins before it moves or ends.
class Monkey {
public:
    // Input and UiSystem must already be registered with the engine, because both pointers are
    // dereferenced here.
    Monkey(game::GameApp& app, std::uint32_t seed)
        : engine_(app.engine()),
          input_(*engine_.extension<Input>()),
          ui_(*engine_.extension<UiSystem>()),
          rng_(seed) {}

    /// Queues this frame's input (zero to three events).
    void drive(MonkeyReport& report) {
        const int events = pick(4);
        for (int i = 0; i < events; ++i) {
            event(report);
            // Counts rolls rather than effects: a roll that finds no widget to click, or meets an
            // ad that can't be closed yet, still adds one.
            ++report.events;
        }
    }

    /// Lifts every finger, lets go of the axes and keys.
    void release() {
        // The down_ flags stay set here, so a caller that goes on sending input must clear them
        // itself, as the scene change does.
        for (int id = 0; id < kFingers; ++id)
            if (down_[id]) input_.touchCancel(id);
        input_.clearAxis("Horizontal");
        input_.clearAxis("Vertical");
        // Pressed keys aren't tracked, so all the keys that event() can press are released, held
        // or not.
        for (Key k : kMonkeyKeys) input_.releaseKey(k);
    }

private:
    static constexpr int kFingers = 3;

    // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined; callers
    // with a list check that it isn't empty first.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    float unit() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
    Vec2 anywhere() {
        const Vec2 s = input_.screenSize();
        // Braces evaluate their items left to right, so x takes its random draw before y in any
        // build.
        return {unit() * s.x, unit() * s.y};
    }

    /// True while a full-screen ad is on screen; a tap then presses its close or skip button
    /// once that is shown.
    bool adOnScreen(MonkeyReport& report) {
        SimulatedAds* ads = engine_.extension<SimulatedAds>();
        if (ads == nullptr || !ads->current()) return false;
        // An ad that can't be closed yet still makes the function return true, so the roll is used
        // up without reaching the UI beneath.
        if (ads->canClose() && ads->closeCurrent()) ++report.clicks;
        return true;
    }

    void event(MonkeyReport& report) {
        // Out of 1000 rolls, 300 go to fingers, 250 to the joystick, 200 to keys, 200 to widgets,
        // 48 to taps anywhere and 2 to scene changes. While an ad is showing, it takes the 248
        // rolls from 750 to 997.
        const int roll = pick(1000);
        if (roll < 300) {  // a finger: down, moving, up
            const int id = pick(kFingers);
            // A lifted finger goes down; one that is down moves two times in three and otherwise
            // lifts.
            if (!down_[id]) {
                input_.touchBegin(id, at_[id] = anywhere());
                down_[id] = true;
            } else if (pick(3) != 0) {
                // One draw per statement: the order of a call's arguments differs between
                // compilers, and the run must repeat in every build.
                const float dx = unit() - 0.5f;
                const float dy = unit() - 0.5f;
                // Each axis shifts by at most 60, half of 120. The position isn't clamped, so a
                // finger can wander off the screen.
                at_[id] += Vec2(dx, dy) * 120.0f;
                input_.touchMove(id, at_[id]);
            } else {
                input_.touchEnd(id, at_[id]);
                down_[id] = false;
            }
        } else if (roll < 550) {  // the joystick
            const char* axis = pick(2) == 0 ? "Horizontal" : "Vertical";
            // One roll in eight clears the axis; the others set a value from -1 up to 1.
            if (pick(8) == 0)
                input_.clearAxis(axis);
            else
                input_.setAxis(axis, unit() * 2 - 1);
        } else if (roll < 750) {  // keys
            const Key k = kMonkeyKeys[pick(static_cast<int>(std::size(kMonkeyKeys)))];
            switch (pick(3)) {
                case 0:
                    input_.tapKey(k);
                    break;
                case 1:
                    input_.pressKey(k);
                    break;
                default:
                    input_.releaseKey(k);
            }
        } else if (roll < 998 && adOnScreen(report)) {
            // A full-screen ad covers the screen: a finger can only reach its close button.
        } else if (roll < 950) {  // a widget that would take a finger's click now
            std::vector<Vec2> targets;
            engine_.forEachObject([&](GameObject& o) {
                Selectable* s = o.getComponent<Selectable>();
                if (s == nullptr || !s->isInteractable()) return;
                const std::optional<Rect> r = ui_.screenRect(o);
                // The hit test at the centre must find this same widget, so one covered by another
                // is left out and the click lands on what was chosen.
                if (r && ui_.hitTest(r->center()) == s) targets.push_back(r->center());
            });
            if (!targets.empty())
                report.clicks +=
                    ui_.click(
                        targets[static_cast<std::size_t>(pick(static_cast<int>(targets.size())))])
                        ? 1
                        : 0;
        } else if (roll < 998) {  // a tap anywhere on the UI
            report.clicks += ui_.click(anywhere()) ? 1 : 0;
        } else {  // a scene change
            const int count = static_cast<int>(engine_.buildList().size());
            if (count > 0) {
                // Input is let go before the new scene loads, and the flags are cleared
                // afterwards; otherwise the next finger roll could move or end a touch that was
                // already cancelled.
                release();
                std::fill(std::begin(down_), std::end(down_), false);
                engine_.loadScene(pick(count));
                ++report.sceneChanges;
            }
        }
    }

    Engine& engine_;
    Input& input_;
    UiSystem& ui_;
    std::mt19937 rng_;
    bool down_[kFingers] = {};
    // Last position sent for each finger, meaningful while its down_ flag is set; moves add to it
    // and the lift reuses it.
    Vec2 at_[kFingers] = {};
};

}  // namespace

MonkeyReport runMonkey(game::GameApp& app, std::uint32_t seed, long frames, float frameLength,
                       const std::function<void(long)>& afterFrame, long events) {
    MonkeyReport report;
    // Built before the app starts, so an error logged during start-up is picked up by the first
    // frame's check.
    RuleCheck rules(app);
    Monkey monkey(app, seed);
    Engine& engine = app.engine();
    // A game already in a scene carries on from there, so the digest depends on the starting state
    // as well as the seed.
    if (engine.activeSceneIndex() < 0) app.start();
    // FNV-1a over the frames' state hashes.
    report.digest = 1469598103934665603ull;
    for (long f = 0; frames < 0 || f < frames; ++f) {
        // Tested between frames, so a run can overshoot: with a limit of 10 and 9 events done, a
        // frame that adds 3 ends the run at 12.
        if (events >= 0 && report.events >= events) break;
        monkey.drive(report);
        engine.tick(frameLength);
        ++report.frames;
        // Runs ahead of the hash and the check, so a change it makes to the game can show up in
        // both.
        if (afterFrame) afterFrame(report.frames);
        const std::uint64_t h = engine.stateHash();
        // Takes the lowest byte first by shifting, which keeps the digest independent of the
        // machine's byte order.
        for (int b = 0; b < 8; ++b) {
            report.digest ^= (h >> (8 * b)) & 0xFF;
            report.digest *= 1099511628211ull;
        }
        if (std::string broken = rules.check(); !broken.empty()) {
            report.broken = "frame " + std::to_string(f + 1) + ": " + broken;
            break;
        }
    }
    // Reached on each way out of the loop, so held keys and fingers don't leak into the script's
    // next commands.
    monkey.release();
    return report;
}

// The commands keep references to app and runner, so both must outlive any script run that uses
// them.
void addReliabilityCommands(ScriptRunner& runner, game::GameApp& app) {
    addSoakCommand(runner, app);
    runner.addCommand(
        "monkey",
        {"monkey SEED N [frames|events]",
         "random touches, joystick, keys, clicks and scene changes for N frames (or events); "
         "fails on a broken rule (negative gold, an unlock count falling, a video paid twice, an "
         "error logged)",
         2, 3, false, [&app, &runner](CommandContext& ctx) {
             long long seed = 0, n = 0;
             // The upper bound makes the later cast to 32 bits lossless, so two different SEED
             // values can't name the same run.
             if (!parseInt(ctx.args[0], 0, UINT32_MAX, seed))
                 return ctx.fail("SEED must be 0..4294967295");
             if (!parseInt(ctx.args[1], 0, 1'000'000'000, n))
                 return ctx.fail("N must be 0..1000000000");
             const bool events = ctx.args.size() == 3 && ctx.args[2] == "events";
             if (ctx.args.size() == 3 && !events && ctx.args[2] != "frames")
                 return ctx.fail("expected frames or events after N");
             // One limit is active and the other is -1: "monkey 7 500 events" passes -1 frames and
             // 500 events, while "monkey 7 500" passes 500 frames and -1 events.
             const MonkeyReport r = runMonkey(
                 app, static_cast<std::uint32_t>(seed), events ? -1 : static_cast<long>(n),
                 runner.frameLength(), {}, events ? static_cast<long>(n) : -1);
             // Printed before the failure is raised, so a broken run still shows its counts and
             // digest.
             ctx.out << "monkey seed " << seed << ": " << r.frames << " frames, " << r.events
                     << " events, " << r.clicks << " clicks, " << r.sceneChanges
                     << " scene changes, " << (r.broken.empty() ? 0 : 1) << " rule breaks, digest "
                     << hex(r.digest) << "\n";
             if (!r.broken.empty()) ctx.fail("monkey seed " + ctx.args[0] + ", " + r.broken);
         }});

    // Typed reads: the value as the game's accessor returns it (defaults included), not as the
    // store holds it.
    runner.addCommand(
        "expect-data",
        {"expect-data KEY VALUE",
         "assert a saved value read through the game's accessor (Gold, coins, currentGun, "
         "UnlockLevelChase, UnlockLevelEsc, mode, healthKit, garnade, GetWatchVideo1..7, "
         "GraphicSetting, SoundVolume, PurchasedItem as 0,2)",
         2, 2, false, [&app](CommandContext& ctx) {
             const game::Vexa_GameData& d = app.state().gameData;
             const std::string& key = ctx.args[0];
             // Values are compared as text, so 5 doesn't match an expected "05", and the volume
             // must be written the way floatToText writes it.
             std::string got;
             if (key == keys::kGold)
                 got = std::to_string(d.GetGold());
             else if (key == keys::kCoins)
                 got = std::to_string(d.GetCoins());
             else if (key == keys::kCurrentGun)
                 got = std::to_string(d.GetCurrentGunIndex());
             else if (key == keys::kUnlockLevelChase)
                 got = std::to_string(d.GetCurrentChaselevel());
             else if (key == keys::kUnlockLevelEsc)
                 got = std::to_string(d.GetCurrentEscelevel());
             else if (key == keys::kMode)
                 got = std::to_string(d.GetCurrentMode());
             else if (key == keys::kHealthKit)
                 got = std::to_string(d.GetHealthKit());
             else if (key == keys::kGarnade)
                 got = std::to_string(d.GetGarnade());
             else if (key == keys::kGraphicSetting)
                 got = std::to_string(d.GetGraphicLevel());
             else if (key == keys::kSoundVolume)
                 got = floatToText(d.GetVolum());
             else if (key == keys::kPurchasedItem)
                 got = listText(d.GetPurchaseItemList());
             else {
                 // The key table counts from 0 and the slots from 1, so index 0 reads slot 1. A
                 // number's text is not empty, so the loop ends at the first match and an empty
                 // result means an unknown key.
                 for (int slot = 0; slot < 7 && got.empty(); ++slot)
                     if (key == keys::kWatchVideo[slot])
                         got = std::to_string(watchVideo(d, slot + 1));
                 if (got.empty()) return ctx.fail("no typed accessor for saved key " + key);
             }
             if (got != ctx.args[1])
                 ctx.fail("data " + key + " is " + got + ", expected " + ctx.args[1]);
         }});
    runner.addCommand("expect-owned",
                      {"expect-owned LIST", "assert the owned creatures in order (e.g. 0,2)", 1, 1,
                       false, [&app](CommandContext& ctx) {
                           // The comparison is on text, so order and spacing count: creatures 0
                           // and 2 match "0,2" but neither "2,0" nor "0, 2".
                           const std::string got =
                               listText(app.state().gameData.GetPurchaseItemList());
                           if (got != ctx.args[0])
                               ctx.fail("owned creatures are " + (got.empty() ? "none" : got) +
                                        ", expected " + ctx.args[0]);
                       }});
    runner.addCommand(
        "expect-claimed",
        {"expect-claimed true|false NAME",
         "assert an achievement's reward claim flag (saved as \"is\" + NAME)", 2, 2, true,
         [&app](CommandContext& ctx) {
             // Rejects other words up front; otherwise a misspelt "true" would be taken as false
             // by the comparison below.
             if (ctx.args[0] != "true" && ctx.args[0] != "false")
                 return ctx.fail("expected true or false");
             const bool got = app.state().gameData.GetAchievemenClaim(
                 std::string(keys::kAchievementClaimPrefix) + ctx.args[1]);
             if (got != (ctx.args[0] == "true"))
                 ctx.fail("claim of \"" + ctx.args[1] + "\" is " + (got ? "true" : "false"));
         }});
    runner.addCommand(
        "expect-audio-volume",
        {"expect-audio-volume V [TOLERANCE]", "assert the mixer's master volume (default 0.001)", 1,
         2, false, [&app](CommandContext& ctx) {
             float want = 0, tol = 0.001f;
             std::istringstream a(ctx.args[0]);
             // The end-of-input test refuses trailing characters, so "0.5x" is an error rather
             // than 0.5.
             if (!(a >> want) || !a.eof()) return ctx.fail("V must be a number");
             if (ctx.args.size() == 2) {
                 std::istringstream t(ctx.args[1]);
                 if (!(t >> tol) || !t.eof()) return ctx.fail("TOLERANCE must be a number");
             }
             const AudioSystem* audio = app.engine().extension<AudioSystem>();
             if (audio == nullptr) return ctx.fail("no audio system");
             const float got = audio->masterVolume();
             // Written as a negated "within tolerance" so that a NaN volume fails too; a plain
             // "greater than" test would let it pass.
             if (!(std::abs(got - want) <= tol))
                 ctx.fail("master volume is " + floatToText(got) + ", expected " + ctx.args[0]);
         }});
    runner.addCommand("expect-audio-paused",
                      {"expect-audio-paused true|false", "assert the mixer's global pause", 1, 1,
                       false, [&app](CommandContext& ctx) {
                           if (ctx.args[0] != "true" && ctx.args[0] != "false")
                               return ctx.fail("expected true or false");
                           const AudioSystem* audio = app.engine().extension<AudioSystem>();
                           // A missing mixer is a failure of its own, so expecting false can't
                           // pass just because there is no audio.
                           if (audio == nullptr) return ctx.fail("no audio system");
                           const bool got = audio->paused();
                           if (got != (ctx.args[0] == "true"))
                               ctx.fail(std::string("audio paused is ") + (got ? "true" : "false"));
                       }});
}

}  // namespace jb::headless
