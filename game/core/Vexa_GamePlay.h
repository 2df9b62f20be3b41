#pragma once
// Vexa_GamePlay: a secondary in-level panel controller beside the level controller. It has its
// own button handler (pause, resume, back to menu, restart, next level, the watch-video offer,
// game over) and, after a game over is requested, shows the offer to watch a video to continue
// while a countdown of game time runs; when it runs out the game-over panel is shown.
//
// Its pause always stops time and leaves the touch controls alone; its back-to-menu resets
// neither the time scale nor the audio pause (the level controller's handler does both).

#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

namespace jb::game {

class Vexa_GamePlay : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------------

    Ref<GameObject> gameoOver_P;
    Ref<GameObject> pause_P;
    /// The offer to watch a video to continue, shown while the countdown runs.
    Ref<GameObject> watchVideoToContinue;
    /// Shows the remaining countdown seconds, rounded to a whole number.
    Ref<Text> countDownTimeText;
    /// Length of the countdown in seconds of game time.
    float countDownTime = 5.0f;

    // --- Run state -------------------------------------------------------------------------------

    /// A game over was requested ("btnGameOver").
    bool isOver = false;
    /// Remaining countdown seconds.
    float temCount = 0;
    /// The offer has been shown for the current game over.
    bool isRun = false;
    /// The countdown is running.
    bool countDownStart = false;

    void onStart() override;
    void onFrame() override;

    /// The panel's button handler; names outside its table do nothing.
    void gameplayBtnClick(const std::string& name);
    /// Cancels a game over: back to playing, countdown reset, offer hidden.
    void IsRecoverHealth();

    static void describe(TypeBuilder<Vexa_GamePlay>& t) {
        t.name("Vexa_GamePlay")
            .field("gameoOver_P", &Vexa_GamePlay::gameoOver_P)
            .field("pause_P", &Vexa_GamePlay::pause_P)
            .field("watchVideoToContinue", &Vexa_GamePlay::watchVideoToContinue)
            .field("countDownTimeText", &Vexa_GamePlay::countDownTimeText)
            .field("countDownTime", &Vexa_GamePlay::countDownTime)
            .field("isOver", &Vexa_GamePlay::isOver)
            .field("temCount", &Vexa_GamePlay::temCount)
            .field("isRun", &Vexa_GamePlay::isRun)
            .field("countDownStart", &Vexa_GamePlay::countDownStart)
            .op("gameplayBtnClick", &Vexa_GamePlay::gameplayBtnClick)
            .op("IsRecoverHealth", &Vexa_GamePlay::IsRecoverHealth);
    }

private:
    void btnPause();
    void btnResume();
    void btnBackToMenu();
    void btnRestart();
    void btnNextLevel();
    void btnWatchVideoToCountinue();
    void btnGameOver();
};

}  // namespace jb::game
