/*
 * Drives the game's continuous sound from the state of the scene instead of from calls by each
 * object. At the end of every frame endFrame picks the music and ambience, follows the creature
 * for the listener, footsteps, splashes and bites, and gives engine and siren loops to the nearest
 * vehicles. The creature step must come before the vehicle step, which reads the listener and the
 * followed creature it sets. Looping voices are held by id, with 0 for none, and an id must be
 * faded out or handed on before it is dropped. One-shot effects go through playSfx.
 */
#include "game/core/Soundscape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppState.h"
#include "game/core/Creature.h"
#include "game/core/GameManager.h"

namespace jb::game {

namespace {

constexpr float kMusicVolume = 0.45f;
constexpr float kAmbienceVolume = 0.5f;
constexpr float kBedFade = 1.2f;
constexpr float kVehicleFade = 0.4f;
// Real seconds between vehicle scans; a newly spawned vehicle may stay silent for up to this long.
constexpr float kRescanSeconds = 1.0f;
// Distances for placing vehicle sound; at 70 or beyond a vehicle gets no loop.
constexpr float kVehicleNear = 8, kVehicleFar = 70;

// Place by place (see the level table): the loop and the bed of each level.
constexpr std::string_view kCalm = "music_level_a", kTense = "music_level_b";
// Indexed by the zero-based selected level, so the order must match the levels: 0 to 8 are calm, 9
// to 20 tense.
constexpr std::array<LevelSound, 21> kLevelSounds = {{
    {kCalm, "ambience"},         // village green
    {kCalm, "amb_farm"},         // farmyard
    {kCalm, "amb_town"},         // suburban streets
    {kCalm, "amb_town"},         // market square
    {kCalm, "amb_water"},        // park and lake
    {kCalm, "amb_town"},         // old town
    {kCalm, "amb_water"},        // harbour
    {kCalm, "amb_forest"},       // forest camp
    {kCalm, "amb_town"},         // highway rest stop
    {kTense, "amb_town"},        // downtown
    {kTense, "amb_town"},        // stadium
    {kTense, "amb_industrial"},  // industrial zone
    {kTense, "amb_industrial"},  // airfield
    {kTense, "amb_water"},       // beach resort
    {kTense, "ambience"},        // military checkpoint
    {kTense, "amb_industrial"},  // rail yard
    {kTense, "amb_farm"},        // zoo
    {kTense, "amb_town"},        // skyscraper block
    {kTense, "amb_town"},        // fortified town
    {kTense, "amb_water"},       // river delta
    {kTense, "amb_industrial"},  // army base
}};

// Two clips to alternate between; a kind with one recording names it twice, so that either index
// works.
struct StepSound {
    std::string_view clips[2];
    float volume;
};

StepSound stepSound(StepKind kind, Gait gait) {
    // Tested before the kind, since all creatures share the swimming sound.
    if (gait == Gait::Swim) return {{"swim", "swim"}, 0.45f};
    switch (kind) {
        case StepKind::Dinosaur:
            return {{"step_dino_1", "step_dino_2"}, gait == Gait::Run ? 0.6f : 0.5f};
        case StepKind::Crocodile:
            return {{"step_croc", "step_croc"}, 0.4f};
        case StepKind::Snake:
            return {{"slither_snake", "slither_snake"}, 0.3f};
    }
    return {{"", ""}, 0};
}

struct VehicleKind {
    std::string_view type;
    std::string_view siren;
};
constexpr VehicleKind kVehicleTypes[] = {
    {"CarAiScript", ""},          {"TheifCarScript", ""},
    {"BoatAiScript", ""},         {"PoliceCarChasing", "siren"},
    {"AIPoliceChasing", "siren"}, {"AmbulanceScript", "siren_ambulance"},
};

// Matches by registered type name; the first matching component decides. The result points into
// the constant table, so it stays valid after the object is gone.
const VehicleKind* vehicleKindOf(const GameObject& o) {
    for (const auto& c : o.components())
        for (const VehicleKind& k : kVehicleTypes)
            if (c->type().name == k.type) return &k;
    return nullptr;
}

}  // namespace

LevelSound levelSound(int level) {
    // Out-of-range levels, such as -1 or 21, sound like level 0.
    if (level < 0 || level >= static_cast<int>(kLevelSounds.size())) return kLevelSounds[0];
    return kLevelSounds[static_cast<std::size_t>(level)];
}

// Seconds between step sounds, 0 when standing still. A running dinosaur steps every 0.34 s, a
// walking snake every 0.6 s.
float stepInterval(StepKind kind, Gait gait) {
    switch (gait) {
        case Gait::Still:
            return 0;
        case Gait::Swim:
            return 0.9f;
        case Gait::Walk:
            return kind == StepKind::Dinosaur ? 0.55f : kind == StepKind::Crocodile ? 0.45f : 0.6f;
        case Gait::Run:
            return kind == StepKind::Dinosaur ? 0.34f : kind == StepKind::Crocodile ? 0.3f : 0.4f;
    }
    return 0;
}

void playSfx(Engine& engine, Sfx sfx, const Vec3& position) {
    Soundscape* s = engine.extension<Soundscape>();
    // Without an installed Soundscape the effect is dropped, so callers need no check of their
    // own.
    if (s == nullptr) return;
    switch (sfx) {
        case Sfx::Fire:
            s->playAt("fire", position, 0.9f);
            break;
        case Sfx::Crunch:
            s->playAt("crunch", position, 0.8f);
            break;
        case Sfx::Explosion:
            s->playAt("explosion", position, 1.0f);
            break;
        case Sfx::Splash:
            s->playAt("splash", position, 0.7f);
            break;
    }
}

Soundscape& Soundscape::install(Engine& engine) {
    // Repeated calls return the existing instance; the audio system is installed first because the
    // constructor needs it.
    if (Soundscape* s = engine.extension<Soundscape>()) return *s;
    AudioSystem& audio = AudioSystem::install(engine);
    return engine.emplaceExtension<Soundscape>(engine, audio);
}

Soundscape::Soundscape(Engine& engine, AudioSystem& audio) : engine_(engine), audio_(audio) {
    engine_.addSystem(this);
}

Soundscape::~Soundscape() {
    // Undoes the constructor's addSystem, so that the engine keeps no pointer to a destroyed
    // object.
    engine_.removeSystem(this);
}

void Soundscape::playAt(std::string_view clip, const Vec3& position, float volume) {
    audio_.playAt(clip, position, volume);
}

void Soundscape::setBed(Bed& bed, std::string_view clip, AudioBus bus, float volume) {
    Mixer& mixer = audio_.mixer();
    // Called every frame, so an unchanged bed returns here. A bed whose voice has stopped falls
    // through and is started again; an empty clip has no voice to check.
    if (bed.clip == clip && (clip.empty() || mixer.isVoiceActive(bed.voice))) return;
    mixer.fadeOutVoice(bed.voice, kBedFade);
    // The new loop fades in over the same 1.2 s in which the old one fades out, giving a
    // crossfade.
    bed.voice = clip.empty() ? 0 : audio_.playLoop(clip, bus, volume, kBedFade);
    bed.clip = std::string(clip);
}

void Soundscape::endFrame() {
    AppState* app = engine_.extension<AppState>();
    // A live GameManager is what marks a level; without one the menu music plays and the ambience
    // fades out.
    const GameManager* level = app ? app->GameManager_Instance.get() : nullptr;
    if (level != nullptr) {
        const LevelSound sound = levelSound(app->globalConstant.selectedlevel);
        setBed(music_, sound.music, AudioBus::Music, kMusicVolume);
        setBed(ambience_, sound.ambience, AudioBus::Ambience, kAmbienceVolume);
    } else {
        setBed(music_, kMenuMusic, AudioBus::Music, kMusicVolume);
        setBed(ambience_, "", AudioBus::Ambience, 0);
    }
    const float dt = engine_.clock().deltaTime();
    updateCreature(dt);
    // Counts real time, unlike the creature's dt, so scans do not depend on the game's time scale.
    rescanIn_ -= engine_.clock().unscaledDeltaTime();
    if (rescanIn_ <= 0) {
        rescanIn_ = kRescanSeconds;
        rescanVehicles();
    }
    updateVehicles();
}

void Soundscape::beforeSceneUnload() {
    // Must precede the clear, which drops the voice ids; loops would otherwise play on with
    // nothing left to stop them.
    stopVehicles();
    vehicles_.clear();
    stride_.forget();
    // Makes the next endFrame scan at once instead of waiting out the old second.
    rescanIn_ = 0;
}

void Soundscape::updateCreature(float dt) {
    Component* creature = followedCreature(engine_);
    if (creature == nullptr) {
        stride_.forget();
        return;
    }
    GameObject& body = creature->gameObject();
    const Vec3 pos = body.position();
    AudioListener listener;
    listener.position = pos;
    const Vec3 right = body.rotation() * Vec3(1, 0, 0);
    // A broken rotation can give a non-finite or near-zero axis, which must not be normalized; the
    // listener then keeps its default right.
    if (std::isfinite(right.x) && glm::length(right) > 0.5f) listener.right = glm::normalize(right);
    audio_.setListener(listener);

    const std::optional<CreatureStride::Motion> m = stride_.follow(body, dt);
    if (!m) return;
    // A fresh motion resets the step phase and the eating flag, so nothing carries over from
    // before, and makes no sound this frame.
    if (m->fresh) {
        stepPhase_ = 0;
        wasEating_ = false;
        return;
    }
    if (m->enteredWater) playSfx(engine_, Sfx::Splash, pos);
    // Jaws closing on a catch: every creature's controller holds "IsBitLoop" while it eats.
    const bool eating = animatorFlag(m->animator, "IsBitLoop");
    // Plays on the change from not eating to eating, so a flag held for 60 frames gives one
    // crunch.
    if (eating && !wasEating_) playSfx(engine_, Sfx::Crunch, pos);
    wasEating_ = eating;

    const StepKind kind = stepKindOf(*creature);
    if (!stepBeat(stepPhase_, dt, stepInterval(kind, m->gait))) return;
    const StepSound s = stepSound(kind, m->gait);
    // Flips between 0 and 1, so a dinosaur alternates its two step clips.
    stepVariant_ ^= 1;
    audio_.playAt(s.clips[stepVariant_], pos, s.volume);
    ++footsteps_;
}

// Builds a new list and moves running voices across from the old one, so that a vehicle present in
// both scans sounds on without a restart.
void Soundscape::rescanVehicles() {
    std::vector<Vehicle> found;
    engine_.forEachObject(
        [&](GameObject& o) {
            const VehicleKind* k = vehicleKindOf(o);
            if (k == nullptr) return;
            Vehicle v;
            v.object = o.ref();
            v.engineClip = o.compareTag("Truck") ? "engine_truck" : "engine_car";
            v.sirenClip = k->siren;
            // Keep the loops of a vehicle already sounding.
            for (Vehicle& old : vehicles_)
                if (old.object.get() == &o) {
                    v.engineVoice = old.engineVoice;
                    v.sirenVoice = old.sirenVoice;
                    // Zeroed because the new entry now owns these voices; otherwise stopVehicles
                    // below would fade them out.
                    old.engineVoice = old.sirenVoice = 0;
                }
            found.push_back(v);
        },
        false);
    stopVehicles();  // loops of vehicles gone or deactivated since the last scan
    // Must follow stopVehicles, which still needs the old list to find the voices left behind.
    vehicles_ = std::move(found);
}

void Soundscape::updateVehicles() {
    Mixer& mixer = audio_.mixer();
    const AudioListener& listener = audio_.listener();
    // The nearest audible vehicles get loops; the rest fall silent.
    std::vector<std::pair<float, Vehicle*>> audible;
    for (Vehicle& v : vehicles_) {
        GameObject* o = v.object.get();
        // Starts at the cutoff, so a vehicle that is gone or inactive, or a scene with no followed
        // creature, takes the silent branch below.
        float d = kVehicleFar;
        if (o != nullptr && o->activeInHierarchy() && stride_.followed() != nullptr)
            d = glm::distance(o->position(), listener.position);
        if (d < kVehicleFar)
            audible.emplace_back(d, &v);
        else {
            mixer.fadeOutVoice(v.engineVoice, kVehicleFade);
            mixer.fadeOutVoice(v.sirenVoice, kVehicleFade);
            v.engineVoice = v.sirenVoice = 0;
        }
    }
    // Nearest first, so the index below is a vehicle's rank and those from kMaxVehicleLoops on
    // lose their loops.
    std::sort(audible.begin(), audible.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < audible.size(); ++i) {
        // Points into vehicles_, which must not grow or shrink during this function. Its object
        // was found alive in the loop above, so it is used below without another check.
        Vehicle& v = *audible[i].second;
        if (i >= static_cast<std::size_t>(kMaxVehicleLoops)) {
            mixer.fadeOutVoice(v.engineVoice, kVehicleFade);
            mixer.fadeOutVoice(v.sirenVoice, kVehicleFade);
            v.engineVoice = v.sirenVoice = 0;
            continue;
        }
        const SoundPlace place =
            placeSound(listener, v.object->position(), kVehicleNear, kVehicleFar);
        // Starts the loop if it is not sounding, then updates gain and pan every frame as vehicle
        // and listener move. An empty clip, as for a car without a siren, is skipped.
        auto keep = [&](VoiceId& voice, std::string_view clip, float volume) {
            if (clip.empty()) return;
            if (!mixer.isVoiceActive(voice))
                voice = audio_.playLoop(clip, AudioBus::Effects, volume, kVehicleFade);
            mixer.setVoicePlace(voice, place.gain, place.pan);
        };
        keep(v.engineVoice, v.engineClip, 0.25f);
        keep(v.sirenVoice, v.sirenClip, 0.35f);
    }
}

void Soundscape::stopVehicles() {
    Mixer& mixer = audio_.mixer();
    for (Vehicle& v : vehicles_) {
        mixer.fadeOutVoice(v.engineVoice, kVehicleFade);
        mixer.fadeOutVoice(v.sirenVoice, kVehicleFade);
        // Clearing the ids makes a second call harmless: beforeSceneUnload and rescanVehicles can
        // both run this on the same entries.
        v.engineVoice = v.sirenVoice = 0;
    }
}

}  // namespace jb::game
