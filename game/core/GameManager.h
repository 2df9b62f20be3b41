#pragma once
// GameManager: the level controller of the gameplay scene. It sets a level run up (creature,
// spawn point, level group, target count, health drain), keeps the remaining-target count, the
// health and the gold display, detects the two endings every frame and runs the ending flows,
// the in-level button handler and the small presentation routines the scene starts.
//
// Process-wide parts live in AppState: GameManager.Instance is AppState::GameManager_Instance and
// the static health GameManager.CrocoHealthValue is AppState::CrocoHealthValue. Use
// GameManager::instance(engine) and GameManager::health(engine) to reach them.
//
// Clocks. Health drain, the ending waits (4 s to completion, 1 s to failure), the blood image,
// the motion blur, the typewriter texts, the countdown and WaitLevelComEffect count game time
// (stretched and stopped by the time scale). The two delayed calls that raise the end panels
// (waitLevelComplete 1 s after LevelComplete, waitlevelfail 2 s after LevelFailed) count real
// time, because the flow itself sets the time scale to 0 when the network is unreachable and
// the panels must still appear. The white-screen fades ignore the time scale.
//
// Endings. A run ends once: LevelComplete() (from the 4 s wait after the last target, or
// directly from the escape or the rescue) sets isover and stops the drain, so a won run cannot
// drain on to a failure panel in any network state; it runs once per run, and not at all after
// the run was lost. "btnPause" does nothing once the run is over, and the end panels close the
// pause panel, so one panel is up at a time.
//
// Start hold. HoldRun / ReleaseRun (bound to a set piece's three-two-one-go) hold a confirmed
// run: no drain, controls hidden, set-piece vehicles waiting (runOn()), until Go.
//
// Pause. "btnPause" sets the time scale to 0 in every network state; resume, restart and back
// to menu set it to 1. The bound pause key (Escape, a pad's Start) presses "btnPause" while the
// HUD is up in a running level and "btnResume" while the pause panel is up; on an end panel or
// the objective panel it does nothing. The run and roar keys press RunningBtn and DinoRoarSound
// while those are shown. Only the controls the run's creature reads are shown (Creature.h): at
// set-up the touch buttons it does not read are disabled for the run, and RunningBtn and
// DinoRoarSound come up only for a creature with a sprint and a roar. The objective, pause and end
// panels are registered as modal with Input: while one is up, no touch, key or drag reaches the
// creature or the camera.

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Effects.h"
#include "engine/scene/Engine.h"
#include "engine/storage/PrefStore.h"
#include "engine/time/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/BuildIndex.h"
#include "game/core/Creature.h"

namespace jb {
class Input;
}

namespace jb::game {

/// One row of the level table.
struct LevelEntry {
    /// Targets to kill (ActualTarget).
    int targets;
    /// Health drained per second of game time (HealthDecreValue).
    float healthDrain;
};

class GameManager : public Behaviour {
public:
    /// Number of rows of the level table (levels 0 to 20).
    static constexpr int kLevelCount = ::jb::game::kLevelCount;
    /// The level table, or nullopt for a level outside 0 to 20.
    static std::optional<LevelEntry> levelEntry(int level);

    // --- Scene fields ---------------------------------------------------------------------------

    Ref<GameObject> levelfail_panel;
    Ref<GameObject> levelcomplete_panel;
    Ref<GameObject> pause_P;
    /// Objective panel shown at set-up; its confirm button calls OkbtnClick.
    Ref<GameObject> ObjectivePanel;
    /// The playable creatures, indexed by the saved "currentGun".
    std::vector<Ref<GameObject>> MainPlayers;
    /// One start pose per level (the object's world position and rotation).
    std::vector<Ref<GameObject>> SpawningPoints;
    /// One object group per level.
    std::vector<Ref<GameObject>> Levels;
    /// Full-screen white image used for fades.
    Ref<Image> whiteScreen;
    /// Camera motion blur, switched on for 4 s by OnMotionBlur.
    Ref<MotionBlur> mtnblur;
    /// Health bar; shows CrocoHealthValue.
    Ref<Slider> SliderValue;
    /// Shows the remaining-target count.
    Ref<Text> TargetLeftText;
    /// In-level HUD, hidden at either ending.
    Ref<GameObject> GamePlayPanel;
    /// Root of the touch-control layer.
    Ref<GameObject> CFController;
    Ref<GameObject> RunningBtn;
    Ref<GameObject> DinoRoarSound;
    /// The four images of the start countdown.
    std::vector<Ref<GameObject>> CountDown;
    /// Full-screen blood image flashed when soldiers hit the creature.
    Ref<GameObject> BloodEffect;
    /// Objects carrying the Text the typewriter routines write into.
    Ref<GameObject> LevelStartText;
    Ref<GameObject> GameplayStartText;
    /// Shows the saved "Gold".
    Ref<Text> TotalGold;
    /// Shows the level's number (selectedlevel + 1) in its localized string's place {0}.
    Ref<Text> LevelNumberText;
    /// The objective panel's text; its localized string's place {0} gets the level's targets.
    Ref<Text> ObjectiveText;
    /// The objective's string key per creature index (selectedplayer), for a level without
    /// soldiers and for one with soldiers (any object tagged "ArmyMan" in the level group). An
    /// empty list, or a creature past its end, keeps ObjectiveText's own key.
    std::vector<std::string> ObjectiveKeys;
    std::vector<std::string> ObjectiveKeysSoldiers;
    /// On the completion panel: the gold this run earned, {0} in all, {1} from the completion
    /// reward, {2} from kills and smashes.
    Ref<Text> GoldEarnedText;

    // --- Run state (scene values are initial values) --------------------------------------------

    /// Index into MainPlayers of this run's creature ("currentGun").
    int selectedplayer = 0;
    /// The level run has ended (won or lost); blocks the other ending.
    bool isover = false;
    /// Health drained per second of game time.
    float HealthDecreValue = 0;
    /// Health drains while set.
    bool CanDecrementHealth = false;
    /// Remaining targets; keeps the scene's value for a level without a table row.
    int ActualTarget = 0;
    /// The completion reward is still due in this run.
    bool isRun = false;
    /// Text built so far by a typewriter routine.
    std::string str;
    /// Gold paid in this run by RefreshCoinBar (kills, smashes) and by CoinsAdd.
    int goldFromKills = 0;
    int goldFromReward = 0;

    // --- Process-wide state ---------------------------------------------------------------------

    /// GameManager.Instance of this app run (null outside a gameplay scene).
    static GameManager* instance(Engine& engine);
    /// GameManager.CrocoHealthValue of this app run.
    static float& health(Engine& engine);

    // --- Lifecycle -------------------------------------------------------------------------------

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    /// Leaving between the completion reward and the unlock still saves the unlock with it.
    void onDestroy() override;

    // --- Targets, health and gold ---------------------------------------------------------------

    /// Writes ActualTarget into TargetLeftText.
    void TargetAssigner();
    /// A kill report: ActualTarget - 1, not below 0, then TargetAssigner().
    void TargetMinus();
    /// Adds coinadd to the saved "Gold" and shows the new balance.
    void RefreshCoinBar(int coinadd);
    /// Shows the saved "Gold".
    void CheckCoinsStart();
    /// A soldier's hit: 0.2 health, bar refresh, blood image 0.1 s later, hidden 0.4 s later.
    void DamageHealthOnShoot();
    /// Shows the blood image; cancels pending BloodeffectImg calls.
    void BloodeffectImg();
    /// Hides the blood image; cancels pending BloodeffectImg1 calls.
    void BloodeffectImg1();
    /// Toggles the sprint of the scene's creature (the dinosaur's isspeedrun).
    void CallingSpeedTrue();
    /// The objective's confirm button: starts the drain and shows the controls.
    void OkbtnClick();
    /// The completion reward: 500 gold and 10 coins, once per level run.
    void CoinsAdd();
    /// Sets ActualTarget from the level table; a level without a row changes nothing.
    void TargetForEachLevel(int currentlevelon);
    /// Sets HealthDecreValue from the level table; a level without a row changes nothing.
    void HealthValueForEachLevel(int currentlevelon);

    // --- Endings --------------------------------------------------------------------------------

    /// Starts the completion routine: 4 s of game time, then LevelComplete().
    void CallWaitLevelComplete();
    /// Starts the failure routine: 1 s of game time, then LevelFailed().
    void CallWaitLevelFail();
    /// The completion flow: HUD and controls off, reward, waitLevelComplete 1 s (real) later.
    void LevelComplete();
    /// Shows the completion panel and applies the unlock rule.
    void waitLevelComplete();
    /// The failure flow: waitlevelfail 2 s (real) later.
    void LevelFailed();
    /// Shows the failure panel, pauses audio, time scale 1.
    void waitlevelfail();
    /// Health a watched "continue" video gives back.
    static constexpr float kContinueHealth = 50;
    /// Continues a lost run after its "watch video to continue" video: health kContinueHealth,
    /// the failure panel (or its pending call) gone, HUD, controls, drain, sound and time back,
    /// the creature up from its death pose. Does nothing unless the run was lost.
    void IsRecoverHealth();

    // --- Buttons and presentation ----------------------------------------------------------------

    /// Presses "btnPause" when a level is running with its HUD up and nothing modal covers it
    /// (what the page does when it is hidden or the phone is held upright); returns whether it
    /// paused. On the pause, objective or an end panel, or once the run is over, does nothing.
    bool pauseFromOutside();

    /// The in-level button handler; names outside its table do nothing.
    void gameplayBtnClick(const std::string& name);
    /// Time scale 1, audio unpaused, loads "Gameplay".
    void Restart();
    /// Cross-fades whiteScreen towards 3.0 over 1 s, ignoring the time scale.
    void FadeIn();
    /// Cross-fades whiteScreen towards 0 over 1.5 s, ignoring the time scale.
    void FadeOut();
    /// Enables mtnblur and schedules OffMotionBlur 4 s later.
    void OnMotionBlur();
    void OffMotionBlur();
    /// Deactivates this run's creature and level group.
    void CurrentPlayersOff();
    /// Logs the police car's hit; the damage is not used.
    void DemageEscPlayerHealth(float demage);
    /// Typewriter into LevelStartText / GameplayStartText, one character per 0.1 s.
    void AnimateText(std::string strComplete);
    void GameplayAnimateText(std::string strComplete);
    /// The four-step start countdown over CountDown (4 s).
    void GetReady();
    /// Stops the drain, then starts CallWaitLevelComplete 6 s later.
    void WaitLevelComEffect();

    // --- Start hold
    // -------------------------------------------------------------------------------

    /// Holds the run at a start countdown: no drain, touch controls hidden.
    void HoldRun();
    /// Ends the hold: the drain goes on and the controls come back (unless the run is over or
    /// paused).
    void ReleaseRun();
    /// True while the run is being played: objective confirmed, not held, not over. Set-piece
    /// vehicles follow the creature only then.
    bool runOn() const { return CanDecrementHealth && !runHeld_ && !isover; }

    static void describe(TypeBuilder<GameManager>& t) {
        t.name("GameManager")
            .field("levelfail_panel", &GameManager::levelfail_panel)
            .field("levelcomplete_panel", &GameManager::levelcomplete_panel)
            .field("pause_P", &GameManager::pause_P)
            .field("ObjectivePanel", &GameManager::ObjectivePanel)
            .field("MainPlayers", &GameManager::MainPlayers)
            .field("SpawningPoints", &GameManager::SpawningPoints)
            .field("Levels", &GameManager::Levels)
            .field("selectedplayer", &GameManager::selectedplayer)
            .field("whiteScreen", &GameManager::whiteScreen)
            .field("mtnblur", &GameManager::mtnblur)
            .field("isover", &GameManager::isover)
            .field("SliderValue", &GameManager::SliderValue)
            .field("HealthDecreValue", &GameManager::HealthDecreValue)
            .field("CanDecrementHealth", &GameManager::CanDecrementHealth)
            .field("TargetLeftText", &GameManager::TargetLeftText)
            .field("ActualTarget", &GameManager::ActualTarget)
            .field("GamePlayPanel", &GameManager::GamePlayPanel)
            .field("CFController", &GameManager::CFController)
            .field("RunningBtn", &GameManager::RunningBtn)
            .field("DinoRoarSound", &GameManager::DinoRoarSound)
            .field("CountDown", &GameManager::CountDown)
            .field("isRun", &GameManager::isRun)
            .field("BloodEffect", &GameManager::BloodEffect)
            .field("LevelStartText", &GameManager::LevelStartText)
            .field("GameplayStartText", &GameManager::GameplayStartText)
            .field("str", &GameManager::str)
            .field("TotalGold", &GameManager::TotalGold)
            .field("LevelNumberText", &GameManager::LevelNumberText)
            .field("ObjectiveText", &GameManager::ObjectiveText)
            .field("ObjectiveKeys", &GameManager::ObjectiveKeys)
            .field("ObjectiveKeysSoldiers", &GameManager::ObjectiveKeysSoldiers)
            .field("GoldEarnedText", &GameManager::GoldEarnedText)
            .op("TargetAssigner", &GameManager::TargetAssigner)
            .op("TargetMinus", &GameManager::TargetMinus)
            .op("RefreshCoinBar", &GameManager::RefreshCoinBar)
            .op("CheckCoinsStart", &GameManager::CheckCoinsStart)
            .op("DamageHealthOnShoot", &GameManager::DamageHealthOnShoot)
            .op("BloodeffectImg", &GameManager::BloodeffectImg)
            .op("BloodeffectImg1", &GameManager::BloodeffectImg1)
            .op("CallingSpeedTrue", &GameManager::CallingSpeedTrue)
            .op("OkbtnClick", &GameManager::OkbtnClick)
            .op("CoinsAdd", &GameManager::CoinsAdd)
            .op("TargetForEachLevel", &GameManager::TargetForEachLevel)
            .op("HealthValueForEachLevel", &GameManager::HealthValueForEachLevel)
            .op("CallWaitLevelComplete", &GameManager::CallWaitLevelComplete)
            .op("CallWaitLevelFail", &GameManager::CallWaitLevelFail)
            .op("LevelComplete", &GameManager::LevelComplete)
            .op("waitLevelComplete", &GameManager::waitLevelComplete)
            .op("LevelFailed", &GameManager::LevelFailed)
            .op("waitlevelfail", &GameManager::waitlevelfail)
            .op("IsRecoverHealth", &GameManager::IsRecoverHealth)
            .op("gameplayBtnClick", &GameManager::gameplayBtnClick)
            .op("Restart", &GameManager::Restart)
            .op("FadeIn", &GameManager::FadeIn)
            .op("FadeOut", &GameManager::FadeOut)
            .op("OnMotionBlur", &GameManager::OnMotionBlur)
            .op("OffMotionBlur", &GameManager::OffMotionBlur)
            .op("CurrentPlayersOff", &GameManager::CurrentPlayersOff)
            .op("DemageEscPlayerHealth", &GameManager::DemageEscPlayerHealth)
            .op("AnimateText", &GameManager::AnimateText)
            .op("GameplayAnimateText", &GameManager::GameplayAnimateText)
            .op("GetReady", &GameManager::GetReady)
            .op("WaitLevelComEffect", &GameManager::WaitLevelComEffect)
            .op("HoldRun", &GameManager::HoldRun)
            .op("ReleaseRun", &GameManager::ReleaseRun);
    }

private:
    /// Picks the objective's string for this creature and level (ObjectiveKeys) and fills in
    /// the target count.
    void chooseObjectiveText(const GameObject* group);

    // In-level button actions, reached through gameplayBtnClick's table.
    void btnPause();
    void btnResume();
    void btnBackToMenu();
    void btnRestart();
    void btnNextLevel();
    void btnWatchVideoToCountinue();
    void btnGameOver();
    void btnpick();

    Routine callWaitLevelCompleteRoutine();
    Routine callWaitLevelFailRoutine();
    Routine typewriterRoutine(Ref<GameObject> target, std::string strComplete);
    Routine getReadyRoutine();
    Routine waitLevelComEffectRoutine();

    /// The bound pause, run and roar keys (engine/input/Controls.h), once per frame.
    void readControlKeys();
    void pauseKey(const Input& input);
    /// "btnPause" when a run is on with its HUD up and nothing modal over it (input may be null).
    bool pauseIfRunning(const Input* input);
    void pressShownButton(const Ref<GameObject>& button, const Input& input);

    bool networkReachable();
    void setTimeScale(float scale);
    void setAudioPaused(bool paused);
    void setMasterVolume(float volume);
    void refreshHealthBar();
    /// The element at index of a scene list, or null (with a logged error naming the list).
    GameObject* listEntry(const std::vector<Ref<GameObject>>& list, int index, const char* what);
    /// Plays the death pose of the scene's creature (Creature.h), when there is one.
    void tellCreatureToDie();
    /// Tells the creature of the run its level is won (once per level run).
    void tellCreatureLevelWon();
    /// The unlock rule of a won run, on the saved mode's count; ends winSave_.
    void unlockNextLevel();
    bool creatureToldWon_ = false;
    /// A start countdown holds the run (HoldRun until ReleaseRun).
    bool runHeld_ = false;
    /// LevelComplete() has run in this level run.
    bool completed_ = false;
    /// The failure flow has started in this level run.
    bool lost_ = false;
    void setControls(bool shown);
    /// Hides the touch buttons the run's creature does not read (set-up) and remembers which
    /// HUD buttons it reads.
    void fitControlsToCreature(const GameObject& player);
    /// Shows RunningBtn and DinoRoarSound where the run's creature reads them.
    void showCreatureButtons();
    CreatureControls creatureControls_{true, true, true, true};

    /// The win's saved values commit together: open from the completion reward (CoinsAdd) until
    /// the unlock a second later, so a kill between them saves neither. A copy of the manager (a
    /// template instance) starts without one.
    struct WinSave {
        std::optional<PrefTransaction> open;
        WinSave() = default;
        WinSave(const WinSave&) {}
        WinSave& operator=(const WinSave&) { return *this; }
    };
    WinSave winSave_;
};

}  // namespace jb::game
