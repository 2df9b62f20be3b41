#pragma once
// Soundscape: the sound under the game that no scene object owns. Music (a menu theme, a loop
// per level), the ambience bed of the level's place, the creature's footsteps by gait, engine
// and siren loops on moving vehicles, and event sounds (fire, crunch, explosions, splashes)
// that game code asks for with playSfx.
//
// It only listens: it reads positions, tags, animator parameters and the level index, and
// never writes to a scene object, draws from the simulation's random source or adds
// components, so a run plays the same with or without it (the state hash does not change).
//
// An engine extension and a System (after the AudioSystem): install() once the AudioSystem is
// there. Every sound is a voice of the mixer with no owning AudioSource: music on the music
// bus (ducked under loud effects by the mixer), ambience on the ambience bus, the rest on the
// effects bus; the master volume (the player's volume setting) governs all of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "game/core/CreatureStride.h"

namespace jb::game {

/// Event sounds game code asks for.
enum class Sfx { Fire, Crunch, Explosion, Splash };

/// Plays an event sound at a place (nothing when no soundscape is installed).
void playSfx(Engine& engine, Sfx sfx, const Vec3& position);

/// The music loop and ambience bed of a level's place (levels 0 to 20; others get the first).
struct LevelSound {
    std::string_view music;
    std::string_view ambience;
};
LevelSound levelSound(int level);

/// Seconds between two footsteps (or strokes) of a creature at a gait; 0 for none.
float stepInterval(StepKind kind, Gait gait);

class Soundscape final : public System {
public:
    static constexpr std::string_view kMenuMusic = "music_menu";
    /// Looped vehicle sounds at most at once (the nearest ones).
    static constexpr int kMaxVehicleLoops = 6;

    /// Adds the soundscape unless it is there (installs the AudioSystem too if needed).
    static Soundscape& install(Engine& engine);
    Soundscape(Engine& engine, AudioSystem& audio);
    ~Soundscape() override;
    Soundscape(const Soundscape&) = delete;
    Soundscape& operator=(const Soundscape&) = delete;

    void endFrame() override;
    void beforeSceneUnload() override;

    /// Plays a library clip once at a place on the effects bus.
    void playAt(std::string_view clip, const Vec3& position, float volume);

    /// What plays now (names, empty for none): for diagnostics and tests.
    const std::string& music() const { return music_.clip; }
    const std::string& ambience() const { return ambience_.clip; }
    /// Footsteps (and swim strokes) played since install.
    std::uint64_t footsteps() const { return footsteps_; }

private:
    struct Bed {
        std::string clip;
        VoiceId voice = 0;
    };
    struct Vehicle {
        Ref<GameObject> object;
        std::string_view engineClip;
        std::string_view sirenClip;  // empty: no siren
        VoiceId engineVoice = 0;
        VoiceId sirenVoice = 0;
    };

    void setBed(Bed& bed, std::string_view clip, AudioBus bus, float volume);
    void updateCreature(float dt);
    void rescanVehicles();
    void updateVehicles();
    void stopVehicles();

    Engine& engine_;
    AudioSystem& audio_;
    Bed music_;
    Bed ambience_;
    // Footsteps of the followed creature.
    CreatureStride stride_;
    float stepPhase_ = 0;
    int stepVariant_ = 0;
    bool wasEating_ = false;
    std::uint64_t footsteps_ = 0;
    // Vehicles of the scene, rescanned now and then.
    std::vector<Vehicle> vehicles_;
    float rescanIn_ = 0;
};

}  // namespace jb::game
