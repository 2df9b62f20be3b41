#include "game/core/GameManager.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"
#include "game/core/Measures.h"
#include "game/core/SetActive.h"

namespace jb::game {

namespace {

// Row = zero-based selectedlevel, as {targets, drain per second}. Row 10, {12, 0.1f}, asks for 12
// targets and would empty 100 health in 1000 s without any hits. Raising kLevelCount without
// adding rows still compiles: the new rows are zero-filled, and 0 targets counts as won on the
// first frame.
constexpr std::array<LevelEntry, GameManager::kLevelCount> kLevelTable = {{
    {2, 1.0f},  {3, 1.0f},  {4, 0.5f},  {5, 0.5f},  {6, 0.5f},  {7, 0.5f},  {8, 0.3f},
    {6, 0.3f},  {5, 0.3f},  {11, 0.2f}, {12, 0.1f}, {13, 0.5f}, {14, 0.5f}, {15, 0.5f},
    {16, 0.5f}, {17, 0.3f}, {18, 0.3f}, {19, 0.3f}, {20, 0.2f}, {21, 0.3f}, {22, 0.2f},
}};

constexpr float kShotDamage = 0.2f;
constexpr float kBloodShowDelay = 0.1f;
constexpr float kBloodHideDelay = 0.4f;
constexpr int kCompletionReward = 500;
/// Coins paid with the completion reward: the coin store's only source in play.
constexpr int kCompletionCoins = 10;
constexpr float kMotionBlurSeconds = 4.0f;
constexpr float kTypewriterStep = 0.1f;

/// Length of the UTF-8 sequence that starts with byte c (1 for a stray continuation byte, so a
/// damaged text still advances).
std::size_t utf8Length(unsigned char c) {
    // Lead bytes F0-F7 give 4, E0-EF give 3 and C0-DF give 2; ASCII, continuation bytes and F8-FF
    // give 1. The result is never 0, which the typewriter loop needs in order to end.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::optional<LevelEntry> GameManager::levelEntry(int level) {
    if (level < 0 || level >= kLevelCount) return std::nullopt;
    return kLevelTable[static_cast<std::size_t>(level)];
}

GameManager* GameManager::instance(Engine& engine) {
    return appState(engine).GameManager_Instance.get();
}

// Returns a reference, so callers can change the health as well as read it; a change that brings
// it to 0 or below is picked up by the next onFrame.
float& GameManager::health(Engine& engine) {
    return appState(engine).CrocoHealthValue;
}

// --- Lifecycle -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    AppState& s = appState(engine());
    s.GameManager_Instance = this;
    // The creature is fixed for the whole run here: onStart and CurrentPlayersOff both index
    // MainPlayers with this copy, not with the saved value.
    selectedplayer = s.gameData.GetCurrentGunIndex();
    TargetForEachLevel(s.globalConstant.selectedlevel);
    TargetAssigner();
    CheckCoinsStart();
}

void GameManager::onDestroy() {
    if (winSave_.open) unlockNextLevel();
}

void GameManager::onStart() {
    AppState& s = appState(engine());
    const int level = s.globalConstant.selectedlevel;
    isover = false;
    CanDecrementHealth = false;
    s.CrocoHealthValue = 100;
    HealthValueForEachLevel(level);
    setActive(ObjectivePanel, true);
    TargetAssigner();
    if (Text* t = LevelNumberText.get()) t->setFormatArgs({std::to_string(level + 1)});
    setTimeScale(1);
    setAudioPaused(false);
    if (Device* device = engine().extension<Device>())
        device->setSleepTimeout(SleepTimeout::NeverSleep);
    isRun = true;
    creatureToldWon_ = false;
    log::info("Selected Player is===" + std::to_string(selectedplayer));

    // While one of these panels is up nothing behind it takes touches, keys or drags.
    if (Input* input = engine().extension<Input>())
        for (const Ref<GameObject>* panel :
             {&ObjectivePanel, &pause_P, &levelcomplete_panel, &levelfail_panel})
            if (GameObject* o = panel->get()) input->addModal(*o);

    GameObject* player = listEntry(MainPlayers, selectedplayer, "MainPlayers");
    GameObject* spawn = listEntry(SpawningPoints, level, "SpawningPoints");
    if (player != nullptr) {
        if (spawn != nullptr) player->setPositionAndRotation(spawn->position(), spawn->rotation());
        player->setActive(true);
        fitControlsToCreature(*player);
    }
    GameObject* group = listEntry(Levels, level, "Levels");
    if (group != nullptr) group->setActive(true);
    chooseObjectiveText(group);
}

namespace {

bool holdsTag(const GameObject& o, std::string_view tag) {
    if (o.compareTag(tag)) return true;
    for (const auto& c : o.children())
        if (holdsTag(*c, tag)) return true;
    return false;
}

}  // namespace

void GameManager::chooseObjectiveText(const GameObject* group) {
    Text* t = ObjectiveText.get();
    if (t == nullptr) return;
    const bool soldiers = group != nullptr && holdsTag(*group, "ArmyMan");
    const std::vector<std::string>& keys = soldiers ? ObjectiveKeysSoldiers : ObjectiveKeys;
    if (selectedplayer >= 0 && selectedplayer < static_cast<int>(keys.size()) &&
        !keys[static_cast<std::size_t>(selectedplayer)].empty())
        t->setLocalizationKey(keys[static_cast<std::size_t>(selectedplayer)]);
    t->setFormatArgs({std::to_string(ActualTarget)});
}

void GameManager::onFrame() {
    readControlKeys();
    AppState& s = appState(engine());
    if (CanDecrementHealth && !runHeld_) {
        refreshHealthBar();
        s.CrocoHealthValue -= HealthDecreValue * clock().deltaTime();
    }
    if (ActualTarget <= 0 && !isover) {
        isover = true;
        tellCreatureLevelWon();
        CallWaitLevelComplete();
    }
    if (s.CrocoHealthValue <= 0 && !isover) {
        isover = true;
        lost_ = true;
        tellCreatureToDie();
        CallWaitLevelFail();
    }
}

// --- Targets, health and gold --------------------------------------------------------------------

void GameManager::TargetAssigner() {
    if (Text* t = TargetLeftText.get()) t->text = std::to_string(ActualTarget);
}

void GameManager::TargetMinus() {
    if (ActualTarget > 0) measure::raise(appState(engine()).gameData, measure::kKills, 1);
    ActualTarget = ActualTarget > 0 ? ActualTarget - 1 : 0;
    TargetAssigner();
}

void GameManager::RefreshCoinBar(int coinadd) {
    Vexa_GameData& data = appState(engine()).gameData;
    data.SetGold(saturatingAdd(data.GetGold(), coinadd));
    measure::raise(data, measure::kGoldEarned, static_cast<float>(coinadd));
    goldFromKills += coinadd;
    if (Text* t = TotalGold.get()) t->text = std::to_string(data.GetGold());
}

void GameManager::CheckCoinsStart() {
    if (Text* t = TotalGold.get()) t->text = std::to_string(appState(engine()).gameData.GetGold());
}

void GameManager::DamageHealthOnShoot() {
    appState(engine()).CrocoHealthValue -= kShotDamage;
    refreshHealthBar();
    invoke("BloodeffectImg", kBloodShowDelay);
    invoke("BloodeffectImg1", kBloodHideDelay);
}

void GameManager::BloodeffectImg() {
    setActive(BloodEffect, true);
    // Drops show calls still queued by other hits. With hits at 0 s and 0.05 s, the show at 0.1 s
    // serves both and the one due at 0.15 s is cancelled.
    cancelInvoke("BloodeffectImg");
}

void GameManager::BloodeffectImg1() {
    setActive(BloodEffect, false);
    cancelInvoke("BloodeffectImg1");
}

void GameManager::CallingSpeedTrue() {
    Creature* creature = currentCreature(engine());
    if (creature == nullptr) {
        log::warning("CallingSpeedTrue: no creature in this scene");
        return;
    }
    creature->toggleSprint();
}

void GameManager::OkbtnClick() {
    CanDecrementHealth = true;
    setControls(true);
}

void GameManager::CoinsAdd() {
    if (!isRun) return;
    isRun = false;
    Vexa_GameData& data = appState(engine()).gameData;
    // The rewards are on screen now but reach the disk with the unlock a second later.
    if (!winSave_.open) winSave_.open.emplace(data.store());
    data.SetGold(saturatingAdd(data.GetGold(), kCompletionReward));
    data.SetCoins(saturatingAdd(data.GetCoins(), kCompletionCoins));
    measure::raise(data, measure::kGoldEarned, kCompletionReward);
    measure::raise(data, measure::kLevelsWon, 1);
    goldFromReward += kCompletionReward;
}

void GameManager::TargetForEachLevel(int currentlevelon) {
    // A level outside the table leaves the value set in the scene in place.
    if (auto e = levelEntry(currentlevelon)) ActualTarget = e->targets;
}

void GameManager::HealthValueForEachLevel(int currentlevelon) {
    if (auto e = levelEntry(currentlevelon)) HealthDecreValue = e->healthDrain;
}

// --- Endings -------------------------------------------------------------------------------------

void GameManager::CallWaitLevelComplete() {
    startRoutine(callWaitLevelCompleteRoutine());
}

void GameManager::CallWaitLevelFail() {
    startRoutine(callWaitLevelFailRoutine());
}

Routine GameManager::callWaitLevelCompleteRoutine() {
    // Game time, so the creature's win can play out before the HUD is removed. The panel follows
    // one more real second after LevelComplete.
    co_await wait(4.0f);
    LevelComplete();
}

Routine GameManager::callWaitLevelFailRoutine() {
    co_await wait(1.0f);
    LevelFailed();
}

void GameManager::LevelComplete() {
    // The escape and the rescue come here directly, on every entry of their trigger: the first
    // one ends the run, and a run already lost stays lost.
    if (completed_) return;
    if (lost_) {
        log::info("LevelComplete: the run is already lost");
        return;
    }
    completed_ = true;
    isover = true;
    CanDecrementHealth = false;
    // A win by the escape or the rescue reaches the creature here.
    tellCreatureLevelWon();
    setActive(GamePlayPanel, false);
    setActive(CFController, false);
    setActive(RunningBtn, false);
    setActive(DinoRoarSound, false);
    CoinsAdd();
    // Real time: the time scale is set to 0 right below when the network is unreachable.
    invoke("waitLevelComplete", 1.0f, ClockKind::Unscaled);
    if (!networkReachable()) setTimeScale(0);
}

void GameManager::waitLevelComplete() {
    setTimeScale(1);
    if (!networkReachable()) setTimeScale(0);
    unlockNextLevel();
    if (Text* t = GoldEarnedText.get())
        t->setFormatArgs({std::to_string(goldFromKills + goldFromReward),
                          std::to_string(goldFromReward), std::to_string(goldFromKills)});
    setActive(pause_P, false);
    setActive(levelcomplete_panel, true);
}

// Each mode keeps its own count: a win of the highest unlocked level of the saved mode opens the
// next one there; replaying an earlier level opens nothing.
void GameManager::unlockNextLevel() {
    Vexa_GameData& data = appState(engine()).gameData;
    const int unlocked = data.GetUnlockedInCurrentMode();
    if (appState(engine()).globalConstant.selectedlevel + 1 == unlocked)
        data.SetUnlockedInCurrentMode(unlocked + 1);
    measure::reach(
        data, measure::kLevelsUnlocked,
        static_cast<float>(std::max(data.GetCurrentChaselevel(), data.GetCurrentEscelevel())));
    winSave_.open.reset();
}

void GameManager::LevelFailed() {
    // Real time, as for waitLevelComplete.
    invoke("waitlevelfail", 2.0f, ClockKind::Unscaled);
    if (!networkReachable()) setTimeScale(0);
}

void GameManager::waitlevelfail() {
    if (!networkReachable()) setTimeScale(0);
    log::info("Level_Fail_is Called");
    setActive(GamePlayPanel, false);
    setActive(CFController, true);
    setActive(RunningBtn, false);
    setActive(DinoRoarSound, false);
    setActive(pause_P, false);
    setActive(levelfail_panel, true);
    setAudioPaused(true);
    setTimeScale(1);
}

void GameManager::IsRecoverHealth() {
    AppState& s = appState(engine());
    // Lost, and past the failure routine's first wait (so nothing of the flow is left to run
    // but the pending panel call cancelled here).
    const bool panelUp = levelfail_panel && levelfail_panel->activeSelf();
    if (!isover || s.CrocoHealthValue > 0 || !(panelUp || isInvoking("waitlevelfail"))) return;
    cancelInvoke("waitlevelfail");
    s.CrocoHealthValue = kContinueHealth;
    refreshHealthBar();
    isover = false;
    CanDecrementHealth = true;
    setActive(levelfail_panel, false);
    setActive(GamePlayPanel, true);
    setActive(CFController, true);
    setActive(RunningBtn, true);
    setActive(DinoRoarSound, true);
    if (Creature* creature = currentCreature(engine())) creature->revive();
    // The failure flow paused the audio and, with or without the network, something may have
    // stopped time since (the failure flow itself, the interstitial scheduler on the panel).
    setAudioPaused(false);
    setTimeScale(1);
    log::info("Level continued after a watched video, health " +
              std::to_string(static_cast<int>(kContinueHealth)));
}

// --- Buttons -------------------------------------------------------------------------------------

void GameManager::gameplayBtnClick(const std::string& name) {
    using Action = void (GameManager::*)();
    // Maps the names passed by the scene's buttons to private methods. A new in-level button needs
    // a row here, since an unlisted name is silently ignored.
    static const std::map<std::string, Action, std::less<>> kActions = {
        {"btnPause", &GameManager::btnPause},
        {"btnResume", &GameManager::btnResume},
        {"btnBackToMenu", &GameManager::btnBackToMenu},
        {"btnRestart", &GameManager::btnRestart},
        {"btnNextLevel", &GameManager::btnNextLevel},
        {"btnWatchVideoToCountinue", &GameManager::btnWatchVideoToCountinue},
        {"btnGameOver", &GameManager::btnGameOver},
        {"btnpick", &GameManager::btnpick},
    };
    auto it = kActions.find(name);
    if (it != kActions.end()) (this->*(it->second))();
}

void GameManager::btnPause() {
    // Once the run is over its end panel is on the way; a pause panel would sit under it.
    if (isover) return;
    setActive(pause_P, true);
    setControls(false);
    // Stopped here whatever the network: the interstitial scheduler that also stops time when
    // the network is reachable does nothing while ads are off, and a paused run must not drain.
    setTimeScale(0);
    if (appState(engine()).gameData.GetVolum() > 0) setMasterVolume(0);
}

void GameManager::btnResume() {
    setActive(pause_P, false);
    if (!runHeld_) setControls(true);
    setTimeScale(1);
    setMasterVolume(appState(engine()).gameData.GetVolum());
}

void GameManager::btnBackToMenu() {
    // Time scale and audio pause outlast the scene, so they are put back before the menu loads;
    // otherwise it would open with time stopped after a pause.
    setTimeScale(1);
    setAudioPaused(false);
    engine().loadScene("Vexa_Menu1");
}

// Every handler that changes scene asks for the load last: outside a frame the load happens at
// once and frees this controller with its scene.
void GameManager::btnRestart() {
    setActive(CFController, false);
    setActive(RunningBtn, false);
    // The player's own volume (a restart from the pause panel ends its silence; a muted player
    // stays muted).
    setMasterVolume(appState(engine()).gameData.GetVolum());
    setTimeScale(1);
    engine().loadScene(engine().activeSceneIndex());
}

void GameManager::btnNextLevel() {
    // A reference into AppState: the increase below survives this controller, and onCreate in the
    // next scene reads it. Index 19 moves on to 20; index 20 is the last and goes back to the
    // menu.
    int& level = appState(engine()).globalConstant.selectedlevel;
    if (level + 1 >= kLevelCount) {
        // The level after the last one has no table row, spawn point or group: a run there could
        // be neither won nor lost, so the finished game returns to the menu instead.
        log::warning("selectedlevel " + std::to_string(level) +
                     " is the last level; back to the menu instead of a next level");
        engine().loadScene("Vexa_Menu1");
        return;
    }
    level += 1;
    log::info("selectedlevel Value On Next Button" + std::to_string(level));
    engine().loadScene("Gameplay");
}

void GameManager::btnWatchVideoToCountinue() {
    appState(engine()).globalConstant.watchVideo = 8;
}

void GameManager::btnGameOver() {}

void GameManager::btnpick() {
    log::info("Button Pick Clicked & Patient Is Picked");
}

void GameManager::Restart() {
    setTimeScale(1);
    setAudioPaused(false);
    engine().loadScene("Gameplay");
}

// --- Presentation --------------------------------------------------------------------------------

void GameManager::FadeIn() {
    if (Image* img = whiteScreen.get()) img->crossFadeAlpha(3.0f, 1.0f, true);
}

void GameManager::FadeOut() {
    if (Image* img = whiteScreen.get()) img->crossFadeAlpha(0.0f, 1.5f, true);
}

void GameManager::OnMotionBlur() {
    if (MotionBlur* blur = mtnblur.get()) blur->setEnabled(true);
    invoke("OffMotionBlur", kMotionBlurSeconds);
}

void GameManager::OffMotionBlur() {
    if (MotionBlur* blur = mtnblur.get()) blur->setEnabled(false);
}

void GameManager::CurrentPlayersOff() {
    if (GameObject* p = listEntry(MainPlayers, selectedplayer, "MainPlayers")) p->setActive(false);
    const int level = appState(engine()).globalConstant.selectedlevel;
    if (GameObject* g = listEntry(Levels, level, "Levels")) g->setActive(false);
}

void GameManager::DemageEscPlayerHealth(float /*demage*/) {
    log::info("Police Car Hit Theif Car");
}

void GameManager::AnimateText(std::string strComplete) {
    startRoutine(typewriterRoutine(LevelStartText, std::move(strComplete)));
}

void GameManager::GameplayAnimateText(std::string strComplete) {
    startRoutine(typewriterRoutine(GameplayStartText, std::move(strComplete)));
}

// Steps by whole UTF-8 characters so that a localized text never shows half a character.
Routine GameManager::typewriterRoutine(Ref<GameObject> target, std::string strComplete) {
    str.clear();
    std::size_t i = 0;
    while (i < strComplete.size()) {
        const std::size_t n = utf8Length(static_cast<unsigned char>(strComplete[i]));
        // substr clips at the end of the text, so a sequence cut short there is copied as far as
        // it goes; i then passes the size and the loop ends.
        str += strComplete.substr(i, n);
        i += n;
        // Looked up again at each step, since the object may be gone after a wait.
        if (GameObject* o = target.get())
            if (Text* t = o->getComponent<Text>()) t->text = str;
        co_await wait(kTypewriterStep);
    }
}

void GameManager::GetReady() {
    startRoutine(getReadyRoutine());
}

Routine GameManager::getReadyRoutine() {
    // Gives an empty reference past the end of the list, which setActive ignores, so a shorter
    // CountDown keeps the same timing with blank steps.
    auto entry = [this](int i) -> Ref<GameObject> {
        return i < static_cast<int>(CountDown.size()) ? CountDown[static_cast<std::size_t>(i)]
                                                      : Ref<GameObject>();
    };
    setActive(entry(0), true);
    // Each pass swaps one image for the next: image 0 shows from 0 s, 1 from 1 s, 2 from 2 s and 3
    // from 3 s. The last is hidden after the loop, at 4 s.
    for (int i = 0; i < 3; ++i) {
        co_await wait(1.0f);
        setActive(entry(i), false);
        setActive(entry(i + 1), true);
    }
    co_await wait(1.0f);
    setActive(entry(3), false);
}

void GameManager::WaitLevelComEffect() {
    startRoutine(waitLevelComEffectRoutine());
}

Routine GameManager::waitLevelComEffectRoutine() {
    // Stops the drain before the wait, so it cannot cause a loss meanwhile. LevelComplete follows
    // after 6 s here plus 4 s in the completion routine, 10 s of game time in all.
    CanDecrementHealth = false;
    co_await wait(6.0f);
    CallWaitLevelComplete();
}

// --- Start hold ----------------------------------------------------------------------------------

void GameManager::HoldRun() {
    if (isover) return;
    runHeld_ = true;
    setControls(false);
}

void GameManager::ReleaseRun() {
    if (!runHeld_) return;
    runHeld_ = false;
    const bool paused = pause_P && pause_P->activeInHierarchy();
    if (!isover && !paused && CanDecrementHealth) setControls(true);
}

// Shown: the joystick, and RunningBtn and DinoRoarSound where the run's creature reads them.
void GameManager::setControls(bool shown) {
    setActive(CFController, shown);
    if (shown) {
        showCreatureButtons();
    } else {
        setActive(RunningBtn, false);
        setActive(DinoRoarSound, false);
    }
}

// --- Keys and pad buttons
// -------------------------------------------------------------------------

// The pause key stands for the on-screen pause button and, on the pause panel, for its resume
// button; run and roar press their on-screen buttons. Each works only where its button could be
// pressed: shown, and not behind a panel.
void GameManager::readControlKeys() {
    const Input* input = engine().extension<Input>();
    if (input == nullptr) return;
    // Read before the other keys: if it pauses the run, the run and roar buttons are already
    // hidden when their keys are checked in the same frame.
    if (input->actionDown(ControlAction::Pause)) pauseKey(*input);
    if (input->actionDown(ControlAction::Run)) pressShownButton(RunningBtn, *input);
    if (input->actionDown(ControlAction::Roar)) pressShownButton(DinoRoarSound, *input);
}

void GameManager::pauseKey(const Input& input) {
    auto shown = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(pause_P) && !shown(levelcomplete_panel) && !shown(levelfail_panel)) {
        gameplayBtnClick("btnResume");
        return;
    }
    pauseIfRunning(&input);
}

bool GameManager::pauseFromOutside() {
    return pauseIfRunning(engine().extension<Input>());
}

bool GameManager::pauseIfRunning(const Input* input) {
    auto shown = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(levelcomplete_panel) || shown(levelfail_panel) || shown(pause_P)) return false;
    if (isover || !shown(GamePlayPanel) || (input != nullptr && input->modal())) return false;
    gameplayBtnClick("btnPause");
    return true;
}

void GameManager::pressShownButton(const Ref<GameObject>& button, const Input& input) {
    GameObject* o = button.get();
    if (o == nullptr || !o->activeInHierarchy() || input.modal()) return;
    // Goes through the button's own click, so a key does whatever the scene has bound to that
    // button.
    if (Button* b = o->getComponent<Button>()) b->click();
}

// --- Helpers -------------------------------------------------------------------------------------

bool GameManager::networkReachable() {
    Device* device = engine().extension<Device>();
    // With no Device service the network counts as reachable, so the ending flows do not stop time
    // in such a run.
    return device == nullptr || device->isNetworkReachable();
}

void GameManager::setTimeScale(float scale) {
    engine().clock().setTimeScale(scale);
}

void GameManager::setAudioPaused(bool paused) {
    if (AudioSystem* audio = engine().extension<AudioSystem>()) audio->setPaused(paused);
}

void GameManager::setMasterVolume(float volume) {
    if (AudioSystem* audio = engine().extension<AudioSystem>()) audio->setMasterVolume(volume);
}

void GameManager::refreshHealthBar() {
    if (Slider* bar = SliderValue.get()) bar->setValue(appState(engine()).CrocoHealthValue);
}

GameObject* GameManager::listEntry(const std::vector<Ref<GameObject>>& list, int index,
                                   const char* what) {
    // Both indexes come from saved or app-wide state, not from the scene, so they may not fit its
    // lists. A bad index and an unset entry are logged differently, and callers must handle the
    // null.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        log::error(std::string("GameManager: no ") + what + " entry " + std::to_string(index) +
                   " (" + std::to_string(list.size()) + " configured)");
        return nullptr;
    }
    GameObject* o = list[static_cast<std::size_t>(index)].get();
    if (o == nullptr)
        log::error(std::string("GameManager: ") + what + " entry " + std::to_string(index) +
                   " is not set");
    return o;
}

void GameManager::fitControlsToCreature(const GameObject& player) {
    const Creature* creature = seamOf<Creature>(player);
    if (creature == nullptr) return;
    creatureControls_ = creature->controls();
    const GameObject* root = CFController.get();
    const TouchControls* layer = root != nullptr ? root->getComponent<TouchControls>() : nullptr;
    if (layer == nullptr) return;
    // By the scene's key names: a button resolves its key only once it is first enabled.
    for (std::size_t i = 0; i < layer->zones.size(); ++i) {
        GameObject* zone = layer->zones[i].get();
        TouchButton* button = zone != nullptr ? zone->getComponent<TouchButton>() : nullptr;
        if (button == nullptr) continue;
        if (i == 0)
            button->setEnabled(creatureControls_.fire);
        else if (keyFromName(button->key) == Key::C)
            button->setEnabled(creatureControls_.bite);
    }
}

void GameManager::showCreatureButtons() {
    setActive(RunningBtn, creatureControls_.run);
    setActive(DinoRoarSound, creatureControls_.roar);
}

void GameManager::tellCreatureToDie() {
    if (Creature* creature = currentCreature(engine())) creature->playDeath();
}

void GameManager::tellCreatureLevelWon() {
    if (creatureToldWon_) return;
    // Set even when no creature is found. After a win by targets, onFrame calls this first and
    // LevelComplete calls it again about 4 s later; the flag keeps the creature from being told
    // twice.
    creatureToldWon_ = true;
    if (Creature* creature = currentCreature(engine())) creature->playLevelComplete();
}

}  // namespace jb::game
