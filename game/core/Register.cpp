/*
 * Hands the gameplay core's behaviour types to the engine's component registry in one call, so
 * that scene files can create them by name. A type added to the core needs both its header and a
 * line in registerCoreGameComponents, run before a scene that uses it is loaded.
 */
#include "game/core/Register.h"

#include "game/core/EscapePlayer.h"
#include "game/core/FadeInFadeOut.h"
#include "game/core/FirstRunGuide.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayTest_Jelk.h"
#include "game/core/ItemButtons.h"
#include "game/core/LoadingScreen.h"
#include "game/core/PickButtonClicked.h"
#include "game/core/RaceCountDown.h"
#include "game/core/SceneSwitch_Jelk.h"
#include "game/core/TargetPointer.h"
#include "game/core/TriggerSwitch.h"
#include "game/core/Vexa_GamePlay.h"
#include "game/core/Vexa_MissionObjective.h"
#include "game/core/loadMainMenu.h"
#include "game/core/loadingMainmenu.h"
#include "game/core/loadingbarfill.h"

namespace jb::game {

void registerCoreGameComponents() {
    registerComponent<GameManager>();
    registerComponent<SceneSwitch_Jelk>();
    registerComponent<loadingbarfill>();
    registerComponent<loadMainMenu>();
    registerComponent<loadingMainmenu>();
    registerComponent<FadeInFadeOut>();
    registerComponent<GamePlayTest_Jelk>();
    registerComponent<LoadingScreen>();
    registerComponent<Vexa_GamePlay>();
    registerComponent<RaceCountDown>();
    // Has no header under its own name here; its declaration arrives through one of the other
    // includes, so check this line before dropping any.
    registerComponent<MissionDetail>();
    registerComponent<Vexa_MissionObjective>();
    registerComponent<TriggerSwitch>();
    registerComponent<PickButtonClicked>();
    registerComponent<EscapePlayer>();
    registerComponent<FirstRunGuide>();
    registerComponent<TargetPointer>();
    registerComponent<ItemButtons>();
}

}  // namespace jb::game
