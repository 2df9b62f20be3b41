#pragma once
// TriggerSwitch: the rescue step of a pick-up level. When the pick button has requested a step
// (PickButtonClicked), the next frame handles it: the instruction text is typed out, the screen
// fades white and back, the level's hide object goes and its trigger object (the next goal)
// appears, and the pick is marked handled, so each scene handles one pick.
//
// The step fields are process-wide (AppState::TriggerSwitch): they survive a scene load, the
// next TriggerSwitch to start sets runningTask back to 1, and a request left waiting is handled
// by that TriggerSwitch's first frame.

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "game/core/GameManager.h"

namespace jb::game {

class TriggerSwitch : public Behaviour {
public:
    /// The text typed into instructionText when a pick is handled (the English string of
    /// kInstructionKey, used as it is when the tables lack the key).
    static constexpr const char* kInstruction = "Well Done Now Shift The Patient In Hospital";
    /// Its string-table key: the instruction is typed in the current language.
    static constexpr const char* kInstructionKey = "RescueInstruction";
    /// Seconds of game time between two typed characters.
    static constexpr float kTypeStep = 0.3f;
    /// Highest rescue step (level 10).
    static constexpr int kLastCase = 20;

    // --- Scene fields ---------------------------------------------------------------------------

    /// Per level, the object shown once the patient is picked up.
    std::vector<Ref<GameObject>> LevelTriggerObject;
    /// Per level, the object hidden at the same moment.
    std::vector<Ref<GameObject>> LevelHideObject;
    Ref<GameManager> gamemanager;
    /// The in-level HUD, shown again after the fade.
    Ref<GameObject> gameplaypanel;
    /// Carries the Text the instruction is typed into.
    Ref<GameObject> instructionText;

    // --- Runtime state ---------------------------------------------------------------------------

    /// Text typed so far.
    std::string str;

    void onStart() override;
    void onFrame() override;

    /// Handles the requested rescue step.
    void checkSwitch();
    /// Fade back from white, then show the HUD.
    void FadeOutScreen();
    /// Fade back from white.
    void FadeOutScreen2();
    /// The level controller's completion flow.
    void CallLevelComplete();

    static void describe(TypeBuilder<TriggerSwitch>& t) {
        t.name("TriggerSwitch")
            .field("LevelTriggerObject", &TriggerSwitch::LevelTriggerObject)
            .field("LevelHideObject", &TriggerSwitch::LevelHideObject)
            .field("gamemanager", &TriggerSwitch::gamemanager)
            .field("gameplaypanel", &TriggerSwitch::gameplaypanel)
            .field("instructionText", &TriggerSwitch::instructionText)
            .field("str", &TriggerSwitch::str)
            .op("checkSwitch", &TriggerSwitch::checkSwitch)
            .op("FadeOutScreen", &TriggerSwitch::FadeOutScreen)
            .op("FadeOutScreen2", &TriggerSwitch::FadeOutScreen2)
            .op("CallLevelComplete", &TriggerSwitch::CallLevelComplete);
    }

private:
    Routine typewriter(std::string text);
    GameObject* entry(const std::vector<Ref<GameObject>>& list, int k, const char* what);
};

}  // namespace jb::game
