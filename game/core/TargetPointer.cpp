/*
 * Points the player to the nearest remaining target while none is in view. Each frame first checks
 * that the pointer may show at all, then reads a target list that is searched for once per scene
 * load. One pass over that list both looks for a target on screen, which hides the pointer at
 * once, and keeps the nearest as a fallback. The fallback is then turned into a bearing from the
 * camera, which sets the pointer's place and its arrow, while the distance shown is measured from
 * the creature.
 */
#include "game/core/TargetPointer.h"

#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/render/RenderView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Creature.h"
#include "game/core/GameManager.h"

namespace jb::game {

namespace {

// Looks at the object's own components, not its children's, so a collider on a child does not make
// it count.
bool onFoot(const GameObject& t) {
    if (!t.activeInHierarchy() || t.isBeingRemoved()) return false;
    for (const auto& comp : t.components())
        if (const auto* c = dynamic_cast<const Collider*>(comp.get()))
            if (!c->isTrigger && c->enabled() && !c->isBeingRemoved()) return true;
    return false;
}

/// One of eight arrows for a direction on screen: 0 degrees up, turning clockwise.
const char* arrowFor(float degrees) {
    static const char* const kArrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                           "\u2193", "\u2199", "\u2190", "\u2196"};
    // Half a sector is added so that each arrow covers 45 degrees centred on its direction: 350
    // becomes 12.5 and gives index 0 (up), 30 becomes 52.5 and gives index 1.
    float a = std::fmod(degrees + 22.5f, 360.0f);
    // fmod keeps the sign, and bearings to the left are negative: -90 becomes -67.5, then 292.5,
    // index 6 (left).
    if (a < 0) a += 360.0f;
    // The % 8 catches a tiny negative angle that rounds to exactly 360 after the addition and
    // would give index 8.
    return kArrows[static_cast<int>(a / 45.0f) % 8];
}

}  // namespace

void TargetPointer::hide() {
    pointedAt_ = {};
    if (GameObject* p = pointer.get(); p != nullptr && p->activeSelf()) p->setActive(false);
}

// The level's targets are placed by the scene and none is created during a run: one search per
// scene load (after the level group is active), then the list is filtered as it is read.
void TargetPointer::scan() {
    if (scannedLoad_ == engine().sceneLoadCount()) return;
    // Marked before the search, so the tags of the creature selected at this moment hold until the
    // next scene load.
    scannedLoad_ = engine().sceneLoadCount();
    targets_.clear();
    std::string tags = kDefaultTags;
    if (GameManager* gm = GameManager::instance(engine())) {
        const int k = gm->selectedplayer;
        if (k >= 0 && k < static_cast<int>(creatureTargetTags.size()))
            tags = creatureTargetTags[static_cast<std::size_t>(k)];
    }
    std::istringstream words(tags);
    for (std::string tag; words >> tag;)
        for (GameObject* t : engine().findAllWithTag(tag)) targets_.push_back(t->ref());
}

void TargetPointer::onFrame() {
    const GameObject* c = controls.get();
    const Camera* cam = viewCamera.get();
    GameObject* creature = currentCreatureObject(engine());
    GameManager* gm = GameManager::instance(engine());
    if (c == nullptr || !c->activeInHierarchy() || cam == nullptr || !cam->isActiveAndEnabled() ||
        creature == nullptr || gm == nullptr || gm->isover) {
        hide();
        return;
    }
    scan();
    const CameraView view = makeCameraView(*cam, renderContext(engine()).aspect());
    const Vec3 me = creature->position();
    const GameObject* nearest = nullptr;
    float best = 1e30f;
    for (const Ref<GameObject>& r : targets_) {
        const GameObject* t = r.get();
        if (t == nullptr || !onFoot(*t)) continue;
        const Vec3 p = t->position() + Vec3(0, 1, 0);
        Vec2 s;
        float depth = 0;
        // With a margin of 0.03, a target counts as in view between 0.03 and 0.97 on both axes and
        // nearer than the far distance.
        if (view.project(p, s, depth) && depth < cam->effectiveFar() && s.x > kEdgeMargin &&
            s.x < 1 - kEdgeMargin && s.y > kEdgeMargin && s.y < 1 - kEdgeMargin) {
            hide();  // one in view is enough
            return;
        }
        // Distance over the ground from the creature, so height differences do not count.
        const float d = glm::length(Vec3(p.x - me.x, 0, p.z - me.z));
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    if (nearest == nullptr) {
        hide();
        return;
    }
    pointedAt_ = const_cast<GameObject*>(nearest)->ref();
    // The way on screen: the target's bearing from the camera, ahead being up.
    const Vec3 d = nearest->position() - view.position;
    Vec3 fwd(view.forward.x, 0, view.forward.z);
    // A camera looking straight down has no horizontal forward, and normalizing it would divide by
    // zero; its up vector then gives the way to the top of the screen.
    if (glm::length(fwd) < 1e-4f) fwd = Vec3(view.up.x, 0, view.up.z);
    fwd = glm::normalize(fwd);
    const Vec3 right(fwd.z, 0, -fwd.x);
    // 0 is ahead, positive to the right, near ±180 degrees behind; both axes have y 0, so the
    // target's height drops out.
    const float bearing = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
    GameObject* p = pointer.get();
    if (p == nullptr) return;
    if (!p->activeSelf()) p->setActive(true);
    if (auto* rt = p->getComponent<RectTransform>()) {
        // Straight ahead gives (0.5, 0.17), directly right gives (0.9, 0.5).
        const Vec2 at(0.5f + kRingX * std::sin(bearing), 0.5f - kRingY * std::cos(bearing));
        rt->anchorMin = at;
        rt->anchorMax = at;
        rt->anchoredPosition = Vec2(0);
    }
    Text* text = p->getComponent<Text>();
    if (text == nullptr) text = p->getComponentInChildren<Text>();
    if (text != nullptr) {
        const std::string line = std::string(arrowFor(glm::degrees(bearing))) + " " +
                                 std::to_string(static_cast<int>(std::lround(best))) + " m";
        if (text->text != line) text->text = line;
    }
}

}  // namespace jb::game
