#pragma once
// The level bot's decisions as a player's fingers on a touch screen. TouchPlan is a BotHands
// that applies nothing itself: it keeps what the bot wants (the joystick pushed, buttons held,
// taps) and place() says where fingers go for that on the screen of this frame, read from the
// touch-control layer (the joystick and the touch buttons) and the UI layout (widget clicks).
// Whoever has the fingers presses them: the web page publishes the plan to its browser test,
// which sends it as the browser's touch events; the desktop shell's touch test sends it as
// finger events. So the bot plays through the same touch handling a player meets.
//
// Steering: hold a finger on the joystick's centre while `stick` is set and keep it at
// centre + axes x radius (screen y points down, so the vertical axis moves it up). Holds: keep a
// finger on each point listed. Taps: each is pressed once, for a frame or two; a tap keeps its
// number, so a reader polling the plan presses only the numbers it has not pressed yet.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/bot/LevelBot.h"

namespace jb::game::bot {

struct PlannedTouches {
    /// Screen size, pixels; the points below are pixels with the origin top-left.
    Vec2 screen{0};
    /// The joystick is to be held.
    bool stick = false;
    Vec2 stickCenter{0};
    float stickRadius = 0;
    /// How far to push it, -1..1 each (x right, y up).
    Vec2 axes{0};
    /// Points to keep pressed (buttons held down).
    std::vector<Vec2> holds;
    struct Tap {
        std::uint32_t number = 0;
        Vec2 at{0};
    };
    /// The latest taps, oldest first.
    std::vector<Tap> taps;
};

class TouchPlan : public BotHands {
public:
    /// Taps kept in the plan for readers that poll it.
    static constexpr std::size_t kKeptTaps = 8;
    /// A widget tapped again within this much real time is not tapped twice.
    static constexpr double kTapSpacing = 0.5;

    explicit TouchPlan(Engine& engine) : engine_(engine) {}

    void steer(Vec2 axes) override;
    void letGo() override { stick_ = false; }
    void holdKey(Key key, bool held) override;
    void tapKey(Key key) override;
    bool click(GameObject& widget) override;

    /// Where the fingers go now.
    PlannedTouches place() const;
    /// The plan as JSON, for the web page:
    /// {"screen":[w,h],"stick":[x,y,radius,h,v] or null,"holds":[[x,y],...],"taps":[[n,x,y],...]}
    static std::string toJson(const PlannedTouches& plan);

private:
    void addTap(Vec2 at);

    Engine& engine_;
    bool stick_ = false;
    Vec2 axes_{0};
    std::vector<Key> held_;
    std::deque<PlannedTouches::Tap> taps_;
    std::uint32_t nextTap_ = 1;
    const GameObject* lastWidget_ = nullptr;
    double lastWidgetAt_ = -1e9;
};

}  // namespace jb::game::bot
