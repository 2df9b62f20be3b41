#pragma once
// The level bot: plays a level of the gameplay scene the way a player would, through the input
// layer only. Each frame it reads the scene (the creature, the targets, the soldiers' zones, the
// level controller's panels) and then sets the joystick axes "Horizontal" and "Vertical" and
// taps the fire-attack key H; panels are confirmed by clicking their buttons through the UI
// system, as a finger would. Its hands (BotHands) carry that out: by default straight into the
// input layer, or as the touches a player's fingers would make (TouchPlan.h).
//
// Steering: it heads for the cheapest target among the people ("Human1"), soldiers ("ArmyMan")
// and animals ("Animal") still on foot: the distance, plus a penalty per soldier zone the way to
// the target crosses (a soldier's own zone does not count for it); a soldier whose zone the
// creature stands in comes first, since eating it ends its fire. It turns on the spot when the
// target is behind, slows down in tight turns, sprints once the run button is shown, cuts off a
// walker that circles it close by (waiting for it on the way to its next waypoint), and gives up
// on a target it could not reach for a while. It uses the fire attack when at least kFireCrowd
// people stand in the attack's reach ahead of it and the fire button is shown. While the touch
// controls are hidden (eating, the fire-attack cooldown, death) it lets the joystick go, because a
// player's finger has nothing to push.
//
// Set pieces come before the hunt. When the pick button is shown it presses it; it walks into a
// destination zone ("Destination") that is shown and waits there for the vehicle following it;
// before the rescue's pick it walks into the pick-up zone ("PickingPoint") and waits; it fetches
// a set-piece vehicle that waits for the creature (FollowsCreature's wake radius) before
// anything else; during a police chase it leads the police cars that follow it into the way of
// the thief's car ("TheifPlayer") and waits there for the thief to ram them.
//
// Each creature is played to its rules. The crocodile chases people, animals and swimmers (it
// cannot eat soldiers) and never fires. The snake's meals count nothing, so it keeps people at a
// stand-off distance and kills them with its fire attack only (a tap of H for every fire while
// someone is in the attack's reach). The second dinosaur eats people only, and only while the
// bite key C is held against them: it holds C when a person touches its body and lets go after
// a short while without a meal, because a held bite freezes it. It turns too slowly to chase a
// running walker, so it heads for the first point of the walker's waypoint chain that it can
// reach before the walker does (outside the soldier zones: it cannot eat under fire) and waits
// there, charges a walker coming at it head-on, ranks people by that meeting time, keeps to the
// one it follows unless another is clearly cheaper, and runs backward to what lies behind it.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace jb {
class Collider;
}

namespace jb::game {

class GameApp;

namespace bot {

// Internal to the bot (Tactics.h).
class Tactics;
struct LiveZone;
struct Moves;
struct Reachable;

struct BotOptions {
    /// Zero-based level to play.
    int level = 0;
    /// Creature number (the saved "currentGun") played; its controller picks the tactics.
    int creature = 0;
    /// When set, replaces `creature`: a creature number, or the name of a MainPlayers object
    /// of the gameplay scene (case-insensitive).
    std::string creatureName;
    /// Length of one frame, seconds of real time.
    float frameLength = 1.0f / 30.0f;
    /// Game seconds after which an undecided run stops (reported as unfinished).
    float timeLimit = 1800;
    /// Confirm the objective and then leave the creature standing (no joystick, no keys).
    bool standStill = false;
    /// Where the progress line goes (time, targets left, health, gold), or null.
    std::ostream* progress = nullptr;
    /// Game seconds between progress updates.
    float progressInterval = 1.0f;
};

/// What the bot does with its decisions. The default hands play them into the engine's input
/// layer and UI system (steering axes, keys, widget clicks); other hands can carry the same
/// decisions elsewhere, e.g. to fingers on a touch screen (TouchPlan.h).
class BotHands {
public:
    virtual ~BotHands() = default;
    /// Pushes the joystick to (Horizontal, Vertical), each -1..1.
    virtual void steer(Vec2 axes) = 0;
    /// Lets the joystick go.
    virtual void letGo() = 0;
    /// Holds key down (true) or lets it up.
    virtual void holdKey(Key key, bool held) = 0;
    /// Presses and releases key.
    virtual void tapKey(Key key) = 0;
    /// Clicks a widget; false when it cannot be clicked now.
    virtual bool click(GameObject& widget) = 0;
};

enum class Outcome { Won, Lost, Unfinished, NotStarted };

struct BotResult {
    Outcome outcome = Outcome::NotStarted;
    /// Game time at the end of the run.
    float gameTime = 0;
    /// Game time when the objective panel was confirmed (-1: never).
    float confirmedAt = -1;
    /// Game time when the end panel came up (-1: never).
    float panelAt = -1;
    int targetsLeft = 0;
    float health = 0;
    int gold = 0;
    long frames = 0;
    /// Fire attacks used.
    int fireAttacks = 0;
    std::uint64_t stateHash = 0;
};

/// Text of an outcome: "Level complete", "Level failed", "Level not finished", "Level not started".
const char* outcomeText(Outcome outcome);

class LevelBot {
public:
    /// People in reach that make a fire attack worth its 5 s cooldown.
    static constexpr int kFireCrowd = 2;
    /// Reach of the fire attack counted from the creature (the attack object appears ahead of
    /// it with a 30-unit radius; a margin keeps the count conservative).
    static constexpr float kFireReach = 24;
    /// Extra cost, in units of distance, per soldier zone around a target.
    static constexpr float kZonePenalty = 40;
    /// Seconds of chasing one target before it is given up for a while.
    static constexpr float kChaseGiveUp = 25;
    static constexpr float kGiveUpSeconds = 30;
    /// A walker nearer than this and more than kAmbushAngle degrees off the creature's heading
    /// is cut off at its next waypoint instead of chased.
    static constexpr float kAmbushRange = 20;
    static constexpr float kAmbushAngle = 60;

    /// Speed assumed for the creature when it heads for a point of the thief's loop, and the
    /// seconds it and the police should be there before the thief.
    static constexpr float kChaseWalk = 12;
    static constexpr float kChaseLead = 1.5f;
    /// A goal zone counts as reached this close to its centre.
    static constexpr float kGoalReach = 2.0f;

    /// hands: where the decisions go; null plays them into the engine's input layer. The hands
    /// must outlive the bot.
    LevelBot(Engine& engine, const BotOptions& options, BotHands* hands = nullptr);
    ~LevelBot();
    LevelBot(const LevelBot&) = delete;
    LevelBot& operator=(const LevelBot&) = delete;

    /// Reads the scene and queues this frame's input; call once before each Engine::tick.
    void drive();

    float confirmedAt() const { return confirmedAt_; }
    int fireAttacks() const;

    /// How the creature in play is played.
    enum class Kind { Dinosaur, Crocodile, Snake, Dinosaur2 };

private:
    void steer(GameObject& creature);
    /// Steers toward a set piece's goal; false when the level has none to follow now.
    bool setPiece(GameObject& creature);
    /// Heads for p (a set piece's goal); waitHere stops within 2 units of it.
    void steerTo(const Vec3& me, const Vec3& fwd, const Vec3& p, bool waitHere);
    /// Where to wait for the thief's car in a police chase.
    Vec3 chaseAmbush(const GameObject& thief, const Vec3& me) const;
    /// Sets the axes for a heading error (degrees) and a distance: hold stops, faceOnly turns
    /// on the spot, otherwise forward, slower in tight turns.
    void setAxes(float err, float dist, bool hold, bool faceOnly);
    void scanTargets();
    void release();
    bool clickFirstButtonUnder(GameObject& root);

    struct TargetEntry {
        Ref<GameObject> target;
        int tagIndex;  // in kTargetTags order: person, soldier, animal
    };
    struct ZoneEntry {
        Ref<GameObject> soldier;
        Ref<Collider> collider;
        float radius;
    };

    Engine& engine_;
    BotOptions options_;
    std::unique_ptr<BotHands> ownHands_;
    BotHands* hands_;
    float confirmedAt_ = -1;
    double confirmTriedAt_ = 0;  // real time of the last click on the objective panel
    bool sprintRequested_ = false;
    bool axesHeld_ = false;
    std::string chasing_;
    float chaseSince_ = 0;
    std::map<std::string, float> givenUp_;  // target path -> game time until which it is skipped
    int scannedLoad_ = -1;                  // the scene load whose targets were searched for
    Ref<GameObject> creature_;
    std::vector<TargetEntry> targets_;
    std::vector<ZoneEntry> zones_;
    // Set-piece objects of the scene, found with the targets (active or not).
    Ref<GameObject> pickButton_;
    std::vector<Ref<GameObject>> pickZones_;
    std::vector<Ref<GameObject>> destinations_;
    std::vector<Ref<GameObject>> thieves_;
    std::vector<Ref<GameObject>> followers_;
    int scannedSetPieces_ = -1;
    // Per-frame lists, kept to reuse their storage.
    std::vector<LiveZone> liveZones_;
    std::vector<Reachable> reachable_;
    // The hands and the run's fire attacks, as the tactics act through them.
    std::unique_ptr<Moves> moves_;
    // One tactics object per creature kind, in Kind order, and the one of the creature in play.
    std::vector<std::unique_ptr<Tactics>> tactics_;
    Tactics* current_ = nullptr;
};

/// Loads the gameplay scene (for the level already selected) with the creature named by want:
/// its number, or the name of a MainPlayers object of the scene (case-insensitive); an empty
/// want keeps the saved creature. False, with an error naming the scene's creatures, when
/// there is no such creature or the scene does not load.
bool loadGameplayWith(GameApp& app, const std::string& want);

/// The default hands: the engine's input layer (axes and keys, which press the on-screen
/// controls as a keyboard does) and its UI system (widget clicks).
std::unique_ptr<BotHands> inputHands(Engine& engine);

/// Plays options.level in app's engine from the gameplay scene: sets `selectedlevel`, loads
/// "GamePlay" and steps frames of options.frameLength until an end panel is up (or the time
/// limit). The app should be fresh (a new GameApp is a fresh saved state with a memory store).
/// hands: where the bot's decisions go (null: inputHands); it must outlive the call.
BotResult playLevel(GameApp& app, const BotOptions& options, BotHands* hands = nullptr);

}  // namespace bot
}  // namespace jb::game
