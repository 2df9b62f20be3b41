#pragma once
// Vexa_Store: the creature store carousel. Each creature has a showcase model (`Items`) and a
// camera point (`Cameraposition`); next and previous move the showcase camera's anchor to the
// next point and show that creature's model, name, picture and price. Owned creatures show the
// select button, the others the buy button with the price. The creature on show is saved at once
// as "currentGun", which the level controller spawns.
//
// SCENE CONTRACT
// - `Items`, `ItemName`, `price`, `sprit_Detail` and `Cameraposition` are parallel, indexed by
//   creature number, and have the same length. `ItemName` holds string-table keys: the name
//   text shows the current language's string for the key.
// - `followcamtarget`: the showcase camera's follower; its target is set to the point on show.
// - `weaponMenu` is the store panel, `MainControl` the panel its close button returns to,
//   `levelSelection` the panel the select button opens, `gunStor` the store content hidden while
//   the coin store's watch-video panel (`WatchVideoPannel`) is open.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/time/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/camera/CameraFollowPoints.h"
#include "game/menus/Vexa_SoundManager.h"

namespace jb::game {

class Vexa_Store : public Behaviour {
public:
    /// Seconds the carousel buttons stay locked after a move.
    static constexpr float kCarouselLock = 0.7f;

    // --- Scene fields -----------------------------------------------------------------------
    std::vector<Ref<GameObject>> Items;
    std::vector<std::string> ItemName;
    std::vector<std::int32_t> price;
    std::vector<std::string> sprit_Detail;
    std::vector<Ref<GameObject>> Cameraposition;
    Ref<CameraFollowPoints> followcamtarget;
    Ref<Button> BtnNext;
    Ref<Button> BtnPrevious;
    Ref<GameObject> buyButton;
    Ref<GameObject> pricePannel;
    Ref<GameObject> selectButton;
    Ref<Text> priceText;
    Ref<Text> item_name;
    Ref<Image> imageDetail;
    /// Not-enough-gold panel.
    Ref<GameObject> errorPannel;
    Ref<Text> totalCoins;
    Ref<Text> totalGold;
    Ref<Text> ammo;
    Ref<Slider> Xpbar;
    Ref<GameObject> weaponMenu;
    Ref<GameObject> MainControl;
    Ref<GameObject> levelSelection;
    Ref<GameObject> gunStor;
    Ref<GameObject> WatchVideoPannel;

    // --- Runtime state ----------------------------------------------------------------------
    /// Creature on show.
    std::int32_t index = 0;
    /// Carousel position: the camera point in use.
    std::int32_t i = 0;
    /// Working copies of the owned list for modes 0 and 1.
    std::vector<std::int32_t> purcaseItemindexList;
    std::vector<std::int32_t> purcaseItemindexList2;

    // --- Operations -------------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;

    /// Shows creature gunItem and saves it as "currentGun".
    void SelectedGun(int gunItem);
    void btnNext();
    void btnPrevious();
    /// Buys the creature on show with gold, or opens the not-enough-gold panel. An owned
    /// creature is not charged again.
    void Buy();
    void CancelBtn();
    /// From the not-enough-gold panel: opens the coin store's watch-video panel.
    void WatchVideo();
    /// The store's own watch-video button.
    void StorePannel();
    void Close();
    void SelectBtn();
    /// Moves the showcase camera back to the first point.
    void BackToMM();
    /// Shows creature 0 unless the creature on show is owned (the main menu's play button).
    void ResetItem();

    /// The owned list as last read for mode 0 and mode 1.
    const std::vector<std::int32_t>& ownedList(int mode) const {
        return mode == 1 ? owned2_ : owned1_;
    }

    static void describe(TypeBuilder<Vexa_Store>& t) {
        t.name("Vexa_Store")
            .field("Items", &Vexa_Store::Items)
            .field("ItemName", &Vexa_Store::ItemName)
            .field("price", &Vexa_Store::price)
            .field("sprit_Detail", &Vexa_Store::sprit_Detail)
            .field("Cameraposition", &Vexa_Store::Cameraposition)
            .field("followcamtarget", &Vexa_Store::followcamtarget)
            .field("BtnNext", &Vexa_Store::BtnNext)
            .field("BtnPrevious", &Vexa_Store::BtnPrevious)
            .field("buyButton", &Vexa_Store::buyButton)
            .field("pricePannel", &Vexa_Store::pricePannel)
            .field("selectButton", &Vexa_Store::selectButton)
            .field("priceText", &Vexa_Store::priceText)
            .field("item_name", &Vexa_Store::item_name)
            .field("imageDetail", &Vexa_Store::imageDetail)
            .field("errorPannel", &Vexa_Store::errorPannel)
            .field("totalCoins", &Vexa_Store::totalCoins)
            .field("totalGold", &Vexa_Store::totalGold)
            .field("ammo", &Vexa_Store::ammo)
            .field("Xpbar", &Vexa_Store::Xpbar)
            .field("weaponMenu", &Vexa_Store::weaponMenu)
            .field("MainControl", &Vexa_Store::MainControl)
            .field("levelSelection", &Vexa_Store::levelSelection)
            .field("gunStor", &Vexa_Store::gunStor)
            .field("WatchVideoPannel", &Vexa_Store::WatchVideoPannel)
            .op("SelectedGun", &Vexa_Store::SelectedGun)
            .op("btnNext", &Vexa_Store::btnNext)
            .op("btnPrevious", &Vexa_Store::btnPrevious)
            .op("Buy", &Vexa_Store::Buy)
            .op("CancelBtn", &Vexa_Store::CancelBtn)
            .op("WatchVideo", &Vexa_Store::WatchVideo)
            .op("StorePannel", &Vexa_Store::StorePannel)
            .op("Close", &Vexa_Store::Close)
            .op("SelectBtn", &Vexa_Store::SelectBtn)
            .op("BackToMM", &Vexa_Store::BackToMM)
            .op("ResetItem", &Vexa_Store::ResetItem);
    }

private:
    /// Re-reads the owned list of the saved mode (0 first accessor, 1 second; another mode
    /// keeps the last read) and returns it.
    const std::vector<std::int32_t>& readOwnedForMode();
    void showOwned(bool owned);
    void moveTo(int point);
    Routine ButtonClickable();

    std::vector<std::int32_t> owned1_;
    std::vector<std::int32_t> owned2_;
    Ref<Vexa_SoundManager> soundmanager_;
};

}  // namespace jb::game
