#include "game/menus/Data_Jelk.h"

#include "engine/services/RewardLedger.h"

#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/core/Vexa_GamePlay.h"
#include "game/menus/Vexa_InAppStore.h"

namespace jb::game {

void Data_Jelk::RewardedAdWatched(Engine& engine) {
    // Every path calls this once per finished video: the ledger pairs it with the network's
    // latest finished video, so a second payment for one video shows up there.
    RewardLedger& ledger = RewardLedger::of(engine);
    ledger.rewardPaid(ledger.finished());
    AppState& app = appState(engine);
    // Whatever the reward writes reaches the disk as one.
    PrefTransaction reward(app.gameData.store());
    Vexa_InAppStore* store = engine.findObjectOfType<Vexa_InAppStore>();
    const int slot = app.globalConstant.watchVideo;
    if (slot == 0) {
        app.gameData.SetGold(
            saturatingAdd(app.gameData.GetGold(), Vexa_InAppStore::kFreeCoinsGold));
        if (store != nullptr && store->money.get() != nullptr)
            store->money->text = std::to_string(app.gameData.GetGold());
    } else if (slot >= 1 && slot <= Vexa_InAppStore::kSlots && store != nullptr) {
        store->watchSuccess(slot);
    } else if (slot == kContinueSlot) {
        // "Watch video to continue": the lost run goes on.
        if (GameManager* gm = GameManager::instance(engine)) gm->IsRecoverHealth();
        if (Vexa_GamePlay* panel = engine.findObjectOfType<Vexa_GamePlay>())
            panel->IsRecoverHealth();
    }
}

void Data_Jelk::onStart() {
    engine().keepAcrossLoads(gameObject());
}

}  // namespace jb::game
