#pragma once
// Lovin_Jelk: starts the AppLovin SDK once, keeps its object alive across scene loads and
// listens to the SDK's events, which the SDK sends to this object by name: it grants the reward
// of a finished AppLovin rewarded video, mutes the game while an AppLovin ad plays (and gives
// back the volume the player had, a mute included, when it ends) and asks for
// a new rewarded video after a failed load (at most 100 times until an event arrives while the
// menu scene is active).

#include <optional>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class Lovin_Jelk : public Behaviour {
public:
    static constexpr int kMaxLoadRetries = 100;

    /// Build index that counts as the menu scene.
    int MenuSceneName = 1;
    /// Failed rewarded-video loads since the last event received in the menu scene.
    int count = 0;

    void onStart() override;
    /// Every SDK event, in the order the table of the listener handles them.
    void onAppLovinEventReceived(const std::string& ev);

    static void describe(TypeBuilder<Lovin_Jelk>& t) {
        t.name("Lovin_Jelk")
            .field("MenuSceneName", &Lovin_Jelk::MenuSceneName)
            .op("onAppLovinEventReceived", &Lovin_Jelk::onAppLovinEventReceived);
    }

private:
    void setMasterVolume(float volume);
    void muteForAd();
    /// The volume from before the ad, or the saved volume when no ad start was seen.
    void restoreVolume();
    /// The reward event: true when it carried at least three fields and a numeric amount.
    bool grantReward(const std::string& ev);

    /// The master volume when the playing ad began (none while no ad plays).
    std::optional<float> volumeBeforeAd_;
};

}  // namespace jb::game
