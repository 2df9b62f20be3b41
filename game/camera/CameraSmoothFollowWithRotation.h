#pragma once
// CameraSmoothFollowWithRotation: the gameplay follow camera. It keeps the camera `distance`
// behind and `height` above an anchor, smooths height and heading, and lets one finger dragged
// across the middle of the screen orbit the camera (heading) and raise or lower it, with
// momentum that dies away by 0.9 per physics step. It limits the drawing distance of layers 8 to
// 11 to 200 units on the Camera component next to it.
//
// Swipe zone. A drag starts only from a touch that begins inside the zone rectangle and not on
// a control: a touch that began on a touch-control zone (the joystick, the fire button) or on an
// interactable UI widget (Touch::onControl) never orbits the camera, and while a modal panel is
// up (Input::modal) no drag starts and a running one ends.
//
// Clear line. The camera never sits behind a wall: each follow step sweeps a sphere from the
// target toward the place the follow step chose, against the colliders on `obstacleLayer`
// only (buildings carry one there, on a layer the physics layer matrix keeps away from
// everything else, so they change no simulation). When something is in the way the camera is
// pulled in along that line at once, to just short of it (never nearer than kMinPullIn); when
// the way clears it eases back out. The smoothing of height and heading works on the place the
// follow step chose, so pulling in changes where the camera is drawn from, never where it is
// heading.
//
// Back behind. A drag's orbit lasts while the finger is down and while its momentum runs; once
// the finger has been up for kReturnDelay seconds and the momentum has died away, the heading
// and height offsets ease back to their resting values (rotationOffSet y 10, height 5.5), so
// the view returns behind the creature.
//
// Timeline after the scene starts: holding until 0.1 s (`startView` true), releasing until
// 0.3 s (`ShownFull` false), following from then on. The orbit and follow steps run in the
// physics step, only while following.
//
// SCENE CONTRACT (what the level content provides)
// - Camera object (e.g. "MainCamera" of the creature rig, or a root "GameplayCamera"): this
//   component next to an engine Camera component (the culling distances go there).
// - `_tFreeHandView`: the anchor followed (the creature's root or a child of it, e.g.
//   "CameraTarget"). When that anchor is inactive (another creature plays this run), the running
//   creature's child "CameraTarget", or its root, is followed. Empty with no creature: the
//   camera does nothing.
// - `playui` (optional): an object with a ui Image whose alpha SpriteFade sets.
// - `mf_FreeHandResponse` may be tuned (default 0.1). distance/height/damping values in the
//   scene are overwritten at start (15, 5.5, 3, 2; rotationOffSet (0, 10, 0)).
// - `obstacleLayer`: the physics layer of what blocks the camera's view (buildings, walls);
//   -1 turns the clear line off.
// - Objects that should not be drawn beyond 200 units sit on layers 8, 9, 10 or 11.

#include <cstdint>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace jb {
class Input;
struct Touch;
}  // namespace jb

namespace jb::game {

class CameraSmoothFollowWithRotation : public Behaviour {
public:
    /// Culling distance set on layers kFirstCulledLayer..kLastCulledLayer.
    static constexpr float kLayerCullDistance = 200;
    static constexpr int kFirstCulledLayer = 8;
    static constexpr int kLastCulledLayer = 11;
    /// Momentum kept per physics step.
    static constexpr float kMomentumDecay = 0.9f;
    static constexpr float kMinHeight = 0;
    static constexpr float kMaxHeight = 10;
    /// Delayed-call delays: makeCamMove after start, shownful after makeCamMove.
    static constexpr float kMakeCamMoveDelay = 0.1f;
    static constexpr float kShownFullDelay = 0.2f;
    /// Radius of the sphere swept from the target toward the camera, metres (keeps the near
    /// plane out of a wall the line only grazes).
    static constexpr float kClearRadius = 0.6f;
    /// Nearest the camera is pulled in to the target, metres.
    static constexpr float kMinPullIn = 2.0f;
    /// Share per second of the remaining way that the camera eases back out once clear.
    static constexpr float kPullOutRate = 2.0f;
    /// Seconds after a drag (finger up, momentum gone) before the view eases back behind.
    static constexpr float kReturnDelay = 1.0f;
    /// Share per second of the remaining orbit and height offsets undone while easing back.
    static constexpr float kReturnRate = 1.5f;
    /// Momentum below this (degrees or units per step) counts as gone.
    static constexpr float kMomentumGone = 0.05f;
    /// Resting offsets that easing back returns to.
    static constexpr float kRestHeading = 10.0f;
    static constexpr float kRestHeight = 5.5f;

    // --- Scene fields ---------------------------------------------------------------------------
    /// The anchor that the camera follows.
    Ref<GameObject> _tFreeHandView;
    /// What is followed this step: `_tFreeHandView`, or the running creature's anchor.
    Ref<GameObject> target;
    float distance = 15;
    float height = 5.5f;
    /// Only y is used: degrees subtracted from the target's heading.
    Vec3 rotationOffSet{0, 10, 0};
    float rotationDamping = 3;
    float heightDamping = 2;
    /// Pointer pixels to orbit units.
    float mf_FreeHandResponse = 0.1f;
    /// The swipe zone in screen pixels (origin bottom-left), computed at start.
    float XTouchSwipeLowerLimit = 0;
    float XTouchSwipeHighrLimit = 0;
    float YTouchSwipeLowerLimit = 0;
    float YTouchSwipeHigherLimit = 0;
    /// Pointer position seen in the previous orbit step.
    Vec2 mv_InitialPos{0};
    /// Pointer movement since the previous orbit step, pixels.
    float xDiff = 0;
    float yDiff = 0;
    /// Orbit momentum: heading change and height change applied per step.
    float xOffset = 0;
    float yOffset = 0;
    /// A one-finger drag that began inside the swipe zone is in progress.
    bool isSingleTouch = false;
    /// While true, the camera does nothing.
    bool startView = true;
    /// True once the start-up delays have passed; the camera moves only while true.
    bool ShownFull = false;
    /// An object with an Image whose alpha SpriteFade controls.
    Ref<GameObject> playui;
    /// Physics layer whose colliders block the view (see Clear line); -1: none.
    int obstacleLayer = -1;

    // --- Operations -----------------------------------------------------------------------------
    /// target <- _tFreeHandView; distance 15, height 5.5, rotationOffSet (0, 10, 0),
    /// rotationDamping 3, heightDamping 2.
    void SetTargetForCameraToFollow();
    /// Sets the alpha of playui's Image colour to value (0..1), keeping red, green and blue.
    void SpriteFade(float value);
    /// Sets the same alpha to 0.
    void OnSpriteFadeComplete();
    /// 0.1 s after start: startView false, schedules shownful 0.2 s later, logs
    /// "can move now.....".
    void makeCamMove();
    /// 0.3 s after start: ShownFull true and SetTargetForCameraToFollow again.
    void shownful();

    /// The most recently created follow camera of this engine's run (null before any).
    static CameraSmoothFollowWithRotation* Instance(Engine& engine);

    // --- Lifecycle ------------------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    static void describe(TypeBuilder<CameraSmoothFollowWithRotation>& t) {
        using C = CameraSmoothFollowWithRotation;
        t.name("CameraSmoothFollowWithRotation")
            .field("_tFreeHandView", &C::_tFreeHandView)
            .field("target", &C::target)
            .field("distance", &C::distance)
            .field("height", &C::height)
            .field("rotationOffSet", &C::rotationOffSet)
            .field("rotationDamping", &C::rotationDamping)
            .field("heightDamping", &C::heightDamping)
            .field("mf_FreeHandResponse", &C::mf_FreeHandResponse)
            .field("XTouchSwipeLowerLimit", &C::XTouchSwipeLowerLimit)
            .field("XTouchSwipeHighrLimit", &C::XTouchSwipeHighrLimit)
            .field("YTouchSwipeLowerLimit", &C::YTouchSwipeLowerLimit)
            .field("YTouchSwipeHigherLimit", &C::YTouchSwipeHigherLimit)
            .field("mv_InitialPos", &C::mv_InitialPos)
            .field("xDiff", &C::xDiff)
            .field("yDiff", &C::yDiff)
            .field("xOffset", &C::xOffset)
            .field("yOffset", &C::yOffset)
            .field("isSingleTouch", &C::isSingleTouch)
            .field("startView", &C::startView)
            .field("ShownFull", &C::ShownFull)
            .field("playui", &C::playui)
            .field("obstacleLayer", &C::obstacleLayer)
            .op("SetTargetForCameraToFollow", &C::SetTargetForCameraToFollow)
            .op("SpriteFade", &C::SpriteFade)
            .op("OnSpriteFadeComplete", &C::OnSpriteFadeComplete)
            .op("makeCamMove", &C::makeCamMove)
            .op("shownful", &C::shownful);
    }

private:
    /// Steps 1-3 of the touch orbit: reads this frame's touches, starts/ends the drag and
    /// measures it.
    void readTouches();
    /// Step 4: momentum decay and its effect on heading and height.
    void applyMomentum();
    void followStep(float dt);
    bool inSwipeZone(Vec2 p) const;
    /// The touch begins a drag: it began this frame inside the zone, not on a control, with no
    /// modal panel up.
    bool startsDrag(const Touch& touch, const Input& input) const;

    /// Eases the orbit offsets back to rest once a drag is over (see Back behind).
    void easeBackBehind(float dt);
    /// Moves the camera from `wanted` toward the target until nothing on obstacleLayer is in
    /// between (see Clear line); returns where the camera goes.
    Vec3 clearLine(const Vec3& targetPos, const Vec3& wanted, float dt);

    /// Where the follow step put the camera before the clear line pulled it in; the
    /// smoothing goes on from here while it is pulled in.
    Vec3 followPos_{0};
    bool pulledIn_ = false;
    /// How far from the target the camera may be, metres (grows back slowly once clear).
    float clearDistance_ = -1;
    /// Seconds since the last drag ended and its momentum died away.
    float sinceDrag_ = 0;
    /// Orbit steps run since the last frame step (a frame without one still reads touches).
    int orbitStepsThisFrame_ = 0;
    bool warnedNoImage_ = false;
};

}  // namespace jb::game
