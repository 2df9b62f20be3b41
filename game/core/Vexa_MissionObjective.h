#pragma once
// Vexa_MissionObjective: the mission panel shown between the level choice and the loading
// screen. While enabled it shows the chosen level's kill and bomb counts (refreshed every frame,
// so a change of the chosen level shows at once; the bomb row only when there are bombs); its go
// button opens the loading screen and its back button returns to the level selection.
//
// The mission details are scene data: one MissionDetail per level, in level order, usually on
// child objects of the panel.

#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

namespace jb::game {

/// One level's mission: the kills it asks for and the bombs to plant.
class MissionDetail : public Behaviour {
public:
    int TotalKill = 0;
    int plantBomb = 0;

    static void describe(TypeBuilder<MissionDetail>& t) {
        t.name("MissionDetail")
            .field("TotalKill", &MissionDetail::TotalKill)
            .field("plantBomb", &MissionDetail::plantBomb);
    }
};

class Vexa_MissionObjective : public Behaviour {
public:
    // --- Scene fields ---------------------------------------------------------------------------

    /// Kill count of the chosen level.
    Ref<Text> missionText;
    /// Bomb count of the chosen level.
    Ref<Text> PlantBombText;
    /// The bomb count's row (label and number), shown only for a level that plants bombs.
    Ref<GameObject> PlantBombRow;
    /// The level selection panel, reopened by the back button.
    Ref<GameObject> levelMenu;
    /// The loading screen (it carries the loading bar).
    Ref<GameObject> loadingScreen;
    /// One entry per level that can be chosen.
    std::vector<Ref<MissionDetail>> objective;

    // --- Runtime state ---------------------------------------------------------------------------

    /// The scene's click player (ClickSound), found when the panel is enabled (may stay empty).
    Ref<Component> soundmanager;

    void onEnable() override;
    void onFrame() override;

    /// Opens the loading screen.
    void BtnGO();
    /// Reopens the level selection, closes this panel, plays the click sound.
    void BtnBack();

    static void describe(TypeBuilder<Vexa_MissionObjective>& t) {
        t.name("Vexa_MissionObjective")
            .field("missionText", &Vexa_MissionObjective::missionText)
            .field("PlantBombText", &Vexa_MissionObjective::PlantBombText)
            .field("PlantBombRow", &Vexa_MissionObjective::PlantBombRow)
            .field("levelMenu", &Vexa_MissionObjective::levelMenu)
            .field("loadingScreen", &Vexa_MissionObjective::loadingScreen)
            .field("objective", &Vexa_MissionObjective::objective)
            .op("BtnGO", &Vexa_MissionObjective::BtnGO)
            .op("BtnBack", &Vexa_MissionObjective::BtnBack);
    }

private:
    /// Whether the missing entry for `level` was reported already (once per level).
    int reportedMissing_ = -1;
};

}  // namespace jb::game
