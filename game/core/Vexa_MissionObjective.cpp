/*
 * Copies the chosen level's mission numbers into the panel's texts on every frame, using
 * selectedlevel from the app state as an index into objective. The buttons only switch panels on
 * and off; neither changes the chosen level.
 */
#include "game/core/Vexa_MissionObjective.h"

#include <string>

#include "engine/base/Log.h"
#include "game/core/AppState.h"
#include "game/core/ClickSound.h"

namespace jb::game {

void Vexa_MissionObjective::onEnable() {
    log::info(std::to_string(appState(engine()).globalConstant.selectedlevel) + "Level");
    soundmanager = findClickSound(engine());
}

void Vexa_MissionObjective::onFrame() {
    const int level = appState(engine()).globalConstant.selectedlevel;
    // A negative index, one past the end and an empty entry all end up as nullptr. With 21
    // entries, 20 is the last valid level and 21 yields nullptr.
    const MissionDetail* detail = level >= 0 && level < static_cast<int>(objective.size())
                                      ? objective[static_cast<std::size_t>(level)].get()
                                      : nullptr;
    if (detail == nullptr) {
        // A level without a mission entry leaves the texts as they are.
        if (reportedMissing_ != level)
            log::error("Vexa_MissionObjective: no mission entry for level " +
                       std::to_string(level) + " (" + std::to_string(objective.size()) +
                       " configured)");
        // Remembering the level keeps the error from being logged again on each frame while the
        // same level stays chosen.
        reportedMissing_ = level;
        return;
    }
    if (Text* t = missionText.get()) t->text = std::to_string(detail->TotalKill);
    if (Text* t = PlantBombText.get()) t->text = std::to_string(detail->plantBomb);
    // "Bombs 0" would promise a task the level does not have.
    if (GameObject* row = PlantBombRow.get()) row->setActive(detail->plantBomb > 0);
}

void Vexa_MissionObjective::BtnGO() {
    if (GameObject* o = loadingScreen.get()) o->setActive(true);
}

void Vexa_MissionObjective::BtnBack() {
    if (GameObject* o = levelMenu.get()) o->setActive(true);
    gameObject().setActive(false);
    playClick(soundmanager);
}

}  // namespace jb::game
