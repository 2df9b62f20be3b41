#pragma once
// Saved-value keys and their defaults. Every key the game reads or writes in the preference store
// is spelled here once; code uses these names, never the string.

#include <string_view>

namespace jb::game::prefkeys {

// ---- Keys behind Vexa_GameData ----

/// Gold balance (int, default 0).
inline constexpr std::string_view kGold = "Gold";
/// Coin balance of the coin store (int, default 0).
inline constexpr std::string_view kCoins = "coins";
/// Index of the creature chosen for play (int, default 0).
inline constexpr std::string_view kCurrentGun = "currentGun";
/// Unlocked level count of game mode 0 (int, default 1).
inline constexpr std::string_view kUnlockLevelChase = "UnlockLevelChase";
/// Unlocked level count of game mode 1 (int, default 1).
inline constexpr std::string_view kUnlockLevelEsc = "UnlockLevelEsc";
/// Game mode, 0 or 1 (int, default 0).
inline constexpr std::string_view kMode = "mode";
/// Index of the creature bought last (int, default -1).
inline constexpr std::string_view kGuns = "Guns";
/// Owned creatures (int array in its Base64 text form, default [0]).
inline constexpr std::string_view kPurchasedItem = "PurchasedItem";
/// Health kits owned (int, default 0).
inline constexpr std::string_view kHealthKit = "healthKit";
/// Grenades owned (int, default 0).
inline constexpr std::string_view kGarnade = "garnade";
/// Videos watched towards coin-store slots 1 to 7 (int, default 0), index 0 is slot 1.
inline constexpr std::string_view kWatchVideo[7] = {
    "GetWatchVideo1", "GetWatchVideo2", "GetWatchVideo3", "GetWatchVideo4",
    "GetWatchVideo5", "GetWatchVideo6", "GetWatchVideo7"};
/// Graphics quality 0 to 2 (int, default 0).
inline constexpr std::string_view kGraphicSetting = "GraphicSetting";
/// Master volume 0.0 to 1.0 (float, default 1.0).
inline constexpr std::string_view kSoundVolume = "SoundVolume";
/// Prefix of an achievement's claim flag; the key is this followed by the achievement's name.
inline constexpr std::string_view kAchievementClaimPrefix = "is";
/// Prefix of an achievement measure's value (float, default 0); the key is this followed by the
/// measure's name (Measures.h).
inline constexpr std::string_view kMeasurePrefix = "Measure.";

inline constexpr int kGoldDefault = 0;
inline constexpr int kCoinsDefault = 0;
inline constexpr int kCurrentGunDefault = 0;
inline constexpr int kUnlockLevelChaseDefault = 1;
inline constexpr int kUnlockLevelEscDefault = 1;
inline constexpr int kModeDefault = 0;
inline constexpr int kGunsDefault = -1;
inline constexpr int kHealthKitDefault = 0;
inline constexpr int kGarnadeDefault = 0;
inline constexpr int kWatchVideoDefault = 0;
inline constexpr int kGraphicSettingDefault = 0;
inline constexpr float kSoundVolumeDefault = 1.0f;
inline constexpr float kAchievementProgressDefault = 0.0f;

// ---- Keys read or written directly through the preference store ----

/// Index of the interface language (int, default 0).
inline constexpr std::string_view kLanguage = "Language";
inline constexpr int kLanguageDefault = 0;
/// Read by level selection for a log line only (int, default 1); not the global field.
inline constexpr std::string_view kSelectedLevel = "selectedlevel";
inline constexpr int kSelectedLevelDefault = 1;
/// Value of the creature store's progress bar (int, default 1).
inline constexpr std::string_view kUnlockLevel = "UnlockLevel";
inline constexpr int kUnlockLevelDefault = 1;
/// Set to 1 when the game-end interstitial sequence starts (int; never read).
inline constexpr std::string_view kAdsShow = "AdsShow";
/// Set when the AppLovin network approves a video reward (string; never read).
inline constexpr std::string_view kAppLovinReward = "a";
/// 1 once the first-run guide has been shown in a level run (int, default 0).
inline constexpr std::string_view kFirstRunGuide = "FirstRunGuide";
inline constexpr int kFirstRunGuideDefault = 0;

}  // namespace jb::game::prefkeys
