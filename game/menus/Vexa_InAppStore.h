#pragma once
// Vexa_InAppStore: the coin store panel. A free-coins tab pays gold for rewarded videos (one
// video paying 50 gold at once, seven slots that each pay after a number of videos, their
// progress saved) and an items tab sells items for coins. It asks the Unity Ads and AppLovin
// networks for rewarded videos itself; the reward dispatch (Data_Jelk::RewardedAdWatched)
// calls back into the store of the current scene.
//
// The scene format has no nested records, so each entry of ItemStore is an Items component on
// an object of its own (the item's row in the items tab is the natural place).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/AdNetworks.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace jb::game {

/// One item offered for coins.
class Items : public Behaviour {
public:
    /// What buying the item grants.
    enum class Type : std::int32_t {
        Coins = 0,
        car = 1,
        gun = 2,
        garnade = 3,
        healthKit = 4,
        skin = 5
    };

    std::string name;
    Ref<Text> nameText;
    int priceItem = 0;
    Ref<Text> priceItemText;
    int rewardItem = 0;
    Ref<Text> rewardItemText;
    Type itemType = Type::Coins;

    static void describe(TypeBuilder<Items>& t) {
        t.name("Items")
            .field("name", &Items::name)
            .field("nameText", &Items::nameText)
            .field("priceItem", &Items::priceItem)
            .field("priceItemText", &Items::priceItemText)
            .field("rewardItem", &Items::rewardItem)
            .field("rewardItemText", &Items::rewardItemText)
            .enumField("itemType", &Items::itemType,
                       {"Coins", "car", "gun", "garnade", "healthKit", "skin"});
    }
};

class Vexa_InAppStore : public Behaviour {
public:
    /// Number of video slots.
    static constexpr int kSlots = 7;
    /// Gold paid by the single free-coins video (reward slot 0).
    static constexpr int kFreeCoinsGold = 50;
    /// The Unity Ads placement of rewarded videos.
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    // --- Scene fields -------------------------------------------------------------------------

    /// Videos needed by slot k at element k - 1.
    std::vector<int> numberOfvideo = std::vector<int>(kSlots, 0);
    /// Gold paid by slot k at element k - 1.
    std::vector<int> reward = std::vector<int>(kSlots, 0);
    std::vector<Ref<Text>> watchvideoCount;
    std::vector<Ref<Text>> TotalWatchVideoText;
    std::vector<Ref<Text>> rewardText;
    std::vector<Ref<Items>> ItemStore;
    bool isItemStoreUse = true;
    Ref<Text> money;
    Ref<Text> gold;
    Ref<GameObject> videoStore;
    Ref<GameObject> mainPannel;
    Ref<GameObject> erroPanel;
    Ref<GameObject> gunStore;
    Ref<GameObject> gunStore2;
    Ref<GameObject> notEnoughMoneyPannel;
    Ref<GameObject> ItemScrollView;
    Ref<GameObject> FreeCoinsScrollView;
    Ref<GameObject> btnItemStore;
    std::vector<Ref<Image>> allBtnImages;
    /// Sprite names: the selected tab's image and the other tabs' image.
    std::string hoverImageUperButton;
    std::string normalImageUperButton;

    // --- Runtime ------------------------------------------------------------------------------

    /// The scene's click player (ClickSound, found at start; none is fine).
    Ref<Component> soundmanager;
    /// Exists; nothing reads it.
    std::vector<int> purcaseItemindexList;

    // --- Lifecycle ----------------------------------------------------------------------------

    void onEnable() override;
    void onStart() override;
    void onFrame() override;

    // --- Operations ---------------------------------------------------------------------------

    void BtnClick(const std::string& name);
    void FreeCashBtnClick(int id);
    void ItemBtnClick(int id);
    /// Unity Ads "rewardedVideo" when ready (with HandleShowResult), else an AppLovin rewarded
    /// video when ready, else nothing.
    void ShowRewardedAd();
    void HandleShowResult(AdShowResult result);
    /// HandleShowResult without an instance (the result of a video outliving the store).
    static void handleShowResult(Engine& engine, AdShowResult result);
    void Watch1Success() { watchSuccess(1); }
    void Watch2Success() { watchSuccess(2); }
    void Watch3Success() { watchSuccess(3); }
    void Watch4Success() { watchSuccess(4); }
    void Watch5Success() { watchSuccess(5); }
    void Watch6Success() { watchSuccess(6); }
    void Watch7Success() { watchSuccess(7); }
    /// Watch1Success() ... Watch7Success() by slot number; nothing outside 1 to 7.
    void watchSuccess(int slot);

    static void describe(TypeBuilder<Vexa_InAppStore>& t) {
        t.name("Vexa_InAppStore")
            .field("numberOfvideo", &Vexa_InAppStore::numberOfvideo)
            .field("reward", &Vexa_InAppStore::reward)
            .field("watchvideoCount", &Vexa_InAppStore::watchvideoCount)
            .field("TotalWatchVideoText", &Vexa_InAppStore::TotalWatchVideoText)
            .field("rewardText", &Vexa_InAppStore::rewardText)
            .field("ItemStore", &Vexa_InAppStore::ItemStore)
            .field("isItemStoreUse", &Vexa_InAppStore::isItemStoreUse)
            .field("money", &Vexa_InAppStore::money)
            .field("gold", &Vexa_InAppStore::gold)
            .field("videoStore", &Vexa_InAppStore::videoStore)
            .field("mainPannel", &Vexa_InAppStore::mainPannel)
            .field("erroPanel", &Vexa_InAppStore::erroPanel)
            .field("gunStore", &Vexa_InAppStore::gunStore)
            .field("gunStore2", &Vexa_InAppStore::gunStore2)
            .field("notEnoughMoneyPannel", &Vexa_InAppStore::notEnoughMoneyPannel)
            .field("ItemScrollView", &Vexa_InAppStore::ItemScrollView)
            .field("FreeCoinsScrollView", &Vexa_InAppStore::FreeCoinsScrollView)
            .field("btnItemStore", &Vexa_InAppStore::btnItemStore)
            .field("allBtnImages", &Vexa_InAppStore::allBtnImages)
            .field("hoverImageUperButton", &Vexa_InAppStore::hoverImageUperButton)
            .field("normalImageUperButton", &Vexa_InAppStore::normalImageUperButton)
            .op("BtnClick", &Vexa_InAppStore::BtnClick)
            .op("FreeCashBtnClick", &Vexa_InAppStore::FreeCashBtnClick)
            .op("ItemBtnClick", &Vexa_InAppStore::ItemBtnClick)
            .op("ShowRewardedAd", &Vexa_InAppStore::ShowRewardedAd)
            .op("Watch1Success", &Vexa_InAppStore::Watch1Success)
            .op("Watch2Success", &Vexa_InAppStore::Watch2Success)
            .op("Watch3Success", &Vexa_InAppStore::Watch3Success)
            .op("Watch4Success", &Vexa_InAppStore::Watch4Success)
            .op("Watch5Success", &Vexa_InAppStore::Watch5Success)
            .op("Watch6Success", &Vexa_InAppStore::Watch6Success)
            .op("Watch7Success", &Vexa_InAppStore::Watch7Success);
    }

private:
    void selectTab(std::size_t index);
    bool networkReachable();
};

/// Reads saved slot counter k (1 to 7) and writes it; shared with the reward dispatch.
int getWatchVideo(Engine& engine, int slot);
void setWatchVideo(Engine& engine, int slot, int value);

}  // namespace jb::game
