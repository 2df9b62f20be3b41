// Per-layer culling distances, camera order and the frustum test shared by the renderer and
// ShapeRenderer::isVisible.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"

namespace jb {
namespace {

// Checks what a camera draws, from the rule for one layer's distance up to the full test by mask,
// distance and frustum. The early tests read the distance table by itself; later ones place
// renderers around a camera at the origin looking along +z, build a view from it and ask for each
// renderer whether it is drawn. The last two cover the order in which cameras draw and the mapping
// from world to screen. No frame is rendered, so the answers come straight from the current
// component state.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CameraCulling, LayerDistanceResolution) {
    Camera cam;
    cam.farClip = 500;
    // Written straight to the field, past the setter that would refuse -5 and NaN, so the lookup
    // has to cope with such entries by itself.
    cam.layerCullDistances = std::vector<float>(32, 0.0f);
    cam.layerCullDistances[8] = 200;
    cam.layerCullDistances[9] = 800;    // beyond far: far wins
    cam.layerCullDistances[10] = -5;    // unusable: far
    cam.layerCullDistances[11] = kNaN;  // unusable: far
    cam.layerCullDistances[12] = kInf;
    struct Case {
        int layer;
        float expected;
    } cases[] = {{0, 500},  {8, 200},  {9, 500},  {10, 500}, {11, 500},
                 {12, 500}, {31, 500}, {-1, 500}, {32, 500}};
    for (const Case& c : cases) EXPECT_EQ(cam.cullDistance(c.layer), c.expected) << c.layer;

    cam.layerCullDistances = {0, 0, 30};  // a short array: missing entries mean far
    EXPECT_EQ(cam.cullDistance(2), 30);
    EXPECT_EQ(cam.cullDistance(20), 500);
}

TEST(CameraCulling, SetterRefusesBadTablesAndPadsShortOnes) {
    Camera cam;
    std::vector<float> table(32, 0.0f);
    table[8] = table[9] = table[10] = table[11] = 200;
    ASSERT_TRUE(cam.setLayerCullDistances(table));
    EXPECT_EQ(cam.cullDistance(8), 200);

    LogCapture log;
    std::vector<float> bad = table;
    bad[3] = kNaN;
    EXPECT_FALSE(cam.setLayerCullDistances(bad));
    EXPECT_FALSE(cam.setLayerCullDistances(std::vector<float>(33, 1.0f)));
    bad[3] = -1;
    EXPECT_FALSE(cam.setLayerCullDistances(bad));
    // One line for each of the three refusals: the NaN, the 33 entries and the negative distance.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(cam.layerCullDistances, table) << "a refused table changes nothing";

    // A new table replaces the old one whole. Layer 0 gets 5 and the padding puts layer 8, which
    // was 200, back to the far distance.
    ASSERT_TRUE(cam.setLayerCullDistances({5}));
    EXPECT_EQ(cam.layerCullDistances.size(), 32u);
    EXPECT_EQ(cam.cullDistance(0), 5);
    EXPECT_EQ(cam.cullDistance(8), cam.effectiveFar());
}

// Member order matters here: the engine must exist before the camera object is created in it, and
// that object before the camera is added.
struct World {
    Engine engine;
    GameObject& camObj = engine.createObject("Cam");
    Camera& cam = camObj.addComponent<Camera>();

    ShapeRenderer& place(const char* name, Vec3 pos, int layer = 0) {
        GameObject& o = engine.createObject(name);
        o.setPosition(pos);
        o.setLayer(layer);
        return o.addComponent<ShapeRenderer>();
    }
};

TEST(CameraCulling, DrawsByLayerDistanceMaskAndFrustum) {
    World w;
    std::vector<float> table(32, 0.0f);
    table[8] = 200;
    // A zero entry means no limit of its own, so at the same distance of 250 the layer 8 prop is
    // culled by its 200 and the layer 0 one is still drawn.
    w.cam.setLayerCullDistances(table);
    ShapeRenderer& nearProp = w.place("near8", {0, 0, 150}, 8);
    ShapeRenderer& farProp = w.place("far8", {0, 0, 250}, 8);
    ShapeRenderer& farGround = w.place("far0", {0, 0, 250}, 0);
    ShapeRenderer& behind = w.place("behind", {0, 0, -10});
    ShapeRenderer& aside = w.place("aside", {100, 0, 10});
    ShapeRenderer& beyondFar = w.place("beyondFar", {0, 0, 1200});

    const CameraView view = makeCameraView(w.cam, 16.0f / 9.0f);
    EXPECT_TRUE(cameraDraws(w.cam, view, nearProp));
    EXPECT_FALSE(cameraDraws(w.cam, view, farProp));
    EXPECT_TRUE(cameraDraws(w.cam, view, farGround));
    EXPECT_FALSE(cameraDraws(w.cam, view, behind));
    EXPECT_FALSE(cameraDraws(w.cam, view, aside));
    EXPECT_FALSE(cameraDraws(w.cam, view, beyondFar));
    // The scale halves the layer distance to 100, which is short of the prop at 150.
    EXPECT_FALSE(cameraDraws(w.cam, view, nearProp, 0.5f)) << "quality draw distance scales it";

    // The view is not rebuilt after this change, so the mask has to be read from the camera at the
    // time of the test.
    w.cam.cullingMask = ~(1 << 8);
    EXPECT_FALSE(cameraDraws(w.cam, view, nearProp));
    EXPECT_TRUE(cameraDraws(w.cam, view, farGround));
}

// With 60 degrees as the vertical angle, the half width at 10 m is 10 x 0.577 x 16/9, about 10.3,
// and a centre at x 20 lies about 6.8 outside the slanted side plane. The wide box has a bounding
// radius of about 10.0 and reaches in; the unit one has about 0.87 and does not.
TEST(CameraCulling, BoundingSphereKeepsLargeObjectsAtTheEdge) {
    World w;
    // Just outside the right edge of a 60 degree, 16:9 view at 10 m, but 20 m wide.
    ShapeRenderer& wide = w.place("wide", {20, 0, 10});
    wide.size = {20, 1, 1};
    ShapeRenderer& small = w.place("small", {20, 0, 10});
    const CameraView view = makeCameraView(w.cam, 16.0f / 9.0f);
    EXPECT_TRUE(cameraDraws(w.cam, view, wide));
    EXPECT_FALSE(cameraDraws(w.cam, view, small));
}

// Each cause of hiding is undone before the next is tried, so a failure points at one rule. An
// inactive camera object and a disabled camera component are separate cases.
TEST(CameraCulling, VisibilityFollowsRunningCamerasAndFlags) {
    World w;
    ShapeRenderer& r = w.place("r", {0, 0, 20});
    EXPECT_TRUE(r.isVisible());
    r.visible = false;
    EXPECT_FALSE(r.isVisible());
    r.visible = true;
    r.size = {0, 1, 1};
    EXPECT_FALSE(r.isVisible()) << "a zero-size primitive draws nothing";
    r.size = {1, 1, 1};
    w.camObj.setActive(false);
    EXPECT_FALSE(r.isVisible());
    w.camObj.setActive(true);
    w.cam.setEnabled(false);
    EXPECT_FALSE(r.isVisible());
    w.cam.setEnabled(true);
    // A second camera looking the other way sees what the first does not.
    ShapeRenderer& back = w.place("back", {0, 0, -20});
    EXPECT_FALSE(back.isVisible());
    GameObject& rear = w.engine.createObject("Rear");
    rear.setEulerAngles({0, 180, 0});
    rear.addComponent<Camera>();
    EXPECT_TRUE(back.isVisible());
}

// Lower depths draw first: -1, 0, then the two at 2, where the tie is settled by place in the
// hierarchy, A before C.
TEST(CameraCulling, DrawingCamerasByDepthThenHierarchy) {
    Engine engine;
    auto& a = engine.createObject("A").addComponent<Camera>();
    auto& b = engine.createObject("B").addComponent<Camera>();
    auto& c = engine.createObject("C").addComponent<Camera>();
    auto& d = engine.createObject("D").addComponent<Camera>();
    a.depth = 2;
    b.depth = -1;
    c.depth = 2;
    d.depth = 0;
    EXPECT_EQ(drawingCameras(engine), (std::vector<Camera*>{&b, &d, &a, &c}));
    d.gameObject().setActive(false);
    EXPECT_EQ(drawingCameras(engine), (std::vector<Camera*>{&b, &a, &c}));
}

// The world has +z ahead with +x right and +y up, while OpenGL view space looks down -z, so the
// view matrix has to flip z without mirroring the screen. The checks on x, y and depth would each
// catch a wrong sign.
TEST(CameraCulling, ViewMatrixMapsWorldAxesToOpenGl) {
    Engine engine;
    GameObject& o = engine.createObject("Cam");
    o.setPosition({0, 2, -10});
    Camera& cam = o.addComponent<Camera>();
    const CameraView v = makeCameraView(cam, 2.0f);
    auto clip = [&](Vec3 p) {
        const glm::vec4 c = v.projection * v.view * glm::vec4(p, 1);
        // Dividing by w turns clip coordinates into normalized ones, where OpenGL keeps visible
        // points between -1 and 1 on each axis.
        return glm::vec3(c) / c.w;
    };
    const glm::vec3 ahead = clip({0, 2, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(clip({1, 2, 0}).x, 0) << "world +x is screen right";
    EXPECT_GT(clip({0, 3, 0}).y, 0) << "world +y is screen up";
    EXPECT_LT(clip({0, 2, 0}).z, clip({0, 2, 50}).z) << "farther is deeper";

    Vec2 s;
    float depth = 0;
    // Screen positions run from 0 to 1, so a point straight ahead lands at 0.5, 0.5. The depth is
    // the distance in world units, from z -10 to 0, not the normalized depth above.
    ASSERT_TRUE(v.project({0, 2, 0}, s, depth));
    EXPECT_NEAR(s.x, 0.5f, 1e-5);
    EXPECT_NEAR(s.y, 0.5f, 1e-5);
    EXPECT_NEAR(depth, 10, 1e-4);
    EXPECT_FALSE(v.project({0, 2, -20}, s, depth));
}

}  // namespace
}  // namespace jb
