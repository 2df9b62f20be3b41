// The sound under the game, on the committed content: the menu's theme, each level's music and
// the ambience of its place, the creature's footsteps by gait, and the sirens of police cars.
// Everything here reads the mixer's voices; nothing in the simulation changes (the state hash
// and the bot runs check that).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"
#include "game/core/GameManager.h"
#include "game/core/Soundscape.h"

namespace jb::game {
namespace {

constexpr float kDt = 1.0f / 30.0f;

void tickSeconds(Engine& engine, float seconds) {
    for (float t = 0; t < seconds; t += kDt) engine.tick(kDt);
}

GameManager* startLevel(GameApp& app, int level, int creature = 0) {
    app.state().globalConstant.selectedlevel = level;
    app.state().gameData.SetCurrentGunIndex(creature);
    Engine& engine = app.engine();
    if (!engine.loadScene("GamePlay")) return nullptr;
    engine.tick(kDt);
    GameManager* gm = GameManager::instance(engine);
    if (gm != nullptr) {
        gm->OkbtnClick();
        gm->ObjectivePanel->setActive(false);
    }
    return gm;
}

/// The looping voices of a bus, by clip name.
std::set<std::string> loopsOn(Engine& engine, AudioBus bus) {
    std::set<std::string> out;
    for (const VoiceInfo& v : engine.extension<AudioSystem>()->mixer().voices())
        if (v.bus == bus && v.loop && v.gain > 0) out.insert(v.clip);
    return out;
}

TEST(Soundscape, TheMenuPlaysItsThemeAndEachLevelItsMusicAndTheAmbienceOfItsPlace) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("Vexa_Menu1"));
    tickSeconds(engine, 0.2f);
    EXPECT_EQ(loopsOn(engine, AudioBus::Music), std::set<std::string>{"music_menu"});
    EXPECT_TRUE(loopsOn(engine, AudioBus::Ambience).empty());

    std::set<std::string_view> beds;
    for (int level : {1, 6, 7, 11}) {  // farmyard, harbour, forest camp, industrial zone
        SCOPED_TRACE(level);
        ASSERT_NE(startLevel(app, level), nullptr);
        tickSeconds(engine, 1.5f);  // the menu theme has faded out
        const LevelSound want = levelSound(level);
        EXPECT_EQ(loopsOn(engine, AudioBus::Music), std::set<std::string>{std::string(want.music)});
        EXPECT_EQ(loopsOn(engine, AudioBus::Ambience),
                  std::set<std::string>{std::string(want.ambience)});
        EXPECT_TRUE(engine.extension<AudioSystem>()->clips().contains(want.ambience));
        beds.insert(want.ambience);
    }
    EXPECT_EQ(beds.size(), 4u) << "each of these places has its own bed";
}

/// The chase (level 8) after its countdown: the police cars are out and the creature is free.
GameManager* startChase(GameApp& app) {
    Engine& e = app.engine();
    app.state().globalConstant.selectedlevel = 8;
    if (!bot::loadGameplayWith(app, "")) return nullptr;
    tickSeconds(e, 0.1f);
    if (!e.extension<UiSystem>()->clickObject("HUD/ObjectivePanel/btnOk")) return nullptr;
    tickSeconds(e, 3.2f);  // "3", "2", "1", GO
    return GameManager::instance(e);
}

TEST(Soundscape, FootstepsComeFasterRunningThanWalkingAndNotAtAllStandingStill) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_NE(startChase(app), nullptr);
    const Soundscape& sound = *engine.extension<Soundscape>();
    auto stepsOver = [&](float seconds) {
        const std::uint64_t before = sound.footsteps();
        tickSeconds(engine, seconds);
        return sound.footsteps() - before;
    };
    EXPECT_EQ(stepsOver(1.0f), 0u) << "standing still";
    Input& input = *engine.extension<Input>();
    input.setAxis("Vertical", 1);
    const auto walking = stepsOver(2.0f);
    ASSERT_NE(currentCreature(engine), nullptr);
    currentCreature(engine)->toggleSprint();
    const auto running = stepsOver(2.0f);
    // 0.55 s between a walking dinosaur's steps, 0.34 s running.
    EXPECT_GE(walking, 3u);
    EXPECT_GE(running, 5u);
    EXPECT_GT(running, walking) << "walking " << walking << ", running " << running;
}

TEST(Soundscape, PoliceCarsCarryALoopedSirenAndMovingCarsAnEngine) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_NE(startChase(app), nullptr);
    tickSeconds(engine, 1.5f);  // a rescan has found the cars let loose at GO
    const std::set<std::string> loops = loopsOn(engine, AudioBus::Effects);
    EXPECT_TRUE(loops.count("siren")) << "the police cars behind the creature";
    EXPECT_TRUE(loops.count("engine_car"));
    int sirens = 0;
    for (const VoiceInfo& v : engine.extension<AudioSystem>()->mixer().voices())
        sirens += v.clip == "siren" && v.loop && !v.oneShot;
    EXPECT_GE(sirens, 1);
    EXPECT_LE(sirens, Soundscape::kMaxVehicleLoops);
}

}  // namespace
}  // namespace jb::game
