#pragma once
// AchievementManager: the achievements panel. Before the panel's first frame it builds one row
// per definition from the row template (complete rows offer a claim, claimed ones show the mark)
// and counts the complete, unclaimed ones into the global `notificationCount`; every frame it
// shows the balances and the count.

#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Text.h"
#include "game/achievements/Achievement.h"
#include "game/achievements/AchievementItem.h"

namespace jb::game {

class AchievementManager : public Behaviour {
public:
    // --- Scene fields -----------------------------------------------------------------------
    std::vector<Ref<Achievement>> Achievements;
    /// The row template (carrying an AchievementItem).
    TemplateRef achivementPrefeb;
    /// Parent of the rows (optional).
    Ref<GameObject> achivementContainer;
    /// "coins" and "Gold" displays.
    Ref<Text> money;
    Ref<Text> Gold;
    Ref<GameObject> notificationCircle;
    Ref<Text> notificationCircleText;

    // --- Runtime state ----------------------------------------------------------------------
    std::vector<Ref<AchievementItem>> achivementList;
    Ref<AchievementItem> itemInfo;

    // --- Operations -------------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;

    /// Adds 1 to the progress of "Kill 5 Enemy".
    void LevelUp();
    /// Deactivates the panel.
    void Close();

    static void describe(TypeBuilder<AchievementManager>& t) {
        t.name("AchievementManager")
            .field("Achievements", &AchievementManager::Achievements)
            .field("achivementPrefeb", &AchievementManager::achivementPrefeb)
            .field("achivementContainer", &AchievementManager::achivementContainer)
            .field("money", &AchievementManager::money)
            .field("Gold", &AchievementManager::Gold)
            .field("notificationCircle", &AchievementManager::notificationCircle)
            .field("notificationCircleText", &AchievementManager::notificationCircleText)
            .op("LevelUp", &AchievementManager::LevelUp)
            .op("Close", &AchievementManager::Close);
    }

private:
    void buildRow(int i, const Achievement& a);
};

/// The process-wide progress updater of one run of the app (an engine extension made on first
/// use); never attached to a scene object.
class AchievementUpdater {
public:
    /// The updater of engine's run, creating it on first use.
    static AchievementUpdater& Instance(Engine& engine);

    explicit AchievementUpdater(Engine& engine) : engine_(engine) {}

    /// Adds progress to the saved progress of the achievement called name (missing reads 0).
    /// Rows already built are not refreshed.
    void Add(std::string_view name, float progress);

    /// The scene's manager as found by the last Add.
    Ref<AchievementManager> achievementManager;

private:
    Engine& engine_;
};

}  // namespace jb::game
