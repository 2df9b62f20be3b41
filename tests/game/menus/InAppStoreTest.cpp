/*
 * Exercises the coin store and the ad payout behind it with a simulated ad network. The fixture
 * builds the store component by hand on an inactive object, so a test can still change fields and
 * saved values before open() activates it and runs the first frame. From there a test presses a
 * store button, ends the simulated ad with a chosen result, lets a frame pass and reads back gold,
 * coins, counters and panels. The requested slot travels through globalConstant.watchVideo, which
 * the store writes and Data_Jelk::RewardedAdWatched reads; the last two tests set it themselves
 * and call the payout directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/Data_Jelk.h"
#include "game/menus/Vexa_InAppStore.h"
#include "tests/game/ads/AdsTestApp.h"

namespace jb::game::testing {
namespace {

// A coin store wired to texts, panels and two tab images, with Unity Ads running.
struct StoreFixture : AdsTestApp {
    Vexa_InAppStore* store = nullptr;
    GameObject* root = nullptr;

    StoreFixture() {
        ads().unityAds().initialize("game", false);
        root = &engine().createObject("Store");
        // Inactive before the component is added, so its start work waits for open(). Tests rely
        // on this to save counters and coins that the first texts must show.
        root->setActive(false);
        store = &root->addComponent<Vexa_InAppStore>();
        // Targets and rewards sit at slot id minus one: slot 3 needs 3 videos and pays 100, slot 1
        // needs 1 and pays 10.
        store->numberOfvideo = {1, 2, 3, 4, 5, 6, 7};
        store->reward = {10, 20, 100, 40, 50, 60, 70};
        for (int k = 0; k < Vexa_InAppStore::kSlots; ++k) {
            store->watchvideoCount.push_back(text("count" + std::to_string(k)));
            store->TotalWatchVideoText.push_back(text("total" + std::to_string(k)));
            store->rewardText.push_back(text("reward" + std::to_string(k)));
        }
        store->money = text("money");
        store->gold = text("gold");
        // Each field gets a panel of its own that starts hidden, so a panel found active later was
        // opened by the store. They share one name and can be told apart just through these
        // fields.
        for (auto* f : {&store->videoStore, &store->mainPannel, &store->erroPanel, &store->gunStore,
                        &store->notEnoughMoneyPannel, &store->ItemScrollView,
                        &store->FreeCoinsScrollView, &store->btnItemStore})
            *f = &panel();
        store->hoverImageUperButton = "hover";
        store->normalImageUperButton = "normal";
        for (int i = 0; i < 4; ++i) {
            GameObject& o = engine().createObject("tab" + std::to_string(i), root);
            store->allBtnImages.push_back(&o.addComponent<Image>());
        }
    }
    Text* text(const std::string& name) {
        return &engine().createObject(name, root).addComponent<Text>();
    }
    GameObject& panel() {
        GameObject& o = engine().createObject("panel", root);
        o.setActive(false);
        return o;
    }
    // The position in ItemStore follows the order of calls: the first item made here is the one
    // ItemBtnClick(0) buys.
    Items& item(int price, int rewardAmount, Items::Type type) {
        GameObject& o = engine().createObject("item", root);
        Items& it = o.addComponent<Items>();
        it.priceItem = price;
        it.rewardItem = rewardAmount;
        it.itemType = type;
        store->ItemStore.push_back(&it);
        return it;
    }
    void open() {
        root->setActive(true);
        frames(1);
    }
    /// A rewarded Unity Ads video made ready, asked for through slot id, ended with result.
    void watch(int id, AdShowResult result) {
        // The ad must be ready before the click, because the click shows it at once; with Unity
        // Ads not ready the store would turn to AppLovin instead.
        sim().makeReady(AdNetworkId::UnityAds, "rewardedVideo");
        store->FreeCashBtnClick(id);
        // A failed ASSERT leaves this helper but not the test that called it, so later checks in
        // that test still run.
        ASSERT_TRUE(sim().current().has_value());
        sim().endCurrent(result);
        frames(1);
    }
    Vexa_GameData& data() { return appState().gameData; }
    std::vector<int> counters() {
        std::vector<int> out;
        // Slot ids run from 1 while the result is indexed from 0, so slot 3's counter is at
        // position 2.
        for (int k = 1; k <= Vexa_InAppStore::kSlots; ++k)
            out.push_back(getWatchVideo(engine(), k));
        return out;
    }
};

TEST(Vexa_InAppStore, StartFillsTheTextsAndEnablingResetsTheTab) {
    StoreFixture f;
    setWatchVideo(f.engine(), 2, 1);
    f.data().SetCoins(12);
    // Set before open() so that the first activation already sees it.
    f.store->isItemStoreUse = false;
    f.open();
    EXPECT_EQ(f.store->watchvideoCount[1]->text, "1");
    EXPECT_EQ(f.store->TotalWatchVideoText[6]->text, "7");
    EXPECT_EQ(f.store->rewardText[2]->text, "$100");
    EXPECT_EQ(f.store->money->text, "12");
    EXPECT_FALSE(f.store->btnItemStore->activeSelf());
    EXPECT_TRUE(f.store->FreeCoinsScrollView->activeSelf());
    EXPECT_EQ(f.store->allBtnImages[0]->sprite, "hover");
    EXPECT_EQ(f.store->allBtnImages[1]->sprite, "normal");
    f.store->BtnClick("Items");
    EXPECT_TRUE(f.store->ItemScrollView->activeSelf());
    EXPECT_FALSE(f.store->FreeCoinsScrollView->activeSelf());
    EXPECT_EQ(f.store->allBtnImages[3]->sprite, "hover");
    EXPECT_EQ(f.store->allBtnImages[0]->sprite, "normal");
    // No frame runs between the two switches or before the checks, so the return to the first tab
    // must come from the activation itself and not from a later update.
    f.root->setActive(false);
    f.root->setActive(true);
    EXPECT_FALSE(f.store->ItemScrollView->activeSelf());
    EXPECT_EQ(f.store->allBtnImages[0]->sprite, "hover");
}

TEST(Vexa_InAppStore, SlotPaysItsGoldOnTheExactTargetAndStartsAgain) {
    StoreFixture f;
    f.open();
    f.data().SetGold(5);
    std::vector<std::string> shown;
    // Slot 3 has a target of 3: the counter shows 1, then 2, and the third video reaches the
    // target, pays 100 and puts it back to 0. Gold goes from 5 to 105.
    for (int i = 0; i < 3; ++i) {
        f.watch(3, AdShowResult::Finished);
        shown.push_back(f.store->watchvideoCount[2]->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(f.data().GetGold(), 105);
    EXPECT_EQ(f.counters(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));

    // A counter already above its target never pays again.
    setWatchVideo(f.engine(), 1, 4);
    // Slot 1 has a target of 1. The counter goes from 4 to 5, which is not equal to 1, so there is
    // neither a payout nor a reset.
    f.watch(1, AdShowResult::Finished);
    EXPECT_EQ(getWatchVideo(f.engine(), 1), 5);
    EXPECT_EQ(f.data().GetGold(), 105);
}

TEST(Vexa_InAppStore, FreeCoinsVideoPaysFiftyAndSkippedOrFailedPayNothing) {
    LogCapture logs;
    StoreFixture f;
    f.open();
    f.sim().makeReady(AdNetworkId::UnityAds, "rewardedVideo");
    f.store->BtnClick("watc1");
    // Slot 0 is the free coins video: it pays a flat 50 gold and touches none of the seven
    // counters.
    EXPECT_EQ(f.appState().globalConstant.watchVideo, 0);
    f.sim().finish();
    f.frames(1);
    EXPECT_EQ(f.data().GetGold(), 50);
    EXPECT_EQ(f.store->money->text, "50");
    EXPECT_TRUE(logs.contains("The ad was successfully shown."));

    // The slot keeps its value: a second finished video without a new request pays it again.
    f.sim().makeReady(AdNetworkId::UnityAds, "rewardedVideo");
    f.store->ShowRewardedAd();
    f.sim().finish();
    f.frames(1);
    EXPECT_EQ(f.data().GetGold(), 100);

    // Slot 2 pays 20 at two videos, so one wrongly counted view would show in the counters and two
    // would show in the gold.
    f.watch(2, AdShowResult::Skipped);
    f.watch(2, AdShowResult::Failed);
    EXPECT_EQ(f.data().GetGold(), 100);
    EXPECT_EQ(f.counters(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(logs.contains(LogLevel::Info, "The ad was skipped before reaching the end."));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "The ad failed to be shown."));
    EXPECT_EQ(logs.count("The ad was successfully shown."), 2);
}

TEST(Vexa_InAppStore, NoNetworkOpensTheErrorPanelAndKeepsTheSlot) {
    StoreFixture f;
    f.open();
    f.device().setReachabilityMode(ReachabilityMode::Offline);
    // A value other than the clicked slot 2, so an overwrite would be noticed: the network check
    // has to come before the slot is stored.
    f.appState().globalConstant.watchVideo = 5;
    f.store->FreeCashBtnClick(2);
    EXPECT_TRUE(f.store->erroPanel->activeSelf());
    EXPECT_EQ(f.appState().globalConstant.watchVideo, 5);
    EXPECT_FALSE(f.sim().current().has_value());
    f.store->BtnClick("btnErrorOk");
    EXPECT_FALSE(f.store->erroPanel->activeSelf());
}

TEST(Vexa_InAppStore, AppLovinIsTheFallbackWhenUnityIsNotReady) {
    StoreFixture f;
    f.open();
    // AppLovin has its ad requested and made ready here while Unity Ads gets none, which forces
    // the fallback. The slot is stored as it would be for Unity Ads, so the payout does not depend
    // on the network.
    f.ads().appLovin().loadRewardedInterstitial();
    f.sim().makeReady(AdNetworkId::AppLovin);
    f.store->FreeCashBtnClick(4);
    ASSERT_TRUE(f.sim().current().has_value());
    EXPECT_EQ(f.sim().current()->network, AdNetworkId::AppLovin);
    EXPECT_EQ(f.appState().globalConstant.watchVideo, 4);
}

TEST(Vexa_InAppStore, ItemsChargeTheirPriceAndGrantByType) {
    struct Case {
        Items::Type type;
        int coins;
        int price;
        bool bought;
    };
    // Both edges of the price check are covered: 30 coins for a price of 30 is enough and leaves
    // 0, while 3 coins for a price of 4 is refused and opens the panel.
    for (const Case& c :
         {Case{Items::Type::Coins, 30, 30, true}, Case{Items::Type::car, 5, 0, true},
          Case{Items::Type::garnade, 9, 4, true}, Case{Items::Type::healthKit, 9, 4, true},
          Case{Items::Type::skin, 9, 9, true}, Case{Items::Type::gun, 3, 4, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        StoreFixture f;
        f.item(c.price, 2, c.type);
        f.open();
        f.data().SetCoins(c.coins);
        f.store->ItemBtnClick(0);
        EXPECT_EQ(f.store->notEnoughMoneyPannel->activeSelf(), !c.bought);
        EXPECT_EQ(f.data().GetCoins(), c.bought ? c.coins - c.price : c.coins);
        // For a car the reward 2 is a creature's index, not an amount, so it joins creature 0 in
        // the owned list. The other types add 2 to a stock, and Items::Type::Coins adds to gold
        // although the price is taken in coins.
        const bool creature =
            c.bought && (c.type == Items::Type::car || c.type == Items::Type::gun);
        EXPECT_EQ(f.data().GetPurchaseItemList(),
                  (creature ? std::vector<int>{0, 2} : std::vector<int>{0}));
        EXPECT_EQ(f.data().GetGold(), c.bought && c.type == Items::Type::Coins ? 2 : 0);
        EXPECT_EQ(f.data().GetGarnade(), c.bought && c.type == Items::Type::garnade ? 2 : 0);
        EXPECT_EQ(f.data().GetHealthKit(), c.bought && c.type == Items::Type::healthKit ? 2 : 0);
    }
}

TEST(Vexa_InAppStore, CancelReturnsToTheCreatureStoreOnceThenToTheMainPanel) {
    StoreFixture f;
    f.open();
    f.store->BtnClick("BtnWatchVideoPannel");
    EXPECT_EQ(f.engine().clock().timeScale(), 0);
    EXPECT_TRUE(f.store->videoStore->activeSelf());
    EXPECT_FALSE(f.store->mainPannel->activeSelf());
    // The flag works once. The first cancel clears it and opens the creature store with time still
    // stopped; the second finds it cleared, shows the main panel and sets the time scale back to
    // 1.
    f.appState().globalConstant.isGunStor = true;
    f.store->BtnClick("btnCancel");
    EXPECT_TRUE(f.store->gunStore->activeSelf());
    EXPECT_FALSE(f.appState().globalConstant.isGunStor);
    EXPECT_EQ(f.engine().clock().timeScale(), 0);
    f.store->BtnClick("btnCancel");
    EXPECT_TRUE(f.store->mainPannel->activeSelf());
    EXPECT_EQ(f.engine().clock().timeScale(), 1);
}

TEST(Data_Jelk, DispatchWithoutAStorePaysOnlyTheFreeCoins) {
    struct Case {
        int slot;
        int gold;
    };
    // With no store in the scene there are no targets or rewards to look up, so slot 3 neither
    // pays nor counts. 8 and -1 lie outside the slots 1 to 7.
    for (const Case& c : {Case{0, 50}, Case{3, 0}, Case{8, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.slot);
        AdsTestApp f;
        f.appState().globalConstant.watchVideo = c.slot;
        Data_Jelk::RewardedAdWatched(f.engine());
        EXPECT_EQ(f.appState().gameData.GetGold(), c.gold);
        EXPECT_EQ(getWatchVideo(f.engine(), 3), 0);
    }
}

TEST(Data_Jelk, SlotEightWithAStoreChangesNothingSaved) {
    StoreFixture f;
    f.open();
    // One past the last slot, this time with a store present, so the result cannot be put down to
    // a missing store.
    f.appState().globalConstant.watchVideo = 8;
    Data_Jelk::RewardedAdWatched(f.engine());
    EXPECT_EQ(f.data().GetGold(), 0);
    EXPECT_EQ(f.counters(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace jb::game::testing
