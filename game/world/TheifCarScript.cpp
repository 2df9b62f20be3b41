/*
 * Keeps the car's health in its bar image alone, so without a bar a hit is just logged and health
 * reads 0.
 */
#include "game/world/TheifCarScript.h"

#include "engine/base/Log.h"

namespace jb::game {

void TheifCarScript::onStart() {
    if (GameObject* o = engine().findWithTag("GameManager")) gm = o->getComponent<GameManager>();
    if (Image* bar = TheifHealthBar.get()) bar->setFillAmount(1);
}

void TheifCarScript::DemageTheifHealth(float demage) {
    log::info("Police Car Hit Theif Car");
    if (Image* bar = TheifHealthBar.get()) bar->setFillAmount(bar->fillAmount() - demage);
}

float TheifCarScript::health() const {
    const Image* bar = TheifHealthBar.get();
    return bar != nullptr ? bar->fillAmount() : 0;
}

void TheifCarScript::timespace() {
    if (GameManager* g = gm.get()) g->FadeIn();
    // Scheduled by name, which must match the op registered in describe; it is scheduled even when
    // no GameManager was found.
    invoke("timespace2", 1.0f);
}

void TheifCarScript::timespace2() {
    if (GameManager* g = gm.get()) g->FadeOut();
}

}  // namespace jb::game
