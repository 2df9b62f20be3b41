/*
 * Plays a controller's state machines, one run per layer, and sends clip events to the owning
 * object. Each update binds the named controller if needed, scales the frame time and cuts it into
 * substeps that end at exit points and cross-fade ends. Within a substep, times are stored first
 * and events fire afterwards, because a handler may call play(), change the controller, or disable
 * or destroy the animator. Every such reset raises generation_, and the stepping code compares it
 * after each event, returning false up the call chain so that no stale run is touched.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace jb {

namespace {
// Tolerance on normalised time when testing exit points reached by floating-point steps.
constexpr double kExitEps = 1e-6;
// Bounds on the work of one update, against degenerate controllers (tiny clips, huge frames).
constexpr int kMaxSubsteps = 64;
constexpr int kMaxEventsPerUpdate = 1000;

const std::string& emptyString() {
    static const std::string s;
    return s;
}
}  // namespace

// Copies only the configured fields. Parameters, layer runs and the binding stay with the
// original, so a copy binds for itself and starts from the controller's defaults.
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      speed(other.speed),
      unscaledTime(other.unscaledTime),
      keepStateOnDisable(other.keepStateOnDisable) {}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.name("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .op("Play", &Animator::Play);
}

// --- Binding ------------------------------------------------------------------------------------

void Animator::bind() {
    // Comparing names lets a direct write to the `controller` field take effect at the next call
    // that binds, without going through setController().
    if (bound_ && boundName_ == controller) return;
    GameObject& obj = gameObject();
    if (obj.engine() == nullptr) return;  // not live yet (template): bind on activation
    // Set before the load, so a controller that fails to load is not requested again until the
    // name changes or setController() is called.
    bound_ = true;
    boundName_ = controller;
    ++generation_;
    ctrl_.reset();
    if (!controller.empty()) ctrl_ = animControllerLibrary(*obj.engine()).get(controller);
    resetToDefaults();
}

void Animator::resetToDefaults() {
    ++generation_;
    // params_ and runs_ run parallel to the controller's parameters and layers, and the code
    // indexes them without further checks. Without a controller both stay empty.
    params_.clear();
    runs_.clear();
    if (!ctrl_) return;
    for (const auto& p : ctrl_->parameters) params_.push_back(p.defaultValue ? 1 : 0);
    for (const auto& l : ctrl_->layers) {
        LayerRun r;
        r.state = l.defaultState;
        runs_.push_back(r);
    }
}

void Animator::setController(std::string nameOrPath) {
    controller = std::move(nameOrPath);
    // Forces a rebind even for an unchanged name, which picks up a controller replaced in the
    // library and restarts every layer.
    bound_ = false;
    bind();
}

void Animator::onCreate() {
    bind();
}

void Animator::onEnable() {
    bind();
    // The first enable skips the reset, so parameters set or states played between creation and
    // activation survive.
    if (everEnabled_ && !keepStateOnDisable) resetToDefaults();
    everEnabled_ = true;
    if (Engine* e = gameObject().engine()) installAnimation(*e).add(*this);
}

void Animator::onDisable() {
    if (Engine* e = gameObject().engine())
        if (auto* s = e->extension<AnimationSystem>()) s->remove(*this);
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    // insert() reports whether the key was new, which limits each message to once per animator.
    // The "p:" and "e:" prefixes keep a parameter and an event of the same name apart.
    if (warned_.insert(key).second) log::warning(text);
}

// --- Parameters ---------------------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) {
    bind();
    const int p = ctrl_ ? ctrl_->findParameter(name) : -1;
    if (p < 0) {
        warnOnce("p:" + std::string(name), "Animator " + gameObject().path() +
                                               ": unknown parameter \"" + std::string(name) + "\"");
        return;
    }
    params_[static_cast<std::size_t>(p)] = value ? 1 : 0;
}

bool Animator::getBool(std::string_view name) {
    bind();
    const int p = ctrl_ ? ctrl_->findParameter(name) : -1;
    if (p < 0) {
        warnOnce("p:" + std::string(name), "Animator " + gameObject().path() +
                                               ": unknown parameter \"" + std::string(name) + "\"");
        return false;
    }
    return params_[static_cast<std::size_t>(p)] != 0;
}

bool Animator::hasParameter(std::string_view name) {
    bind();
    return ctrl_ && ctrl_->findParameter(name) >= 0;
}

// --- States -------------------------------------------------------------------------------------

int Animator::layerCount() const {
    return static_cast<int>(runs_.size());
}

// A non-null result also proves that ctrl_ is set, since runs_ is filled only from a controller;
// the const queries rely on this because they do not bind.
const Animator::LayerRun* Animator::run(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(runs_.size())) return nullptr;
    return &runs_[static_cast<std::size_t>(layer)];
}

const std::string& Animator::currentStateName(int layer) const {
    const LayerRun* r = run(layer);
    if (r == nullptr) return emptyString();
    return ctrl_->layers[static_cast<std::size_t>(layer)]
        .states[static_cast<std::size_t>(r->state)]
        .name;
}

bool Animator::isInState(int layer, std::string_view name) const {
    return run(layer) != nullptr && currentStateName(layer) == name;
}

bool Animator::isInTransition(int layer) const {
    const LayerRun* r = run(layer);
    return r != nullptr && r->next >= 0;
}

const std::string& Animator::nextStateName(int layer) const {
    const LayerRun* r = run(layer);
    if (r == nullptr || r->next < 0) return emptyString();
    return ctrl_->layers[static_cast<std::size_t>(layer)]
        .states[static_cast<std::size_t>(r->next)]
        .name;
}

float Animator::normalizedTime(int layer) const {
    const LayerRun* r = run(layer);
    if (r == nullptr) return 0;
    const AnimState& st =
        ctrl_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(r->state)];
    // Not wrapped: a looping clip of length 2 at time 5 gives 2.5, meaning halfway through its
    // third loop.
    return static_cast<float>(r->time / st.length);
}

// With length 1 and time 2.5, a looping clip gives 0.5 and a non-looping one holds its end at 1.
static float clipTimeOf(const AnimState& st, double time) {
    if (st.loop) return static_cast<float>(std::fmod(time, static_cast<double>(st.length)));
    return static_cast<float>(std::min(time, static_cast<double>(st.length)));
}

AnimPose Animator::pose(int layer) const {
    AnimPose p;
    const LayerRun* r = run(layer);
    if (r == nullptr) return p;
    const AnimLayer& l = ctrl_->layers[static_cast<std::size_t>(layer)];
    const AnimState& st = l.states[static_cast<std::size_t>(r->state)];
    p.state = st.name;
    p.normalizedTime = static_cast<float>(r->time / st.length);
    p.clipTime = clipTimeOf(st, r->time);
    p.speed = st.speed * speed;
    if (r->next >= 0) {
        const AnimState& nx = l.states[static_cast<std::size_t>(r->next)];
        p.nextState = nx.name;
        p.nextNormalizedTime = static_cast<float>(r->nextTime / nx.length);
        p.nextClipTime = clipTimeOf(nx, r->nextTime);
        // Share of the target state: 0.025 s into a 0.1 s fade gives 0.25.
        p.blend = r->fadeDuration > 0 ? static_cast<float>(r->fadeElapsed / r->fadeDuration) : 1.0f;
    }
    return p;
}

void Animator::play(std::string_view state, int layer) {
    bind();
    if (!ctrl_ || layer < 0 || layer >= static_cast<int>(runs_.size())) {
        log::warning("Animator " + gameObject().path() + ": no layer " + std::to_string(layer) +
                     " to play \"" + std::string(state) + "\" on");
        return;
    }
    const int s = ctrl_->layers[static_cast<std::size_t>(layer)].findState(state);
    if (s < 0) {
        log::warning("Animator " + gameObject().path() + ": unknown state \"" + std::string(state) +
                     "\"");
        return;
    }
    // Tells an update that is firing the event behind this call to stop, so it does not go on
    // stepping the replaced run.
    ++generation_;
    LayerRun& r = runs_[static_cast<std::size_t>(layer)];
    // Replaces the whole run, so a cross-fade in progress is dropped and playing the current state
    // restarts it. Parameters are kept.
    r = LayerRun{};
    r.state = s;
}

// --- Update -------------------------------------------------------------------------------------

bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const auto& c : t.conditions)
        if ((params_[static_cast<std::size_t>(c.parameter)] != 0) != c.value) return false;
    return true;
}

bool Animator::exitReached(const AnimTransition& t, const AnimState& st, double time) const {
    if (!t.hasExitTime) return true;
    const double n = time / st.length;
    if (st.loop && t.exitTime < 1) {
        // For exitTime 0.75, n = 2.8 gives 0.8 and holds, while n = 3.1 gives 0.1 and does not.
        // The epsilon inside floor() counts a time a hair under 3 as the loop end, which leaves a
        // tiny negative fraction.
        const double frac = n - std::floor(n + kExitEps);
        return frac + kExitEps >= t.exitTime || frac < 0;  // frac < 0: just short of a loop end
    }
    return n + kExitEps >= t.exitTime;
}

const AnimTransition* Animator::pickTransition(const AnimLayer& layer, const LayerRun& r,
                                               bool exitTimeOnly) const {
    const AnimState& st = layer.states[static_cast<std::size_t>(r.state)];
    auto holds = [&](const AnimTransition& t) {
        return (!exitTimeOnly || t.hasExitTime) && conditionsHold(t) && exitReached(t, st, r.time);
    };
    for (const auto& t : layer.anyState)
        if (t.target != r.state && holds(t)) return &t;
    for (const auto& t : st.transitions)
        if (holds(t)) return &t;
    return nullptr;
}

void Animator::begin(LayerRun& r, const AnimTransition& t) {
    if (t.duration <= 0) {
        // With no fade the switch is immediate and `next` stays unset. Setting `fresh` makes
        // events at time 0 fire on the first step.
        r.state = t.target;
        r.time = 0;
        r.fresh = true;
        return;
    }
    r.next = t.target;
    r.nextTime = 0;
    r.nextFresh = true;
    r.fadeElapsed = 0;
    r.fadeDuration = t.duration;
}

// Returns the unscaled-by-state seconds until the nearest exit point whose conditions hold now, or
// -1 if there is none; clipTimeAt is written only in the first case.
double Animator::secondsToExitPoint(const AnimLayer& layer, const LayerRun& r,
                                    double& clipTimeAt) const {
    const AnimState& st = layer.states[static_cast<std::size_t>(r.state)];
    if (st.speed <= 0) return -1;
    const double n = r.time / st.length;
    double best = -1;
    auto consider = [&](const AnimTransition& t) {
        if (!t.hasExitTime || !conditionsHold(t)) return;
        double p;
        if (st.loop && t.exitTime < 1) {
            // With exitTime 0.5, n = 2.3 aims at 2.5, while n = 2.6 has passed it and aims at 3.5.
            // For length 2 and speed 2, going from 2.3 to 2.5 takes (5.0 - 4.6) / 2 = 0.2 s.
            p = std::floor(n) + t.exitTime;
            if (p <= n + kExitEps) p += 1;
        } else {
            if (n + kExitEps >= t.exitTime) return;  // already reached: taken at the next test
            p = t.exitTime;
        }
        if (best < 0 || p < best) best = p;
    };
    for (const auto& t : layer.anyState)
        if (t.target != r.state) consider(t);
    for (const auto& t : st.transitions) consider(t);
    if (best < 0) return -1;
    clipTimeAt = best * st.length;
    return (clipTimeAt - r.time) / st.speed;
}

bool Animator::stillRunning() const {
    return isActiveAndEnabled() && !gameObject().isBeingRemoved();
}

bool Animator::fire(const AnimState& st, const AnimEvent& e) {
    if (eventBudget_ <= 0) {
        warnOnce("budget", "Animator " + gameObject().path() + ": more than " +
                               std::to_string(kMaxEventsPerUpdate) +
                               " events in one frame; the rest were skipped");
        // Reports success so that time keeps advancing; only the event is dropped.
        return true;
    }
    --eventBudget_;
    const std::uint64_t gen = generation_;
    Ref<Component> self = ref();
    GameObject& obj = gameObject();
    if (obj.sendMessage(e.op, e.arg) == 0)
        warnOnce("e:" + e.op, "Animator " + obj.path() + ": event " + e.op + " of state \"" +
                                  st.name + "\" has no receiver");
    // The handle is tested first because the handler may have destroyed this animator, and the
    // other two checks read its members.
    return self && stillRunning() && generation_ == gen;
}

bool Animator::advanceState(const AnimState& st, double& time, bool& fresh, double newTime) {
    const double t0 = time;
    const bool inclusive = fresh;
    // `time` and `fresh` refer into runs_, which a handler may reset, so both are written before
    // any event fires and not touched after.
    time = newTime;
    fresh = false;
    if (st.events.empty()) return true;
    const double len = st.length;
    // The start is excluded except on entry, so an event lying exactly on a step boundary fires in
    // the earlier step only.
    auto due = [&](double at) { return (inclusive ? at >= t0 : at > t0) && at <= newTime; };
    if (!st.loop) {
        for (const auto& e : st.events)
            if (due(e.time) && !fire(st, e)) return false;
        return true;
    }
    // Starts at the loop containing t0. With length 1, going from 0.9 to 2.1 fires an event at 0.5
    // once, at 1.5.
    for (double k = std::floor(t0 / len); k * len <= newTime; k += 1) {
        for (const auto& e : st.events) {
            const double at = k * len + e.time;
            // Relies on the events being sorted by time.
            if (at > newTime) break;
            if (due(at) && !fire(st, e)) return false;
        }
        if (eventBudget_ <= 0) break;
    }
    return true;
}

bool Animator::advanceLayer(int layerIndex, double dt) {
    const AnimLayer& layer = ctrl_->layers[static_cast<std::size_t>(layerIndex)];
    const std::uint64_t gen = generation_;
    double remaining = dt;
    // Permits one transition until time has moved, so instant transitions that lead back to each
    // other cannot cycle within a moment.
    bool mayTransition = true;
    for (int sub = 0; sub < kMaxSubsteps; ++sub) {
        LayerRun& r = runs_[static_cast<std::size_t>(layerIndex)];
        if (r.next < 0 && mayTransition) {
            if (const AnimTransition* t = pickTransition(layer, r, false)) {
                begin(r, *t);
                mayTransition = false;
            }
        }
        double step = remaining;
        double snapTo = -1;
        if (r.next >= 0) {
            // Stops at the fade's end; with 0.1 s to go and 0.04 s of fade left, the remaining
            // 0.06 s plays in the target state alone.
            step = std::min(step, std::max(0.0, r.fadeDuration - r.fadeElapsed));
        } else if (sub + 1 < kMaxSubsteps) {
            double at = 0;
            const double s = secondsToExitPoint(layer, r, at);
            if (s >= 0 && s <= step + 1e-9) {
                step = s;
                snapTo = at;
            }
        }
        const AnimState& st = layer.states[static_cast<std::size_t>(r.state)];
        // Landing on the computed exit time itself avoids rounding drift that could make the
        // following exit test miss.
        const double newTime = snapTo >= 0 ? snapTo : r.time + step * st.speed;
        if (!advanceState(st, r.time, r.fresh, newTime)) return false;
        if (r.next >= 0) {
            LayerRun& rn = runs_[static_cast<std::size_t>(layerIndex)];
            const AnimState& nx = layer.states[static_cast<std::size_t>(rn.next)];
            if (!advanceState(nx, rn.nextTime, rn.nextFresh, rn.nextTime + step * nx.speed))
                return false;
            rn.fadeElapsed += step;
            if (rn.fadeElapsed >= rn.fadeDuration) {
                // The target keeps the time it played during the fade instead of restarting.
                rn.state = rn.next;
                rn.time = rn.nextTime;
                rn.fresh = rn.nextFresh;
                rn.next = -1;
                rn.fadeElapsed = rn.fadeDuration = 0;
            }
        }
        if (generation_ != gen) return false;
        remaining -= step;
        if (step > 0) mayTransition = true;
        if (remaining <= 0) {
            // An exit point reached at the very end of the frame switches in this update, not a
            // frame late; parameter-only transitions wait for the next update's test.
            LayerRun& re = runs_[static_cast<std::size_t>(layerIndex)];
            if (re.next < 0 && mayTransition)
                if (const AnimTransition* t = pickTransition(layer, re, true)) begin(re, *t);
            return true;
        }
    }
    return true;
}

void Animator::update(float dt) {
    bind();
    if (!ctrl_) return;
    // An event may switch the controller; the one being stepped stays alive until we return.
    const std::shared_ptr<const AnimController> keep = ctrl_;
    ++updates_;
    // Negative or non-finite input becomes 0, so time never runs backwards. A zero step still
    // tests transitions and fires entry events.
    double d = std::isfinite(dt) && dt > 0 ? static_cast<double>(dt) : 0.0;
    d *= std::isfinite(speed) && speed > 0 ? static_cast<double>(speed) : 0.0;
    eventBudget_ = kMaxEventsPerUpdate;
    // A false result ends the update for the later layers too, because generation_ covers the
    // whole animator.
    for (int l = 0; l < static_cast<int>(runs_.size()); ++l)
        if (!advanceLayer(l, d)) return;
}

}  // namespace jb
