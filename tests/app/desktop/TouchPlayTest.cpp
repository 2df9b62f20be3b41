// Playing by touch through the desktop shell's input handling: SDL finger events, as a phone's
// browser or touch screen sends them, reach the game's joystick, touch buttons and widgets. A
// finger player presses what the level bot's touch plan asks for, and level 0 is won that way
// on a phone-shaped screen; a thumb holding the joystick leaves the other thumb free for the
// widgets.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/desktop/InputBackend.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/bot/TouchPlan.h"
#include "game/core/GameManager.h"

namespace jb::desktop {
namespace {

// A phone in landscape, in drawable pixels.
constexpr Vec2 kScreen{1688, 780};

class Fingers {
public:
    explicit Fingers(InputBackend& backend) : backend_(backend) {}

    void down(SDL_FingerID f, Vec2 p) { send(SDL_FINGERDOWN, f, p); }
    void move(SDL_FingerID f, Vec2 p) { send(SDL_FINGERMOTION, f, p); }
    void up(SDL_FingerID f, Vec2 p) { send(SDL_FINGERUP, f, p); }

private:
    void send(Uint32 type, SDL_FingerID f, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = f;
        e.tfinger.x = p.x / kScreen.x;
        e.tfinger.y = p.y / kScreen.y;
        e.tfinger.pressure = 1;
        backend_.handle(e, {1, 1}, kScreen, false, false);
    }
    InputBackend& backend_;
};

// Presses what a touch plan asks for, a step per frame, as a player's fingers (and the
// browser test's touch events) do: the joystick finger lands on its centre and then slides to
// the push; each tap is a finger down for one frame and up the next; holds stay down.
class PlanPlayer {
public:
    explicit PlanPlayer(Fingers& fingers) : fingers_(fingers) {}

    void frame(const game::bot::PlannedTouches& plan) {
        for (auto& [f, at] : lifting_) fingers_.up(f, at);
        lifting_.clear();
        if (plan.stick) {
            const Vec2 to =
                plan.stickCenter + Vec2(plan.axes.x, -plan.axes.y) * plan.stickRadius * 0.95f;
            if (!stickDown_)
                fingers_.down(kStick, plan.stickCenter);
            else
                fingers_.move(kStick, to);
            stickDown_ = true;
            stickAt_ = to;
        } else if (stickDown_) {
            fingers_.up(kStick, stickAt_);
            stickDown_ = false;
        }
        for (const auto& t : plan.taps) {
            if (t.number <= lastTap_) continue;
            lastTap_ = t.number;
            const SDL_FingerID f = kTapBase + t.number;
            fingers_.down(f, t.at);
            lifting_[f] = t.at;
            ++taps;
        }
        std::set<std::pair<float, float>> want;
        for (Vec2 h : plan.holds) want.insert({h.x, h.y});
        for (auto it = held_.begin(); it != held_.end();)
            if (!want.count(it->first)) {
                fingers_.up(it->second, {it->first.first, it->first.second});
                it = held_.erase(it);
            } else {
                ++it;
            }
        for (const auto& p : want)
            if (!held_.count(p)) {
                held_[p] = kHoldBase + nextHold_++;
                fingers_.down(held_[p], {p.first, p.second});
            }
    }

    int taps = 0;

private:
    static constexpr SDL_FingerID kStick = 1, kHoldBase = 100, kTapBase = 1000;
    Fingers& fingers_;
    bool stickDown_ = false;
    Vec2 stickAt_{0};
    std::uint32_t lastTap_ = 0;
    std::map<SDL_FingerID, Vec2> lifting_;
    std::map<std::pair<float, float>, SDL_FingerID> held_;
    SDL_FingerID nextHold_ = 0;
};

struct TouchApp {
    game::GameApp app{game::AppOptions::throwaway()};
    Input& input = *app.engine().extension<Input>();
    UiSystem& ui = *app.engine().extension<UiSystem>();
    InputBackend backend{input, ui};
    Fingers fingers{backend};

    TouchApp() {
        input.setScreenSize(kScreen);
        ui.setScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    }
};

TEST(TouchPlay, LevelZeroIsWonThroughFingersOnThePhoneScreen) {
    log::setStderrEnabled(false);
    TouchApp t;
    t.app.state().globalConstant.selectedlevel = 0;
    ASSERT_TRUE(game::bot::loadGameplayWith(t.app, ""));
    game::bot::TouchPlan plan(t.app.engine());
    game::bot::BotOptions o;
    game::bot::LevelBot bot(t.app.engine(), o, &plan);
    PlanPlayer player(t.fingers);
    int sticks = 0;
    bool won = false;
    for (int frame = 0; frame < 30 * 240 && !won; ++frame) {
        game::GameManager* gm = game::GameManager::instance(t.app.engine());
        ASSERT_NE(gm, nullptr);
        ASSERT_FALSE(gm->levelfail_panel->activeInHierarchy()) << "lost at frame " << frame;
        won = gm->levelcomplete_panel->activeInHierarchy();
        bot.drive();
        const game::bot::PlannedTouches p = plan.place();
        sticks += p.stick;
        player.frame(p);
        t.app.engine().tick(1.0f / 30.0f);
    }
    EXPECT_TRUE(won) << "level 0 not won in 240 s of game time";
    // The objective panel's button and the run button were tapped, and the joystick held.
    EXPECT_GE(player.taps, 2);
    EXPECT_GT(sticks, 30);
    EXPECT_GT(t.app.state().gameData.GetGold(), 500);
}

TEST(TouchPlay, ASecondFingerPressesWidgetsWhileTheFirstHoldsTheJoystick) {
    log::setStderrEnabled(false);
    TouchApp t;
    t.app.state().globalConstant.selectedlevel = 0;
    ASSERT_TRUE(game::bot::loadGameplayWith(t.app, ""));
    Engine& engine = t.app.engine();
    game::GameManager* gm = game::GameManager::instance(engine);
    ASSERT_NE(gm, nullptr);
    engine.tick(1.0f / 30.0f);
    // The objective panel's OK: where is it?
    GameObject* ok = nullptr;
    for (Button* b : gm->ObjectivePanel->getComponentsInChildren<Button>())
        if (b->gameObject().activeInHierarchy()) ok = &b->gameObject();
    ASSERT_NE(ok, nullptr);
    const Vec2 okAt = t.ui.screenRect(*ok)->center();
    // A finger resting on open ground (the joystick's side of the screen), then a second one
    // taps OK: the panel closes.
    t.fingers.down(1, {kScreen.x * 0.12f, kScreen.y * 0.8f});
    engine.tick(1.0f / 30.0f);
    t.fingers.down(2, okAt);
    engine.tick(1.0f / 30.0f);
    t.fingers.up(2, okAt);
    engine.tick(1.0f / 30.0f);
    EXPECT_FALSE(gm->ObjectivePanel->activeInHierarchy());
    t.fingers.up(1, {kScreen.x * 0.12f, kScreen.y * 0.8f});
}

}  // namespace
}  // namespace jb::desktop
