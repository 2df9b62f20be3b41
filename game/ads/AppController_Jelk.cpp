/*
 * Scales lengths between the device screen and the reference resolution, and switches lists of
 * objects or their colliders. Each getM function and its getR counterpart undo each other, apart
 * from float rounding.
 */
#include "game/ads/AppController_Jelk.h"

#include "engine/physics/Collider.h"
#include "engine/services/Device.h"

namespace jb::game {

namespace {
// Falls back to the default size when the engine has no Device extension.
float screenWidth(Engine& e) {
    const Device* d = e.extension<Device>();
    return static_cast<float>(d != nullptr ? d->screenWidth() : Device::kDefaultScreenWidth);
}
float screenHeight(Engine& e) {
    const Device* d = e.extension<Device>();
    return static_cast<float>(d != nullptr ? d->screenHeight() : Device::kDefaultScreenHeight);
}
}  // namespace

float AppController_Jelk::getMWidth(Engine& engine, float pWidth) {
    // On a 1920 pixel wide screen, 320 becomes 320 * 100 / 1280 = 25 percent, then 25 / 100 * 1920
    // = 480.
    return pWidth * 100.0f / kReferenceWidth / 100.0f * screenWidth(engine);
}

float AppController_Jelk::getMHeight(Engine& engine, float pHeight) {
    return pHeight * 100.0f / kReferenceHeight / 100.0f * screenHeight(engine);
}

float AppController_Jelk::getRWidth(Engine& engine, float pWidth) {
    // The way back: 480 * 100 / 1920 = 25, then 25 / 100 * 1280 = 320.
    return pWidth * 100.0f / screenWidth(engine) / 100.0f * kReferenceWidth;
}

float AppController_Jelk::getRHeight(Engine& engine, float pHeight) {
    return pHeight * 100.0f / screenHeight(engine) / 100.0f * kReferenceHeight;
}

// Despite the name, true switches the objects on.
void AppController_Jelk::ButtonsOff(const std::vector<Ref<GameObject>>& objects, bool trueOrFalse) {
    for (const Ref<GameObject>& o : objects)
        if (GameObject* g = o.get()) g->setActive(trueOrFalse);
}

void AppController_Jelk::CollidersOff(const std::vector<Ref<GameObject>>& objects,
                                      bool trueOrFalse) {
    // The objects stay active; those without a collider are passed over.
    for (const Ref<GameObject>& o : objects)
        if (GameObject* g = o.get())
            if (Collider* c = g->getComponent<Collider>()) c->setEnabled(trueOrFalse);
}

}  // namespace jb::game
