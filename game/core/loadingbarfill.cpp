#include "game/core/loadingbarfill.h"

#include "engine/base/Log.h"

namespace jb::game {

namespace {
constexpr float kStartFill = 0.2f;
constexpr float kFillPerSecond = 0.2f;
// Summing float steps of 0.2 x dt can end a hair short of 1; that counts as full.
constexpr float kFullTolerance = 1e-5f;
}  // namespace

void loadingbarfill::onStart() {
    Image* bar = loadingbar.get();
    if (bar == nullptr) {
        log::error("loadingbarfill on " + gameObject().path() +
                   ": no loadingbar image set; the gameplay scene will not be loaded");
        return;
    }
    bar->setFillAmount(kStartFill);
}

void loadingbarfill::onFrame() {
    Image* bar = loadingbar.get();
    if (bar == nullptr) return;
    float fill = bar->fillAmount() + kFillPerSecond * clock().deltaTime();
    if (fill >= 1.0f - kFullTolerance) fill = 1.0f;
    bar->setFillAmount(fill);
    if (bar->fillAmount() == 1.0f) engine().loadScene("GamePlay");
}

}  // namespace jb::game
