#pragma once
// The loading-screen scene loader: given a scene name, shows its own screen with a progress bar
// for a short while, then switches to that scene. Scene data may place one (with its screen and
// bar); when a scene has none, LoadingScreen::request makes a bare one that only waits.
//
// Progress counts real time, so a load asked for while the game is paused still happens.

#include <string>
#include <string_view>

#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"

namespace jb::game {

class LoadingScreen : public Behaviour {
public:
    /// Default seconds the screen shows before the switch.
    static constexpr float kDefaultDuration = 1.0f;

    /// Shown while loading (optional).
    Ref<GameObject> screen;
    /// Filled from 0 to 1 while loading (optional).
    Ref<Image> progressBar;
    /// Seconds of real time the screen shows; 0 or less switches on the next frame.
    float duration = kDefaultDuration;

    /// Starts loading sceneName: shows the screen and switches when the progress is full. An
    /// unknown scene is refused with a logged error and changes nothing. A second request
    /// replaces the first.
    void Load(std::string sceneName);
    /// True while a load is in progress.
    bool loading() const { return !target_.empty(); }
    /// 0..1 while loading.
    float progress() const { return progress_; }
    const std::string& targetScene() const { return target_; }

    void onFrame() override;

    /// Asks the active scene's loader (the first LoadingScreen, active or not) to load
    /// sceneName, making a bare one when the scene has none. False for an unknown scene.
    static bool request(Engine& engine, std::string_view sceneName);

    static void describe(TypeBuilder<LoadingScreen>& t) {
        t.name("LoadingScreen")
            .field("screen", &LoadingScreen::screen)
            .field("progressBar", &LoadingScreen::progressBar)
            .field("duration", &LoadingScreen::duration)
            .op("Load", &LoadingScreen::Load);
    }

private:
    void showProgress();

    std::string target_;
    float progress_ = 0;
};

}  // namespace jb::game
