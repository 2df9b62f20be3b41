/*
 * Puts a timed wait in front of a scene switch. A request records the target and resets the
 * progress, each frame adds real time to it, and the switch comes at 1. A non-empty target is what
 * marks a load as pending.
 */
#include "game/core/LoadingScreen.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace jb::game {

void LoadingScreen::Load(std::string sceneName) {
    if (engine().sceneIndex(sceneName) < 0) {
        log::error("LoadingScreen: no scene named " + sceneName);
        return;
    }
    target_ = std::move(sceneName);
    progress_ = 0;
    gameObject().setActive(true);
    if (GameObject* s = screen.get()) s->setActive(true);
    showProgress();
    if (!isActiveAndEnabled()) {
        // Under an inactive parent the screen cannot run; switch without it.
        log::warning("LoadingScreen: inactive, loading " + target_ + " at once");
        const std::string name = std::move(target_);
        target_.clear();
        engine().loadScene(name);  // may free this loader with its scene
    }
}

void LoadingScreen::onFrame() {
    if (target_.empty()) return;
    // With a duration of 2, a frame of 0.5 s adds 0.25. A duration of 0 or less jumps to 1 and
    // avoids the division.
    progress_ =
        duration > 0 ? std::min(1.0f, progress_ + clock().unscaledDeltaTime() / duration) : 1.0f;
    showProgress();
    if (progress_ >= 1.0f) {
        // The name moves to a local because members may be gone once loadScene runs. The explicit
        // clear matters, as a moved-from string need not be empty.
        const std::string name = std::move(target_);
        target_.clear();
        engine().loadScene(name);
    }
}

void LoadingScreen::showProgress() {
    if (Image* bar = progressBar.get()) bar->setFillAmount(progress_);
}

bool LoadingScreen::request(Engine& engine, std::string_view sceneName) {
    if (engine.sceneIndex(sceneName) < 0) {
        log::error("LoadingScreen: no scene named " + std::string(sceneName));
        return false;
    }
    LoadingScreen* loader = engine.findObjectOfType<LoadingScreen>(true);
    if (loader == nullptr)
        loader = &engine.createObject("LoadingScreen").addComponent<LoadingScreen>();
    loader->Load(std::string(sceneName));
    return true;
}

}  // namespace jb::game
