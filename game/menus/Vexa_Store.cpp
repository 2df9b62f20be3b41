/*
 * Shows creatures one at a time in a carousel and sells them for gold. The next and previous
 * buttons move the camera point i and pass it to SelectedGun, which makes it the shown index,
 * saves it as the current gun and offers either the buy or the select button. Ownership is kept
 * per game mode in the saved data; the lists held here are copies, read again before a decision
 * rests on them. Buy takes the gold and extends the list of the current mode, while the remaining
 * handlers mostly switch panels.
 */
#include "game/menus/Vexa_Store.h"

#include <algorithm>

#include "engine/ui/Localization.h"
#include "game/core/AppState.h"
#include "game/core/Measures.h"
#include "game/core/PrefKeys.h"
#include "game/menus/MenuUi.h"

namespace jb::game {

using menu::setText;

namespace {
bool contains(const std::vector<std::int32_t>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

void Vexa_Store::onStart() {
    soundmanager_ = engine().findObjectOfType<Vexa_SoundManager>(true);
    AppState& app = appState(engine());
    if (Slider* bar = Xpbar.get())
        bar->setValue(static_cast<float>(
            app.gameData.store().getInt(prefkeys::kUnlockLevel, prefkeys::kUnlockLevelDefault)));
    index = 0;
    if (Text* name = item_name.get(); name && !ItemName.empty())
        name->setLocalizationKey(ItemName[0]);
    if (Image* detail = imageDetail.get(); detail && !sprit_Detail.empty())
        detail->sprite = sprit_Detail[0];
    purcaseItemindexList = app.gameData.GetPurchaseItemList();
    purcaseItemindexList2 = app.gameData.GetPurchaseItem2List();
    owned1_ = app.gameData.GetPurchaseItemList();
    owned2_ = app.gameData.GetPurchaseItem2List();
    setText(totalCoins, std::to_string(app.gameData.GetCoins()));
    // The creature on show is the one that plays: saved here too, not only on a carousel move,
    // or a "currentGun" left by an earlier visit would spawn behind creature 0's select button.
    for (const auto* owned : {&owned1_, &owned2_}) {
        // index is 0 in this loop, so both branches save 0 as the current gun; they differ in how
        // the buttons are set.
        if (contains(*owned, index)) {
            showOwned(true);
            app.gameData.SetCurrentGunIndex(index);
        } else {
            SelectedGun(0);
        }
    }
}

void Vexa_Store::onFrame() {
    AppState& app = appState(engine());
    setText(totalCoins, std::to_string(app.gameData.GetCoins()));
    // The key is compared first, so the text is given a new one only when the shown creature has
    // changed. The bounds check covers an ItemName list shorter than Items.
    if (Text* name = item_name.get();
        name && index >= 0 && index < static_cast<int>(ItemName.size()) &&
        name->localizationKey() != ItemName[static_cast<std::size_t>(index)])
        name->setLocalizationKey(ItemName[static_cast<std::size_t>(index)]);
    setText(ammo, std::to_string(app.globalConstant.ammoCount));
    setText(totalGold, std::to_string(app.gameData.GetGold()));
}

// Reads the current mode's list from the saved data again, since the mode can change between
// visits. The result refers to a member, so a later call can change its contents under a caller
// that kept it.
const std::vector<std::int32_t>& Vexa_Store::readOwnedForMode() {
    AppState& app = appState(engine());
    const int mode = app.gameData.GetCurrentMode();
    if (mode == 0) owned1_ = app.gameData.GetPurchaseItemList();
    if (mode == 1) {
        owned2_ = app.gameData.GetPurchaseItem2List();
        return owned2_;
    }
    return owned1_;
}

// Buying and selecting exclude each other: the price is on show only together with the buy button.
void Vexa_Store::showOwned(bool owned) {
    setActive(buyButton, !owned);
    setActive(pricePannel, !owned);
    setActive(selectButton, owned);
}

void Vexa_Store::SelectedGun(int gunItem) {
    index = gunItem;
    appState(engine()).gameData.SetCurrentGunIndex(gunItem);
    const int last = static_cast<int>(Items.size()) - 1;
    if (gunItem > last) {
        // With 4 items a gunItem of 6 gives index 3; with no items last is -1, and max keeps index
        // at 0.
        index = std::max(last, 0);
        return;
    }
    if (gunItem < 0) {
        // The carousel never produces one; a bound call with a negative number shows the first.
        index = 0;
    }
    const auto at = static_cast<std::size_t>(index);
    if (Image* detail = imageDetail.get(); detail && at < sprit_Detail.size())
        detail->sprite = sprit_Detail[at];
    // Everything is switched off before the one item goes on, so the creature shown before needs
    // no tracking.
    for (const auto& item : Items) setActive(item, false);
    setActive(Items[at], true);
    const bool owned = contains(readOwnedForMode(), index);
    showOwned(owned);
    // The price is written only for a creature still for sale, because showOwned has just hidden
    // its panel otherwise.
    if (!owned && at < price.size()) setText(priceText, std::to_string(price[at]));
    clickSound(soundmanager_.get());
}

void Vexa_Store::moveTo(int point) {
    // i records the carousel position even when there is no camera to move, so the buttons keep
    // stepping without one.
    i = point;
    if (CameraFollowPoints* follow = followcamtarget.get();
        follow && point >= 0 && point < static_cast<int>(Cameraposition.size()))
        follow->target = Cameraposition[static_cast<std::size_t>(point)];
}

void Vexa_Store::btnNext() {
    const int n = static_cast<int>(Cameraposition.size());
    // Wraps at the end: with 4 positions, i = 3 gives i + 1 = 4, which is not below n, so the
    // carousel returns to 0. moveTo must come before SelectedGun, which is given the new i.
    if (i < n) moveTo(i + 1 >= n ? 0 : i + 1);
    SelectedGun(i);
    // Both buttons are locked, not just the pressed one, so that no second step starts in either
    // direction until ButtonClickable releases them.
    for (const auto& b : {BtnNext, BtnPrevious})
        if (Button* btn = b.get()) btn->interactable = false;
    startRoutine(ButtonClickable());
}

void Vexa_Store::btnPrevious() {
    const int n = static_cast<int>(Cameraposition.size());
    // Wraps the other way: with 4 positions, i = 0 goes to 3. With none, i stays as it is and no
    // modulo or index is computed from an empty list.
    if (i >= 0 && n > 0) moveTo(i == 0 ? n - 1 : i - 1);
    SelectedGun(i);
    for (const auto& b : {BtnNext, BtnPrevious})
        if (Button* btn = b.get()) btn->interactable = false;
    startRoutine(ButtonClickable());
}

Routine Vexa_Store::ButtonClickable() {
    // The routine is suspended here while frames go on; the buttons are looked up after the wait,
    // so no raw pointer is held across it.
    co_await wait(kCarouselLock);
    for (const auto& b : {BtnNext, BtnPrevious})
        if (Button* btn = b.get()) btn->interactable = true;
}

// Tries three outcomes in order: already owned, too expensive, bought. Ownership comes first, so a
// creature the player has never leads to the error panel, however little gold is left.
void Vexa_Store::Buy() {
    AppState& app = appState(engine());
    const auto at = static_cast<std::size_t>(index);
    const int cost = at < price.size() ? price[at] : 0;
    if (contains(readOwnedForMode(), index)) {
        // The buy button is hidden for an owned creature; a call that still arrives must not
        // take the price a second time.
        showOwned(true);
    } else if (cost > app.gameData.GetGold()) {
        // Only a cost above the gold is refused: 500 gold buys a creature priced 500 and leaves 0.
        setActive(errorPannel, true);
    } else {
        // Gold, the note of the last purchase and the owned list reach the disk together.
        PrefTransaction purchase(app.gameData.store());
        app.gameData.SetGold(saturatingAdd(app.gameData.GetGold(), -cost));
        setActive(buyButton, false);
        setActive(pricePannel, false);
        app.gameData.SetGuns(index);
        setActive(selectButton, true);
        const int mode = app.gameData.GetCurrentMode();
        if (mode == 0) {
            // The saved list is read again before the append, so the write keeps every entry
            // already stored; the cached copy then follows, and the next ownership check sees the
            // purchase.
            purcaseItemindexList = app.gameData.GetPurchaseItemList();
            purcaseItemindexList.push_back(index);
            app.gameData.SetPurchasedItemList(purcaseItemindexList);
            owned1_ = purcaseItemindexList;
        } else if (mode == 1) {
            purcaseItemindexList2 = app.gameData.GetPurchaseItem2List();
            purcaseItemindexList2.push_back(index);
            app.gameData.SetPurchasedItem2List(purcaseItemindexList2);
            owned2_ = purcaseItemindexList2;
        }
        // The count is taken from the game data, so this has to follow the list update above. It
        // still runs while the purchase transaction is open.
        measure::reach(app.gameData, measure::kCreaturesOwned,
                       static_cast<float>(measure::ownedCreatureCount(app.gameData)));
    }
    clickSound(soundmanager_.get());
}

void Vexa_Store::CancelBtn() {
    setActive(errorPannel, false);
    clickSound(soundmanager_.get());
}

void Vexa_Store::WatchVideo() {
    // The flag records that the video panel was opened from the store; Vexa_MainMenu clears it on
    // start and opens its own video panel without setting it.
    appState(engine()).globalConstant.isGunStor = true;
    setActive(errorPannel, false);
    setActive(gunStor, false);
    setActive(WatchVideoPannel, true);
    clickSound(soundmanager_.get());
}

// Makes the same switch as WatchVideo, but leaves the error panel alone.
void Vexa_Store::StorePannel() {
    appState(engine()).globalConstant.isGunStor = true;
    setActive(gunStor, false);
    setActive(WatchVideoPannel, true);
    clickSound(soundmanager_.get());
}

void Vexa_Store::Close() {
    setActive(weaponMenu, false);
    setActive(MainControl, true);
    clickSound(soundmanager_.get());
}

// Saves nothing itself: the current gun was already stored when the creature came on show.
void Vexa_Store::SelectBtn() {
    setActive(weaponMenu, false);
    setActive(levelSelection, true);
    clickSound(soundmanager_.get());
}

// Only the camera target returns to the first position; i and index keep their values.
void Vexa_Store::BackToMM() {
    if (CameraFollowPoints* follow = followcamtarget.get(); follow && !Cameraposition.empty())
        follow->target = Cameraposition[0];
}

void Vexa_Store::ResetItem() {
    Vexa_GameData& data = appState(engine()).gameData;
    owned1_ = data.GetPurchaseItemList();
    // A creature missing from this list gives way to creature 0 through SelectedGun. One that is
    // in it stays on show, so only the buttons and the saved index are set again.
    if (!contains(owned1_, index)) {
        SelectedGun(0);
    } else {
        showOwned(true);
        data.SetCurrentGunIndex(index);
    }
}

}  // namespace jb::game
