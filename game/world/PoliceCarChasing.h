#pragma once
// PoliceCarChasing: a police car that rams the thief's car. Each first touch of the car tagged
// "TheifPlayer" throws it up (3 m/s) and takes 0.2 off its health bar; a hit that leaves the bar
// at or below 0 is a knock-out: a further throw (8 m/s), time slowed to 0.2, and 0.5 s of game
// time later (2.5 s of real time) time back to normal and the cut scene: a white fade, then the
// player and level group switched off, the fade back and a copy of the level's cut scene. Every
// hit on an empty bar repeats the knock-out.
//
// Driving the car is not part of it: it only reacts to contacts.

#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "game/core/GameManager.h"
#include "game/world/TheifCarScript.h"

namespace jb::game {

class PoliceCarChasing : public Behaviour {
public:
    static constexpr float kHitLift = 3.0f;
    static constexpr float kKnockOutLift = 8.0f;
    static constexpr float kHitDamage = 0.2f;
    static constexpr float kSlowMotionScale = 0.2f;
    static constexpr float kSlowMotionSeconds = 0.5f;

    // --- Scene fields ---------------------------------------------------------------------------

    Ref<GameManager> gamemanager;
    /// One cut-scene template per level number.
    std::vector<TemplateRef> CutSceneObj;
    /// Where the cut scene is placed after a knock-out.
    Vec3 CutScenePlace{0};
    /// A glass-break effect switched off by CollisionTask.
    Ref<GameObject> GlassBreak;
    /// The pose InstantiateCutScene uses (position, Euler angles in degrees).
    Vec3 SaveColobjPosition{0};
    Vec3 SaveColobjRotation{0};

    // --- Runtime state ---------------------------------------------------------------------------

    /// The thief car in the scene, looked up every frame.
    Ref<TheifCarScript> CurrentTheif;

    void onFrame() override;
    void onContactStart(const Collision& other) override;

    void timespace();
    void timespace2();
    void ResetTimeScale();
    void CollisionTask();
    void InstantiateCutScene();

    static void describe(TypeBuilder<PoliceCarChasing>& t) {
        t.name("PoliceCarChasing")
            .field("gamemanager", &PoliceCarChasing::gamemanager)
            .field("CutSceneObj", &PoliceCarChasing::CutSceneObj)
            .field("CutScenePlace", &PoliceCarChasing::CutScenePlace)
            .field("GlassBreak", &PoliceCarChasing::GlassBreak)
            .field("SaveColobjPosition", &PoliceCarChasing::SaveColobjPosition)
            .field("SaveColobjRotation", &PoliceCarChasing::SaveColobjRotation)
            .op("timespace", &PoliceCarChasing::timespace)
            .op("timespace2", &PoliceCarChasing::timespace2)
            .op("ResetTimeScale", &PoliceCarChasing::ResetTimeScale)
            .op("CollisionTask", &PoliceCarChasing::CollisionTask)
            .op("InstantiateCutScene", &PoliceCarChasing::InstantiateCutScene);
    }

private:
    void findTheif();
    /// A copy of the level's cut-scene template at a pose (an error when the level has none).
    void placeCutScene(const Vec3& position, const Quat& rotation);
};

}  // namespace jb::game
