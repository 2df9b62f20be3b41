#pragma once
// Bot hands that check every press before passing it on to the input layer: a key the bot taps
// or holds down must press an on-screen control shown at that moment (a touch button emulating
// that key that reports), and a widget it clicks must be shown. Presses of anything else are
// recorded in `unshown`.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/bot/LevelBot.h"

namespace jb::game::testing {

class ShownControlsHands : public bot::BotHands {
public:
    explicit ShownControlsHands(Engine& engine)
        : engine_(engine), inner_(bot::inputHands(engine)) {}

    /// What was pressed while not shown: key names and widget paths.
    std::vector<std::string> unshown;
    /// Presses checked (shown or not).
    int presses = 0;

    void steer(Vec2 axes) override { inner_->steer(axes); }
    void letGo() override { inner_->letGo(); }
    void holdKey(Key key, bool held) override {
        if (held) check(key);
        inner_->holdKey(key, held);
    }
    void tapKey(Key key) override {
        check(key);
        inner_->tapKey(key);
    }
    bool click(GameObject& widget) override {
        ++presses;
        if (!widget.activeInHierarchy()) unshown.push_back(widget.path());
        return inner_->click(widget);
    }

private:
    void check(Key key) {
        ++presses;
        const Input* in = engine_.extension<Input>();
        if (in != nullptr)
            for (TouchZone* z : in->touchZones())
                if (const auto* b = dynamic_cast<const TouchButton*>(z);
                    b != nullptr && b->emulatedKey() == key && b->reporting())
                    return;
        unshown.push_back(std::string("key ") + keyName(key));
    }

    Engine& engine_;
    std::unique_ptr<bot::BotHands> inner_;
};

}  // namespace jb::game::testing
