// The world actors as level content declares them: a group loaded from JSON with the field
// names, children and colliders their headers ask for, then played for a few seconds.

#include <gtest/gtest.h>

#include <string>

#include "engine/serial/SceneFile.h"
#include "game/world/ArmyManScript.h"
#include "game/world/MoveAiPointsScript.h"
#include "tests/game/world/WorldFixture.h"

namespace jb::game::test {
namespace {

// Plays a small level written as JSON, to show that the components work when their fields and
// references come from data instead of C++ code. The text is built into an object tree, stored as
// a template and instantiated, and the test then runs the copy. Paths such as "./P1" name objects
// inside the group. The distances matter: the creature stands 3 units from the soldier, inside the
// zone of radius 6, and the two points name each other as next, which makes the walk a loop.
constexpr const char* kGroup = R"({
  "name": "Level",
  "children": [
    {"name": "GameManager", "tag": "GameManager", "components": [{"type": "GameManager"}]},
    {"name": "Dino", "tag": "Player", "position": [3, 0, 0], "components": [
      {"type": "StandInCreature"},
      {"type": "CapsuleCollider"},
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}}]},
    {"name": "Soldier", "tag": "ArmyMan", "components": [
      {"type": "CapsuleCollider"},
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "Animator", "fields": {"controller": "actor"}},
      {"type": "ArmyManScript", "fields": {"Gun": "./Soldier/Gun",
                                           "fireeffect": "./Soldier/FireEffect"}}],
     "children": [
      {"name": "ShootZone", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 6}}]},
      {"name": "Gun"},
      {"name": "FireEffect", "active": false, "components": [
        {"type": "AudioSource", "fields": {"clip": "scream", "loop": true}}]}]},
    {"name": "P0", "tag": "AiPoint", "position": [0, 0, 40], "components": [
      {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}},
      {"type": "NextAiPointAssign", "fields": {"nextPoint": "./P1"}}]},
    {"name": "P1", "tag": "AiPoint", "position": [4, 0, 40], "components": [
      {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}},
      {"type": "NextAiPointAssign", "fields": {"nextPoint": "./P0"}}]},
    {"name": "Walker", "tag": "Human1", "position": [0, 0, 38], "components": [
      {"type": "BoxCollider", "fields": {"size": [0.5, 1.8, 0.5]}},
      {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "AudioSource", "fields": {"playOnStart": false}},
      {"type": "Animator", "fields": {"controller": "actor"}},
      {"type": "MoveAiPointsScript", "fields": {"target": "./P0", "ScreamVoice": "scream"}}]}
  ]
})";

using SceneDataTest = WorldFixture;

TEST_F(SceneDataTest, ALevelGroupFromJsonShootsTheCreatureAndWalksItsLoop) {
    std::string error;
    auto tree = buildObjectFromJson(e, kGroup, error, "group.json");
    // On failure the loader's message is printed, and the test stops before the empty tree is
    // used.
    ASSERT_TRUE(tree) << error;
    // The template takes ownership of the tree, so the test works with the instantiated copy from
    // here on.
    e.addTemplate("Level", std::move(tree));
    GameObject& level = e.instantiate(*e.findTemplate("Level"), Vec3(0), Quat(1, 0, 0, 0));
    auto* soldier = level.findPath("Soldier")->getComponent<ArmyManScript>();
    auto* walker = level.findPath("Walker")->getComponent<MoveAiPointsScript>();

    seconds(1.0f);
    // One second holds 50 physics steps of 0.2 damage each, so health falls from 100 to 90. This
    // needs the creature to be in the zone from the first step.
    EXPECT_NEAR(health(), 100 - 50 * 0.2f, 1e-3f);
    // The effect is inactive in the JSON, so the script must have switched it on.
    EXPECT_TRUE(soldier->fireeffect->activeSelf());
    EXPECT_TRUE(soldier->fireeffect->getComponent<AudioSource>()->isPlaying());  // gunfire
    // The JSON gives the walker no Dinosaur, so the script has to find the creature itself, and it
    // must be the one in this copy.
    EXPECT_EQ(walker->Dinosaur.get(), level.findPath("Dino"));

    // Back and forth between P0 and P1, 4 units apart.
    std::string seen = walker->target->name();
    for (int i = 0; i < 300; ++i) {
        frames(1);
        // Comparing the last two characters works because both point names are two characters
        // long. A name is added when the target changes, not in every frame.
        if (walker->target->name() != seen.substr(seen.size() - 2))
            seen += " " + walker->target->name();
    }
    // Eleven characters hold four names and three spaces. The walker starts 2 units from P0 and
    // has already passed it, so the list begins with P1, and later changes are ignored.
    EXPECT_EQ(seen.substr(0, 11), "P1 P0 P1 P0");
}

}  // namespace
}  // namespace jb::game::test
