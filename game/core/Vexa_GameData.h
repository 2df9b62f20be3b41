#pragma once
// Vexa_GameData: the accessor through which the game reads and writes its saved values. It holds
// no state of its own: every call goes straight to the preference store, so any number of
// instances over one store behave the same. Keys and defaults are in PrefKeys.h.

#include <limits>
#include <string_view>
#include <vector>

#include "engine/storage/PrefStore.h"

namespace jb::game {

/// balance + amount, held at the int range instead of overflowing: every change to gold and
/// coins goes through this, so a saved balance near the limit stays there.
constexpr int saturatingAdd(int balance, int amount) {
    int sum = 0;
    if (!__builtin_add_overflow(balance, amount, &sum)) return sum;
    return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

class Vexa_GameData {
public:
    /// Works on store, which must outlive this accessor.
    explicit Vexa_GameData(jb::PrefStore& store) : store_(store) {}

    /// Gold balance (default 0).
    int GetGold() const;
    /// Stores the gold balance.
    void SetGold(int value);
    /// Coin balance (default 0).
    int GetCoins() const;
    /// Stores the coin balance.
    void SetCoins(int value);
    /// Index of the creature chosen for play (default 0).
    int GetCurrentGunIndex() const;
    /// Stores the creature chosen for play.
    void SetCurrentGunIndex(int value);
    /// Unlocked level count of game mode 0 (default 1).
    int GetCurrentChaselevel() const;
    /// Stores the unlocked level count of game mode 0.
    void SetCurrentChaselevel(int value);
    /// Unlocked level count of game mode 1 (default 1).
    int GetCurrentEscelevel() const;
    /// Stores the unlocked level count of game mode 1.
    void SetCurrentEscelevel(int value);
    /// Game mode, 0 or 1 (default 0).
    int GetCurrentMode() const;
    /// Unlocked level count of the saved game mode (mode 1: the escape levels, else the chase).
    int GetUnlockedInCurrentMode() const;
    /// Stores the unlocked level count of the saved game mode.
    void SetUnlockedInCurrentMode(int value);
    /// Stores the game mode.
    void SetCurrentMode(int value);
    /// Stores the index of the creature bought last.
    void SetGuns(int value);

    /// Owned creatures in the order obtained; [0] when nothing is stored, empty (with an error
    /// logged) when the stored text is damaged.
    std::vector<int> GetPurchaseItemList() const;
    /// Replaces the owned creatures.
    void SetPurchasedItemList(const std::vector<int>& items);
    /// Same key and result as GetPurchaseItemList.
    std::vector<int> GetPurchaseItem2List() const;
    /// Same key and effect as SetPurchasedItemList.
    void SetPurchasedItem2List(const std::vector<int>& items);

    /// Health kits owned (default 0).
    int GetHealthKit() const;
    /// Stores the health kits owned.
    void SetHealthKit(int value);
    /// Grenades owned (default 0).
    int GetGarnade() const;
    /// Stores the grenades owned.
    void SetGrnade(int value);

    /// Videos watched towards coin-store slot 1 (default 0); likewise for slots 2 to 7.
    int GetWatchVideo1() const;
    int GetWatchVideo2() const;
    int GetWatchVideo3() const;
    int GetWatchVideo4() const;
    int GetWatchVideo5() const;
    int GetWatchVideo6() const;
    int GetWatchVideo7() const;
    /// Stores the videos watched towards coin-store slot 1; likewise for slots 2 to 7.
    void SetWatchVideo1(int value);
    void SetWatchVideo2(int value);
    void SetWatchVideo3(int value);
    void SetWatchVideo4(int value);
    void SetWatchVideo5(int value);
    void SetWatchVideo6(int value);
    void SetWatchVideo7(int value);

    /// Graphics quality 0 low, 1 medium, 2 high (default 0).
    int GetGraphicLevel() const;
    /// Stores the graphics quality.
    void SetGraphicLevel(int value);
    /// Master volume, 1.0 full, 0.0 silent (default 1.0).
    float GetVolum() const;
    /// Stores the master volume.
    void SetVolum(float value);

    /// Progress of the achievement whose name is the key (default 0.0).
    float GetAchievementProgressData(std::string_view name) const;
    /// Stores the progress of the achievement named name.
    void SetAchievementProgressData(std::string_view name, float progress);
    /// Claim flag under key name (callers pass "is" + the achievement's name); true only when the
    /// stored integer is 1.
    bool GetAchievemenClaim(std::string_view name) const;
    /// Stores the claim flag under key name as 1 or 0.
    void SetAchievemenClaim(std::string_view name, bool value);

    /// What play has done towards the achievements' measures (default 0): a counter raised
    /// by play, or for a state measure the highest value reached. Keys are
    /// prefkeys::kMeasurePrefix + the measure's name.
    float GetMeasure(std::string_view measure) const;
    /// Stores a measure's value.
    void SetMeasure(std::string_view measure, float value);

    /// The preference store itself, for keys this accessor does not cover.
    jb::PrefStore& store() const { return store_; }

private:
    int GetWatchVideo(int slot) const;
    void SetWatchVideo(int slot, int value);

    jb::PrefStore& store_;
};

}  // namespace jb::game
