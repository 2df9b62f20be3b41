/*
 * Plays the part of four ad networks inside the engine. The SDK classes turn each network's calls
 * into operations on shared Unit records, which startLoad, completeLoad, showUnit and endCurrent
 * move from state to state. One full-screen ad can be on screen at a time, across the networks,
 * and current_ points at it. Callbacks are not run from inside those calls: they go into queue_,
 * and endFrame advances the timers and then delivers them. Units are never erased, so the raw
 * pointers held by current_ and by queued events stay valid while this object lives.
 */
#include "engine/services/SimulatedAds.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/base/CharConv.h"
#include "engine/base/Log.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/RewardLedger.h"
#include "engine/services/Settings.h"

namespace jb {

const char* adNetworkDisplayName(AdNetworkId id) {
    switch (id) {
        case AdNetworkId::Chartboost:
            return "Chartboost";
        case AdNetworkId::AdMob:
            return "AdMob";
        case AdNetworkId::UnityAds:
            return "Unity Ads";
        case AdNetworkId::AppLovin:
            return "AppLovin";
    }
    return "?";
}

// These strings are part of the settings names, as in "ads.admob.fill_rate", and also the network
// names written to the reward ledger, so changing one changes both.
const char* adNetworkKey(AdNetworkId id) {
    switch (id) {
        case AdNetworkId::Chartboost:
            return "chartboost";
        case AdNetworkId::AdMob:
            return "admob";
        case AdNetworkId::UnityAds:
            return "unityads";
        case AdNetworkId::AppLovin:
            return "applovin";
    }
    return "?";
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be a number, so "1.5s" gives nullopt. The finite check also keeps NaN out:
// both range comparisons in readFloat are false for NaN and would let it through.
std::optional<float> parseFloat(std::string_view s) {
    float v = 0;
    auto [p, ec] = fromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// AppLovin's calls name no placement, so these fixed keys tell its units apart.
constexpr const char* kAppLovinInter = "inter";
constexpr const char* kAppLovinRewarded = "rewarded";
constexpr const char* kAppLovinBanner = "banner";
// The one Unity Ads placement name that makes a unit Rewarded; other names become interstitials.
constexpr const char* kUnityRewardedPlacement = "rewardedVideo";

}  // namespace

std::optional<AdMode> parseAdMode(std::string_view text) {
    if (text == "simulated") return AdMode::Simulated;
    if (text == "scripted") return AdMode::Scripted;
    return std::nullopt;
}

std::optional<AdFailure> parseAdFailure(std::string_view text) {
    if (text == "none") return AdFailure::None;
    if (text == "load") return AdFailure::Load;
    if (text == "show") return AdFailure::Show;
    return std::nullopt;
}

// Relies on the network ids running from 0 to kAdNetworkCount - 1. "UNITY ADS" becomes "unity ads"
// and matches the lowered display name; plain "unity" matches neither form and has its own line
// below.
std::optional<AdNetworkId> parseAdNetwork(std::string_view text) {
    const std::string t = lower(text);
    for (int i = 0; i < kAdNetworkCount; ++i) {
        const auto id = static_cast<AdNetworkId>(i);
        if (t == adNetworkKey(id) || t == lower(adNetworkDisplayName(id))) return id;
    }
    if (t == "unity") return AdNetworkId::UnityAds;
    return std::nullopt;
}

// One loadable ad of one network: a Chartboost location, an AdMob banner or interstitial, a
// Unity Ads placement, AppLovin's interstitial, rewarded video or banner.
struct SimulatedAds::Unit {
    // The usual round is Idle, Loading, Ready, Showing and back to Idle. A failed load also
    // returns to Idle, and startLoad accepts only Idle units. Destroyed is used for AdMob handles
    // and is final.
    enum class State { Idle, Loading, Ready, Showing, Destroyed };
    AdNetworkId network;
    AdKind kind;
    // Identifies the unit within its network, together with network in findUnit. For AdMob it is
    // the handle, such as "#3", not the unit id.
    std::string key;
    // The name that makeReady matches and current() reports. It equals key except for AdMob, where
    // it is the caller's unit id and several units may share it.
    std::string placement;
    State state = State::Idle;
    // Seconds still to wait while Loading; endFrame counts it down in simulated mode only.
    double loadLeft = 0;
    // Separate from state, so a banner can load while hidden and appears once it is both Ready and
    // not hidden.
    bool hidden = false;
    int position = 0;
    int size = 0;
    AdMobListener admob;
    // Unity Ads only: the callback of the show in progress, moved out when the result is posted so
    // that it runs once.
    std::function<void(AdShowResult)> onResult;
};

using State = SimulatedAds::Unit::State;

// --- The four SDK faces ---------------------------------------------------------------------

class SimChartboost final : public ChartboostSdk {
public:
    explicit SimChartboost(SimulatedAds& s) : s_(s) {}
    bool hasInterstitial(std::string_view location) override {
        SimulatedAds::Unit* u = s_.findUnit(AdNetworkId::Chartboost, location);
        return u != nullptr && s_.isReady(*u);
    }
    void showInterstitial(std::string_view location) override {
        // A location never cached has no unit, and the call does nothing; only cacheInterstitial
        // creates one here.
        if (SimulatedAds::Unit* u = s_.findUnit(AdNetworkId::Chartboost, location)) s_.showUnit(*u);
    }
    void cacheInterstitial(std::string_view location) override {
        s_.startLoad(s_.unit(AdNetworkId::Chartboost, AdKind::Interstitial, location));
    }

private:
    SimulatedAds& s_;
};

// Maps each AdMob handle to a unit whose key is "#" plus the number, so two ads made with the same
// unit id stay separate. Handles start at 1 and are not reused, and 0 is never a valid one.
class SimAdMob final : public AdMobSdk {
public:
    explicit SimAdMob(SimulatedAds& s) : s_(s) {}
    void initialize(std::string_view /*appId*/) override { initialized_ = true; }
    AdMobHandle createBanner(std::string_view unitId, AdMobSize size,
                             AdMobPosition position) override {
        SimulatedAds::Unit& u = make(AdKind::Banner, unitId);
        u.size = static_cast<int>(size);
        u.position = static_cast<int>(position);
        // make() has already advanced next_, so the handle just given out is one less: the first
        // ad gets key "#1" and handle 1.
        return next_ - 1;
    }
    AdMobHandle createInterstitial(std::string_view unitId) override {
        make(AdKind::Interstitial, unitId);
        return next_ - 1;
    }
    void setListener(AdMobHandle ad, AdMobListener listener) override {
        if (SimulatedAds::Unit* u = get(ad)) u->admob = std::move(listener);
    }
    void load(AdMobHandle ad, const AdMobRequest& /*request*/) override {
        SimulatedAds::Unit* u = get(ad);
        if (u == nullptr) return;
        // A banner may be loaded again while it shows one, so it goes back to Idle for startLoad
        // to accept it, and it leaves banners() until the new load is filled. A Ready interstitial
        // stays as it is, and loading it again does nothing.
        if (u->state == State::Ready && u->kind == AdKind::Banner) u->state = State::Idle;
        s_.startLoad(*u);
    }
    bool isLoaded(AdMobHandle ad) const override {
        // get() is not const, hence the cast; the lookup changes nothing.
        const SimulatedAds::Unit* u = const_cast<SimAdMob*>(this)->get(ad);
        return u != nullptr && u->kind == AdKind::Interstitial && u->state == State::Ready;
    }
    void show(AdMobHandle ad) override {
        SimulatedAds::Unit* u = get(ad);
        if (u == nullptr) return;
        // For a banner, show only lifts the hidden flag; if it is still loading, it appears when
        // the load is filled.
        if (u->kind == AdKind::Banner)
            u->hidden = false;
        else
            s_.showUnit(*u);
    }
    void hide(AdMobHandle ad) override {
        if (SimulatedAds::Unit* u = get(ad)) u->hidden = true;
    }
    void destroy(AdMobHandle ad) override {
        SimulatedAds::Unit* u = get(ad);
        // An ad on screen is left alone, because endCurrent later sets its unit to Idle, which
        // would bring a destroyed handle back to life.
        if (u == nullptr || u->state == State::Showing) return;
        u->state = State::Destroyed;
        // The record itself stays in units_, as queued events may still point at it. With the
        // callbacks cleared, those events find nothing to call.
        u->admob = {};
    }
    bool initialized() const { return initialized_; }

private:
    SimulatedAds::Unit& make(AdKind kind, std::string_view unitId) {
        SimulatedAds::Unit& u = s_.unit(AdNetworkId::AdMob, kind, "#" + std::to_string(next_++));
        u.placement = std::string(unitId);
        return u;
    }
    SimulatedAds::Unit* get(AdMobHandle ad) {
        if (ad == 0) return nullptr;
        SimulatedAds::Unit* u = s_.findUnit(AdNetworkId::AdMob, "#" + std::to_string(ad));
        return u != nullptr && u->state != State::Destroyed ? u : nullptr;
    }

    SimulatedAds& s_;
    AdMobHandle next_ = 1;
    bool initialized_ = false;
};

// Models a service that loads by itself: initialize starts the default and the rewarded placement,
// and after that asking about a placement creates it and starts its load if it is idle. Before
// initialize nothing is ready, and show reports Failed.
class SimUnityAds final : public UnityAdsSdk {
public:
    explicit SimUnityAds(SimulatedAds& s) : s_(s) {}
    void initialize(std::string_view /*gameId*/, bool /*testMode*/) override {
        initialized_ = true;
        placement(kDefaultPlacement);
        placement(kUnityRewardedPlacement);
    }
    bool isReady(std::string_view name) override {
        if (!initialized_) return false;
        SimulatedAds::Unit& u = placement(name.empty() ? kDefaultPlacement : name);
        return s_.isReady(u);
    }
    void show(std::string_view name, std::function<void(AdShowResult)> onResult) override {
        SimulatedAds::Unit* u =
            initialized_ ? &placement(name.empty() ? kDefaultPlacement : name) : nullptr;
        if (u != nullptr && s_.isReady(*u)) {
            // The callback must be in the unit before showUnit runs, since showUnit itself posts
            // Failed when the network is set to fail its shows.
            u->onResult = std::move(onResult);
            if (s_.showUnit(*u)) return;
            // Takes the callback back after a refusal. If another ad is on screen it is still
            // there and Failed is posted below; if showUnit has already posted the failure it is
            // empty, so the caller hears exactly once either way.
            onResult = std::move(u->onResult);
            u->onResult = {};
        }
        if (onResult) s_.post([cb = std::move(onResult)] { cb(AdShowResult::Failed); });
    }

private:
    // Placements load on their own once the service runs.
    SimulatedAds::Unit& placement(std::string_view name) {
        const bool rewarded = name == kUnityRewardedPlacement;
        SimulatedAds::Unit& u = s_.unit(AdNetworkId::UnityAds,
                                        rewarded ? AdKind::Rewarded : AdKind::Interstitial, name);
        if (u.state == State::Idle) s_.startLoad(u);
        return u;
    }

    SimulatedAds& s_;
    bool initialized_ = false;
};

// AppLovin has one interstitial, one rewarded video and one banner, each created on first use
// under its fixed key. Its results reach the game as text events sent to a named scene object, not
// through callbacks.
class SimAppLovin final : public AppLovinSdk {
public:
    explicit SimAppLovin(SimulatedAds& s) : s_(s) {}
    void setSdkKey(std::string_view /*key*/) override {}
    void initializeSdk() override {}
    void setUnityAdListener(std::string_view objectName) override {
        s_.appLovinReceiver_ = std::string(objectName);
    }
    void preloadInterstitial() override { s_.startLoad(inter()); }
    bool hasPreloadedInterstitial() override { return s_.isReady(inter()); }
    void showInterstitial() override { s_.showUnit(inter()); }
    void loadRewardedInterstitial() override { s_.startLoad(rewarded()); }
    bool isIncentInterstitialReady() override { return s_.isReady(rewarded()); }
    void showRewardedInterstitial() override { s_.showUnit(rewarded()); }
    void showBannerBottomCenter() override {
        SimulatedAds::Unit& u = s_.unit(AdNetworkId::AppLovin, AdKind::Banner, kAppLovinBanner);
        u.hidden = false;
        // The banner skips loading: it is Ready at once, with no delay, no fill draw, no event and
        // no load counted.
        if (u.state == State::Idle) u.state = State::Ready;
    }
    void hideBanner() override {
        if (SimulatedAds::Unit* u = s_.findUnit(AdNetworkId::AppLovin, kAppLovinBanner))
            u->hidden = true;
    }

private:
    SimulatedAds::Unit& inter() {
        return s_.unit(AdNetworkId::AppLovin, AdKind::Interstitial, kAppLovinInter);
    }
    SimulatedAds::Unit& rewarded() {
        return s_.unit(AdNetworkId::AppLovin, AdKind::Rewarded, kAppLovinRewarded);
    }

    SimulatedAds& s_;
};

// --- SimulatedAds -----------------------------------------------------------------------------

SimulatedAds::SimulatedAds(Engine& engine)
    : engine_(engine),
      chartboost_(std::make_unique<SimChartboost>(*this)),
      admob_(std::make_unique<SimAdMob>(*this)),
      unityAds_(std::make_unique<SimUnityAds>(*this)),
      appLovin_(std::make_unique<SimAppLovin>(*this)) {}

// Takes back the addSystem made in install, so the engine does not keep calling a destroyed
// system.
SimulatedAds::~SimulatedAds() {
    engine_.removeSystem(this);
}

// Calling it again does not create a second set; it only applies the new settings to the existing
// one. Settings that are absent keep their present values and do not return to the defaults.
SimulatedAds& SimulatedAds::install(Engine& engine, const Settings& settings) {
    SimulatedAds* sim = engine.extension<SimulatedAds>();
    if (sim == nullptr) {
        sim = &engine.emplaceExtension<SimulatedAds>(engine);
        engine.addSystem(sim);
        // An AdNetworks extension that is already there is kept, so the game goes on using
        // whichever SDKs it points at.
        if (engine.extension<AdNetworks>() == nullptr)
            engine.emplaceExtension<AdNetworks>(*sim->chartboost_, *sim->admob_, *sim->unityAds_,
                                                *sim->appLovin_);
    }
    sim->applySettings(settings);
    return *sim;
}

SimulatedAds* SimulatedAds::find(Engine& engine) {
    return engine.extension<SimulatedAds>();
}

// Gives callers a working set of networks even when nothing was installed: the first call installs
// the simulated ones with default settings.
AdNetworks& adNetworks(Engine& engine) {
    if (AdNetworks* n = engine.extension<AdNetworks>()) return *n;
    SimulatedAds::install(engine, Settings{});
    return *engine.extension<AdNetworks>();
}

void SimulatedAds::applySettings(const Settings& settings) {
    auto readFloat = [&](const std::string& key, float lo, float hi, float& out) {
        const auto v = settings.get(key);
        if (!v) return;
        const auto f = parseFloat(*v);
        // Both bounds are allowed. A fill rate of 1.5 is outside 0..1, so it is logged and the
        // previous value stays.
        if (!f || *f < lo || *f > hi) {
            log::error("Setting " + key + ": expected a number from " + std::to_string(lo) +
                       " to " + std::to_string(hi) + ", got \"" + *v + "\"");
            return;
        }
        out = *f;
    };
    if (auto v = settings.get("ads.mode")) {
        if (auto m = parseAdMode(*v))
            mode_ = *m;
        else
            log::error("Setting ads.mode: expected simulated or scripted, got \"" + *v + "\"");
    }
    if (auto v = settings.get("ads.seed")) {
        std::uint32_t seed = 0;
        auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
        // The parse must use up the whole text, so "12x" is refused, as are "-1" and 4294967296,
        // which does not fit in 32 bits. A good seed restarts the draws each time the settings are
        // applied.
        if (ec == std::errc() && p == v->data() + v->size())
            random_.seed(seed);
        else
            log::error("Setting ads.seed: expected an unsigned integer, got \"" + *v + "\"");
    }
    readFloat("ads.show_seconds", 0.1f, 600, showSeconds_);
    readFloat("ads.close_after", 0, 600, closeAfter_);
    for (int i = 0; i < kAdNetworkCount; ++i) {
        const std::string base = std::string("ads.") + adNetworkKey(static_cast<AdNetworkId>(i));
        readFloat(base + ".fill_rate", 0, 1, configs_[i].fillRate);
        readFloat(base + ".load_delay", 0, 600, configs_[i].loadDelay);
        if (auto v = settings.get(base + ".failure")) {
            if (auto f = parseAdFailure(*v))
                configs_[i].failure = *f;
            else
                log::error("Setting " + base + ".failure: expected none, load or show, got \"" +
                           *v + "\"");
        }
    }
}

// Finds or creates. The kind counts only on creation; an existing unit keeps the kind it was made
// with.
SimulatedAds::Unit& SimulatedAds::unit(AdNetworkId id, AdKind kind, std::string_view key) {
    if (Unit* u = findUnit(id, key)) return *u;
    auto u = std::make_unique<Unit>();
    u->network = id;
    u->kind = kind;
    u->key = std::string(key);
    u->placement = std::string(key);
    // The vector holds pointers, so units keep their addresses when it grows.
    units_.push_back(std::move(u));
    return *units_.back();
}

SimulatedAds::Unit* SimulatedAds::findUnit(AdNetworkId id, std::string_view key) {
    for (auto& u : units_)
        if (u->network == id && u->key == key) return u.get();
    return nullptr;
}

bool SimulatedAds::isReady(const Unit& u) const {
    return u.state == State::Ready;
}

void SimulatedAds::startLoad(Unit& u) {
    // A second request while loading neither restarts the timer nor raises the count, and a Ready
    // or Showing unit is not loaded again.
    if (u.state != State::Idle) return;
    u.state = State::Loading;
    // The delay is copied when the load starts, so a later change of load_delay affects only later
    // loads.
    u.loadLeft = configs_[static_cast<int>(u.network)].loadDelay;
    ++loads_[static_cast<int>(u.network)];
}

// Settles a load for both the timer in endFrame and the scripted calls. The state changes at once
// but the event is queued, so a unit already reads as ready before its listener hears of it. The
// message reaches AdMob listeners only.
void SimulatedAds::completeLoad(Unit& u, bool filled, const std::string& message) {
    if (u.state == State::Destroyed || u.state == State::Showing) return;
    u.state = filled ? State::Ready : State::Idle;
    Unit* p = &u;
    switch (u.network) {
        case AdNetworkId::AdMob:
            post([p, filled, message] {
                // The callback is looked up on delivery, so a listener set after the load
                // completed but before the end of the frame is still called.
                if (filled && p->admob.loaded) p->admob.loaded();
                if (!filled && p->admob.failedToLoad) p->admob.failedToLoad(message);
            });
            break;
        case AdNetworkId::AppLovin:
            if (u.kind == AdKind::Rewarded)
                sendAppLovinEvent(filled ? "LOADEDREWARDED" : "LOADFAILED");
            else
                sendAppLovinEvent(filled ? "LOADEDINTER" : "LOADINTERFAILED");
            break;
        case AdNetworkId::UnityAds:
            // The service keeps trying on its own.
            if (!filled) startLoad(u);
            break;
        case AdNetworkId::Chartboost:
            break;
    }
}

bool SimulatedAds::showUnit(Unit& u) {
    if (current_ != nullptr || u.state != State::Ready) return false;
    // The simulated show failure uses up the loaded ad. Unity Ads reports Failed and loads again
    // by itself; the other networks send no event here, and the caller sees only the false result
    // and a unit that needs a new load.
    if (configs_[static_cast<int>(u.network)].failure == AdFailure::Show) {
        u.state = State::Idle;
        if (u.network == AdNetworkId::UnityAds) {
            if (u.onResult) post([cb = std::move(u.onResult)] { cb(AdShowResult::Failed); });
            u.onResult = {};
            startLoad(u);
        }
        return false;
    }
    u.state = State::Showing;
    // From here until endCurrent, any other full-screen show is refused, whichever network it
    // comes from.
    current_ = &u;
    currentElapsed_ = 0;
    ++shown_[static_cast<int>(u.network)];
    Unit* p = &u;
    if (u.network == AdNetworkId::AdMob)
        post([p] {
            if (p->admob.opening) p->admob.opening();
        });
    if (u.network == AdNetworkId::AppLovin)
        sendAppLovinEvent(u.kind == AdKind::Rewarded ? "VIDEOBEGAN" : "DISPLAYEDINTER");
    return true;
}

// The single way off the screen for timer, close button and scripted calls. The ledger is written
// directly while the result is queued, so a handler that pays the reward runs after the video has
// been recorded.
bool SimulatedAds::endCurrent(AdShowResult result) {
    Unit* u = current_;
    if (u == nullptr) return false;
    // Cleared before the rest, and the unit is set to Idle, because the Unity Ads branch calls
    // startLoad, which ignores a unit still marked Showing.
    current_ = nullptr;
    u->state = State::Idle;
    // The network's own record of a rewarded video watched to its end, against which the
    // rewards paid can be checked.
    if (u->kind == AdKind::Rewarded && result == AdShowResult::Finished)
        RewardLedger::of(engine_).videoFinished(adNetworkKey(u->network));
    switch (u->network) {
        case AdNetworkId::AdMob:
            post([u] {
                if (u->admob.closed) u->admob.closed();
            });
            break;
        case AdNetworkId::UnityAds:
            if (u->onResult) post([cb = std::move(u->onResult), result] { cb(result); });
            u->onResult = {};
            startLoad(*u);
            break;
        case AdNetworkId::AppLovin:
            if (u->kind == AdKind::Rewarded) {
                // A finished video queues "REWARDAPPROVEDINFO|10|Coins" and then VIDEOSTOPPED, and
                // the queue keeps that order. A skipped or failed one sends only VIDEOSTOPPED.
                if (result == AdShowResult::Finished)
                    sendAppLovinEvent("REWARDAPPROVEDINFO|" +
                                      std::to_string(kAppLovinRewardAmount) + "|Coins");
                sendAppLovinEvent("VIDEOSTOPPED");
            } else {
                sendAppLovinEvent("HIDDENINTER");
            }
            break;
        case AdNetworkId::Chartboost:
            break;
    }
    return true;
}

std::optional<ShownAd> SimulatedAds::current() const {
    if (current_ == nullptr) return std::nullopt;
    return ShownAd{current_->network, current_->kind, current_->placement, currentElapsed_};
}

float SimulatedAds::remainingSeconds() const {
    if (current_ == nullptr || mode_ == AdMode::Scripted) return 0;
    // With 5 seconds to show and 2 elapsed this gives 3. The floor of 0 matters when an ad has run
    // past its time in scripted mode and the mode is then switched to simulated.
    return std::max(0.0f, showSeconds_ - static_cast<float>(currentElapsed_));
}

bool SimulatedAds::canClose() const {
    return current_ != nullptr && currentElapsed_ >= closeAfter_;
}

bool SimulatedAds::closeCurrent() {
    if (!canClose()) return false;
    // With the default times, closing a rewarded video after 4 seconds gives Skipped, as 4 is less
    // than 5, while an interstitial closed at the same moment counts as Finished.
    const bool early = current_->kind == AdKind::Rewarded && currentElapsed_ < showSeconds_;
    return endCurrent(early ? AdShowResult::Skipped : AdShowResult::Finished);
}

std::vector<ShownBanner> SimulatedAds::banners() const {
    std::vector<ShownBanner> out;
    for (const auto& u : units_)
        if (u->kind == AdKind::Banner && u->state == State::Ready && !u->hidden)
            out.push_back({u->network, u->position, u->size});
    return out;
}

// Without a placement only loads in progress are completed; with one, its idle units become ready
// too, with no load requested first. completeLoad only queues events, so units_ does not change
// under the loop.
int SimulatedAds::makeReady(AdNetworkId id, std::string_view placement) {
    int n = 0;
    bool matched = false;
    for (auto& u : units_) {
        if (u->network != id) continue;
        if (!placement.empty() && u->placement != placement) continue;
        // Set even for a unit that is already Ready or Showing. Such a unit is not counted, but it
        // stops the code below from handling the placement as unknown.
        matched = true;
        if (u->state == State::Loading || (!placement.empty() && u->state == State::Idle)) {
            completeLoad(*u, true, {});
            ++n;
        }
    }
    // A script may name a placement before the game has asked for it. AdMob is left out because
    // its units exist only through handles, and a unit made here would have none.
    if (!matched && !placement.empty() && id != AdNetworkId::AdMob) {
        const AdKind kind = placement == kAppLovinRewarded || placement == kUnityRewardedPlacement
                                ? AdKind::Rewarded
                                : AdKind::Interstitial;
        completeLoad(unit(id, kind, placement), true, {});
        ++n;
    }
    return n;
}

// Each pending load is failed once and counted once, even on Unity Ads, where the unit is already
// loading again when completeLoad returns.
int SimulatedAds::failLoads(AdNetworkId id) {
    int n = 0;
    for (auto& u : units_)
        if (u->network == id && u->state == State::Loading) {
            completeLoad(*u, false, "Simulated load failure");
            ++n;
        }
    return n;
}

void SimulatedAds::post(std::function<void()> event) {
    queue_.push_back(std::move(event));
}

// The receiver is looked up on delivery, not when the event is raised, so the object may be
// created or the listener name set in between. With no name or no such object the event is
// dropped. Every component of the object that has the operation gets the text.
void SimulatedAds::sendAppLovinEvent(std::string text) {
    post([this, text = std::move(text)] {
        if (appLovinReceiver_.empty()) return;
        GameObject* target = engine_.find(appLovinReceiver_);
        if (target == nullptr) return;
        const OpArg arg{text};
        for (const auto& c : target->components())
            if (c->type().findOp("onAppLovinEventReceived") != nullptr)
                c->type().invoke(*c, "onAppLovinEventReceived", arg);
    });
}

// Order matters here: loads first, then the ad on screen, then the queue, so events raised by the
// first two steps are delivered in the same frame.
void SimulatedAds::endFrame() {
    const double dt = engine_.clock().unscaledDeltaTime();
    if (mode_ == AdMode::Simulated) {
        // Index loop: a completed load may add units (a Unity Ads retry does not, but events
        // run later, so the list is stable here).
        for (std::size_t i = 0; i < units_.size(); ++i) {
            Unit& u = *units_[i];
            if (u.state != State::Loading) continue;
            u.loadLeft -= dt;
            // With a delay of 1 and frames of 0.25 seconds, loadLeft goes 0.75, 0.5, 0.25, 0 and
            // the load completes in the fourth frame. A delay of 0 completes at the end of the
            // frame it was requested in.
            if (u.loadLeft > 0) continue;
            const SimNetworkConfig& c = configs_[static_cast<int>(u.network)];
            // A draw below the fill rate means an ad: at 0.25, a draw of 0.1 fills and 0.6 does
            // not. With failure set to Load no number is drawn, so that setting shifts which draws
            // later loads get from the same seed.
            const bool filled = c.failure != AdFailure::Load && random_.value() < c.fillRate;
            completeLoad(
                u, filled,
                filled ? ""
                       : (c.failure == AdFailure::Load ? "Simulated load failure" : "No fill"));
        }
    }
    if (current_ != nullptr) {
        // The clock runs in scripted mode too, so canClose and closeCurrent work there; only the
        // automatic finish is limited to simulated mode.
        currentElapsed_ += dt;
        if (mode_ == AdMode::Simulated && currentElapsed_ >= showSeconds_)
            endCurrent(AdShowResult::Finished);
    }
    // Events raised while delivering wait for the next frame.
    std::vector<std::function<void()>> batch;
    // Callbacks often start loads or shows, which post again. Swapping the queue out first means
    // they add to queue_ and not to the vector being walked, where growth would invalidate the
    // loop's iterators.
    batch.swap(queue_);
    for (auto& event : batch) event();
}

}  // namespace jb
