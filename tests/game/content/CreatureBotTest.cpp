// The level bot with the other creatures, from a fresh saved state: the second dinosaur on every
// level, the crocodile and the snake on the levels chosen for them (the README says why
// each suits its creature). Every run presses only controls its creature shows. One test entry
// per run, so the runs share the machine's cores.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/GameManager.h"
#include "tests/game/content/ShownControlsHands.h"

namespace jb::game {
namespace {

struct CreatureRun {
    /// Creature number, or its object name in the gameplay scene.
    const char* creature;
    int level;
};

constexpr int kLevelCount = 21;

std::vector<CreatureRun> runs() {
    std::vector<CreatureRun> out;
    for (int level : {0, 1, 4, 6, 7, 16, 19}) out.push_back({"Crocodile", level});
    for (int level : {0, 2, 3, 9, 10, 12, 17}) out.push_back({"2", level});
    // The second dinosaur wins every level, as the first one does.
    for (int level = 0; level < kLevelCount; ++level) out.push_back({"3", level});
    return out;
}

class CreatureBot : public ::testing::TestWithParam<CreatureRun> {};

TEST_P(CreatureBot, WinsFromAFreshSavedState) {
    log::setStderrEnabled(false);
    GameApp app(AppOptions::throwaway());
    bot::BotOptions o;
    o.level = GetParam().level;
    o.creatureName = GetParam().creature;
    testing::ShownControlsHands hands(app.engine());
    const bot::BotResult r = bot::playLevel(app, o, &hands);
    log::setStderrEnabled(true);
    EXPECT_GT(hands.presses, 0);
    EXPECT_EQ(hands.unshown, std::vector<std::string>{}) << "controls pressed but not shown";
    EXPECT_EQ(r.outcome, bot::Outcome::Won)
        << bot::outcomeText(r.outcome) << " at " << r.gameTime << " s, targets left "
        << r.targetsLeft << ", health " << r.health;
    EXPECT_EQ(app.state().gameData.GetCurrentGunIndex(),
              std::string(GetParam().creature) == "Crocodile" ? 1 : std::stoi(GetParam().creature));
    EXPECT_GE(r.gold, 500);
}

INSTANTIATE_TEST_SUITE_P(Levels, CreatureBot, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<CreatureRun>& run) {
                             std::string c = run.param.creature;
                             if (c == "2") c = "Snake";
                             if (c == "3") c = "Dinosaur2";
                             return c + "_Level" + std::to_string(run.param.level);
                         });

TEST(CreatureBotNames, AnUnknownCreatureIsRefusedWithTheScenesList) {
    LogCapture log;
    log::setStderrEnabled(false);
    GameApp app(AppOptions::throwaway());
    bot::BotOptions o;
    o.creatureName = "Gorilla";
    const bot::BotResult r = bot::playLevel(app, o);
    log::setStderrEnabled(true);
    EXPECT_EQ(r.outcome, bot::Outcome::NotStarted);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "No creature 'Gorilla' in the gameplay scene (0..3: "
                             "Dinosaur, Crocodile, Snake, Dinosaur2)"));
}

}  // namespace
}  // namespace jb::game
