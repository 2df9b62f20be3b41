#include "game/core/GameManager.h"

#include <array>
#include <map>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"

namespace jb::game {

namespace {

constexpr std::array<LevelEntry, GameManager::kLevelCount> kLevelTable = {{
    {2, 1.0f},  {3, 1.0f},  {4, 0.5f},  {5, 0.5f},  {6, 0.5f},  {7, 0.5f},  {8, 0.3f},
    {6, 0.3f},  {5, 0.3f},  {11, 0.2f}, {12, 0.1f}, {13, 0.5f}, {14, 0.5f}, {15, 0.5f},
    {16, 0.5f}, {17, 0.3f}, {18, 0.3f}, {19, 0.3f}, {20, 0.2f}, {21, 0.3f}, {22, 0.2f},
}};

constexpr float kShotDamage = 0.2f;
constexpr float kBloodShowDelay = 0.1f;
constexpr float kBloodHideDelay = 0.4f;
constexpr int kCompletionReward = 500;
constexpr float kMotionBlurSeconds = 4.0f;
constexpr float kTypewriterStep = 0.1f;

void setActive(const Ref<GameObject>& obj, bool active) {
    if (GameObject* o = obj.get()) o->setActive(active);
}

/// Length of the UTF-8 sequence that starts with byte c (1 for a stray continuation byte, so a
/// damaged text still advances).
std::size_t utf8Length(unsigned char c) {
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

float& GameManager::health(Engine& engine) {
    return appState(engine).CrocoHealthValue;
}

// --- Lifecycle -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    AppState& s = appState(engine());
    s.GameManager_Instance = this;
    selectedplayer = s.gameData.GetCurrentGunIndex();
    TargetForEachLevel(s.globalConstant.selectedlevel);
    TargetAssigner();
    CheckCoinsStart();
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
    if (Text* t = ObjectiveText.get()) t->setFormatArgs({std::to_string(ActualTarget)});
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
    }
    if (GameObject* group = listEntry(Levels, level, "Levels")) group->setActive(true);
}

void GameManager::onFrame() {
    readControlKeys();
    AppState& s = appState(engine());
    if (CanDecrementHealth) {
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
        tellCreatureToDie();
        CallWaitLevelFail();
    }
}

// --- Targets, health and gold --------------------------------------------------------------------

void GameManager::TargetAssigner() {
    if (Text* t = TargetLeftText.get()) t->text = std::to_string(ActualTarget);
}

void GameManager::TargetMinus() {
    ActualTarget = ActualTarget > 0 ? ActualTarget - 1 : 0;
    TargetAssigner();
}

void GameManager::RefreshCoinBar(int coinadd) {
    Vexa_GameData& data = appState(engine()).gameData;
    data.SetGold(data.GetGold() + coinadd);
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
    setActive(CFController, true);
    setActive(RunningBtn, true);
    setActive(DinoRoarSound, true);
}

void GameManager::CoinsAdd() {
    if (!isRun) return;
    isRun = false;
    Vexa_GameData& data = appState(engine()).gameData;
    data.SetGold(data.GetGold() + kCompletionReward);
    goldFromReward += kCompletionReward;
}

void GameManager::TargetForEachLevel(int currentlevelon) {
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
    co_await wait(4.0f);
    LevelComplete();
}

Routine GameManager::callWaitLevelFailRoutine() {
    co_await wait(1.0f);
    LevelFailed();
}

void GameManager::LevelComplete() {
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
    Vexa_GameData& data = appState(engine()).gameData;
    const int unlocked = data.GetCurrentChaselevel();
    if (appState(engine()).globalConstant.selectedlevel + 1 == unlocked)
        data.SetCurrentChaselevel(unlocked + 1);
    if (Text* t = GoldEarnedText.get())
        t->setFormatArgs({std::to_string(goldFromKills + goldFromReward),
                          std::to_string(goldFromReward), std::to_string(goldFromKills)});
    setActive(levelcomplete_panel, true);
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
    setActive(levelfail_panel, true);
    setAudioPaused(true);
    setTimeScale(1);
}

// --- Buttons -------------------------------------------------------------------------------------

void GameManager::gameplayBtnClick(const std::string& name) {
    using Action = void (GameManager::*)();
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
    setActive(pause_P, true);
    setActive(CFController, false);
    setActive(RunningBtn, false);
    setActive(DinoRoarSound, false);
    // Stopped here whatever the network: the interstitial scheduler that also stops time when
    // the network is reachable does nothing while ads are off, and a paused run must not drain.
    setTimeScale(0);
    if (appState(engine()).gameData.GetVolum() > 0) setMasterVolume(0);
}

void GameManager::btnResume() {
    setActive(pause_P, false);
    setActive(CFController, true);
    setActive(RunningBtn, true);
    setActive(DinoRoarSound, true);
    setTimeScale(1);
    setMasterVolume(appState(engine()).gameData.GetVolum());
}

void GameManager::btnBackToMenu() {
    setTimeScale(1);
    setAudioPaused(false);
    engine().loadScene("Vexa_Menu1");
}

// Every handler that changes scene asks for the load last: outside a frame the load happens at
// once and frees this controller with its scene.
void GameManager::btnRestart() {
    setActive(CFController, false);
    setActive(RunningBtn, false);
    setMasterVolume(1.0f);
    setTimeScale(1);
    engine().loadScene(engine().activeSceneIndex());
}

void GameManager::btnNextLevel() {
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
        str += strComplete.substr(i, n);
        i += n;
        if (GameObject* o = target.get())
            if (Text* t = o->getComponent<Text>()) t->text = str;
        co_await wait(kTypewriterStep);
    }
}

void GameManager::GetReady() {
    startRoutine(getReadyRoutine());
}

Routine GameManager::getReadyRoutine() {
    auto entry = [this](int i) -> Ref<GameObject> {
        return i < static_cast<int>(CountDown.size()) ? CountDown[static_cast<std::size_t>(i)]
                                                      : Ref<GameObject>();
    };
    setActive(entry(0), true);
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
    CanDecrementHealth = false;
    co_await wait(6.0f);
    CallWaitLevelComplete();
}

// --- Keys and pad buttons
// -------------------------------------------------------------------------

// The pause key stands for the on-screen pause button and, on the pause panel, for its resume
// button; run and roar press their on-screen buttons. Each works only where its button could be
// pressed: shown, and not behind a panel.
void GameManager::readControlKeys() {
    const Input* input = engine().extension<Input>();
    if (input == nullptr) return;
    if (input->actionDown(ControlAction::Pause)) pauseKey(*input);
    if (input->actionDown(ControlAction::Run)) pressShownButton(RunningBtn, *input);
    if (input->actionDown(ControlAction::Roar)) pressShownButton(DinoRoarSound, *input);
}

void GameManager::pauseKey(const Input& input) {
    auto shown = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(levelcomplete_panel) || shown(levelfail_panel)) return;
    if (shown(pause_P)) {
        gameplayBtnClick("btnResume");
        return;
    }
    if (isover || !shown(GamePlayPanel) || input.modal()) return;
    gameplayBtnClick("btnPause");
}

bool GameManager::pauseFromOutside() {
    auto shown = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(levelcomplete_panel) || shown(levelfail_panel) || shown(pause_P)) return false;
    const Input* input = engine().extension<Input>();
    if (isover || !shown(GamePlayPanel) || (input != nullptr && input->modal())) return false;
    gameplayBtnClick("btnPause");
    return true;
}

void GameManager::pressShownButton(const Ref<GameObject>& button, const Input& input) {
    GameObject* o = button.get();
    if (o == nullptr || !o->activeInHierarchy() || input.modal()) return;
    if (Button* b = o->getComponent<Button>()) b->click();
}

// --- Helpers -------------------------------------------------------------------------------------

bool GameManager::networkReachable() {
    Device* device = engine().extension<Device>();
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

void GameManager::tellCreatureToDie() {
    if (Creature* creature = currentCreature(engine())) creature->playDeath();
}

void GameManager::tellCreatureLevelWon() {
    if (creatureToldWon_) return;
    creatureToldWon_ = true;
    if (Creature* creature = currentCreature(engine())) creature->playLevelComplete();
}

}  // namespace jb::game
