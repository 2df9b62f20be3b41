/*
 * Builds the achievement rows once from saved progress and pays each row's reward when it is
 * claimed. The manager's build copies key, target and rewards into the new item, which reads them
 * back in its own onStart and in ClaimBtn. Progress, balances and claimed flags live in the run's
 * gameData. The unclaimed count is shared through globalConstant: the build raises it, a claim
 * lowers it and onFrame displays it. AchievementUpdater adds to the same saved progress from
 * outside the panel.
 */
#include "game/achievements/AchievementManager.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "game/core/AppState.h"
#include "game/core/PrefKeys.h"
#include "game/menus/MenuUi.h"

namespace jb::game {

using menu::plainNumber;
using menu::setText;

namespace {
// Has to equal a definition's Name for LevelUp to count towards that row, since progress is saved
// under Name.
constexpr std::string_view kLevelUpAchievement = "Kill 5 Enemy";

// The prefix keeps the flag apart from the progress, which is saved under the bare name. Building
// and claiming both use this, so they agree on the key.
std::string claimKey(std::string_view name) {
    return std::string(prefkeys::kAchievementClaimPrefix) + std::string(name);
}
}  // namespace

void AchievementManager::onStart() {
    AppState& app = appState(engine());
    // The count outlives the panel in the run's state; without this reset a second build would add
    // to the old number.
    app.globalConstant.notificationCount = 0;
    // An empty reference is skipped but keeps its index: with entry 1 empty, the rows are Row_0
    // and Row_2.
    for (std::size_t i = 0; i < Achievements.size(); ++i)
        if (const Achievement* a = Achievements[i].get()) buildRow(static_cast<int>(i), *a);
    setActive(notificationCircle, app.globalConstant.notificationCount != 0);
}

void AchievementManager::buildRow(int i, const Achievement& a) {
    AppState& app = appState(engine());
    log::info(std::to_string(i) + "III");
    GameObject* row = engine().instantiate(achivementPrefeb, Vec3(0), Quat(1, 0, 0, 0));
    if (row == nullptr) return;
    // Copies would all be "<template>(Clone)"; a numbered name keeps each row addressable by
    // path (scripts, the inspector).
    row->setName("Row_" + std::to_string(i));
    AchievementItem* item = row->getComponent<AchievementItem>();
    // The copy already exists here, so it is removed rather than left as a blank row.
    if (item == nullptr) {
        log::error("AchievementManager: the row template has no AchievementItem");
        engine().remove(*row);
        return;
    }
    achivementList.emplace_back(item);
    itemInfo = item;
    // The item's onStart looks progress up by this key and divides by targetP, so both are filled
    // in during the build.
    item->achievementKey = a.Name;
    if (Text* t = item->name.get()) t->setLocalizationKey(a.Name);
    if (Text* t = item->Description.get()) t->setLocalizationKey(a.Description);
    // What play has done counts: the saved progress is lifted to the achievement's measure (a
    // bound control such as LevelUp may have raised it further on its own).
    if (!a.Measure.empty()) {
        const float m = app.gameData.GetMeasure(a.Measure);
        // Only ever raises: saved 7 with measure 5 stays 7, while measure 9 saves 9.
        if (m > app.gameData.GetAchievementProgressData(a.Name))
            app.gameData.SetAchievementProgressData(a.Name, m);
    }
    const float p = app.gameData.GetAchievementProgressData(a.Name);
    if (p >= a.TargetProgress) {
        if (Image* icon = item->image.get()) icon->sprite = a.IconComplete;
        if (app.gameData.GetAchievemenClaim(claimKey(a.Name))) {
            setActive(item->claimedImage, true);
        } else {
            app.globalConstant.notificationCount += 1;
            setActive(item->claimBtn, true);
        }
        setActive(item->rewardImage, false);
        // Shows the target instead of the progress, so 8 out of 5 reads as 5.
        setText(item->curentProgress, plainNumber(a.TargetProgress));
    } else {
        setActive(item->rewardImage, true);
        if (Image* icon = item->image.get()) icon->sprite = a.IconIncomplete;
        setText(item->curentProgress, plainNumber(p));
    }
    log::info(plainNumber(p) + "Name:" + a.Name);
    setText(item->target, plainNumber(a.TargetProgress));
    setText(item->rewardText, std::to_string(a.RewardPoints));
    setText(item->rewardCoinsText, std::to_string(a.RewardCoins));
    item->rewardCoins = a.RewardCoins;
    item->targetP = a.TargetProgress;
    if (GameObject* container = achivementContainer.get()) row->setParent(container, false);
}

void AchievementManager::onFrame() {
    AppState& app = appState(engine());
    setText(money, std::to_string(app.gameData.GetCoins()));
    setText(Gold, std::to_string(app.gameData.GetGold()));
    setText(notificationCircleText, std::to_string(app.globalConstant.notificationCount));
}

void AchievementManager::LevelUp() {
    AchievementUpdater::Instance(engine()).Add(kLevelUpAchievement, 1);
}

void AchievementManager::Close() {
    gameObject().setActive(false);
}

void AchievementItem::onStart() {
    const float p = appState(engine()).gameData.GetAchievementProgressData(achievementKey);
    // Adds to the template's own fill: from 0, progress 2 of target 5 gives 0.4. A zero target
    // leaves the bar alone, avoiding a division by zero.
    if (Image* bar = progressSlider.get(); bar && targetP != 0)
        bar->setFillAmount(bar->fillAmount() + p / targetP);
}

void AchievementItem::ClaimBtn() {
    AppState& app = appState(engine());
    if (app.gameData.GetAchievemenClaim(claimKey(achievementKey))) {
        // A second press in the frame the button goes, or a bound call: paid once already.
        setActive(claimBtn, false);
        setActive(claimedImage, true);
        return;
    }
    // Gold is parsed back from the text buildRow wrote, coins come from the field. Without a text
    // the gold is 0 and the claim still goes through; an unreadable one returns before anything is
    // paid or marked.
    int reward = 0;
    if (const Text* t = rewardText.get()) {
        try {
            reward = std::stoi(t->text);
        } catch (const std::exception&) {
            log::error("AchievementItem: reward text '" + t->text + "' is not a number");
            return;
        }
    }
    // The rewards and the claimed flag reach the disk together: no second claim after a kill.
    PrefTransaction claim(app.gameData.store());
    app.gameData.SetGold(saturatingAdd(app.gameData.GetGold(), reward));
    // A negative coin reward counts as 0, so a claim can't take coins away.
    app.gameData.SetCoins(saturatingAdd(app.gameData.GetCoins(), std::max(rewardCoins, 0)));
    app.gameData.SetAchievemenClaim(claimKey(achievementKey), true);
    setActive(claimBtn, false);
    setActive(claimedImage, true);
    app.globalConstant.notificationCount -= 1;
}

AchievementUpdater& AchievementUpdater::Instance(Engine& engine) {
    if (AchievementUpdater* u = engine.extension<AchievementUpdater>()) return *u;
    return engine.emplaceExtension<AchievementUpdater>(engine);
}

// The manager found is only remembered; the sum is saved with no cap at the target, so 5 plus 1
// stores 6.
void AchievementUpdater::Add(std::string_view name, float progress) {
    achievementManager = engine_.findObjectOfType<AchievementManager>(true);
    AppState& app = appState(engine_);
    app.gameData.SetAchievementProgressData(
        name, app.gameData.GetAchievementProgressData(name) + progress);
}

}  // namespace jb::game
