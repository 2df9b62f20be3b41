#include "game/camera/CameraSmoothFollowWithRotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/core/Creature.h"

namespace jb::game {

namespace {

/// CameraSmoothFollowWithRotation.Instance of one app run.
struct FollowCameraInstance {
    Ref<CameraSmoothFollowWithRotation> Instance;
};

/// Interpolates between two angles in degrees the shorter way across the 0/360 seam; t is
/// clamped to 0..1.
float lerpAngle(float a, float b, float t) {
    float delta = std::fmod(b - a, 360.0f);
    if (delta < 0) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

CameraSmoothFollowWithRotation* CameraSmoothFollowWithRotation::Instance(Engine& engine) {
    auto* slot = engine.extension<FollowCameraInstance>();
    return slot ? slot->Instance.get() : nullptr;
}

void CameraSmoothFollowWithRotation::onCreate() {
    auto* slot = engine().extension<FollowCameraInstance>();
    if (slot == nullptr) slot = &engine().emplaceExtension<FollowCameraInstance>();
    slot->Instance = Ref<CameraSmoothFollowWithRotation>(this);
}

void CameraSmoothFollowWithRotation::onStart() {
    std::vector<float> distances(Camera::kLayerCount, 0.0f);
    for (int layer = kFirstCulledLayer; layer <= kLastCulledLayer; ++layer)
        distances[layer] = kLayerCullDistance;
    if (auto* cam = gameObject().getComponent<Camera>())
        cam->setLayerCullDistances(distances);
    else
        log::warning("CameraSmoothFollowWithRotation on '" + gameObject().path() +
                     "' has no Camera component; layer culling distances not set");

    Vec2 screen = kReferenceResolution;
    if (auto* input = engine().extension<Input>()) screen = input->screenSize();
    const float w = screen.x, h = screen.y;
    XTouchSwipeLowerLimit = w / 10;
    XTouchSwipeHighrLimit = w - w / 9;
    YTouchSwipeLowerLimit = h * 0.125f;
    YTouchSwipeHigherLimit = h - h / 10;

    invoke("makeCamMove", kMakeCamMoveDelay);
    SetTargetForCameraToFollow();
}

void CameraSmoothFollowWithRotation::SetTargetForCameraToFollow() {
    target = _tFreeHandView;
    // The scene names one creature's anchor; when another creature plays this run, its own
    // "CameraTarget" (or its root) is followed instead.
    const GameObject* anchor = _tFreeHandView.get();
    if (anchor == nullptr || !anchor->activeInHierarchy()) {
        if (GameObject* creature = currentCreatureObject(engine())) {
            GameObject* t = creature->findChild("CameraTarget");
            target = t != nullptr ? t : creature;
        }
    }
    distance = 15;
    height = 5.5f;
    rotationOffSet = Vec3(0, 10, 0);
    rotationDamping = 3;
    heightDamping = 2;
}

void CameraSmoothFollowWithRotation::makeCamMove() {
    startView = false;
    invoke("shownful", kShownFullDelay);
    log::info("can move now.....");
}

void CameraSmoothFollowWithRotation::shownful() {
    ShownFull = true;
    SetTargetForCameraToFollow();
}

void CameraSmoothFollowWithRotation::SpriteFade(float value) {
    GameObject* ui = playui.get();
    Image* image = ui ? ui->getComponent<Image>() : nullptr;
    if (image == nullptr) {
        // Driven every frame by a fade: one warning is enough.
        if (!warnedNoImage_)
            log::warning("CameraSmoothFollowWithRotation on '" + gameObject().path() +
                         "': playui has no Image; SpriteFade does nothing");
        warnedNoImage_ = true;
        return;
    }
    if (!std::isfinite(value)) {
        log::warning("CameraSmoothFollowWithRotation.SpriteFade: alpha is not finite; ignored");
        return;
    }
    image->color.a = value;
}

void CameraSmoothFollowWithRotation::OnSpriteFadeComplete() {
    SpriteFade(0);
}

bool CameraSmoothFollowWithRotation::inSwipeZone(Vec2 p) const {
    return p.x > XTouchSwipeLowerLimit && p.x < XTouchSwipeHighrLimit &&
           p.y > YTouchSwipeLowerLimit && p.y < YTouchSwipeHigherLimit;
}

void CameraSmoothFollowWithRotation::onPhysicsStep() {
    if (startView || !target || !ShownFull) return;
    ++orbitStepsThisFrame_;
    readTouches();
    applyMomentum();
    easeBackBehind(clock().deltaTime());
    followStep(clock().deltaTime());
}

// Input is sampled once per frame, and a frame may run no physics step at all (short frames,
// or time stopped). A touch shows Began in one frame only, so a drag that began in such a frame
// would be lost; the frame step starts it instead. Ends need no catching up: the next frame
// sees no touch or a new one.
void CameraSmoothFollowWithRotation::onFrame() {
    const bool ranOrbit = orbitStepsThisFrame_ > 0;
    orbitStepsThisFrame_ = 0;
    if (ranOrbit || startView || !target || !ShownFull) return;
    auto* input = engine().extension<Input>();
    if (input == nullptr || input->touchCount() != 1) return;
    const Touch& touch = input->touch(0);
    if (startsDrag(touch, *input)) {
        mv_InitialPos = touch.position;
        isSingleTouch = true;
    }
}

bool CameraSmoothFollowWithRotation::startsDrag(const Touch& touch, const Input& input) const {
    return touch.phase == TouchPhase::Began && !touch.onControl && !input.modal() &&
           inSwipeZone(input.pointerPosition());
}

void CameraSmoothFollowWithRotation::readTouches() {
    auto* input = engine().extension<Input>();
    if (input == nullptr) return;
    // A panel over the game ends a drag at once, as a second finger does.
    if (input->touchCount() != 1 || input->modal()) {
        isSingleTouch = false;
        return;
    }
    const Touch& touch = input->touch(0);
    bool measure = false;
    if (startsDrag(touch, *input)) {
        mv_InitialPos = touch.position;
        isSingleTouch = true;
        measure = true;
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
        isSingleTouch = false;
    } else if (isSingleTouch) {
        measure = true;
    }
    if (!measure) return;
    const Vec2 p = input->pointerPosition();
    xDiff = p.x - mv_InitialPos.x;
    yDiff = p.y - mv_InitialPos.y;
    mv_InitialPos = p;
    if (std::abs(xDiff) > 0.001f) xOffset = xDiff * mf_FreeHandResponse;
    if (std::abs(yDiff) > 0.001f) yOffset = yDiff * mf_FreeHandResponse;
}

void CameraSmoothFollowWithRotation::applyMomentum() {
    xOffset *= kMomentumDecay;
    yOffset *= kMomentumDecay;
    rotationOffSet.x = 0;
    rotationOffSet.y -= xOffset;
    height = std::clamp(height - yOffset, kMinHeight, kMaxHeight);
}

void CameraSmoothFollowWithRotation::easeBackBehind(float dt) {
    if (isSingleTouch || std::abs(xOffset) > kMomentumGone || std::abs(yOffset) > kMomentumGone) {
        sinceDrag_ = 0;
        return;
    }
    sinceDrag_ += dt;
    if (sinceDrag_ < kReturnDelay) return;
    const float k = std::clamp(kReturnRate * dt, 0.0f, 1.0f);
    // The short way round: a drag may have wound the offset past a whole turn.
    float delta = std::fmod(kRestHeading - rotationOffSet.y, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    // Snapped home at the end, so that a view at rest stays exactly still.
    rotationOffSet.y = std::abs(delta) < 0.01f ? kRestHeading : rotationOffSet.y + delta * k;
    height =
        std::abs(kRestHeight - height) < 0.01f ? kRestHeight : height + (kRestHeight - height) * k;
}

Vec3 CameraSmoothFollowWithRotation::clearLine(const Vec3& targetPos, const Vec3& wanted,
                                               float dt) {
    const Vec3 line = wanted - targetPos;
    const float full = glm::length(line);
    auto* physics = engine().extension<PhysicsWorld>();
    if (obstacleLayer < 0 || obstacleLayer > 31 || physics == nullptr || full < 1e-4f) {
        clearDistance_ = full;
        return wanted;
    }
    float allowed = full;
    const auto hit = physics->sphereCast(targetPos, kClearRadius, line, full, QueryTriggers::Ignore,
                                         LayerMask{1} << obstacleLayer);
    if (hit) allowed = std::max(hit->distance, std::min(kMinPullIn, full));
    if (clearDistance_ < 0 || allowed < clearDistance_)
        clearDistance_ = allowed;  // in at once: the wall is never in front of the lens
    else
        clearDistance_ += (allowed - clearDistance_) * std::clamp(kPullOutRate * dt, 0.0f, 1.0f);
    if (clearDistance_ >= full - 1e-4f) {
        clearDistance_ = full;
        return wanted;
    }
    return targetPos + line * (clearDistance_ / full);
}

void CameraSmoothFollowWithRotation::followStep(float dt) {
    GameObject& cam = gameObject();
    const GameObject& t = *target;
    const Vec3 targetPos = t.position();

    const float wantedRotationAngle = t.eulerAngles().y - rotationOffSet.y;
    const float wantedHeight = targetPos.y + height;
    const float fromHeight = pulledIn_ ? followPos_.y : cam.position().y;
    const float currentHeight = lerpClamped(fromHeight, wantedHeight, heightDamping * dt);
    const float currentRotationAngle =
        lerpAngle(cam.eulerAngles().y, wantedRotationAngle, rotationDamping * dt);

    const Quat currentRotation = eulerDegrees(Vec3(0, currentRotationAngle, 0));
    Vec3 pos = targetPos + currentRotation * Vec3(0, 0, -distance);
    const Vec3 above = targetPos + kUp * distance;
    pos += (above - pos) * std::clamp(dt * 0.5f, 0.0f, 1.0f);
    pos.y = currentHeight;
    followPos_ = pos;
    const Vec3 placed = clearLine(targetPos, pos, dt);
    pulledIn_ = placed != pos;
    cam.setPosition(placed);
    cam.lookAt(targetPos);
}

}  // namespace jb::game
