/*
 * Runs the game-over countdown as a small state machine spread over frames, and routes button
 * names to handlers. A button press only changes flags or asks for a scene; onFrame() reads
 * isOver, copies it to the app-wide state, opens the offer and steps the countdown. isRun marks
 * the offer as already opened and countDownStart marks the clock as ticking. IsRecoverHealth()
 * puts these flags and the remaining time back together, which is what allows a second game over
 * to start a full countdown.
 */
#include "game/core/Vexa_GamePlay.h"

#include <cmath>
#include <map>

#include "engine/audio/AudioSystem.h"
#include "game/core/AppState.h"
#include "game/core/SetActive.h"

namespace jb::game {

namespace {
/// Whole seconds as the countdown text shows them: rounded half away from zero, and never
/// "-0" for the last fraction below zero.
std::string wholeSeconds(float seconds) {
    // 4.5 gives "5" and 4.4 gives "4"; a countdown that ends at -0.01 gives "0".
    const long n = std::lround(seconds);
    return std::to_string(n == 0 ? 0L : n);
}
}  // namespace

void Vexa_GamePlay::onStart() {
    temCount = countDownTime;
}

void Vexa_GamePlay::onFrame() {
    bool& isGameOver = appState(engine()).globalConstant.isGameOver;
    // Overwritten on every frame, so a value written to the global flag elsewhere lasts only until
    // the next one; change isOver instead.
    isGameOver = isOver;
    if (isGameOver && !isRun) {
        isRun = true;
        setActive(watchVideoToContinue, true);
        countDownStart = true;
    }
    // The step may overshoot: 0.01 left and a 0.02 frame give -0.01, and the check below then ends
    // the countdown in that same frame.
    if (countDownStart && temCount >= 0) {
        temCount -= clock().deltaTime();
        if (Text* t = countDownTimeText.get()) t->text = wholeSeconds(temCount);
    }
    if (countDownStart && temCount <= 0) {
        countDownStart = false;
        setActive(gameoOver_P, true);
        setActive(watchVideoToContinue, false);
    }
}

void Vexa_GamePlay::IsRecoverHealth() {
    isOver = false;
    isRun = false;
    countDownStart = false;
    temCount = countDownTime;
    setActive(watchVideoToContinue, false);
}

void Vexa_GamePlay::gameplayBtnClick(const std::string& name) {
    using Action = void (Vexa_GamePlay::*)();
    // Built on the first call and shared by all instances, since it holds member pointers that are
    // applied to this. Names must match exactly, including the spelling of
    // "btnWatchVideoToCountinue".
    static const std::map<std::string, Action, std::less<>> kActions = {
        {"btnPause", &Vexa_GamePlay::btnPause},
        {"btnResume", &Vexa_GamePlay::btnResume},
        {"btnBackToMenu", &Vexa_GamePlay::btnBackToMenu},
        {"btnRestart", &Vexa_GamePlay::btnRestart},
        {"btnNextLevel", &Vexa_GamePlay::btnNextLevel},
        {"btnWatchVideoToCountinue", &Vexa_GamePlay::btnWatchVideoToCountinue},
        {"btnGameOver", &Vexa_GamePlay::btnGameOver},
    };
    auto it = kActions.find(name);
    if (it != kActions.end()) (this->*(it->second))();
}

void Vexa_GamePlay::btnPause() {
    setActive(pause_P, true);
    engine().clock().setTimeScale(0);
    // Only the master volume is silenced; the stored setting stays intact, and btnResume() reads
    // it back from there.
    if (appState(engine()).gameData.GetVolum() > 0)
        if (AudioSystem* audio = engine().extension<AudioSystem>()) audio->setMasterVolume(0);
}

void Vexa_GamePlay::btnResume() {
    setActive(pause_P, false);
    engine().clock().setTimeScale(1);
    if (AudioSystem* audio = engine().extension<AudioSystem>())
        audio->setMasterVolume(appState(engine()).gameData.GetVolum());
}

// Each handler that changes scene asks for the load last: outside a frame it happens at once.
void Vexa_GamePlay::btnBackToMenu() {
    engine().loadScene("Vexa_Menu1");
}

void Vexa_GamePlay::btnRestart() {
    engine().loadScene(engine().activeSceneIndex());
}

void Vexa_GamePlay::btnNextLevel() {
    // Set before the load so that the menu scene finds it even when the load runs immediately.
    appState(engine()).globalConstant.isNextLevelCome = true;
    engine().loadScene("Vexa_Menu");
}

void Vexa_GamePlay::btnWatchVideoToCountinue() {
    // 8 lies outside the paying slots 0 to 7, so a video finished under this value pays no coins.
    appState(engine()).globalConstant.watchVideo = 8;
}

void Vexa_GamePlay::btnGameOver() {
    isOver = true;
}

}  // namespace jb::game
