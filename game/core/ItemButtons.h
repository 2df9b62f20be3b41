#pragma once
// ItemButtons: the HUD buttons of the coin store's items. While a level run is playing (the
// objective confirmed, the run not over) each button is shown as long as the player owns one of
// its item, with the count beside it:
// - the health kit restores the creature's health to full (kKitHealth);
// - the grenade is a fire attack of its own: the grenade template (the fire attack's area
//   damage) goes off GrenadeAhead in front of the creature, whatever the creature's own fire
//   cooldown, so it also works for a creature without a fire attack.
// Each use takes one item from the saved count. The bound health-kit and grenade keys press
// the buttons while they are shown and no panel is up, as a finger would.

#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Text.h"

namespace jb::game {

class ItemButtons : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> HealthKitBtn;
    Ref<Text> HealthKitCount;
    Ref<GameObject> GrenadeBtn;
    Ref<Text> GrenadeCount;
    /// The blast a grenade sets off (a template with OnAttactEffect).
    TemplateRef GrenadePrefeb;
    /// How far in front of the creature the grenade goes off, metres.
    float GrenadeAhead = 8;

    /// Health after a kit.
    static constexpr float kKitHealth = 100;
    /// Seconds a grenade's blast object stays in the scene.
    static constexpr float kBlastSeconds = 8;

    void onFrame() override;

    /// Uses one health kit: health back to kKitHealth. Nothing without a kit or a running run.
    void UseHealthKit();
    /// Throws one grenade in front of the creature. Nothing without a grenade or a running run.
    void ThrowGrenade();

    static void describe(TypeBuilder<ItemButtons>& t) {
        t.name("ItemButtons")
            .field("HealthKitBtn", &ItemButtons::HealthKitBtn)
            .field("HealthKitCount", &ItemButtons::HealthKitCount)
            .field("GrenadeBtn", &ItemButtons::GrenadeBtn)
            .field("GrenadeCount", &ItemButtons::GrenadeCount)
            .field("GrenadePrefeb", &ItemButtons::GrenadePrefeb)
            .field("GrenadeAhead", &ItemButtons::GrenadeAhead)
            .op("UseHealthKit", &ItemButtons::UseHealthKit)
            .op("ThrowGrenade", &ItemButtons::ThrowGrenade);
    }

private:
    /// A level run is on: objective confirmed, not over, the creature alive.
    bool playing();
    void show(const Ref<GameObject>& button, const Ref<Text>& count, int owned, bool on);
    void pressShown(const Ref<GameObject>& button);
};

}  // namespace jb::game
