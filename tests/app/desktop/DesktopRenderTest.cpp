// The desktop app drawing real frames in a hidden window (under a virtual X server in CI):
// scene colours where objects are, the HUD and labels where the layout puts them, per-layer
// culling, quality levels, input through SDL events, and the game's own scenes.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

namespace jb::desktop {
namespace {

// The window size of the tests, half of the 1280 x 720 layout on each axis, so a canvas size
// halves into pixels: a 400 x 120 panel covers 200 x 60. Several tests read fixed pixels or strips
// that hold for this size alone.
constexpr int kW = 640, kH = 360;

// The environment variable wins over the macro of the same name, which is the path compiled in, so
// a built binary can run against a source tree elsewhere. Only an unset variable falls back; one
// set to nothing gives "/content".
std::string contentDir() {
    const char* src = std::getenv("JB_SOURCE_DIR");
    return std::string(src ? src : JB_SOURCE_DIR) + "/content";
}

// Channels from 0 to 255, kept as signed ints so that sums such as 2 * box.g or ground.g - 40
// neither wrap nor overflow a byte.
struct Rgb {
    int r, g, b;
};
// Red is in the top byte, then green, then blue; the lowest byte is dropped. 0xFF800000 gives
// {255, 128, 0}. Row 0 is the top of the picture.
Rgb rgb(const Picture& p, int x, int y) {
    const std::uint32_t v = p.at(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255),
            static_cast<int>((v >> 8) & 255)};
}

/// Opens a host on an engine, or explains why it cannot.
bool openHost(DesktopHost& host, std::string& why, int width = kW, int height = kH) {
    // With neither an X nor a Wayland display, SDL is pointed at its offscreen driver. The last
    // argument 0 keeps a driver that the environment already names. This has to come before the
    // window opens, because SDL reads the variable when its video starts.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The default controls, whatever the user running the tests has rebound.
    setenv("XDG_CONFIG_HOME", ::testing::TempDir().c_str(), 1);
    // Without vsync a frame does not wait for the display. Game time does not depend on this: the
    // tests pass each frame its own step, mostly 1/60 s.
    WindowDesc wd;
    wd.width = width;
    wd.height = height;
    wd.hidden = true;
    wd.vsync = false;
    return host.open(wd, why);
}

class LabelMaker : public Behaviour {
public:
    void onGui() override {
        // On the 640 x 360 window this rectangle is the bottom 40 rows, 320 to 359, the strip
        // where the test counts yellow pixels. Move one and the other must follow.
        gui::label({0, 320, 640, 40}, "12.5 ms (80 fps)", {.fontSize = 36, .color = {1, 1, 0, 1}});
    }
};

class DesktopRender : public ::testing::Test {
protected:
    // Declared before the host, so it is destroyed after it: the host is built on a reference to
    // this engine and must not outlive it.
    Engine engine;
    std::unique_ptr<DesktopHost> host;
    // Neither pointer owns anything; both refer to what the engine created in SetUp. They stay
    // null when SetUp skips, which is harmless because the test body then does not run.
    GameObject* camObj = nullptr;
    Camera* cam = nullptr;

    void SetUp() override {
        host = std::make_unique<DesktopHost>(engine, contentDir());
        std::string why;
        // A skip in SetUp also leaves this function at once, so nothing below runs without an open
        // host.
        if (!openHost(*host, why)) GTEST_SKIP() << "no display or offscreen driver: " << why;
        camObj = &engine.createObject("Camera");
        // The camera stands at negative z and looks towards positive z, so the side of an object
        // that it sees is the one with the smaller z.
        camObj->setPosition({0, 3, -8});
        camObj->lookAt({0, 0.5f, 0});
        cam = &camObj->addComponent<Camera>();
        cam->clearColor = {0.5f, 0.7f, 0.95f, 1};
        place("Ground", PrimitiveShape::Plane, {0, 0, 0}, {60, 1, 60}, {0.2f, 0.6f, 0.2f, 1});
    }

    // The position is the centre of the shape: a box 1.5 high has to be placed at y 0.75 to stand
    // on the ground at y 0. The layer matters only to the culling test.
    ShapeRenderer& place(const char* name, PrimitiveShape shape, Vec3 pos, Vec3 size, Color c,
                         int layer = 0) {
        GameObject& o = engine.createObject(name);
        o.setPosition(pos);
        o.setLayer(layer);
        auto& r = o.addComponent<ShapeRenderer>();
        r.shape = shape;
        r.size = size;
        r.color = c;
        return r;
    }

    // Events are pumped before each frame, so an SDL event pushed by a test takes effect in the
    // first frame that follows. The game advances n / 60 s, which is 0.05 s for the default three
    // frames.
    Picture frames(int n = 3) {
        for (int i = 0; i < n; ++i) {
            host->pumpEvents();
            // The request must precede the frame it is meant for, and only the last one is
            // captured, so the picture shows the state after all n steps.
            if (i == n - 1) host->requestCapture();
            host->frame(1.0f / 60);
        }
        return host->capture();
    }

    /// The pixel where a world point shows through the camera.
    Rgb seen(const Picture& p, Vec3 world) {
        // The view is built with the window's own aspect ratio; another ratio would move the
        // projected point sideways from where the frame drew it.
        const CameraView v = makeCameraView(*cam, static_cast<float>(kW) / kH);
        Vec2 s;
        float depth;
        EXPECT_TRUE(v.project(world, s, depth));
        // Projected coordinates run from 0 to 1 with y counted from the bottom, while picture rows
        // count from the top, hence the flip: s.y = 0.75 gives row 90 of 360. The pixel shows
        // whatever is nearest on that line, so callers pass a point on a visible surface.
        return rgb(p, static_cast<int>(s.x * kW), static_cast<int>((1 - s.y) * kH));
    }
};

TEST_F(DesktopRender, SceneAndHudColoursWhereExpected) {
    place("RedBox", PrimitiveShape::Box, {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    place("BlueBall", PrimitiveShape::Sphere, {-3, 0.75f, 0}, {1.5f, 1.5f, 1.5f},
          {0.1f, 0.2f, 0.9f, 1});
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& panel = canvas.addChild("Panel");
    auto& rt = panel.addComponent<RectTransform>();
    // With anchors and pivot all at {0, 0}, the panel's top-left corner sits on the canvas's
    // top-left corner, and sizeDelta alone is its size.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.sizeDelta = {400, 120};
    panel.addComponent<Image>().color = {0.05f, 0.05f, 0.05f, 1};
    GameObject& label = panel.addChild("Score");
    auto& text = label.addComponent<Text>();
    text.text = "HUD 42";
    text.fontSize = 60;
    text.color = {1, 1, 1, 1};
    text.alignment = TextAnchor::MiddleCenter;
    engine.createObject("Fps").addComponent<LabelMaker>();

    const Picture p = frames();
    // Pictures are written only when this variable names a directory; the checks below do not
    // depend on it.
    if (const char* dir = std::getenv("JB_TEST_PICTURES"))
        host->saveCapture(std::string(dir) + "/scene_and_hud.png");
    ASSERT_EQ(p.width, kW);
    ASSERT_EQ(p.height, kH);

    // Every fourth pixel in both directions is sampled, and the shift drops the same low byte that
    // rgb() ignores, so only visible colours are told apart. A frame with nothing but the clear
    // colour would give one entry.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4) colours.insert(p.at(x, y) >> 8);
    EXPECT_GT(colours.size(), 50u) << "not a blank picture";

    // This point is on the front face, 0.75 nearer than the box's centre. The check compares
    // channels with each other, not with fixed values, because lighting changes how bright the
    // face is but leaves red well ahead of the others.
    const Rgb box = seen(p, {0, 0.75f, -0.75f});
    EXPECT_GT(box.r, 2 * box.g) << "the red box is red";
    EXPECT_GT(box.r, 2 * box.b);
    const Rgb ball = seen(p, {-3, 0.75f, 0});
    EXPECT_GT(ball.b, 2 * ball.r) << "the blue ball is blue";
    const Rgb ground = seen(p, {2.5f, 0, -3});
    EXPECT_GT(ground.g, ground.r) << "the ground is green";
    EXPECT_GT(ground.g, ground.b);
    // A fixed pixel in the upper right, clear of the objects and the panel. The clear colour's
    // blue is 0.95 * 255, about 242, so 180 leaves a wide margin.
    const Rgb sky = rgb(p, 500, 60);
    EXPECT_GT(sky.b, 180) << "sky in the clear colour";

    // The panel covers 200 x 60 pixels at the top-left (a 1280 x 720 layout on a 640 x 360
    // screen); its text is white on near black.
    int white = 0, dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgb c = rgb(p, x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
            // The panel's 0.05 grey comes to about 13 of 255, below the limit of 30. Pixels on
            // glyph edges blend between the two colours and may count as neither.
            if (c.r < 30 && c.g < 30 && c.b < 30) ++dark;
        }
    EXPECT_GT(white, 30) << "HUD text drawn inside its panel";
    EXPECT_GT(dark, 500) << "HUD panel drawn";
    // Well to the right of the panel, whose edge is at x 200, but still within its rows.
    const Rgb outside = rgb(p, 400, 50);
    EXPECT_FALSE(outside.r < 30 && outside.g < 30 && outside.b < 30)
        << "panel stays in its rectangle";

    // The immediate-mode label's yellow text is in its strip at the bottom.
    int yellow = 0;
    for (int y = 320; y < 360; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = rgb(p, x, y);
            if (c.r > 200 && c.g > 200 && c.b < 80) ++yellow;
        }
    EXPECT_GT(yellow, 40) << "label drawn";
}

// A text's outline draws around its glyphs: white text on a white panel shows only through
// its outline, and the same text without one leaves the panel white.
TEST_F(DesktopRender, TextOutlineDrawsAroundTheGlyphs) {
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    const Color outline{0.1f, 0.2f, 0.9f, 1};
    // The corner serves as both anchors and pivot, so {0, 0} hangs a panel at the top left and {1,
    // 0} at the top right. Each is 280 pixels wide on the 640 pixel screen, which leaves 80 free
    // between them.
    auto panel = [&](const char* name, Vec2 corner, Color outlineColor) {
        GameObject& o = canvas.addChild(name);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = corner;
        rt.sizeDelta = {560, 200};
        o.addComponent<Image>().color = {1, 1, 1, 1};
        auto& text = o.addChild("Label").addComponent<Text>();
        text.text = "READ ME";
        text.fontSize = 60;
        text.color = {1, 1, 1, 1};
        text.outlineColor = outlineColor;
        text.alignment = TextAnchor::MiddleCenter;
    };
    panel("Outlined", {0, 0}, outline);
    // An outline colour with zero alpha stands for no outline.
    panel("Plain", {1, 0}, {0, 0, 0, 0});

    const Picture p = frames();
    if (const char* dir = std::getenv("JB_TEST_PICTURES"))
        host->saveCapture(std::string(dir) + "/text_outline.png");
    // Each panel covers 280 x 100 pixels in its top corner.
    struct Count {
        // The bounds start inverted, so the first matching pixel sets both. With no match, maxX -
        // minX stays at -641 and the width check below fails instead of passing by chance.
        int outline = 0, white = 0, minX = kW, maxX = -1;
    };
    auto count = [&](int x0) {
        Count n;
        for (int y = 0; y < 100; ++y)
            for (int x = x0; x < x0 + 280; ++x) {
                const Rgb c = rgb(p, x, y);
                // The outline colour is about (26, 51, 230) in bytes. The limits accept it and
                // slightly blended pixels, but not the white of the panel and glyphs.
                if (c.r < 60 && c.g < 80 && c.b > 180) {
                    ++n.outline;
                    n.minX = std::min(n.minX, x);
                    n.maxX = std::max(n.maxX, x);
                }
                if (c.r > 240 && c.g > 240 && c.b > 240) ++n.white;
            }
        return n;
    };
    // The second panel begins at x 360. The bounds are screen columns, not columns of a panel, so
    // only the first panel, which begins at 0, can be compared with 20 and 260 directly.
    const Count outlined = count(0), plain = count(kW - 280);
    EXPECT_GT(outlined.outline, 150) << "the outline draws in its colour";
    EXPECT_GT(outlined.white, 280 * 100 / 2) << "on the white panel";
    // Around the text in the middle of the panel, not over the whole panel.
    EXPECT_GT(outlined.minX, 20);
    EXPECT_LT(outlined.maxX, 260);
    EXPECT_GT(outlined.maxX - outlined.minX, 100) << "along the whole line";
    EXPECT_EQ(plain.outline, 0) << "no outline without an outline colour";
    EXPECT_GT(plain.white, 280 * 100 * 9 / 10) << "white text on white";
}

TEST_F(DesktopRender, SkinnedModelDeformsWhereTheBoneMoves) {
    // The dinosaur side on, 10 m from the camera: the bite clip opens the jaw, which changes
    // the pixels around the snout and leaves the hind legs (no bite motion) as they were.
    camObj->setPosition({-10, 2.5f, 0});
    camObj->lookAt({0, 2.2f, 0});
    // The two states let the test switch from a resting pose to the bite. The bite lasts 0.5 s,
    // and the 0.125 s step used below is a quarter of it.
    animControllerLibrary(engine).addFromText("biter", R"({"layers": [{"name": "Base",
        "defaultState": "idle", "states": [{"name": "idle", "length": 2, "loop": true},
        {"name": "bite 0", "length": 0.5, "loop": true}]}]})");
    GameObject& dino = engine.createObject("Dino");
    Animator& anim = dino.addComponent<Animator>();
    anim.setController("biter");
    anim.speed = 0;  // held poses
    dino.addComponent<ModelRenderer>().model = "dinosaur";
    const Picture rest = frames();
    EXPECT_EQ(host->stats().modelsDrawn, 1);
    EXPECT_EQ(host->stats().modelsMissing, 0);
    EXPECT_EQ(host->stats().drawCalls, 3) << "ground, then one per material of the model";
    // The state is chosen while the speed is still 0. The speed is then 1 for exactly one frame,
    // which advances the clip by 0.125 s, and goes back to 0 so that the three frames of the next
    // capture do not carry it 0.05 s further.
    anim.play("bite 0");
    anim.speed = 1;
    host->pumpEvents();
    host->frame(0.125f);  // the first bite at its widest
    anim.speed = 0;
    const Picture bite = frames();
    const CameraView v = makeCameraView(*cam, static_cast<float>(kW) / kH);
    // Counts the pixels that differ between the two pictures in a square around a world point,
    // where half is half the square's side in world units.
    auto changed = [&](Vec3 centre, float half) {
        Vec2 s;
        float depth;
        EXPECT_TRUE(v.project(centre, s, depth));
        const int cx = static_cast<int>(s.x * kW), cy = static_cast<int>((1 - s.y) * kH);
        // At a given depth the screen's height spans 2 * depth * tanHalfFovY world units, so this
        // turns a length into pixels. With depth 10 and a tangent of 0.5, 10 units fill 360 rows
        // and a half side of 0.5 becomes 18 pixels.
        const int r = static_cast<int>(half * kH / (2 * depth * v.tanHalfFovY));
        int n = 0;
        // The square is clipped to the picture, so a point near an edge reads no pixel outside it.
        for (int y = std::max(0, cy - r); y < std::min(kH, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(kW, cx + r); ++x)
                n += rest.at(x, y) != bite.at(x, y);
        return n;
    };
    EXPECT_GT(changed({0, 3.0f, 2.7f}, 0.5f), 100) << "the jaw opened";
    // An exact zero is asked for: camera, light and ground are the same in both captures, so any
    // difference here would mean that the bite moves the legs too.
    EXPECT_EQ(changed({0, 0.6f, -0.1f}, 0.35f), 0) << "the legs stayed";
    EXPECT_TRUE(host->stats().drawCalls > 0);
}

TEST_F(DesktopRender, ModelStandsInForItsPartsOrFallsBackToThem) {
    // The model that cannot load is expected here, so its messages are kept off the test output.
    // The setting is global and is put back at the end; the checks between are EXPECT, not ASSERT,
    // so a failed one still reaches that line.
    log::setStderrEnabled(false);
    GameObject& creature = engine.createObject("Creature");
    auto& mr = creature.addComponent<ModelRenderer>();
    mr.model = "no-such-model";
    // The part is a child of the object with the model. That link is what lets the model replace
    // it when drawn, and what brings it back when the model cannot load.
    GameObject& part = engine.createObject("Part", &creature);
    part.setLocalPosition({0, 1, 0});
    auto& r = part.addComponent<ShapeRenderer>();
    r.color = {1, 0, 0, 1};
    Picture p = frames();
    EXPECT_EQ(host->stats().modelsMissing, 1);
    EXPECT_GT(seen(p, {0, 1, 0}).r, 150) << "a model that cannot load leaves its parts drawn";
    // The name is changed on the live component, so the next frames must pick up the new model
    // without the object being made again.
    mr.model = "dinosaur";
    p = frames();
    EXPECT_EQ(host->stats().modelsDrawn, 1);
    EXPECT_LT(seen(p, {0, 1, 0}).r, 150) << "the model hides the red part";
    log::setStderrEnabled(true);
}

// Each effect, and each kind of ground mark, changes the pixels around where it is and draws
// with no GL error; they all go in one draw per kind of blending, whatever their shapes.
TEST_F(DesktopRender, EveryWorldEffectDrawsWithoutAGlError) {
    // Opened before the effects are installed, so it also collects messages from setting them up
    // and from the baseline frames. The lines are examined once, after all the cases.
    LogCapture log;
    WorldEffects& fx = WorldEffects::install(engine);
    // The baseline for every case. The camera and the ground must stay as they are from here on,
    // or the pixel differences would not come from the effect.
    const Picture plain = frames(2);
    // The name labels failures and becomes part of the picture's file name. The seconds are the
    // age at which the effect is looked at, chosen per case; the ground marks are looked at
    // without any ageing.
    struct Case {
        const char* name;
        std::function<void()> make;
        float seconds;
    };
    const Case cases[] = {
        {"fire cone",
         [&] {
             fx.spawn(EffectKind::FireCone, {-2, 1, 0}, {1, 0, 0});
         },
         0.2f},
        {"blood",
         [&] {
             fx.spawn(EffectKind::Blood, {0, 1, 0}, {1, 0, 0});
         },
         0.1f},
        {"explosion",
         [&] {
             fx.spawn(EffectKind::Explosion, {0, 0, 0});
         },
         0.3f},
        {"smoke",
         [&] {
             fx.spawn(EffectKind::Smoke, {0, 0.5f, 0});
         },
         0.5f},
        {"sparks",
         [&] {
             fx.spawn(EffectKind::Sparks, {0, 1, 0}, {1, 0, 0});
         },
         0.05f},
        {"splash",
         [&] {
             fx.spawn(EffectKind::Splash, {0, 0, 0});
         },
         0.2f},
        {"dust",
         [&] {
             fx.spawn(EffectKind::Dust, {0, 0, 0}, {1, 0, 0}, 2);
         },
         0.2f},
        {"scorch mark",
         [&] {
             fx.addDecal(DecalKind::Scorch, {0, 0, 0}, 4, 10);
         },
         0},
        {"blood mark",
         [&] {
             fx.addDecal(DecalKind::Blood, {0, 0, 0}, 4, 10);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that each picture and each count in the
        // statistics belongs to one effect alone.
        fx.clear();
        c.make();
        fx.simulate(c.seconds);
        // Decided by the decals that exist after the simulation, not by the case's name, so an
        // effect that leaves a mark on the ground is checked as a mark.
        const bool marks = !fx.decals().empty();
        const Picture p = frames(1);
        // One pixel in four is sampled, so 30 changed samples stand for roughly 120 pixels on the
        // screen.
        int changed = 0;
        for (int y = 0; y < kH; y += 2)
            for (int x = 0; x < kW; x += 2)
                if (p.at(x, y) != plain.at(x, y)) ++changed;
        EXPECT_GT(changed, 30) << "pixels changed where the effect is";
        if (marks) {
            EXPECT_GE(host->stats().decals, 1);
            // The mark's centre darkens the green ground.
            const Rgb under = seen(p, {0, 0, 0}), ground = seen(plain, {0, 0, 0});
            EXPECT_LT(under.g, ground.g - 40);
        } else {
            EXPECT_GT(host->stats().particles, 0);
            // The limit does not grow with the number of particles, so drawing them one by one
            // would fail here.
            EXPECT_LE(host->stats().drawCalls, 2 + 2) << "ground and effects in a few draws";
        }
        if (const char* dir = std::getenv("JB_TEST_PICTURES")) {
            std::string name = c.name;
            // Spaces become dashes in the file name: "fire cone" is saved as effect-fire-cone.png.
            std::replace(name.begin(), name.end(), ' ', '-');
            host->saveCapture(std::string(dir) + "/effect-" + name + ".png");
        }
    }
    for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(DesktopRender, ModelsThatComeLaterDrawTheirPartsUntilTheyArrive) {
    // The browser's model pack arrives after the first frames: meanwhile the parts draw,
    // quietly, and the first frame after the arrival draws the model.
    host->waitForModels();
    GameObject& creature = engine.createObject("Creature");
    creature.addComponent<ModelRenderer>().model = "dinosaur";
    GameObject& part = engine.createObject("Part", &creature);
    part.setLocalPosition({0, 1, 0});
    part.addComponent<ShapeRenderer>().color = {1, 0, 0, 1};
    Picture p = frames();
    EXPECT_EQ(host->stats().modelsDrawn, 0);
    // A model still on its way counts as missing, just as one that cannot load does.
    EXPECT_EQ(host->stats().modelsMissing, 1);
    EXPECT_GT(seen(p, {0, 1, 0}).r, 150) << "the part stands in while the model is on its way";
    // A single frame follows, so the model has to be drawn in the very first one after the
    // arrival.
    host->modelsArrived();
    p = frames(1);
    EXPECT_EQ(host->stats().modelsDrawn, 1);
    EXPECT_EQ(host->stats().modelsMissing, 0);
    EXPECT_LT(seen(p, {0, 1, 0}).r, 150) << "the model hides the red part";
}

TEST_F(DesktopRender, HeldPoseShowsTheClipAtItsTimeInsideTheModelsScreenBox) {
    // The browser test's look at skinning: the bite clip held at its widest against its start
    // changes pixels, all of them inside the model's screen box (around the parts it stands in
    // for, here one box of the model's size); released, the animator's own pose (the start,
    // speed 0) draws again, pixel for pixel.
    camObj->setPosition({-10, 2.5f, 0});
    camObj->lookAt({0, 2.2f, 0});
    // The bite is the only state and so the default one. With speed 0 the animator stays at its
    // start, which gives the reference picture.
    animControllerLibrary(engine).addFromText("held", R"({"layers": [{"name": "Base",
        "defaultState": "bite 0", "states": [{"name": "bite 0", "length": 0.5, "loop": true}]}]})");
    GameObject& dino = engine.createObject("Dino");
    Animator& anim = dino.addComponent<Animator>();
    anim.setController("held");
    anim.speed = 0;
    dino.addComponent<ModelRenderer>().model = "dinosaur";
    // The body the model stands in for, as a creature's parts: its box bounds the model's.
    GameObject& body = engine.createObject("Body", &dino);
    // The box is centred here with size {2.5, 4.2, 8}, so relative to the dinosaur it spans y from
    // 0 to 4.2 and z from -5.05 to 2.95. If it were smaller than the model, the check that nothing
    // changes outside would fail.
    body.setLocalPosition({0, 2.1f, -1.05f});
    auto& shape = body.addComponent<ShapeRenderer>();
    shape.shape = PrimitiveShape::Box;
    shape.size = {2.5f, 4.2f, 8};
    const Picture start = frames();
    // Holds the clip at 0.125 s, whatever the animator says; the negative time below releases it
    // again. One frame is enough for each change to show.
    host->holdModelPoses(0.125f);
    const Picture wide = frames(1);
    host->holdModelPoses(-1);
    const Picture back = frames(1);
    const auto boxes = host->modelScreenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const auto& b = boxes.front();
    int inside = 0, outside = 0, returned = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Counted before the line that skips pixels unchanged by the held pose, because the
            // comparison after the release has to cover the whole picture.
            returned += start.at(x, y) != back.at(x, y);
            if (start.at(x, y) == wide.at(x, y)) continue;
            // The boxes are fractions of the screen: left, top, width and height. The pixel's
            // centre is therefore scaled the same way: column 0 becomes 0.5 / 640.
            const float fx = (x + 0.5f) / kW, fy = (y + 0.5f) / kH;
            const bool in = fx >= b[0] && fx <= b[0] + b[2] && fy >= b[1] && fy <= b[1] + b[3];
            // The conditional picks one of the two counters, and that variable itself is
            // incremented.
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 100) << "the held pose opened the jaw";
    EXPECT_EQ(outside, 0) << "nothing changed outside the model's box";
    EXPECT_EQ(returned, 0) << "released, the animator's pose is back";
}

TEST_F(DesktopRender, PerLayerCullingDistanceHidesFarLayers) {
    // Far beyond the wall at 250, so that the far plane cannot hide it and the layer's distance is
    // the only thing that changes between the two captures.
    cam->farClip = 1000;
    // The wall is 2 thick around z 250, so its near face is at 249, the point read below. It is on
    // layer 8, the index set in the table.
    place("FarWall", PrimitiveShape::Box, {0, 20, 250}, {80, 40, 2}, {1, 0, 1, 1}, 8);
    camObj->setPosition({0, 20, 0});
    // The identity rotation looks along positive z, straight at the wall.
    camObj->setRotation(Quat{1, 0, 0, 0});
    Device* dev = engine.extension<Device>();
    ASSERT_NE(dev, nullptr);
    dev->setQualityLevel(2);

    Picture p = frames();
    Rgb c = seen(p, {0, 20, 249});
    EXPECT_TRUE(c.r > 150 && c.b > 150 && c.g < 100) << "layer 8 drawn to the far plane by default";

    // One entry for each of the 32 layers, and only layer 8 gets a distance. The wall's near face
    // at 249 is past 200, so the whole wall should go.
    std::vector<float> table(32, 0.0f);
    table[8] = 200;
    ASSERT_TRUE(cam->setLayerCullDistances(table));
    p = frames();
    c = seen(p, {0, 20, 249});
    EXPECT_FALSE(c.r > 150 && c.b > 150 && c.g < 100) << "beyond its layer's 200 units";
}

TEST_F(DesktopRender, QualityLevelsDrawDifferently) {
    place("Tower", PrimitiveShape::Box, {1, 2, 2}, {1.5f, 4, 1.5f}, {0.8f, 0.8f, 0.8f, 1});
    Device* dev = engine.extension<Device>();
    ASSERT_NE(dev, nullptr);
    dev->setQualityLevel(0);
    const Picture low = frames();
    dev->setQualityLevel(2);
    const Picture high = frames();
    int darker = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb a = rgb(low, x, y), b = rgb(high, x, y);
            // Only pixels darker at the high level count, by more than 30 levels of green, so
            // small shading differences and brighter pixels are left out. Shadows on the green
            // ground show best in that channel.
            if (b.g + 30 < a.g) ++darker;
        }
    EXPECT_GT(darker, 200) << "the high level casts shadows the low level does not";
}

TEST_F(DesktopRender, MouseAndKeysReachTheGameThroughSdl) {
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& btn = canvas.addChild("Play");
    auto& rt = btn.addComponent<RectTransform>();
    // Halved on this window, the button covers 150 x 60 pixels around the middle, so a press at
    // the centre hits it and one at (5, 5) misses.
    rt.sizeDelta = {300, 120};  // centred
    btn.addComponent<Image>().color = {0.2f, 0.7f, 0.3f, 1};
    int clicks = 0;
    btn.addComponent<Button>().clicked.add([&] { ++clicks; });
    Input* input = engine.extension<Input>();
    ASSERT_NE(input, nullptr);
    // One frame is drawn before any input, so the first press meets a canvas that has already been
    // through a frame.
    frames(1);

    // Motion and button data share a union inside SDL_Event, so only the member that matches the
    // type is filled. SDL copies the event into its queue, so the local may go out of scope at
    // once.
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    };
    // Press and release go into separate frames, so the touch can be observed while it is held.
    // The click is counted only after the release.
    push(SDL_MOUSEBUTTONDOWN, kW / 2, kH / 2);
    frames(1);
    ASSERT_EQ(input->touchCount(), 1) << "the mouse is one touch";
    EXPECT_NEAR(input->touch(0).position.y, kH / 2.0f, 1) << "y counted from the bottom";
    push(SDL_MOUSEBUTTONUP, kW / 2, kH / 2);
    frames(1);
    EXPECT_EQ(clicks, 1);

    push(SDL_MOUSEBUTTONDOWN, 5, 5);  // off the button: no click
    push(SDL_MOUSEBUTTONUP, 5, 5);
    frames(2);
    EXPECT_EQ(clicks, 1);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    frames(1);
    EXPECT_TRUE(input->keyboardHeld(Key::Space));
    EXPECT_TRUE(input->action(ControlAction::Fire)) << "Space is bound to fire";
    // Only the type changes; the event still names Space. Reusing it is fine because the queue
    // holds its own copy of the earlier one.
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    frames(1);
    EXPECT_FALSE(input->action(ControlAction::Fire));

    // Tab moves the keyboard focus to the button, Enter clicks it.
    key.type = SDL_KEYDOWN;
    // Tab and Enter are both queued before a single frame, so they must be handled in order: the
    // focus has to reach the button before Enter arrives. The count goes from 1 to 2.
    key.key.keysym.scancode = SDL_SCANCODE_TAB;
    key.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&key);
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST(DesktopFullscreen, FillsTheWholeScreenWithoutAWindowManager) {
    // The virtual X server runs no window manager, as a bare X session would not.
    Engine engine;
    // Built without the fixture, because this test needs a real X screen and its own window
    // settings; the offscreen driver would not do.
    DesktopHost host(engine, contentDir());
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    WindowDesc wd;
    wd.width = kW;
    wd.height = kH;
    wd.vsync = false;
    std::string why;
    if (!host.open(wd, why)) GTEST_SKIP() << "no window: " << why;
    // The size of the first display's desktop, taken before the switch, is what the fullscreen
    // frame has to match.
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
    engine.createObject("Camera").addComponent<Camera>().clearColor = {0, 0, 1, 1};
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // Magenta squares in two opposite corners of the HUD.
    for (const Vec2 corner : {Vec2{0, 0}, Vec2{1, 1}}) {
        GameObject& box = canvas.addChild("Corner");
        auto& rt = box.addComponent<RectTransform>();
        // Anchors and pivot share the corner, so {1, 1} puts the square's bottom-right corner on
        // that of the canvas. It can appear there only if the layout follows the new screen size.
        rt.anchorMin = rt.anchorMax = rt.pivot = corner;
        rt.sizeDelta = {120, 120};
        box.addComponent<Image>().color = {1, 0, 1, 1};
    }
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host.pumpEvents();
            if (i == n - 1) host.requestCapture();
            host.frame(1.0f / 60);
        }
        return host.capture();
    };
    run(2);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    key.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&key);
    // A resize comes back through the event queue, so several frames are pumped before the last
    // one is captured.
    const Picture p = run(5);
    if (const char* dir = std::getenv("JB_TEST_PICTURES"))
        host.saveCapture(std::string(dir) + "/fullscreen.png");
    ASSERT_EQ(p.width, mode.w) << "the frame fills the screen";
    ASSERT_EQ(p.height, mode.h);
    EXPECT_EQ(host.width(), mode.w);
    EXPECT_EQ(host.height(), mode.h);
    const Screen& ui = engine.extension<UiSystem>()->screen();
    EXPECT_EQ(ui.width, mode.w) << "the HUD is laid out for the whole screen";
    EXPECT_EQ(ui.height, mode.h);
    auto magenta = [&](int x, int y) {
        // The pixels tested lie 4 in from each edge, inside the squares. Green must be low, since
        // white would also pass the other two limits.
        const Rgb c = rgb(p, x, y);
        return c.r > 200 && c.b > 200 && c.g < 60;
    };
    EXPECT_TRUE(magenta(4, 4)) << "top-left corner of the HUD";
    EXPECT_TRUE(magenta(mode.w - 5, mode.h - 5)) << "bottom-right corner of the HUD";
    const Rgb middle = rgb(p, mode.w / 2, mode.h / 2);
    EXPECT_GT(middle.b, 200) << "the scene fills the middle";

    // The same key press again, since F11 toggles. The picture, the layout and the corner square
    // all have to return to the window's size.
    SDL_PushEvent(&key);  // and back to the window it was
    const Picture back = run(5);
    ASSERT_EQ(back.width, kW);
    ASSERT_EQ(back.height, kH);
    EXPECT_EQ(engine.extension<UiSystem>()->screen().width, kW);
    const Rgb corner = rgb(back, kW - 5, kH - 5);
    EXPECT_TRUE(corner.r > 200 && corner.b > 200 && corner.g < 60) << "the HUD follows";
}

TEST_F(DesktopRender, FocusLossPausesTheEngineAndLeavesTheTimeScaleToTheGame) {
    AudioSystem* audio = engine.extension<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Puts a window event in SDL's queue as if the system had sent it, so the focus does not
    // really have to change.
    auto window = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    };
    frames(1);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    EXPECT_TRUE(engine.paused());
    EXPECT_TRUE(audio->paused());
    // Read once the engine is paused. The later check is for exact equality, as even one small
    // step would mean that the clock still ran.
    const double t = engine.clock().time();
    engine.clock().setTimeScale(1);  // the game resumes itself (a button, a restart) meanwhile
    frames(5);
    EXPECT_EQ(engine.clock().time(), t) << "no game time passes without focus";

    // A value other than 1, set while the engine is paused: a focus handler that reset the scale,
    // or restored one it had saved earlier, would be caught by the check below.
    engine.clock().setTimeScale(0.5f);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_FALSE(engine.paused());
    EXPECT_FALSE(audio->paused());
    EXPECT_EQ(engine.clock().timeScale(), 0.5f) << "focus never writes the time scale";
    EXPECT_GT(engine.clock().time(), t);
}

/// The game's own content: the menu and a level's gameplay scene.
class GameScenes : public ::testing::Test {
protected:
    // Declared before the host and so destroyed after it, because the host refers to the engine
    // inside the app.
    std::unique_ptr<game::GameApp> app;
    std::unique_ptr<DesktopHost> host;

    void SetUp() override {
        game::AppOptions o = game::AppOptions::throwaway();
        o.windowed = true;
        o.contentDir = contentDir();
        app = std::make_unique<game::GameApp>(o);
        // The host runs on the app's own engine, so scenes loaded through the app are the ones it
        // draws.
        host = std::make_unique<DesktopHost>(app->engine(), o.contentDir);
        std::string why;
        if (!openHost(*host, why)) GTEST_SKIP() << "no display or offscreen driver: " << why;
    }

    // Works as frames() does in the other fixture: n steps of 1/60 s, with only the last one
    // captured.
    Picture run(int n) {
        for (int i = 0; i < n; ++i) {
            host->pumpEvents();
            if (i == n - 1) host->requestCapture();
            host->frame(1.0f / 60);
        }
        return host->capture();
    }

    // Samples every third pixel in both directions and ignores the low byte, so the result is a
    // lower bound on the colours in the picture.
    static std::size_t distinctColours(const Picture& p) {
        std::set<std::uint32_t> c;
        for (int y = 0; y < p.height; y += 3)
            for (int x = 0; x < p.width; x += 3) c.insert(p.at(x, y) >> 8);
        return c.size();
    }

    /// Pixels inside each drawn text's rectangle that have the text's colour; the number of
    /// texts checked goes to checked.
    int textPixels(const Picture& p, int& checked) {
        UiSystem* ui = app->engine().extension<UiSystem>();
        int hits = 0;
        checked = 0;
        for (const VisibleWidget& w : ui->visibleWidgets()) {
            const Text* t = w.object->getComponent<Text>();
            // Only texts that should be visible are checked. One that is more than half
            // transparent is left out, since it blends with what is behind it and would not show
            // its own colour.
            if (!t || t->text.empty() || !t->isActiveAndEnabled() || t->color.a < 0.5f) continue;
            ++checked;
            // The colour is scaled to bytes by truncation, so 0.5 becomes 127. The tolerance of 40
            // per channel below absorbs this rounding and lightly blended glyph edges.
            const Rgb want{static_cast<int>(t->color.r * 255), static_cast<int>(t->color.g * 255),
                           static_cast<int>(t->color.b * 255)};
            for (int y = static_cast<int>(w.rect.y); y < static_cast<int>(w.rect.yMax()); ++y)
                for (int x = static_cast<int>(w.rect.x); x < static_cast<int>(w.rect.xMax()); ++x) {
                    const Rgb c = rgb(p, x, y);
                    if (std::abs(c.r - want.r) < 40 && std::abs(c.g - want.g) < 40 &&
                        std::abs(c.b - want.b) < 40)
                        ++hits;
                }
        }
        return hits;
    }
};

TEST_F(GameScenes, MenuSceneDrawsItsTexts) {
    Engine& e = app->engine();
    ASSERT_TRUE(e.loadScene("Menu"));
    // Half a second of game time, so the menu is judged after it has settled rather than on its
    // first frame.
    const Picture p = run(30);
    EXPECT_GT(distinctColours(p), 10u);
    int checked = 0;
    EXPECT_GT(textPixels(p, checked), 50);
    EXPECT_GT(checked, 0) << "the menu shows texts";
}

TEST_F(GameScenes, MenuRoadClicksThroughItsPanelsAndDrawsEach) {
    Engine& e = app->engine();
    // Set before the scene loads, so that the menu starts with this progress.
    app->state().gameData.SetCurrentChaselevel(2);
    ASSERT_TRUE(e.loadScene("Menu"));
    UiSystem* ui = e.extension<UiSystem>();
    Picture before = run(20);
    // Play, the first mode, the store (next creature), back to its first, select, a level.
    const char* road[] = {"Menu/FirstMenu/Buttons/BtnPlay", "Menu/ModeSelection/Mode1",
                          "Menu/CreatureStore/Content/BtnNext",
                          "Menu/CreatureStore/Content/InfoBar/SelectButton",
                          "Menu/LevelSelection/ChaseLevels/Level_01"};
    for (const char* path : road) {
        // The step before moved the store to the next creature, so the first one is brought back
        // before it is selected. The 30 frames give the carousel half a second to accept another
        // click.
        if (std::string(path).find("SelectButton") != std::string::npos) {
            run(30);  // the carousel lock
            ASSERT_TRUE(ui->clickObject("Menu/CreatureStore/Content/BtnPrevious"));
        }
        ASSERT_TRUE(ui->clickObject(path)) << path;
        const Picture after = run(20);
        int changed = 0;
        // One sample in 16 gives 160 x 90 = 14400, so 500 changed samples are about 3.5 percent of
        // the screen.
        for (int y = 0; y < after.height; y += 4)
            for (int x = 0; x < after.width; x += 4)
                if (after.at(x, y) != before.at(x, y)) ++changed;
        EXPECT_GT(changed, 500) << "the screen changed after " << path;
        int checked = 0;
        EXPECT_GT(textPixels(after, checked), 50) << path;
        // Each step is compared with the screen just before it, so a click that does nothing fails
        // even if earlier ones changed a lot.
        before = after;
    }
    EXPECT_EQ(app->state().globalConstant.selectedlevel, 1);

    // The keyboard focus ring is drawn around the focused button.
    ASSERT_TRUE(e.loadScene("Menu"));
    run(5);
    ui->moveFocus(1);
    ASSERT_NE(ui->focused(), nullptr);
    const Picture p = run(2);
    const Rect r = *ui->screenRect(*ui->focused());
    int ring = 0;
    // Scans the five rows just above the button's top edge, from 6 pixels left of it to 6 pixels
    // right. These rows are outside the button, so its own colours cannot count as the ring.
    for (int x = static_cast<int>(r.x) - 6; x < static_cast<int>(r.xMax()) + 6; ++x)
        for (int dy : {-5, -4, -3, -2, -1}) {
            const Rgb c = rgb(p, x, static_cast<int>(r.y) + dy);
            if (c.r > 200 && c.g > 170 && c.b < 90) ++ring;
        }
    EXPECT_GT(ring, 20) << "a yellow ring above the focused button";
}

TEST_F(GameScenes, LevelStartShowsHudAndCreature) {
    Engine& e = app->engine();
    app->state().globalConstant.selectedlevel = 0;
    ASSERT_TRUE(e.loadScene("Gameplay"));
    const Picture p = run(60);
    EXPECT_GT(distinctColours(p), 60u) << "a world is drawn";
    int checked = 0;
    EXPECT_GT(textPixels(p, checked), 50) << "HUD texts drawn where the layout puts them";
    EXPECT_GT(checked, 0);

    // The creature: some of its parts are drawn by a running camera, and the pixel where its
    // body shows is not the sky.
    GameObject* dino = e.find("Dinosaur");
    ASSERT_NE(dino, nullptr);
    ASSERT_TRUE(dino->activeInHierarchy());
    const std::vector<Camera*> cams = drawingCameras(e);
    ASSERT_FALSE(cams.empty());
    // Uses the captured picture's aspect ratio, so the visibility test below works with the same
    // view as the frame.
    const CameraView view = makeCameraView(*cams.front(), static_cast<float>(p.width) / p.height);
    int drawn = 0;
    // Counts parts by the camera's own draw test, not by pixels, so the result does not depend on
    // the creature's colours or on what stands in front of it.
    for (ShapeRenderer* r : dino->getComponentsInChildren<ShapeRenderer>())
        if (cameraDraws(*cams.front(), view, *r)) ++drawn;
    EXPECT_GT(drawn, 2) << "the creature is in view";
}

TEST_F(GameScenes, LevelFirstFrameHasNoMissingModel) {
    Engine& e = app->engine();
    app->state().globalConstant.selectedlevel = 0;
    ASSERT_TRUE(e.loadScene("Gameplay"));
    // Exactly one frame: a model that loaded only later would be counted as missing in it.
    run(1);
    EXPECT_EQ(host->stats().modelsMissing, 0) << "every model of the level loaded";
    EXPECT_GE(host->stats().modelsDrawn, 1) << "the creature's model is drawn";
}

TEST_F(GameScenes, HealthBarFillAndHudTextsDrawnAtEveryWindowShape) {
    Engine& e = app->engine();
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{1280, 720}, Shape{2560, 1080}, Shape{1280, 400}, Shape{720, 1280},
                          Shape{400, 700}}) {
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        // The old host goes first. Without this line the new one would be built before the
        // assignment destroyed the old, and two hosts would share the engine for a moment.
        host.reset();
        host = std::make_unique<DesktopHost>(e, contentDir());
        std::string why;
        // An assertion, not a skip: SetUp has already opened a window, so a failure here belongs
        // to this window shape.
        ASSERT_TRUE(openHost(*host, why, s.w, s.h)) << at << ": " << why;
        app->state().globalConstant.selectedlevel = 0;
        ASSERT_TRUE(e.loadScene("Gameplay"));
        run(20);
        // Looked up again for each shape, because the scene has just been reloaded and a pointer
        // from the previous round would belong to the old one.
        game::GameManager* gm = game::GameManager::instance(e);
        ASSERT_NE(gm, nullptr);
        gm->OkbtnClick();
        // The objective panel is switched off so that it cannot cover the bar and texts that are
        // read below.
        gm->ObjectivePanel->setActive(false);
        // Set after the scene has loaded, then followed by three frames so that the bar can take
        // up the new value before the capture.
        game::GameManager::health(e) = 50;
        const Picture p = run(3);
        ASSERT_EQ(p.width, s.w) << at;
        ASSERT_EQ(p.height, s.h) << at;

        // Along the middle of the health bar: green up to the health's fraction, red after it.
        UiSystem* ui = e.extension<UiSystem>();
        const Rect bar = *ui->screenRect(gm->SliderValue->gameObject());
        const int y = static_cast<int>(bar.y + bar.height * 0.5f);
        int green = 0, red = 0;
        // The first and last columns are left out, since the bar's edges may blend with what lies
        // around it.
        for (int x = static_cast<int>(bar.x) + 1; x < static_cast<int>(bar.xMax()) - 1; ++x) {
            const Rgb c = rgb(p, x, y);
            if (c.g > 120 && c.r < 110) ++green;
            if (c.r > 140 && c.g < 70) ++red;
        }
        // Pixels that are neither green nor red are left out of the ratio: 98 green and 102 red
        // give 0.49, which passes. If neither colour is found, 0 / 0 is not a number and the check
        // fails.
        const float fraction = static_cast<float>(green) / static_cast<float>(green + red);
        EXPECT_NEAR(fraction, 0.5f, 0.05f) << at << ": " << green << " green, " << red << " red";

        int checked = 0;
        EXPECT_GT(textPixels(p, checked), 20) << at << ": HUD texts drawn in their rectangles";
        EXPECT_GE(checked, 5) << at;
    }
}

}  // namespace
}  // namespace jb::desktop
