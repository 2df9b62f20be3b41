#pragma once
// Data_Jelk: the rewarded-video reward dispatch. Every rewarded path calls RewardedAdWatched()
// once per finished video; it pays by the global reward slot watchVideo: 0 adds the free-coins
// gold, 1 to 7 call the current scene's coin store's Watch<k>Success(), 8 (the in-level "watch
// video to continue" buttons) continues a lost run (GameManager::IsRecoverHealth, and the
// secondary panel's IsRecoverHealth), anything else pays nothing. The component holds no state; its
// object keeps itself alive across scene loads.

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class Data_Jelk : public Behaviour {
public:
    /// The reward slot of the in-level "watch video to continue" buttons.
    static constexpr int kContinueSlot = 8;
    static void RewardedAdWatched(Engine& engine);

    void onStart() override;

    static void describe(TypeBuilder<Data_Jelk>& t) { t.name("Data_Jelk"); }
};

}  // namespace jb::game
