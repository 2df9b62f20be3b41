/*
 * Starts the AppLovin SDK and reacts to the event strings it sends back. Display and hide events
 * mute and restore the game's sound, reward events pay the player, and failed loads are retried up
 * to a limit. The volume from before an ad is held in volumeBeforeAd_ between the two events.
 */
#include "game/ads/Lovin_Jelk.h"

#include <cstdlib>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/Device.h"
#include "game/ads/AdsState.h"
#include "game/core/AppState.h"
#include "game/menus/Data_Jelk.h"

namespace jb::game {

namespace {

// Starts with one empty field, so the result is never empty: "a||b" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

/// A decimal number: optional sign, digits, optional fraction; nothing else.
bool isDecimalNumber(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
    }
    // Needs a digit on either side of the point and nothing left over: "5." and ".5" pass, "-",
    // "." and "1e3" fail.
    return digits && i == s.size();
}

}  // namespace

void Lovin_Jelk::onStart() {
    Engine& e = engine();
    e.keepAcrossLoads(gameObject());
    AppLovinSdk& sdk = adNetworks(e).appLovin();
    // The key is read from the shared ad state and set before initializeSdk, so it must have been
    // stored there by now.
    sdk.setSdkKey(adsState(e).sdkKey);
    sdk.initializeSdk();
    sdk.loadRewardedInterstitial();
    sdk.setUnityAdListener(gameObject().name());
    sdk.preloadInterstitial();
}

void Lovin_Jelk::onAppLovinEventReceived(const std::string& ev) {
    Engine& e = engine();
    const Device* device = e.extension<Device>();
    if (device == nullptr || !device->isNetworkReachable()) return;
    if (e.activeSceneIndex() == MenuSceneName) count = 0;
    AppLovinSdk& sdk = adNetworks(e).appLovin();
    // Searched for rather than compared, because the reward event carries more fields after "|"
    // separators.
    if (ev.find("REWARDAPPROVEDINFO") != std::string::npos && !grantReward(ev)) return;
    AdsState& s = adsState(e);
    if (ev == "DISPLAYEDINTER" || ev == "VIDEOBEGAN") {
        sdk.preloadInterstitial();
        s.adShowing = false;
        muteForAd();
    }
    if (ev == "HIDDENINTER" || ev == "VIDEOSTOPPED") {
        s.adShowing = true;
        restoreVolume();
    }
    if (ev == "LOADFAILED" && count < kMaxLoadRetries) {
        count += 1;
        sdk.loadRewardedInterstitial();
    }
}

bool Lovin_Jelk::grantReward(const std::string& ev) {
    Engine& e = engine();
    // The note and the reward reach the disk together.
    PrefTransaction reward(appState(e).gameData.store());
    appState(e).gameData.store().setString("a", "rewarded ad is called");
    const std::vector<std::string> fields = split(ev, '|');
    // The second field only has to look like a number; its value isn't passed on to
    // RewardedAdWatched.
    if (fields.size() < 3 || !isDecimalNumber(fields[1])) {
        log::warning("AppLovin reward event without an amount: \"" + ev + "\"; nothing granted");
        return false;
    }
    restoreVolume();
    Data_Jelk::RewardedAdWatched(e);
    adNetworks(e).appLovin().loadRewardedInterstitial();
    return true;
}

void Lovin_Jelk::muteForAd() {
    AudioSystem* audio = engine().extension<AudioSystem>();
    if (audio == nullptr) return;
    // Kept from the first event only. If DISPLAYEDINTER and VIDEOBEGAN both arrive at volume 0.8,
    // the second would otherwise store the muted 0.
    if (!volumeBeforeAd_) volumeBeforeAd_ = audio->masterVolume();
    audio->setMasterVolume(0);
}

// Full volume here would undo a player's mute (or a paused game's silence) after every ad.
void Lovin_Jelk::restoreVolume() {
    // With no ad volume held, as for a reward without a mute, the player's saved volume is used.
    const float volume =
        volumeBeforeAd_ ? *volumeBeforeAd_ : appState(engine()).gameData.GetVolum();
    volumeBeforeAd_.reset();
    setMasterVolume(volume);
}

void Lovin_Jelk::setMasterVolume(float volume) {
    if (AudioSystem* audio = engine().extension<AudioSystem>()) audio->setMasterVolume(volume);
}

}  // namespace jb::game
