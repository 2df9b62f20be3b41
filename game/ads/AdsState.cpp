/*
 * Keeps one AdsState per engine by looking it up before creating it.
 */
#include "game/ads/AdsState.h"

#include "engine/scene/Engine.h"

namespace jb::game {

AdsState& adsState(Engine& engine) {
    if (AdsState* s = engine.extension<AdsState>()) return *s;
    return engine.emplaceExtension<AdsState>();
}

}  // namespace jb::game
