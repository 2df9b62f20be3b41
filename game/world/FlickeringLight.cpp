/*
 * Looks the flare up once at start and, if there is one, leaves an endless routine toggling it.
 */
#include "game/world/FlickeringLight.h"

#include "engine/base/Log.h"

namespace jb::game {

void FlickeringLight::onStart() {
    flare_ = gameObject().getComponent<LensFlare>();
    if (flare_.isNull()) {
        log::error("FlickeringLight on " + gameObject().name() + ": no lens flare");
        return;
    }
    startRoutine(blink());
}

Routine FlickeringLight::blink() {
    for (;;) {
        co_await wait(kBlinkSeconds);
        // Resolved again after each wait, so a flare that has gone is skipped.
        if (LensFlare* f = flare_.get()) f->setEnabled(!f->enabled());
    }
}

}  // namespace jb::game
