// Saved game data: keys, defaults and the stored forms of the owned-creature array and the claim
// flags. Key strings are spelled out here on purpose, independently of PrefKeys.h.

#include "game/core/Vexa_GameData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/base/Log.h"
#include "engine/storage/MemoryPrefStore.h"

namespace jb::game {
namespace {

// Googletest builds a new fixture object for each test, so every test here begins with its own
// store and nothing saved by one test reaches the next.
class Vexa_GameDataTest : public ::testing::Test {
protected:
    // The store must stay declared before the accessor: members are initialised in declaration
    // order, and data_ is constructed from store_.
    MemoryPrefStore store_;
    Vexa_GameData data_{store_};
};

TEST_F(Vexa_GameDataTest, FreshInstallReadsTheDefaultsWithoutWriting) {
    // The capture is opened before the first read, so a complaint about a missing key from any
    // getter below would make the final check fail.
    LogCapture log;
    EXPECT_EQ(data_.GetGold(), 0);
    EXPECT_EQ(data_.GetCoins(), 0);
    EXPECT_EQ(data_.GetCurrentGunIndex(), 0);
    EXPECT_EQ(data_.GetCurrentChaselevel(), 1);
    EXPECT_EQ(data_.GetCurrentEscelevel(), 1);
    EXPECT_EQ(data_.GetCurrentMode(), 0);
    EXPECT_EQ(data_.GetPurchaseItemList(), std::vector<int>{0});
    EXPECT_EQ(data_.GetPurchaseItem2List(), std::vector<int>{0});
    EXPECT_EQ(data_.GetHealthKit(), 0);
    EXPECT_EQ(data_.GetGarnade(), 0);
    // The getters are wrapped in functions so that one loop can check the same default, 0, for
    // each of the seven slots.
    const std::function<int()> videos[] = {
        [&] { return data_.GetWatchVideo1(); }, [&] { return data_.GetWatchVideo2(); },
        [&] { return data_.GetWatchVideo3(); }, [&] { return data_.GetWatchVideo4(); },
        [&] { return data_.GetWatchVideo5(); }, [&] { return data_.GetWatchVideo6(); },
        [&] { return data_.GetWatchVideo7(); }};
    for (const auto& get : videos) EXPECT_EQ(get(), 0);
    EXPECT_EQ(data_.GetGraphicLevel(), 0);
    EXPECT_EQ(data_.GetVolum(), 1.0f);
    EXPECT_EQ(data_.GetAchievementProgressData("Kill 5 Enemy"), 0.0f);
    EXPECT_FALSE(data_.GetAchievemenClaim("isKill 5 Enemy"));
    // Still no entries after all these reads: a getter hands back its default without saving it.
    EXPECT_EQ(store_.size(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

// Each table row goes through the setter, then looks at the raw store under the spelled-out key,
// then uses the getter. A setter and getter that agreed on a wrong key would pass a plain round
// trip but fail the look at the store.
TEST_F(Vexa_GameDataTest, EverySetterWritesItsKeyWithItsTypeAndTheGetterReadsIt) {
    struct Case {
        const char* key;
        std::function<void(int)> set;
        std::function<int()> get;  // empty for write-only keys
    };
    Vexa_GameData& d = data_;
    // The names in a row need not match its key: SetGrnade and GetGarnade both work on "garnade".
    // A null getter makes an empty std::function, which the loop tests before calling.
    const Case cases[] = {
        {"Gold", [&](int v) { d.SetGold(v); }, [&] { return d.GetGold(); }},
        {"coins", [&](int v) { d.SetCoins(v); }, [&] { return d.GetCoins(); }},
        {"currentGun", [&](int v) { d.SetCurrentGunIndex(v); },
         [&] { return d.GetCurrentGunIndex(); }},
        {"UnlockLevelChase", [&](int v) { d.SetCurrentChaselevel(v); },
         [&] { return d.GetCurrentChaselevel(); }},
        {"mode", [&](int v) { d.SetCurrentMode(v); }, [&] { return d.GetCurrentMode(); }},
        {"Guns", [&](int v) { d.SetGuns(v); }, nullptr},
        {"healthKit", [&](int v) { d.SetHealthKit(v); }, [&] { return d.GetHealthKit(); }},
        {"garnade", [&](int v) { d.SetGrnade(v); }, [&] { return d.GetGarnade(); }},
        {"GetWatchVideo1", [&](int v) { d.SetWatchVideo1(v); }, [&] { return d.GetWatchVideo1(); }},
        {"GetWatchVideo2", [&](int v) { d.SetWatchVideo2(v); }, [&] { return d.GetWatchVideo2(); }},
        {"GetWatchVideo3", [&](int v) { d.SetWatchVideo3(v); }, [&] { return d.GetWatchVideo3(); }},
        {"GetWatchVideo4", [&](int v) { d.SetWatchVideo4(v); }, [&] { return d.GetWatchVideo4(); }},
        {"GetWatchVideo5", [&](int v) { d.SetWatchVideo5(v); }, [&] { return d.GetWatchVideo5(); }},
        {"GetWatchVideo6", [&](int v) { d.SetWatchVideo6(v); }, [&] { return d.GetWatchVideo6(); }},
        {"GetWatchVideo7", [&](int v) { d.SetWatchVideo7(v); }, [&] { return d.GetWatchVideo7(); }},
        {"GraphicSetting", [&](int v) { d.SetGraphicLevel(v); },
         [&] { return d.GetGraphicLevel(); }},
    };
    int value = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The value changes for every row, so the first key holds -101, the second -102 and the
        // last of the sixteen -116. A getter that read another row's key would return the wrong
        // number.
        ++value;
        c.set(-value);  // negative values round trip too
        EXPECT_EQ(store_.typeOf(c.key), PrefType::Int);
        EXPECT_EQ(store_.getInt(c.key, 0), -value);
        if (c.get) {
            EXPECT_EQ(c.get(), -value);
        }
    }
    // One entry per row means that no setter wrote a second key and no two rows share one. The
    // check has to come before the writes below, which add further keys.
    EXPECT_EQ(store_.size(), std::size(cases));

    // Written straight to the store, so this checks only which key the getter reads.
    store_.setInt("UnlockLevelEsc", 4);
    EXPECT_EQ(d.GetCurrentEscelevel(), 4);

    d.SetVolum(0.25f);
    EXPECT_EQ(store_.typeOf("SoundVolume"), PrefType::Float);
    EXPECT_EQ(store_.getFloat("SoundVolume", 0.0f), 0.25f);
    EXPECT_EQ(d.GetVolum(), 0.25f);

    // The caller's achievement name is itself the key, with no prefix added.
    d.SetAchievementProgressData("Kill 5 Enemy", 0.4f);
    EXPECT_EQ(store_.typeOf("Kill 5 Enemy"), PrefType::Float);
    EXPECT_EQ(d.GetAchievementProgressData("Kill 5 Enemy"), 0.4f);
}

// The stored bytes are one tag byte followed by four bytes per int, low byte first, so n items
// take 1 + 4n bytes before encoding: two items make 9 and three make 13. The value 258 is 0x0102
// and is therefore laid out as 02 01 00 00, which shows the byte order where 0 and -1 cannot.
TEST_F(Vexa_GameDataTest, OwnedListIsStoredAsTaggedLittleEndianBase64) {
    struct Case {
        std::vector<int> items;
        const char* text;
    };
    const Case cases[] = {
        {{0, 2}, "AQAAAAACAAAA"},  // 01 | 00 00 00 00 | 02 00 00 00
        {{}, "AQ=="},              // the tag byte alone
        {{0}, "AQAAAAA="},
        {{-1}, "Af////8="},  // 01 | FF FF FF FF
        {{std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 258},
         "AQAAAID///9/AgEAAA=="},
    };
    // All rows use the same store, each write replacing the list of the row before, so a shorter
    // list must leave nothing of a longer one behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        data_.SetPurchasedItemList(c.items);
        EXPECT_EQ(store_.typeOf("PurchasedItem"), PrefType::String);
        EXPECT_EQ(store_.getString("PurchasedItem", ""), c.text);
        EXPECT_EQ(data_.GetPurchaseItemList(), c.items);  // empty stays empty, not [0]
        EXPECT_EQ(data_.GetPurchaseItem2List(), c.items);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(Vexa_GameDataTest, BothOwnedListPairsShareOneKey) {
    // Built before anything is written, yet it must see the later writes of data_, so each read
    // has to go to the store.
    Vexa_GameData other(store_);  // the accessor holds no state
    // Nothing is stored yet, so this returns the default [0], and adding 3 gives the [0, 3]
    // expected below.
    std::vector<int> items = data_.GetPurchaseItem2List();
    items.push_back(3);
    data_.SetPurchasedItem2List(items);
    EXPECT_EQ(other.GetPurchaseItemList(), (std::vector<int>{0, 3}));
    items.push_back(3);  // an index may appear twice
    other.SetPurchasedItemList(items);
    EXPECT_EQ(data_.GetPurchaseItem2List(), (std::vector<int>{0, 3, 3}));
    EXPECT_EQ(data_.GetPurchaseItemList(), data_.GetPurchaseItem2List());
    // Both setters have been used by now, and a single entry shows that they wrote to the same
    // place.
    EXPECT_EQ(store_.size(), 1u);
}

// A missing list reads as [0], but a present and unreadable one reads as empty and logs an error.
// The two cases must stay distinct.
TEST_F(Vexa_GameDataTest, DamagedOwnedListReadsEmptyWithItsErrorAndStaysStored) {
    const std::string corrupt = "Corrupt preference file for PurchasedItem";
    const std::string wrongTag = "PurchasedItem is not a Int32 array";
    struct Case {
        const char* name;
        PrefValue stored;
        std::string line;
    };
    const Case cases[] = {
        {"length 4 is not 1 + 4n", std::string("AQAAAA=="), corrupt},
        {"length 6 is not 1 + 4n", std::string("AQAAAAAA"), corrupt},
        {"empty text decodes to no tag byte", std::string(""), corrupt},
        {"not Base64", std::string("not base64!"), corrupt},
        {"bad padding", std::string("AQ="), corrupt},
        {"line break", std::string("AQAA\nAAACAAAA"), corrupt},
        {"a string of another type", 17, corrupt},
        {"tag 2", std::string("AgAAAAA="), wrongTag},
        {"tag 0 alone", std::string("AA=="), wrongTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setter is picked by the type the variant holds, so the row with 17 is stored as an
        // int under a key that is read as a string.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) store_.setInt("PurchasedItem", v);
                if constexpr (std::is_same_v<T, float>) store_.setFloat("PurchasedItem", v);
                if constexpr (std::is_same_v<T, std::string>) store_.setString("PurchasedItem", v);
            },
            c.stored);
        // Opened after the value is stored and closed at the end of the row, so the count of 1
        // covers this row's single read.
        LogCapture log;
        EXPECT_EQ(data_.GetPurchaseItemList(), std::vector<int>{});
        EXPECT_EQ(log.count(c.line), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.line));
        if (std::holds_alternative<std::string>(c.stored)) {
            // Reading must not repair or replace the damaged text. The int row is left out because
            // it has no string to compare.
            EXPECT_EQ(store_.getString("PurchasedItem", "?"), std::get<std::string>(c.stored));
        }
    }
}

// Claimed means exactly 1, not any non-zero value: a stored 2 or -1 reads as unclaimed.
TEST_F(Vexa_GameDataTest, ClaimIsTrueOnlyForAStoredOne) {
    struct Case {
        std::optional<int> stored;
        bool expected;
    };
    const Case cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-999));
        // A separate store per row keeps the nullopt row truly without a key; -999 above is only
        // its trace label.
        MemoryPrefStore store;
        if (c.stored) store.setInt("isKill 5 Enemy", *c.stored);
        EXPECT_EQ(Vexa_GameData(store).GetAchievemenClaim("isKill 5 Enemy"), c.expected);
    }
    data_.SetAchievemenClaim("isKill 5 Enemy", true);
    EXPECT_EQ(store_.typeOf("isKill 5 Enemy"), PrefType::Int);
    EXPECT_EQ(store_.getInt("isKill 5 Enemy", -1), 1);
    data_.SetAchievemenClaim("isKill 5 Enemy", false);
    // Clearing a claim stores 0 and keeps the key. Had the key been removed, the fallback -1 would
    // come back.
    EXPECT_EQ(store_.getInt("isKill 5 Enemy", -1), 0);
    EXPECT_FALSE(data_.GetAchievemenClaim("isKill 5 Enemy"));
}

// The rows sit on both sides of each limit: kMax - 50 plus 50 reaches kMax exactly, while kMax -
// 49 plus 50 would be one too many and is held there. Operands of opposite sign cannot overflow,
// so kMax plus kMin is a plain -1.
TEST(SaturatingAdd, HoldsAtTheIntRangeInsteadOfOverflowing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int balance, amount, sum;
    };
    for (const Case c : {Case{0, 0, 0}, Case{100, 50, 150}, Case{100, -150, -50},
                         Case{kMax - 50, 50, kMax}, Case{kMax - 49, 50, kMax}, Case{kMax, 1, kMax},
                         Case{kMax, kMax, kMax}, Case{kMax, -1, kMax - 1}, Case{kMax, kMin, -1},
                         Case{kMin + 1, -1, kMin}, Case{kMin, -1, kMin}, Case{kMin, kMin, kMin},
                         Case{kMin, 1, kMin + 1}, Case{-1, kMin, kMin}, Case{-5, kMax, kMax - 5}}) {
        EXPECT_EQ(saturatingAdd(c.balance, c.amount), c.sum) << c.balance << " + " << c.amount;
    }
    // Evaluated by the compiler, so the function must remain constexpr, and a signed overflow
    // inside it would be a build error. The true sum is 490 above kMax.
    static_assert(saturatingAdd(kMax - 10, 500) == kMax);
}

}  // namespace
}  // namespace jb::game
