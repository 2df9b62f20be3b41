/*
 * Carries out a rescue step that other code requests through fields shared in the app state. A
 * frame that finds the request clears it and runs the step, which starts the typed instruction and
 * the fade, swaps the level's two objects and then marks the task as handled. The typing and the
 * delayed second half of the fade go on over later frames.
 */
#include "game/core/TriggerSwitch.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Text.h"
#include "game/core/AppState.h"

namespace jb::game {

void TriggerSwitch::onStart() {
    appState(engine()).TriggerSwitch.runningTask = 1;
}

void TriggerSwitch::onFrame() {
    AppState::RescueStep& step = appState(engine()).TriggerSwitch;
    if (step.haveToCheck) {
        // Cleared before the step runs, so a rejected case number is dropped instead of being
        // tried again next frame.
        step.haveToCheck = false;
        checkSwitch();
    }
}

void TriggerSwitch::checkSwitch() {
    AppState::RescueStep& step = appState(engine()).TriggerSwitch;
    step.haveToCheck = false;
    const int c = step.caseNumber;
    // Even numbers from 0 to 20 are steps, two per level entry: case 4 uses entry 2, case 20 entry
    // 10.
    if (c < 0 || c > kLastCase || c % 2 != 0) return;
    const int k = c / 2;
    const Localization* loc = engine().extension<Localization>();
    startRoutine(typewriter(loc != nullptr && loc->has(kInstructionKey) ? loc->get(kInstructionKey)
                                                                        : kInstruction));
    if (GameManager* gm = gamemanager.get()) gm->FadeIn();
    invoke("FadeOutScreen", 1.0f);
    // A missing entry is logged and skipped; the rest of the step still runs.
    if (GameObject* hide = entry(LevelHideObject, k, "LevelHideObject")) hide->setActive(false);
    if (GameObject* show = entry(LevelTriggerObject, k, "LevelTriggerObject"))
        show->setActive(true);
    step.haveToCheck = false;
    step.runningTask = 2;
}

void TriggerSwitch::FadeOutScreen() {
    if (GameManager* gm = gamemanager.get()) gm->FadeOut();
    if (GameObject* o = gameplaypanel.get()) o->setActive(true);
}

void TriggerSwitch::FadeOutScreen2() {
    if (GameManager* gm = gamemanager.get()) gm->FadeOut();
}

void TriggerSwitch::CallLevelComplete() {
    if (GameManager* gm = gamemanager.get()) gm->LevelComplete();
}

// Steps by whole UTF-8 characters, so a localized text never shows half a character.
Routine TriggerSwitch::typewriter(std::string text) {
    str.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the character's length: 0xC3 starts two bytes, 0xE2 three, 0xF0
        // four.
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A character cut off at the end of the text is clamped to the bytes left.
        n = std::min(n, text.size() - i);
        str += text.substr(i, n);
        i += n;
        // Looked up again at each step, as the object may have gone during the wait.
        if (GameObject* o = instructionText.get())
            if (Text* t = o->getComponent<Text>()) t->text = str;
        co_await wait(kTypeStep);
    }
}

GameObject* TriggerSwitch::entry(const std::vector<Ref<GameObject>>& list, int k,
                                 const char* what) {
    GameObject* o =
        k < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(k)].get() : nullptr;
    if (o == nullptr)
        log::error(std::string("TriggerSwitch: no ") + what + " entry " + std::to_string(k) + " (" +
                   std::to_string(list.size()) + " configured)");
    return o;
}

}  // namespace jb::game
