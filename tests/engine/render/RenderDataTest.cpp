// Render data as scenes and game code use it: texture offsets by property and the scene-file
// field tables.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/PartMotion.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/serial/SceneFile.h"

namespace jb {
namespace {

// Shows that one setter serves two stores: an offset set for "_MainTex" is readable straight from
// the textureOffset field, while one set for another property is read back by name through
// textureOffsetOf. Setting the second leaves the first unchanged, and a name that was never set
// reads as zero rather than failing.
TEST(RenderData, TextureOffsetsByProperty) {
    ShapeRenderer r;
    r.setTextureOffset("_MainTex", {0, 0.75f});
    EXPECT_EQ(r.textureOffset, Vec2(0, 0.75f));
    r.setTextureOffset("SideArrowPng1", {1.5f, 0});
    EXPECT_EQ(r.textureOffsetOf("SideArrowPng1"), Vec2(1.5f, 0));
    EXPECT_EQ(r.textureOffsetOf("Unknown"), Vec2(0, 0));
    EXPECT_EQ(r.drawnTextureOffset(), Vec2(0, 0.75f));
    // Until this assignment the drawn offset was the "_MainTex" one, (0, 0.75). Changing
    // textureProperty alone switches it to (1.5, 0), with no offset set again.
    r.textureProperty = "SideArrowPng1";
    EXPECT_EQ(r.drawnTextureOffset(), Vec2(1.5f, 0)) << "the drawn offset follows the property";

    // One NaN component is enough to refuse the whole value: the old offset stays and a single
    // line is logged. The capture is created just before the bad call, so the count of one belongs
    // to that call.
    LogCapture log;
    r.setTextureOffset("_MainTex", {std::numeric_limits<float>::quiet_NaN(), 0});
    EXPECT_EQ(r.textureOffset, Vec2(0, 0.75f));
    EXPECT_EQ(log.lines().size(), 1u);

    // A copied renderer has to bring its named offsets along, not just the plain textureOffset
    // field.
    const ShapeRenderer copy(r);
    EXPECT_EQ(copy.textureOffsetOf("SideArrowPng1"), Vec2(1.5f, 0));
}

TEST(RenderData, SceneFilesSetEveryRenderType) {
    // The JSON names its components by type string, so the render types are registered before the
    // scene is loaded.
    registerRenderComponents();
    Engine engine;
    const char* json = R"({
      "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "fields": {
            "fieldOfView": 50, "farClip": 400, "depth": 3, "clearFlags": "DepthOnly",
            "layerCullDistances": [0,0,0,0,0,0,0,0,200,200,200,200]}},
          {"type": "MotionBlur", "enabled": false, "fields": {"amount": 0.4}}]},
        {"name": "Sun", "components": [{"type": "Light", "fields": {"kind": "Directional",
            "color": "#ffeecc", "intensity": 1.2}}]},
        {"name": "Box", "layer": 9, "components": [{"type": "ShapeRenderer", "fields": {
            "shape": "Capsule", "size": [1, 2, 1], "color": [1, 0, 0], "texture": "arrow",
            "castShadows": false}}]},
        {"name": "Fx", "components": [{"type": "ParticleEmitter", "fields": {"kind": "Blood",
            "burst": 30, "playOnEnable": false}},
          {"type": "LensFlare", "fields": {"brightness": 0.5}}]},
        {"name": "Leg", "components": [{"type": "PartMotion", "fields": {"motion": "Swing",
            "states": ["run", "speedrun"], "phase": 0.5}}]}
      ]})";
    SceneContent content;
    std::string error;
    // Stops the test on failure, because everything below indexes content.roots. Roots come in
    // file order: Cam is 0 and Leg is 4.
    ASSERT_TRUE(loadSceneJson(engine, json, content, error)) << error;
    ASSERT_EQ(content.roots.size(), 5u);
    const Camera* cam = content.roots[0]->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50);
    EXPECT_EQ(cam->clearFlags, CameraClear::DepthOnly);
    // The file's table has twelve entries: layers 0 to 7 are zero and layers 8 to 11 are 200.
    // Layer 12 has no entry, so it falls back to farClip, 400.
    EXPECT_EQ(cam->cullDistance(8), 200);
    EXPECT_EQ(cam->cullDistance(12), 400) << "entries the file leaves out use the far plane";
    const MotionBlur* blur = content.roots[0]->getComponent<MotionBlur>();
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->enabled());
    EXPECT_FLOAT_EQ(blur->amount, 0.4f);
    const Light* sun = content.roots[1]->getComponent<Light>();
    ASSERT_NE(sun, nullptr);
    // The red byte ff reads as 1.0, and 1.0 x the intensity 1.2 gives 1.2.
    EXPECT_NEAR(sun->radiance().x, 1.2f, 1e-5);
    const ShapeRenderer* box = content.roots[2]->getComponent<ShapeRenderer>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shape, PrimitiveShape::Capsule);
    EXPECT_EQ(box->texture, "arrow");
    EXPECT_FALSE(box->castShadows);
    const ParticleEmitter* fx = content.roots[3]->getComponent<ParticleEmitter>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->kind, ParticleKind::Blood);
    EXPECT_EQ(fx->burst, 30);
    const PartMotion* leg = content.roots[4]->getComponent<PartMotion>();
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->states.size(), 2u);

    // An enum value the field does not know fails the whole load instead of falling back to a
    // default, and the message names the field so that a scene author can find it.
    SceneContent bad;
    EXPECT_FALSE(loadSceneJson(engine,
                               R"({"objects": [{"components": [{"type": "ShapeRenderer",
                                   "fields": {"shape": "Torus"}}]}]})",
                               bad, error));
    EXPECT_NE(error.find("shape"), std::string::npos) << error;
}

}  // namespace
}  // namespace jb
