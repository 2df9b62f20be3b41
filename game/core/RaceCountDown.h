#pragma once
// RaceCountDown: three-two-one-go. When its object starts it shows text3, text2, text1 and Go
// one after the other, one second of game time each, and hides Go at the end. It logs
// "Counter is====" followed by `countdown` on its first frame and whenever `countdown` changes
// (not every frame: a line per frame buries the log).
//
// The countdown holds the run: `onBegin` runs when the object is first enabled (at once, in the
// click that shows it, so nothing gets a frame to move), `onGo` when Go is shown. The gameplay
// scene binds them to the level controller's HoldRun / ReleaseRun and to the activation of the
// set piece's moving actors.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Binding.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class RaceCountDown : public Behaviour {
public:
    Ref<GameObject> text3;
    Ref<GameObject> text2;
    Ref<GameObject> text1;
    Ref<GameObject> Go;
    /// Only logged.
    std::string countdown;
    /// Calls run when the countdown begins (once) and when Go is shown.
    std::vector<Binding> onBegin;
    std::vector<Binding> onGo;

    void onEnable() override;
    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<RaceCountDown>& t) {
        t.name("RaceCountDown")
            .field("text3", &RaceCountDown::text3)
            .field("text2", &RaceCountDown::text2)
            .field("text1", &RaceCountDown::text1)
            .field("Go", &RaceCountDown::Go)
            .field("countdown", &RaceCountDown::countdown)
            .field("onBegin", &RaceCountDown::onBegin)
            .field("onGo", &RaceCountDown::onGo);
    }

private:
    Routine sequence();
    bool begun_ = false;
    std::optional<std::string> logged_;
};

}  // namespace jb::game
