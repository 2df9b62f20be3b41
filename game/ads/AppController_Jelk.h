#pragma once
// AppController_Jelk: small static screen-layout helpers that scale sizes between the device
// screen and the 1280 x 720 reference screen, and switches for groups of objects. The
// ad-showing flag it is known for lives in AdsState (adShowing).

#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class AppController_Jelk : public Behaviour {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    /// Reference width to screen pixels: pWidth * 100 / 1280 / 100 * screen width (32-bit
    /// floats, in that order); the others likewise.
    static float getMWidth(Engine& engine, float pWidth);
    static float getMHeight(Engine& engine, float pHeight);
    /// Screen pixels to reference units.
    static float getRWidth(Engine& engine, float pWidth);
    static float getRHeight(Engine& engine, float pHeight);
    /// Activates (true) or deactivates every object, in order.
    static void ButtonsOff(const std::vector<Ref<GameObject>>& objects, bool trueOrFalse);
    /// Enables or disables the collider of every object.
    static void CollidersOff(const std::vector<Ref<GameObject>>& objects, bool trueOrFalse);

    static void describe(TypeBuilder<AppController_Jelk>& t) { t.name("AppController_Jelk"); }
};

}  // namespace jb::game
