#pragma once
// AchievementItem: one row of the achievements list, made by the manager from its row template.
// It fills its progress bar once before its first frame and pays its reward on claim.

#include <string>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace jb::game {

class AchievementItem : public Behaviour {
public:
    Ref<Image> image;
    Ref<Text> name;
    Ref<Text> Description;
    Ref<Text> rewardText;
    Ref<Text> target;
    Ref<Text> curentProgress;
    /// Drawn as a partial fill, 0..1.
    Ref<Image> progressSlider;
    /// Shown while incomplete.
    Ref<GameObject> rewardImage;
    /// Shown while complete and unclaimed.
    Ref<GameObject> claimBtn;
    /// Shown once claimed.
    Ref<GameObject> claimedImage;
    /// Copy of the achievement's TargetProgress.
    float targetP = 0;
    /// Shows the coins paid on claim (optional).
    Ref<Text> rewardCoinsText;
    /// Copy of the achievement's RewardCoins.
    int rewardCoins = 0;

    /// The achievement's Name: its saved keys. The title text shows its translation, so the
    /// keys are kept here rather than read back from the title.
    std::string achievementKey;

    void onStart() override;
    /// Pays the reward into "Gold" and "coins", shows the claimed mark, lowers the unclaimed
    /// count and saves the claim. A row already claimed pays nothing again.
    void ClaimBtn();

    static void describe(TypeBuilder<AchievementItem>& t) {
        t.name("AchievementItem")
            .field("image", &AchievementItem::image)
            .field("name", &AchievementItem::name)
            .field("Description", &AchievementItem::Description)
            .field("rewardText", &AchievementItem::rewardText)
            .field("target", &AchievementItem::target)
            .field("curentProgress", &AchievementItem::curentProgress)
            .field("progressSlider", &AchievementItem::progressSlider)
            .field("rewardImage", &AchievementItem::rewardImage)
            .field("claimBtn", &AchievementItem::claimBtn)
            .field("claimedImage", &AchievementItem::claimedImage)
            .field("targetP", &AchievementItem::targetP)
            .field("rewardCoinsText", &AchievementItem::rewardCoinsText)
            .field("rewardCoins", &AchievementItem::rewardCoins)
            .op("ClaimBtn", &AchievementItem::ClaimBtn);
    }
};

}  // namespace jb::game
