/*
 * Runs the coin store: buttons reach it by name or number, videos earn gold, and coins buy items.
 * A video button stores its reward slot in globalConstant.watchVideo and calls ShowRewardedAd; a
 * finished Unity video comes back through handleShowResult to Data_Jelk, which reads that slot
 * and, for 1 to 7, calls watchSuccess here. Coins and gold live in the saved game data, not in the
 * component, and onFrame redraws both balances from there.
 */
#include "game/menus/Vexa_InAppStore.h"

#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "game/core/AppState.h"
#include "game/core/ClickSound.h"
#include "game/core/Measures.h"
#include "game/core/SetActive.h"
#include "game/menus/Data_Jelk.h"

namespace jb::game {

namespace {

using Getter = int (Vexa_GameData::*)() const;
using Setter = void (Vexa_GameData::*)(int);
// Slot k sits at element k - 1. Both tables must keep the same order, or a slot would read one
// counter and write another.
constexpr Getter kGetters[Vexa_InAppStore::kSlots] = {
    &Vexa_GameData::GetWatchVideo1, &Vexa_GameData::GetWatchVideo2, &Vexa_GameData::GetWatchVideo3,
    &Vexa_GameData::GetWatchVideo4, &Vexa_GameData::GetWatchVideo5, &Vexa_GameData::GetWatchVideo6,
    &Vexa_GameData::GetWatchVideo7};
constexpr Setter kSetters[Vexa_InAppStore::kSlots] = {
    &Vexa_GameData::SetWatchVideo1, &Vexa_GameData::SetWatchVideo2, &Vexa_GameData::SetWatchVideo3,
    &Vexa_GameData::SetWatchVideo4, &Vexa_GameData::SetWatchVideo5, &Vexa_GameData::SetWatchVideo6,
    &Vexa_GameData::SetWatchVideo7};

// A list shorter than expected and an entry left unset both give null, so scene lists may be
// partly filled and callers need one test.
template <class T>
T* at(const std::vector<Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

void setText(Text* t, const std::string& value) {
    if (t != nullptr) t->text = value;
}

}  // namespace

// There is no range check: slot must be 1 to kSlots. The loops in onStart and the guard in
// watchSuccess keep to that.
int getWatchVideo(Engine& engine, int slot) {
    return (appState(engine).gameData.*kGetters[slot - 1])();
}

void setWatchVideo(Engine& engine, int slot, int value) {
    (appState(engine).gameData.*kSetters[slot - 1])(value);
}

void Vexa_InAppStore::onEnable() {
    setActive(ItemScrollView, false);
    setActive(FreeCoinsScrollView, true);
    selectTab(0);
}

// Writes the slot and item labels once; later only the counters are rewritten, one at a time, by
// watchSuccess. Missing labels are skipped.
void Vexa_InAppStore::onStart() {
    Vexa_GameData& data = appState(engine()).gameData;
    if (!isItemStoreUse) setActive(btnItemStore, false);
    for (int k = 1; k <= kSlots; ++k)
        setText(at(watchvideoCount, k - 1), std::to_string(getWatchVideo(engine(), k)));
    setText(money.get(), std::to_string(data.GetCoins()));
    for (int k = 1; k <= kSlots; ++k)
        if (static_cast<std::size_t>(k - 1) < numberOfvideo.size())
            setText(at(TotalWatchVideoText, k - 1), std::to_string(numberOfvideo[k - 1]));
    for (std::size_t i = 0; i < reward.size(); ++i)
        setText(at(rewardText, i), "$" + std::to_string(reward[i]));
    for (const Ref<Items>& ref : ItemStore) {
        if (Items* item = ref.get()) {
            setText(item->priceItemText.get(), std::to_string(item->priceItem));
            setText(item->rewardItemText.get(), std::to_string(item->rewardItem));
        }
    }
    soundmanager = findClickSound(engine());
}

void Vexa_InAppStore::onFrame() {
    Vexa_GameData& data = appState(engine()).gameData;
    setText(money.get(), std::to_string(data.GetCoins()));
    setText(gold.get(), std::to_string(data.GetGold()));
}

// Names must match exactly, "watc1" included; a name not listed does nothing.
void Vexa_InAppStore::BtnClick(const std::string& name) {
    Vexa_GlobalConstant& global = appState(engine()).globalConstant;
    if (name == "FreeCoins") {
        setActive(FreeCoinsScrollView, true);
        setActive(ItemScrollView, false);
        selectTab(2);
        playClick(soundmanager);
    } else if (name == "Items") {
        setActive(ItemScrollView, true);
        setActive(FreeCoinsScrollView, false);
        selectTab(3);
        playClick(soundmanager);
        playClick(soundmanager);
    } else if (name == "watc1") {
        if (networkReachable()) {
            ShowRewardedAd();
            global.watchVideo = 0;
        } else {
            setActive(erroPanel, true);
        }
        playClick(soundmanager);
    } else if (name == "BtnWatchVideoPannel") {
        // Time stands still while the store covers the main panel; "btnCancel" sets the scale back
        // to 1.
        engine().clock().setTimeScale(0);
        setActive(videoStore, true);
        setActive(mainPannel, false);
        playClick(soundmanager);
        setText(money.get(), std::to_string(appState(engine()).gameData.GetCoins()));
    } else if (name == "btnCancel") {
        // With isGunStor set, closing returns to the gun store and leaves the time scale alone.
        // The flag is cleared so that the next close goes to the main panel.
        if (global.isGunStor) {
            global.isGunStor = false;
            setActive(videoStore, false);
            setActive(gunStore, true);
        } else {
            engine().clock().setTimeScale(1);
            setActive(videoStore, false);
            setActive(mainPannel, true);
        }
        playClick(soundmanager);
    } else if (name == "btnErrorOk") {
        setActive(erroPanel, false);
        setActive(notEnoughMoneyPannel, false);
        playClick(soundmanager);
    }
}

void Vexa_InAppStore::FreeCashBtnClick(int id) {
    if (!networkReachable()) {
        setActive(erroPanel, true);
        return;
    }
    ShowRewardedAd();
    appState(engine()).globalConstant.watchVideo = id;
}

void Vexa_InAppStore::ItemBtnClick(int id) {
    Items* item = id >= 0 ? at(ItemStore, static_cast<std::size_t>(id)) : nullptr;
    if (item == nullptr) {
        log::error("Vexa_InAppStore: no item " + std::to_string(id) + " in ItemStore (" +
                   std::to_string(ItemStore.size()) + " items)");
        return;
    }
    Vexa_GameData& data = appState(engine()).gameData;
    // A balance equal to the price is enough: 100 coins buy an item priced 100 and leave 0.
    if (data.GetCoins() < item->priceItem) {
        setActive(notEnoughMoneyPannel, true);
        return;
    }
    // The price and the item reach the disk together.
    PrefTransaction purchase(data.store());
    data.SetCoins(saturatingAdd(data.GetCoins(), -item->priceItem));
    switch (item->itemType) {
        case Items::Type::Coins:
            data.SetGold(saturatingAdd(data.GetGold(), item->rewardItem));
            break;
        case Items::Type::car:
        case Items::Type::gun: {
            // For cars and guns rewardItem is the value appended to the purchased list, not an
            // amount. The count is taken from data, so the list is stored before the measure is
            // updated.
            std::vector<int> owned = data.GetPurchaseItemList();
            owned.push_back(item->rewardItem);
            data.SetPurchasedItemList(owned);
            measure::reach(data, measure::kCreaturesOwned,
                           static_cast<float>(measure::ownedCreatureCount(data)));
            break;
        }
        case Items::Type::garnade:
            data.SetGrnade(data.GetGarnade() + item->rewardItem);
            break;
        case Items::Type::healthKit:
            data.SetHealthKit(data.GetHealthKit() + item->rewardItem);
            break;
        case Items::Type::skin:
            break;
    }
}

void Vexa_InAppStore::ShowRewardedAd() {
    AdNetworks& ads = adNetworks(engine());
    if (ads.unityAds().isReady(kRewardedPlacement)) {
        // The result may arrive after the store's scene is gone; the reward is still due.
        Engine* e = &engine();
        ads.unityAds().show(kRewardedPlacement,
                            [e](AdShowResult result) { handleShowResult(*e, result); });
    } else if (ads.appLovin().isIncentInterstitialReady()) {
        ads.appLovin().showRewardedInterstitial();
    }
}

void Vexa_InAppStore::HandleShowResult(AdShowResult result) {
    handleShowResult(engine(), result);
}

void Vexa_InAppStore::handleShowResult(Engine& engine, AdShowResult result) {
    // Only Finished pays; a failed or skipped video leaves the slot counters and the gold as they
    // were.
    switch (result) {
        case AdShowResult::Failed:
            log::error("The ad failed to be shown.");
            break;
        case AdShowResult::Skipped:
            log::info("The ad was skipped before reaching the end.");
            break;
        case AdShowResult::Finished:
            Data_Jelk::RewardedAdWatched(engine);
            log::info("The ad was successfully shown.");
            break;
    }
}

void Vexa_InAppStore::watchSuccess(int slot) {
    if (slot < 1 || slot > kSlots) return;
    Engine& e = engine();
    Vexa_GameData& data = appState(e).gameData;
    // The counter at its target, the reward and the reset reach the disk together, so the saved
    // counter stays below the target and the slot keeps paying.
    PrefTransaction video(data.store());
    // With a target of 3 and a reward of 100, a saved counter of 2 becomes 3, 100 gold is added
    // and the counter returns to 0; from 1 it just becomes 2.
    setWatchVideo(e, slot, getWatchVideo(e, slot) + 1);
    const int n = getWatchVideo(e, slot);
    const std::size_t i = static_cast<std::size_t>(slot - 1);
    // The counter is raised before the test, so counting up from 0 never meets a target left at
    // its default of 0. A missing reward entry pays 0 but still resets the counter.
    if (i < numberOfvideo.size() && n == numberOfvideo[i]) {
        data.SetGold(saturatingAdd(data.GetGold(), i < reward.size() ? reward[i] : 0));
        setWatchVideo(e, slot, 0);
    }
    setText(at(watchvideoCount, i), std::to_string(getWatchVideo(e, slot)));
    setText(money.get(), std::to_string(data.GetGold()));
}

// Every image goes back to normal first, so the chosen one must be set last. An index past the end
// of allBtnImages highlights nothing.
void Vexa_InAppStore::selectTab(std::size_t index) {
    for (const Ref<Image>& img : allBtnImages)
        if (Image* i = img.get()) i->sprite = normalImageUperButton;
    if (Image* i = at(allBtnImages, index)) i->sprite = hoverImageUperButton;
}

bool Vexa_InAppStore::networkReachable() {
    // Without a Device extension the store counts as offline, and the video buttons open the error
    // panel instead.
    Device* d = engine().extension<Device>();
    return d != nullptr && d->isNetworkReachable();
}

}  // namespace jb::game
