#pragma once
// Armymandeath: a dead soldier's body. When its object first becomes active it activates its
// death sound and removes its own object 10 s later (scaled time).
//
// SCENE CONTRACT (what the level content provides)
// - On an object (or template) that starts inactive and is activated when the soldier dies,
//   or that is instantiated at that moment. `DeathSound`: a child that starts inactive and
//   plays the death sound when activated (an AudioSource with playOnStart true and the clip).

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class Armymandeath : public Behaviour {
public:
    /// Seconds from the first activation to the removal of the object.
    static constexpr float kRemoveDelay = 10;

    // --- Scene fields ---------------------------------------------------------------------------
    Ref<GameObject> DeathSound;

    // --- Operations -----------------------------------------------------------------------------
    /// Activates `DeathSound` and schedules the removal of this object after 10 s.
    void DeathSounds();

    void onCreate() override;

    static void describe(TypeBuilder<Armymandeath>& t) {
        t.name("Armymandeath")
            .field("DeathSound", &Armymandeath::DeathSound)
            .op("DeathSounds", &Armymandeath::DeathSounds);
    }
};

}  // namespace jb::game
