/*
 * Keeps two item buttons in step with the saved counts and turns clicks and bound keys into item
 * uses. Each frame onFrame updates both buttons, then passes key presses on as clicks.
 * UseHealthKit and ThrowGrenade check the count and the run again, so they hold however they are
 * called.
 */
#include "game/core/ItemButtons.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"
#include "game/core/EffectsDirector.h"
#include "game/core/GameManager.h"

namespace jb::game {

bool ItemButtons::playing() {
    GameManager* gm = GameManager::instance(engine());
    return gm != nullptr && gm->CanDecrementHealth && !gm->isover &&
           GameManager::health(engine()) > 0;
}

void ItemButtons::show(const Ref<GameObject>& button, const Ref<Text>& count, int owned, bool on) {
    GameObject* b = button.get();
    if (b == nullptr) return;
    // With 3 owned during a run the button shows ×3; with 0 owned it is hidden and the text is
    // left as it was.
    const bool shown = on && owned > 0;
    if (b->activeSelf() != shown) b->setActive(shown);
    if (Text* t = count.get(); t && shown) t->text = "\u00d7" + std::to_string(owned);
}

void ItemButtons::onFrame() {
    Vexa_GameData& data = appState(engine()).gameData;
    const bool on = playing();
    show(HealthKitBtn, HealthKitCount, data.GetHealthKit(), on);
    show(GrenadeBtn, GrenadeCount, data.GetGarnade(), on);
    // Keys come after show, so a press is judged by this frame's visibility.
    if (const Input* input = engine().extension<Input>()) {
        if (input->actionDown(ControlAction::HealthKit)) pressShown(HealthKitBtn);
        if (input->actionDown(ControlAction::Grenade)) pressShown(GrenadeBtn);
    }
}

void ItemButtons::pressShown(const Ref<GameObject>& button) {
    GameObject* o = button.get();
    const Input* input = engine().extension<Input>();
    // Checks the whole hierarchy, so a button under a hidden parent ignores its key too.
    if (o == nullptr || !o->activeInHierarchy() || (input != nullptr && input->modal())) return;
    if (Button* b = o->getComponent<Button>()) b->click();
}

void ItemButtons::UseHealthKit() {
    Vexa_GameData& data = appState(engine()).gameData;
    if (data.GetHealthKit() <= 0 || !playing()) return;
    data.SetHealthKit(data.GetHealthKit() - 1);
    // Set, not added: 30 becomes 100, not 130.
    GameManager::health(engine()) = kKitHealth;
    log::info("Health kit used, health " + std::to_string(static_cast<int>(kKitHealth)));
}

void ItemButtons::ThrowGrenade() {
    Vexa_GameData& data = appState(engine()).gameData;
    if (data.GetGarnade() <= 0 || !playing()) return;
    const GameObject* creature = currentCreatureObject(engine());
    if (creature == nullptr) {
        log::warning("ItemButtons: no creature to throw a grenade from");
        return;
    }
    const Vec3 at = creature->position() + creature->forward() * GrenadeAhead;
    GameObject* blast = engine().instantiate(GrenadePrefeb, at, creature->rotation());
    if (blast == nullptr) {
        log::error("ItemButtons: the grenade template is not set");
        return;
    }
    // Paid once the blast exists; a throw that fails above costs no grenade.
    data.SetGrnade(data.GetGarnade() - 1);
    playFx(engine(), Fx::Explosion, at);
    engine().remove(*blast, kBlastSeconds);
}

}  // namespace jb::game
