/*
 * Translates the game's named values into typed reads and writes on the preference store. Most
 * methods pair one fixed key with its default; the level methods choose their key by the saved
 * mode, and achievements and measures build theirs from the caller's name. The list of owned
 * creatures is the one value that needs packing, which the two array helpers do, and the count at
 * the end of the file is derived from that list. Values are stored as given, without range checks,
 * so limits are up to the callers.
 */
#include "game/core/Vexa_GameData.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/Base64.h"
#include "game/core/Measures.h"
#include "game/core/PrefKeys.h"

namespace jb::game {
namespace {

namespace keys = prefkeys;

// Stored form of an int array: Base64 of a tag byte 1 followed by each element as four bytes,
// two's complement, least significant first.
constexpr std::uint8_t kInt32ArrayTag = 1;

// Replaces the whole array under the key. {1, -2} becomes the nine bytes 01, 01 00 00 00, FE FF FF
// FF before encoding; an empty array is stored as the tag byte alone.
void setIntArray(jb::PrefStore& store, std::string_view key, const std::vector<int>& items) {
    std::vector<std::uint8_t> bytes(1 + 4 * items.size());
    bytes[0] = kInt32ArrayTag;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Unsigned, so that the shifts below are plain bit moves for negative elements too: -2
        // becomes 0xFFFFFFFE.
        auto v = static_cast<std::uint32_t>(items[i]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    store.setString(key, base64Encode(bytes));
}

// Reverses setIntArray. A missing key gives defaultSize copies of defaultValue, but damaged data
// gives an empty list, which looks the same to the caller as a stored empty array; the log tells
// them apart.
std::vector<int> getIntArray(const jb::PrefStore& store, std::string_view key, int defaultValue,
                             std::size_t defaultSize) {
    if (!store.hasKey(key)) return std::vector<int>(defaultSize, defaultValue);
    auto bytes = base64Decode(store.getString(key, ""));
    // An empty decode has no tag byte: corrupt like any other length that is not 1 + 4n.
    if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0) {
        jb::log::error("Corrupt preference file for " + std::string(key));
        return {};
    }
    // Reading byte 0 relies on the check above having ruled out an empty decode.
    if ((*bytes)[0] != kInt32ArrayTag) {
        jb::log::error(std::string(key) + " is not a " + "Int32" + " array");
        return {};
    }
    // The length check makes this division exact: 9 bytes give (9 - 1) / 4 = 2 elements.
    std::vector<int> items((bytes->size() - 1) / 4);
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint32_t v = 0;
        // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of
        // 0x80 or more moved by 24 would reach the sign bit.
        for (std::size_t b = 0; b < 4; ++b) v |= std::uint32_t{(*bytes)[1 + 4 * i + b]} << (8 * b);
        items[i] = static_cast<int>(v);
    }
    return items;
}

}  // namespace

int Vexa_GameData::GetGold() const {
    return store_.getInt(keys::kGold, keys::kGoldDefault);
}
// Replaces the balance and does not add to it: a caller changing it reads it first and passes the
// new total, formed with saturatingAdd.
void Vexa_GameData::SetGold(int value) {
    store_.setInt(keys::kGold, value);
}

int Vexa_GameData::GetCoins() const {
    return store_.getInt(keys::kCoins, keys::kCoinsDefault);
}
void Vexa_GameData::SetCoins(int value) {
    store_.setInt(keys::kCoins, value);
}

int Vexa_GameData::GetCurrentGunIndex() const {
    return store_.getInt(keys::kCurrentGun, keys::kCurrentGunDefault);
}
void Vexa_GameData::SetCurrentGunIndex(int value) {
    store_.setInt(keys::kCurrentGun, value);
}

int Vexa_GameData::GetCurrentChaselevel() const {
    return store_.getInt(keys::kUnlockLevelChase, keys::kUnlockLevelChaseDefault);
}
void Vexa_GameData::SetCurrentChaselevel(int value) {
    store_.setInt(keys::kUnlockLevelChase, value);
}

int Vexa_GameData::GetCurrentEscelevel() const {
    return store_.getInt(keys::kUnlockLevelEsc, keys::kUnlockLevelEscDefault);
}
void Vexa_GameData::SetCurrentEscelevel(int value) {
    store_.setInt(keys::kUnlockLevelEsc, value);
}

// Reads the mode from the store on each call, so the answer follows the last SetCurrentMode. A
// mode other than 1 falls to the chase levels.
int Vexa_GameData::GetUnlockedInCurrentMode() const {
    return GetCurrentMode() == 1 ? GetCurrentEscelevel() : GetCurrentChaselevel();
}
// The saved mode picks the key, so when both change, SetCurrentMode has to come first or the count
// lands under the old mode.
void Vexa_GameData::SetUnlockedInCurrentMode(int value) {
    if (GetCurrentMode() == 1)
        SetCurrentEscelevel(value);
    else
        SetCurrentChaselevel(value);
}

int Vexa_GameData::GetCurrentMode() const {
    return store_.getInt(keys::kMode, keys::kModeDefault);
}
void Vexa_GameData::SetCurrentMode(int value) {
    store_.setInt(keys::kMode, value);
}

// This class has no matching getter; a reader has to go through store() with the same key.
void Vexa_GameData::SetGuns(int value) {
    store_.setInt(keys::kGuns, value);
}

// With nothing stored the result is one element, 0, so creature 0 is owned from the start.
std::vector<int> Vexa_GameData::GetPurchaseItemList() const {
    return getIntArray(store_, keys::kPurchasedItem, 0, 1);
}
void Vexa_GameData::SetPurchasedItemList(const std::vector<int>& items) {
    setIntArray(store_, keys::kPurchasedItem, items);
}
// Shares its key with the first list, so a write through either setter shows in both getters.
std::vector<int> Vexa_GameData::GetPurchaseItem2List() const {
    return GetPurchaseItemList();
}
void Vexa_GameData::SetPurchasedItem2List(const std::vector<int>& items) {
    SetPurchasedItemList(items);
}

int Vexa_GameData::GetHealthKit() const {
    return store_.getInt(keys::kHealthKit, keys::kHealthKitDefault);
}
void Vexa_GameData::SetHealthKit(int value) {
    store_.setInt(keys::kHealthKit, value);
}

int Vexa_GameData::GetGarnade() const {
    return store_.getInt(keys::kGarnade, keys::kGarnadeDefault);
}
void Vexa_GameData::SetGrnade(int value) {
    store_.setInt(keys::kGarnade, value);
}

// slot runs from 1 to 7 and the key table from 0, hence the - 1. The range is not checked here;
// the numbered methods below keep to it by passing constants.
int Vexa_GameData::GetWatchVideo(int slot) const {
    return store_.getInt(keys::kWatchVideo[slot - 1], keys::kWatchVideoDefault);
}
void Vexa_GameData::SetWatchVideo(int slot, int value) {
    store_.setInt(keys::kWatchVideo[slot - 1], value);
}

int Vexa_GameData::GetWatchVideo1() const {
    return GetWatchVideo(1);
}
int Vexa_GameData::GetWatchVideo2() const {
    return GetWatchVideo(2);
}
int Vexa_GameData::GetWatchVideo3() const {
    return GetWatchVideo(3);
}
int Vexa_GameData::GetWatchVideo4() const {
    return GetWatchVideo(4);
}
int Vexa_GameData::GetWatchVideo5() const {
    return GetWatchVideo(5);
}
int Vexa_GameData::GetWatchVideo6() const {
    return GetWatchVideo(6);
}
int Vexa_GameData::GetWatchVideo7() const {
    return GetWatchVideo(7);
}
void Vexa_GameData::SetWatchVideo1(int value) {
    SetWatchVideo(1, value);
}
void Vexa_GameData::SetWatchVideo2(int value) {
    SetWatchVideo(2, value);
}
void Vexa_GameData::SetWatchVideo3(int value) {
    SetWatchVideo(3, value);
}
void Vexa_GameData::SetWatchVideo4(int value) {
    SetWatchVideo(4, value);
}
void Vexa_GameData::SetWatchVideo5(int value) {
    SetWatchVideo(5, value);
}
void Vexa_GameData::SetWatchVideo6(int value) {
    SetWatchVideo(6, value);
}
void Vexa_GameData::SetWatchVideo7(int value) {
    SetWatchVideo(7, value);
}

int Vexa_GameData::GetGraphicLevel() const {
    return store_.getInt(keys::kGraphicSetting, keys::kGraphicSettingDefault);
}
void Vexa_GameData::SetGraphicLevel(int value) {
    store_.setInt(keys::kGraphicSetting, value);
}

float Vexa_GameData::GetVolum() const {
    return store_.getFloat(keys::kSoundVolume, keys::kSoundVolumeDefault);
}
void Vexa_GameData::SetVolum(float value) {
    store_.setFloat(keys::kSoundVolume, value);
}

// The name is used as the key unchanged, so it must not match a key that holds something else.
float Vexa_GameData::GetAchievementProgressData(std::string_view name) const {
    return store_.getFloat(name, keys::kAchievementProgressDefault);
}
void Vexa_GameData::SetAchievementProgressData(std::string_view name, float progress) {
    store_.setFloat(name, progress);
}

// The claim is an integer, while progress is a float under the bare name, so callers must pass a
// different key for each of the two.
bool Vexa_GameData::GetAchievemenClaim(std::string_view name) const {
    return store_.getInt(name, 0) == 1;
}
void Vexa_GameData::SetAchievemenClaim(std::string_view name, bool value) {
    store_.setInt(name, value ? 1 : 0);
}

// The prefix keeps a measure apart from an achievement of the same name. Both parts become
// std::string because string views cannot be joined with +.
float Vexa_GameData::GetMeasure(std::string_view measure) const {
    return store_.getFloat(std::string(keys::kMeasurePrefix) + std::string(measure), 0.0f);
}
void Vexa_GameData::SetMeasure(std::string_view measure, float value) {
    store_.setFloat(std::string(keys::kMeasurePrefix) + std::string(measure), value);
}

}  // namespace jb::game

namespace jb::game::measure {

// Counts distinct creatures, so one listed twice counts once: [0, 2, 0, 1] sorts to [0, 0, 1, 2]
// and gives 3. Sorting comes first because std::unique drops only neighbouring repeats, and it
// works on a copy, leaving the saved order as it was. A damaged list counts as 0, a missing one as
// 1.
int ownedCreatureCount(const Vexa_GameData& data) {
    std::vector<int> owned = data.GetPurchaseItemList();
    std::sort(owned.begin(), owned.end());
    return static_cast<int>(std::unique(owned.begin(), owned.end()) - owned.begin());
}

}  // namespace jb::game::measure
