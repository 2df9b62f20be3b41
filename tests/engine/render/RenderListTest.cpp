// The frame's render list built headless: which renderers become items and with what pose,
// per-pass culling, cameras, lights, shadows, particles, flares, part motion and UI data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnOffset.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PartMotion.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace jb {
namespace {

// Builds small scenes in a real engine, turns them into a render list and checks the list's
// contents without drawing. Scene supplies the engine, a camera and one list that build refills,
// so pointers and references into the list hold until the next build. Passes, layers and shadow
// casters refer to items by index, which the helpers turn back into object names for comparison.
// Some tests tick or simulate before building, because poses, particles and UI labels come from
// running the engine. Several compare the state hash or the transforms to show that visual effects
// leave the simulation alone.
void expectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-4)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ")";
}

/// A camera at the origin looking along +z, and helpers to place renderers and read the list.
struct Scene {
    // Must stay the first member: the camera object and the camera are created from it, and
    // members are initialised in order of declaration.
    Engine engine;
    GameObject& camObj = engine.createObject("Cam");
    Camera& cam = camObj.addComponent<Camera>();
    RenderList list;

    // Fixes the view distance at 100; the culling and fog tests choose their distances and
    // expected values by it.
    Scene() { cam.farClip = 100; }

    ShapeRenderer& place(const std::string& name, Vec3 pos, int layer = 0,
                         GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        // The position is relative to the parent when there is one, and to the world otherwise.
        o.setLocalPosition(pos);
        o.setLayer(layer);
        return o.addComponent<ShapeRenderer>();
    }

    const RenderList& build(int quality = 2) {
        // A 1280 x 720 target; the last value asks for UI data, which one test below turns off.
        buildRenderList(engine, {1280, 720, quality, true}, list);
        return list;
    }

    // Returns null when the renderer made no item, so callers assert on that before reading. The
    // comparison is by address, so equal names do not matter.
    const DrawItem* item(const ShapeRenderer& r) const {
        for (const DrawItem& d : list.items)
            if (d.renderer == &r) return &d;
        return nullptr;
    }

    /// Names of the objects a pass draws.
    std::set<std::string> drawn(std::size_t pass = 0) const {
        std::set<std::string> out;
        // A pass that does not exist throws from at(), which fails the test instead of reading
        // past the list.
        for (const DrawRef& r : list.passes.at(pass).visible)
            out.insert(list.items[r.item].renderer->gameObject().name());
        return out;
    }
};

TEST(RenderList, DrawableRunningRenderersBecomeItemsWithTheirDrawnPose) {
    Scene s;
    ShapeRenderer& box = s.place("Box", {0, 0, 10});
    box.size = {2, 1, 1};
    box.color = {2, 0.5f, -1, 1};  // clamped
    ShapeRenderer& capsule = s.place("Capsule", {3, 0, 10});
    capsule.shape = PrimitiveShape::Capsule;
    capsule.size = {1, 3, 1};
    ShapeRenderer& plane = s.place("Plane", {0, -1, 10});
    plane.shape = PrimitiveShape::Plane;
    plane.size = {6, 5, 8};
    ShapeRenderer& glass = s.place("Glass", {-3, 0, 10});
    glass.color.a = 0.5f;
    glass.castShadows = false;
    GameObject& parent = s.engine.createObject("Parent");
    parent.setPosition({0, 2, 10});
    parent.setLocalScale({2, 2, 2});
    // The local (1, 0, 0) is doubled by the parent's scale and added to (0, 2, 10), so the centre
    // is expected at (2, 2, 10).
    ShapeRenderer& child = s.place("Child", {1, 0, 0}, 5, &parent);

    // None of these draws anything.
    ShapeRenderer& off = s.place("Inactive", {0, 0, 12});
    off.gameObject().setActive(false);
    ShapeRenderer& disabled = s.place("Disabled", {0, 0, 12});
    disabled.setEnabled(false);
    s.place("Hidden", {0, 0, 12}).visible = false;
    s.place("Flat", {0, 0, 12}).size = {1, 0, 1};
    ShapeRenderer& doomed = s.place("Removed", {0, 0, 12});
    s.engine.remove(doomed.gameObject());  // still readable until the flush, but not drawn
    GameObject& offParent = s.engine.createObject("OffParent");
    s.place("UnderInactive", {0, 0, 12}, 0, &offParent);
    offParent.setActive(false);

    const RenderList& l = s.build();
    std::set<std::string> names;
    for (const DrawItem& d : l.items) names.insert(d.renderer->gameObject().name());
    EXPECT_EQ(names, (std::set<std::string>{"Box", "Capsule", "Plane", "Glass", "Child"}));

    const DrawItem* b = s.item(box);
    ASSERT_NE(b, nullptr);
    expectNear(b->center, {0, 0, 10}, "box centre");
    // The sphere encloses the box: half the diagonal of 2 x 1 x 1, which is half the root of 4 + 1
    // + 1, about 1.22.
    EXPECT_NEAR(b->radius, 0.5f * std::sqrt(6.0f), 1e-5);
    // The box mesh spans -0.5 to 0.5 on each axis, so its corner at 0.5 lands at x = 1 once scaled
    // by 2.
    expectNear(glm::vec3(b->model * glm::vec4(0.5f, 0.5f, 0.5f, 1)), {1, 0.5f, 10.5f},
               "unit corner to world");
    EXPECT_EQ(b->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_FALSE(b->transparent);
    EXPECT_FALSE(b->doubleSided);

    const DrawItem* c = s.item(capsule);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->capsuleRatio, 3);
    expectNear(glm::vec3(c->model * glm::vec4(0, 1.5f, 0, 1)), {3, 1.5f, 10},
               "a capsule mesh is ratio tall: its top lands at half the height");

    const DrawItem* p = s.item(plane);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->doubleSided);
    // Half the root of 6² + 8² is 5. Counting the y size of 5 would give about 5.59.
    EXPECT_NEAR(p->radius, 0.5f * std::sqrt(36.0f + 64.0f), 1e-4) << "a plane's y size is ignored";

    const DrawItem* g = s.item(glass);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->transparent);
    EXPECT_FALSE(g->castShadows);

    const DrawItem* ch = s.item(child);
    ASSERT_NE(ch, nullptr);
    expectNear(ch->center, {2, 2, 10}, "child under a scaled parent");
    // A unit box at scale 2 has sides of 2; half its diagonal is half the root of 12, which is the
    // root of 3.
    EXPECT_NEAR(ch->radius, std::sqrt(3.0f), 1e-4);
    EXPECT_EQ(ch->layer, 5);
    ASSERT_EQ(l.byLayer[5].size(), 1u);
    EXPECT_EQ(l.items[l.byLayer[5][0]].renderer, &child);
    // Box, capsule, plane and glass; the child went to layer 5.
    EXPECT_EQ(l.byLayer[0].size(), 4u);

    // Running state is followed from frame to frame.
    s.engine.flushRemovals();
    // From here on the item pointers taken above are stale, because the next build refills the
    // list.
    off.gameObject().setActive(true);
    disabled.setEnabled(true);
    parent.setActive(false);
    names.clear();
    for (const DrawItem& d : s.build().items) names.insert(d.renderer->gameObject().name());
    EXPECT_EQ(names,
              (std::set<std::string>{"Box", "Capsule", "Plane", "Glass", "Inactive", "Disabled"}));
}

TEST(RenderList, CopiesOfLiveRenderersAreTrackedOnTheirOwn) {
    Scene s;
    ShapeRenderer& original = s.place("Prop", {0, 0, 10});
    // The copy is made from an object in the scene, not from a template, and its renderer has to
    // be tracked separately from the source's.
    GameObject& copy = s.engine.instantiate(original.gameObject(), {1, 0, 10}, Quat{1, 0, 0, 0});
    EXPECT_EQ(s.build().items.size(), 2u);
    s.engine.remove(original.gameObject());
    s.engine.flushRemovals();
    ASSERT_EQ(s.build().items.size(), 1u);
    // Both objects came from the same source, so the address tells which one is left.
    EXPECT_EQ(&s.list.items[0].renderer->gameObject(), &copy);
    copy.setActive(false);
    EXPECT_TRUE(s.build().items.empty());
}

TEST(RenderList, RenderersComingAndGoingUnreadKeepTheRegistryBounded) {
    // A headless run never draws, so nothing reads the registry; level after level of
    // renderers joining and leaving must not pile up in it.
    Scene s;
    // In all 2000 renderers come and go, 40 at a time, with no build in between that could tidy up
    // after them.
    for (int round = 0; round < 50; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 40; ++i) made.push_back(&s.place("Prop", {0, 0, 10}).gameObject());
        for (GameObject* o : made) s.engine.remove(*o);
        s.engine.flushRemovals();
    }
    // Room for 200 is allowed: several rounds' worth, but far below the 2000 that would pile up
    // without cleaning.
    EXPECT_LE(RenderRegistry::of(s.engine).capacityUsed<ShapeRenderer>(), 200u);
    // Cleaning up must not cost a live renderer its place.
    s.place("Last", {0, 0, 10});
    ASSERT_EQ(s.build().items.size(), 1u);
    EXPECT_EQ(s.list.items[0].renderer->gameObject().name(), "Last");
}

TEST(RenderList, PassesCullByMaskLayerDistanceFrustumAndQuality) {
    Scene s;
    // One distance per layer. A 0 sets no limit of its own, so such a layer reaches to the far
    // plane; layer 8 stops at 40.
    std::vector<float> table(32, 0.0f);
    table[8] = 40;
    ASSERT_TRUE(s.cam.setLayerCullDistances(table));
    struct Case {
        const char* name;
        Vec3 pos;
        int layer;
        // At quality 0 the limits shrink to 55 for the far plane and 22 for layer 8. So "far" at
        // 80 drops out, and so does "layer8Near" at 35, while "ahead" at 30 stays.
        bool high, low;  // drawn at quality 2 (far 100), at quality 0 (draw distance x 0.55)
    } cases[] = {
        {"ahead", {0, 0, 30}, 0, true, true},        {"far", {0, 0, 80}, 0, true, false},
        {"beyondFar", {0, 0, 120}, 0, false, false}, {"behind", {0, 0, -5}, 0, false, false},
        {"aside", {60, 0, 10}, 0, false, false},     {"layer8Near", {0, 0, 35}, 8, true, false},
        {"layer8Far", {0, 0, 45}, 8, false, false},  {"masked", {0, 0, 10}, 3, false, false},
    };
    for (const Case& c : cases) s.place(c.name, c.pos, c.layer);
    // Clears the bit of layer 3, so "masked" is left out although it is near and straight ahead.
    s.cam.cullingMask = ~(1 << 3);

    std::set<std::string> high, low;
    for (const Case& c : cases) {
        if (c.high) high.insert(c.name);
        if (c.low) low.insert(c.name);
    }
    s.build(2);
    ASSERT_EQ(s.list.passes.size(), 1u);
    EXPECT_EQ(s.drawn(), high);
    EXPECT_EQ(s.list.drawnItems(), static_cast<int>(high.size()));
    s.build(0);
    EXPECT_EQ(s.drawn(), low);
    // The scale is left in the engine's render context by the build, so it must match the quality
    // built last.
    EXPECT_EQ(renderContext(s.engine).drawDistanceScale, qualitySettings(0).drawDistance)
        << "game-side visibility queries use the same draw distance";
}

TEST(RenderList, RoundPrimitivesLoseSegmentsAsTheyShrinkOnScreen) {
    // The tangent of half a 60 degree field of view. Dividing the distance by it below cancels the
    // lens, so the cases depend on radius over distance alone.
    const float t = std::tan(glm::radians(30.0f));
    struct Case {
        // Full detail holds until about 5 radii away, half until about 20, then a quarter: 32, 16,
        // 8. The result does not fall below 8, so 12 becomes 8 and not 6, unless the full count is
        // already smaller, as with 6. Distance 0 gives full detail.
        float radius, distance;
        int full, expected;
    } cases[] = {
        {1, 2, 32, 32}, {1, 4.9f, 32, 32}, {1, 5.1f, 32, 16}, {1, 19, 32, 16},
        {1, 21, 32, 8}, {1, 500, 32, 8},   {1, 10, 12, 8},    {1, 30, 12, 8},
        {1, 2, 12, 12}, {1, 0, 32, 32},    {1, 10, 6, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detailSegments(c.radius, c.distance / t, t, c.full), c.expected)
            << c.radius << " at " << c.distance << " of " << c.full;

    Scene s;
    s.place("Near", {0, 0, 3}).shape = PrimitiveShape::Sphere;
    s.place("Far", {0, 0, 90}).shape = PrimitiveShape::Sphere;
    s.build(2);
    std::map<std::string, int> segments;
    // The segment count belongs to the pass's reference and not to the item, since it depends on
    // the camera's distance.
    for (const DrawRef& r : s.list.passes[0].visible)
        segments[s.list.items[r.item].renderer->gameObject().name()] = r.segments;
    EXPECT_EQ(segments["Near"], qualitySettings(2).segments);
    EXPECT_EQ(segments["Far"], 8);
}

TEST(RenderList, CamerasMakePassesInDrawOrderWithTheirClearFogAndBlur) {
    Scene s;
    GameObject& rearObj = s.engine.createObject("Rear");
    // Turned to look along -z, so each camera sees one of the two boxes.
    rearObj.setEulerAngles({0, 180, 0});
    Camera& rear = rearObj.addComponent<Camera>();
    // A lower depth draws first, although this camera was created after the other one.
    rear.depth = -1;
    rear.clearFlags = CameraClear::SolidColor;
    rear.clearColor = {0.1f, 0.2f, 0.3f, 1};
    rear.fog = false;
    s.cam.clearFlags = CameraClear::DepthOnly;
    s.camObj.addComponent<MotionBlur>().amount = 0.4f;
    s.place("Front", {0, 0, 10});
    s.place("Back", {0, 0, -10});

    s.build(1);
    ASSERT_EQ(s.list.passes.size(), 2u);
    EXPECT_EQ(s.list.passes[0].camera, &rear);
    EXPECT_EQ(s.list.passes[1].camera, &s.cam);
    EXPECT_EQ(s.drawn(0), (std::set<std::string>{"Back"}));
    EXPECT_EQ(s.drawn(1), (std::set<std::string>{"Front"}));
    EXPECT_EQ(s.list.passes[0].clear, CameraClear::SolidColor);
    EXPECT_EQ(s.list.passes[0].clearColor, rear.clearColor);
    EXPECT_EQ(s.list.passes[0].fogEnd, 0) << "fog off";
    EXPECT_EQ(s.list.passes[1].clear, CameraClear::DepthOnly);
    // Fog ends where drawing ends: the far distance of 100 times the quality's draw distance.
    EXPECT_NEAR(s.list.passes[1].fogEnd, 100 * qualitySettings(1).drawDistance, 1e-4);
    EXPECT_NEAR(s.list.motionBlur, 0.4f, 1e-6);

    // The blur component itself stays enabled; switching off the camera beside it is enough to
    // stop the blur.
    s.cam.setEnabled(false);
    s.build(1);
    ASSERT_EQ(s.list.passes.size(), 1u);
    EXPECT_EQ(s.list.passes[0].camera, &rear);
    EXPECT_EQ(s.list.motionBlur, 0) << "blur belongs to a drawing camera";
}

TEST(RenderList, LightsAreTheFirstRunningOfEachKindInHierarchyOrder) {
    Scene s;
    // With no light in the scene, the list falls back to default values instead of darkness.
    s.build();
    expectNear(s.list.sunDirection, defaultSunDirection(), "default sun");
    expectNear(s.list.ambient, defaultAmbientRadiance(), "default ambient");

    GameObject& first = s.engine.createObject("First");
    first.setActive(false);
    first.setEulerAngles({90, 0, 0});  // forward turned to straight down
    Light& a = first.addComponent<Light>();
    a.color = {1, 0, 0, 1};
    GameObject& second = s.engine.createObject("Second");
    Light& b = second.addComponent<Light>();
    b.color = {0, 0, 1, 1};
    // A second light on the same object, of another kind: sun and ambient are chosen
    // independently.
    Light& amb = second.addComponent<Light>();
    amb.kind = LightKind::Ambient;
    amb.intensity = 0.5f;
    first.setActive(true);  // started running after Second's, but comes first in the hierarchy

    s.build();
    expectNear(s.list.sun, {1, 0, 0}, "the first light's colour");
    expectNear(s.list.sunDirection, {0, -1, 0}, "along the first light's forward");
    // Half of (1, 0.96, 0.86), because the intensity is 0.5.
    expectNear(s.list.ambient, {0.5f, 0.48f, 0.43f}, "ambient colour x intensity");

    // The choice moves on to the next running light of the same kind, the blue one.
    a.setEnabled(false);
    s.build();
    expectNear(s.list.sun, {0, 0, 1}, "a disabled light does not count");
}

TEST(RenderList, ShadowsAreCastByOpaqueCastersNearTheViewOnHigherQualities) {
    Scene s;
    s.place("Caster", {0, 0, 10});
    s.place("Glass", {1, 0, 10}).color.a = 0.5f;
    s.place("NoCast", {-1, 0, 10}).castShadows = false;
    s.place("Distant", {0, 0, -40});  // beyond the shadow box
    s.place("Masked", {2, 0, 10}, 3);
    s.place("OffScreenCaster", {0, 0, -1});  // not in view, but its shadow may be
    ShapeRenderer& ground = s.place("Ground", {0, -1, 10});
    ground.shape = PrimitiveShape::Plane;
    ground.size = {50, 1, 50};
    ShapeRenderer& wall = s.place("Wall", {0, 0, 20});
    wall.shape = PrimitiveShape::Plane;
    // Stands the plane upright. It does cast, which shows that the ground is left out for the way
    // it lies and not for being a plane.
    wall.gameObject().setEulerAngles({90, 0, 0});
    s.cam.cullingMask = ~(1 << 3);

    auto casters = [&] {
        std::set<std::string> out;
        // Casters are a separate list from the pass's visible items; one of them is behind the
        // camera here.
        for (const DrawRef& r : s.list.passes.at(0).shadow.casters)
            out.insert(s.list.items[r.item].renderer->gameObject().name());
        return out;
    };
    s.build(2);
    const ShadowView& shadow = s.list.passes[0].shadow;
    ASSERT_TRUE(shadow.enabled);
    EXPECT_EQ(shadow.mapSize, qualitySettings(2).shadowMapSize);
    EXPECT_EQ(casters(), (std::set<std::string>{"Caster", "OffScreenCaster", "Wall"}))
        << "not the ground, which lies under everything it could shade";
    // The caster's centre lands inside the shadow map.
    const glm::vec4 p = shadow.lightViewProj * glm::vec4(0, 0, 10, 1);
    // Dividing by w gives map coordinates, where -1 to 1 covers the square of the map.
    EXPECT_LT(std::abs(p.x / p.w), 1);
    EXPECT_LT(std::abs(p.y / p.w), 1);

    s.build(0);
    EXPECT_FALSE(s.list.passes[0].shadow.enabled) << "quality 0 draws no shadows";
    GameObject& dark = s.engine.createObject("Dark");
    dark.addComponent<Light>().intensity = 0;
    // The quality is back at a level with shadows, so the dark sun alone must be what turns them
    // off.
    s.build(2);
    EXPECT_FALSE(s.list.passes[0].shadow.enabled) << "no sunlight, no shadows";
}

TEST(RenderList, OnlyLitItemsTheShadowBoxReachesAreDrawnWithTheMap) {
    Scene s;
    s.place("Near", {0, 0, 10});
    s.place("Glow", {1, 0, 10}).unlit = true;
    s.place("Far", {0, 0, 95});  // in view, well past the shadow box
    ShapeRenderer& ground = s.place("Ground", {0, -1, 60});
    ground.shape = PrimitiveShape::Plane;
    ground.size = {200, 1, 200};                     // its centre is far, but it spans the box
    s.place("Edge", {0, 0, 95}).size = {1, 1, 200};  // a long beam reaching back into it

    auto receivers = [&] {
        std::map<std::string, bool> out;
        // Whether the map is read is stored with the pass's reference, next to the segment count.
        for (const DrawRef& r : s.list.passes.at(0).visible)
            out[s.list.items[r.item].renderer->gameObject().name()] = r.receivesShadow;
        return out;
    };
    s.build(2);
    // Without a shadow map nothing would receive, and the expected values below would say nothing
    // about the choice.
    ASSERT_TRUE(s.list.passes[0].shadow.enabled);
    EXPECT_EQ(receivers(), (std::map<std::string, bool>{
                               {"Near", true},
                               {"Glow", false},
                               {"Far", false},
                               {"Ground", true},
                               {"Edge", true},
                           }));
    // What is left out lies where the map cannot darken it: the centre and the extreme points
    // of its bounding sphere fall outside the map's square or beyond its far plane.
    const ShadowView& shadow = s.list.passes[0].shadow;
    // Tests the items marked as not receiving against the map itself, so a wrong mark that left
    // out a visible shadow would show here.
    for (const DrawRef& r : s.list.passes[0].visible) {
        const DrawItem& d = s.list.items[r.item];
        if (r.receivesShadow || d.unlit) continue;
        // The sphere's six extreme points along the axes, and its centre.
        for (const Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0},
                               Vec3{0, 0, 1}, Vec3{0, 0, -1}, Vec3{0, 0, 0}}) {
            const glm::vec4 p = shadow.lightViewProj * glm::vec4(d.center + dir * d.radius, 1);
            EXPECT_TRUE(std::abs(p.x) > 1 || std::abs(p.y) > 1 || p.z > 1)
                << d.renderer->gameObject().name();
        }
    }

    s.build(0);
    for (const DrawRef& r : s.list.passes.at(0).visible)
        EXPECT_FALSE(r.receivesShadow) << "no shadow map, nothing reads it";
}

TEST(RenderList, ParticlesInViewSplitByBlending) {
    Scene s;
    auto emitter = [&](const char* name, ParticleKind kind, Vec3 pos, int layer) -> auto& {
        GameObject& o = s.engine.createObject(name);
        o.setPosition(pos);
        o.setLayer(layer);
        ParticleEmitter& e = o.addComponent<ParticleEmitter>();
        e.kind = kind;
        // Ten at once and none over time, so the counts below are exact.
        e.burst = 10;
        e.rate = 0;
        // Slow enough that the particles are still close to their emitter when their positions are
        // checked.
        e.speed = 0.1f;
        e.Play();  // again, for the burst set after it started
        return e;
    };
    emitter("Fire", ParticleKind::Fire, {0, 0, 10}, 0);
    emitter("Smoke", ParticleKind::Smoke, {0, 2, 10}, 0);
    emitter("Behind", ParticleKind::Smoke, {0, 0, -10}, 0);
    ParticleEmitter& masked = emitter("Masked", ParticleKind::Smoke, {0, 0, 10}, 3);
    s.cam.cullingMask = ~(1 << 3);
    simulateParticles(s.engine, 0.05f, 2);
    // Particles behind the mask are simulated all the same, so their absence from the pass comes
    // from culling.
    ASSERT_EQ(masked.particles().size(), 10u);

    s.build();
    EXPECT_EQ(s.list.passes[0].additive.size(), 10u) << "fire adds light";
    EXPECT_EQ(s.list.passes[0].blended.size(), 10u) << "only the smoke in view and drawn";
    // Ten of fire and ten of smoke; the emitters behind the camera and on the masked layer add
    // none.
    EXPECT_EQ(s.list.particleCount(), 20);
    for (const ParticleSprite& p : s.list.passes[0].additive)
        EXPECT_LT(glm::length(p.position - Vec3{0, 0, 10}), 0.5f) << "at the fire";
}

TEST(RenderList, LensFlaresInViewGoWithTheFirstPass) {
    Scene s;
    GameObject& rearObj = s.engine.createObject("Rear");
    // The higher depth makes this the second pass. It looks the same way from the same place, so
    // its lack of flares comes from the rule and not from the view.
    rearObj.addComponent<Camera>().depth = 5;
    auto flare = [&](const char* name, Vec3 pos) -> LensFlare& {
        GameObject& o = s.engine.createObject(name);
        o.setPosition(pos);
        return o.addComponent<LensFlare>();
    };
    flare("Ahead", {0, 0, 20}).brightness = 9;  // clamped to 4
    flare("Behind", {0, 0, -20});
    flare("Dark", {1, 0, 20}).brightness = 0;
    s.build();
    ASSERT_EQ(s.list.passes.size(), 2u);
    ASSERT_EQ(s.list.passes[0].flares.size(), 1u);
    const FlareSprite& f = s.list.passes[0].flares[0];
    // A point straight ahead lies at the middle of the screen, which runs from 0 to 1.
    EXPECT_NEAR(f.screen.x, 0.5f, 1e-5);
    EXPECT_NEAR(f.screen.y, 0.5f, 1e-5);
    EXPECT_GT(f.depth, 0);
    EXPECT_LT(f.depth, 1);
    EXPECT_EQ(f.brightness, 4);
    EXPECT_TRUE(s.list.passes[1].flares.empty());
}

TEST(RenderList, PartMotionBendsThePartAndWhatHangsFromIt) {
    log::setStderrEnabled(false);
    Scene s;
    // The part motion takes its timing from the animator above it, so the body needs a controller
    // with a state to play.
    animControllerLibrary(s.engine).addFromText("walker",
                                                R"({"layers": [{"name": "Base", "states": [
            {"name": "run", "length": 1, "loop": true}]}]})");
    GameObject& body = s.engine.createObject("Body");
    body.setPosition({0, 0, 10});
    body.addComponent<Animator>().setController("walker");
    GameObject& leg = s.engine.createObject("Leg", &body);
    leg.setLocalPosition({0, 1, 0});
    PartMotion& swing = leg.addComponent<PartMotion>();
    swing.axis = {1, 0, 0};
    swing.amplitude = 90;
    swing.phase = 0.25f;  // the full swing at the clip's start
    ShapeRenderer& thigh = leg.addComponent<ShapeRenderer>();
    // Hangs 1 below the leg, at (0, 0, 10) when nothing moves.
    ShapeRenderer& foot = s.place("Foot", {0, -1, 0}, 0, &leg);

    s.build();
    // A quarter turn about x carries (0, -1, 0) to (0, 0, -1), so the foot is drawn at (0, 1, 9).
    const Quat bend = glm::angleAxis(glm::radians(90.0f), Vec3{1, 0, 0});
    expectNear(s.item(thigh)->center, {0, 1, 10}, "the part turns about its own origin");
    expectNear(s.item(foot)->center, Vec3{0, 1, 10} + bend * Vec3{0, -1, 0},
               "a child swings with the part");
    expectNear(foot.gameObject().position(), {0, 0, 10}, "the transform itself is untouched");

    swing.setEnabled(false);
    s.build();
    expectNear(s.item(foot)->center, {0, 0, 10}, "no motion once the part motion stops");
    log::setStderrEnabled(true);
}

TEST(RenderList, DrawnOffsetMovesWhatHangsFromAnAnchorButNotTheAnchor) {
    Scene s;
    GameObject& creature = s.engine.createObject("Creature");
    creature.setPosition({0, 0, 10});
    creature.setRotation(eulerDegrees({0, 90, 0}));
    GameObject& mouth = s.engine.createObject("Mouth", &creature);
    mouth.setLocalPosition({0, 3, 3});
    GameObject& held = s.engine.createObject("Held", &mouth);
    held.setLocalPosition({0, 1, 0});
    ShapeRenderer& body = held.addComponent<ShapeRenderer>();
    // Taken once the objects exist, so that the offset component is the one difference between the
    // two hashes.
    const std::uint64_t before = s.engine.stateHash();
    DrawnOffset& off = mouth.addComponent<DrawnOffset>();
    off.position = {1, -0.5f, 0};
    off.rotation = {0, 0, 90};
    EXPECT_EQ(s.engine.stateHash(), before) << "the offset is drawn, not simulated";

    s.build();
    const Quat turn = creature.rotation();
    // The creature's quarter turn carries +z to +x, so the mouth's (0, 3, 3) becomes (3, 3, 0) and
    // the anchor lies at (3, 3, 10).
    const Vec3 anchor = Vec3{0, 0, 10} + turn * Vec3{0, 3, 3};
    // In the anchor's axes: moved by the offset, then the held body's (0, 1, 0) turned by
    // the offset's 90 degrees about z, which lays it along -x.
    expectNear(s.item(body)->center, anchor + turn * Vec3{1 - 1, -0.5f, 0},
               "the held body is drawn offset and turned in the anchor's axes");
    // The transform says (3, 4, 10), while the body was drawn at (3, 2.5, 10).
    expectNear(held.position(), anchor + turn * Vec3{0, 1, 0}, "its transform is untouched");

    // Position and rotation are both cleared of their earlier effect, so the body must be drawn
    // exactly at its transform again.
    off.position = {NAN, 0, 0};
    off.rotation = {0, 0, 0};
    s.build();
    expectNear(s.item(body)->center, anchor + turn * Vec3{0, 1, 0},
               "a non-finite offset counts as none");
    off.position = {5, 0, 0};
    off.setEnabled(false);
    s.build();
    expectNear(s.item(body)->center, anchor + turn * Vec3{0, 1, 0},
               "a stopped offset moves nothing");
}

TEST(RenderList, AModelKeepsItsLastPoseWhenItsAnimatorGoes) {
    log::setStderrEnabled(false);
    Scene s;
    animControllerLibrary(s.engine).addFromText("walker",
                                                R"({"layers": [{"name": "Base", "states": [
            {"name": "walk", "length": 2, "loop": true}]}]})");
    GameObject& person = s.engine.createObject("Person");
    person.setPosition({0, 0, 10});
    Animator& anim = person.addComponent<Animator>();
    anim.setController("walker");
    // The model sits below the animated object, so its pose comes from an animator further up.
    GameObject& model = s.engine.createObject("Model", &person);
    model.addComponent<ModelRenderer>().model = "person_average";
    GameObject& still = s.engine.createObject("Statue");
    still.setPosition({2, 0, 10});
    still.addComponent<ModelRenderer>().model = "person_average";
    s.engine.tick(0.5f);
    s.build();
    ASSERT_EQ(s.list.models.size(), 2u);
    // A copy, because the builds below refill the list and this pose is compared with theirs.
    const AnimPose walking = s.list.models[0].pose;
    EXPECT_EQ(walking.state, "walk");
    EXPECT_GT(walking.clipTime, 0);

    // Removes the animator component and leaves the object, so the model is still there to be
    // drawn.
    s.engine.remove(anim);  // the body turns into a ragdoll
    s.engine.tick(0.5f);
    s.build();
    const ModelItem& ragdoll = s.list.models[0];
    EXPECT_TRUE(ragdoll.animated) << "not the rest pose";
    EXPECT_EQ(ragdoll.pose.state, "walk");
    EXPECT_FLOAT_EQ(ragdoll.pose.clipTime, walking.clipTime) << "held where it was";
    // A speed of 0 goes with the frozen clip time: the held pose no longer advances.
    EXPECT_EQ(ragdoll.pose.speed, 0);
    s.engine.tick(0.5f);
    s.build();
    EXPECT_FLOAT_EQ(s.list.models[0].pose.clipTime, walking.clipTime) << "and stays still";
    // Having no pose to hold is different from losing the animator: this model never had one.
    EXPECT_FALSE(s.list.models[1].animated) << "a model never animated draws at rest";
    log::setStderrEnabled(true);
}

TEST(RenderList, ModelsStandInForTheirPartsWithTheAnimatorPose) {
    log::setStderrEnabled(false);
    Scene s;
    animControllerLibrary(s.engine).addFromText("biter",
                                                R"({"layers": [{"name": "Base", "states": [
            {"name": "bite", "length": 1, "loop": true}]}]})");
    GameObject& creature = s.engine.createObject("Creature");
    creature.setPosition({0, 0, 20});
    creature.addComponent<Animator>().setController("biter");
    GameObject& model = s.engine.createObject("Model", &creature);
    const std::uint64_t before = s.engine.stateHash();
    ModelRenderer& mr = model.addComponent<ModelRenderer>();
    mr.model = "dinosaur";
    EXPECT_EQ(s.engine.stateHash(), before) << "a model is drawn, not simulated";
    ShapeRenderer& head = s.place("Head", {0, 3, 1}, 0, &model);
    ShapeRenderer& tail = s.place("Tail", {0, 1, -3}, 0, &model);
    // Placed outside the model's hierarchy, so the model does not cover it.
    ShapeRenderer& other = s.place("Tree", {4, 0, 20});
    GameObject& far = s.engine.createObject("FarModel");
    far.setPosition({0, 0, -50});  // behind the camera
    far.addComponent<ModelRenderer>().model = "dinosaur";
    s.engine.tick(0.25f);

    s.build();
    // Models are listed even when out of view; culling happens per pass, through visibleModels.
    ASSERT_EQ(s.list.models.size(), 2u);
    const ModelItem& m = s.list.models[0];
    EXPECT_EQ(m.renderer, &mr);
    EXPECT_TRUE(m.animated);
    EXPECT_EQ(m.pose.state, "bite");
    EXPECT_GT(m.pose.clipTime, 0);
    expectNear(Vec3(m.model[3]), {0, 0, 20}, "drawn at its object");
    // Holds the index of the covering model in the list, with -1 for none.
    EXPECT_EQ(s.item(head)->coveredBy, 0);
    EXPECT_EQ(s.item(tail)->coveredBy, 0);
    EXPECT_EQ(s.item(other)->coveredBy, -1);
    // The sphere holds both parts.
    for (const ShapeRenderer* r : {&head, &tail})
        EXPECT_LE(glm::length(s.item(*r)->center - m.center) + s.item(*r)->radius, m.radius);
    ASSERT_EQ(s.list.passes.size(), 1u);
    EXPECT_EQ(s.list.passes[0].visibleModels, std::vector<std::uint32_t>{0})
        << "the model behind the camera is culled";
    EXPECT_EQ(s.drawn(), (std::set<std::string>{"Head", "Tail", "Tree"}))
        << "covered parts stay in the list: the back end decides";

    // The model is still drawn, but its parts are no longer marked as covered.
    mr.hidesParts = false;
    s.build();
    EXPECT_EQ(s.item(head)->coveredBy, -1);
    mr.visible = false;
    s.build();
    // A hidden model leaves the list altogether; the one behind the camera remains.
    EXPECT_EQ(s.list.models.size(), 1u);
    log::setStderrEnabled(true);
}

TEST(RenderList, ModelsRollByTheirForwardMoveAndDrawAtTheirScale) {
    Scene s;
    GameObject& car = s.engine.createObject("Car");
    car.setPosition({0, 0, 20});
    car.setRotation(glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0}));  // facing +x
    ModelRenderer& mr = car.addComponent<ModelRenderer>();
    mr.model = "car";
    // Moves, builds and reads in one go, because the distance is counted from one build to the
    // next.
    auto rolledAt = [&](Vec3 pos) {
        car.setPosition(pos);
        s.build();
        return s.list.models.at(0).rolled;
    };
    EXPECT_FLOAT_EQ(rolledAt({0, 0, 20}), 0.0f) << "the first drawn frame starts the count";
    // Each step from the last position: forward counts, backward takes back, sideways and
    // up do not count, a teleport is not rolled.
    const struct {
        // The expected values are running totals. From 2.5, a step back of 1 leaves 1.5; the jump
        // from x = 1.5 to 60 adds nothing, but it does set the new starting point, so going on to
        // 61 adds 1.
        Vec3 to;
        float rolled;
        const char* what;
    } steps[] = {{{2, 0, 20}, 2, "forward"},
                 {{2.5f, 0, 20}, 2.5f, "forward again"},
                 {{1.5f, 0, 20}, 1.5f, "backward"},
                 {{1.5f, 1, 23}, 1.5f, "sideways and up"},
                 {{60, 0, 23}, 1.5f, "a jump past the step limit"},
                 {{61, 0, 23}, 2.5f, "forward from the new place"}};
    for (const auto& st : steps) EXPECT_NEAR(rolledAt(st.to), st.rolled, 1e-4) << st.what;

    mr.scale = {0.5f, 2, 0.5f};
    s.build();
    // The length of a matrix column is the scale along that axis, whichever way the car is turned.
    EXPECT_NEAR(glm::length(Vec3(s.list.models[0].model[0])), 0.5f, 1e-5);
    EXPECT_NEAR(glm::length(Vec3(s.list.models[0].model[1])), 2.0f, 1e-5);
    // Zero, negative and non-finite values count as 1, axis by axis: the valid 3 on y is kept.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        mr.scale = {bad, 3, bad};
        s.build();
        EXPECT_NEAR(glm::length(Vec3(s.list.models[0].model[0])), 1.0f, 1e-5) << bad;
        EXPECT_NEAR(glm::length(Vec3(s.list.models[0].model[1])), 3.0f, 1e-5) << bad;
    }
}

// Emits one text label from its GUI callback, to show that such labels reach the render list
// beside the canvas widgets.
class GuiLabel : public Behaviour {
public:
    void onGui() override { gui::label({10, 20, 200, 30}, "Score: 3"); }
};

TEST(RenderList, CarriesTheUiWidgetsAndLabelsInDrawOrder) {
    Scene s;
    UiSystem& ui = UiSystem::install(s.engine);
    ui.setScreenSize(640, 360);
    GameObject& canvas = s.engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& back = canvas.addChild("Back");
    back.addComponent<RectTransform>().sizeDelta = {400, 200};
    back.addComponent<Image>();
    GameObject& front = back.addChild("Front");
    front.addComponent<RectTransform>().sizeDelta = {100, 50};
    front.addComponent<Image>();
    s.engine.createObject("Hud").addComponent<GuiLabel>();
    // The label is produced while the engine runs, so a tick has to come before the build.
    s.engine.tick(0.02f);

    s.build();
    EXPECT_EQ(s.list.ui.width, 640);
    EXPECT_EQ(s.list.ui.height, 360);
    ASSERT_EQ(s.list.ui.widgets.size(), 2u);
    // A parent comes before its child, so the child is drawn over it.
    EXPECT_EQ(s.list.ui.widgets[0].object, &back);
    EXPECT_EQ(s.list.ui.widgets[1].object, &front);
    EXPECT_NEAR(s.list.ui.widgets[0].rect.width, 200, 1e-3) << "a 1280 x 720 layout at half size";
    ASSERT_EQ(s.list.ui.labels.size(), 1u);
    EXPECT_EQ(s.list.ui.labels[0].text, "Score: 3");

    // The same scene and the same list, now without UI data: the widgets and labels of the last
    // build must be cleared, not left behind.
    buildRenderList(s.engine, {640, 360, 2, false}, s.list);
    EXPECT_TRUE(s.list.ui.widgets.empty());
    EXPECT_TRUE(s.list.ui.labels.empty());
}

}  // namespace
}  // namespace jb
