// Input: per-frame key and touch phases, the primary pointer, axis resolution, the
// touch-control layer (joystick, emulated keys, bodyattackbtn, inactive root), bound keys and
// pad buttons driving that layer, and modal screens.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace jb::test {
namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        log::setStderrEnabled(false);
        registerInputComponents();
    }
    ~InputTest() override { log::setStderrEnabled(true); }

    void frame() { engine.tick(1.0f / 60); }

    /// "DHU" flags of a key as the game reads it this frame: '-' where false.
    std::string keyFlags(Key k) const {
        return std::string{in.keyDown(k) ? 'D' : '-', in.key(k) ? 'H' : '-',
                           in.keyUp(k) ? 'U' : '-'};
    }
    /// The same for the raw keyboard.
    std::string keyboardFlags(Key k) const {
        return std::string{in.keyboardDown(k) ? 'D' : '-', in.keyboardHeld(k) ? 'H' : '-',
                           in.keyboardUp(k) ? 'U' : '-'};
    }

    /// The layer used by the touch-control tests: a fire button (H, first zone), a bite button
    /// (C, circle) and a joystick, under the root "CFController".
    void buildLayer() {
        root = &engine.createObject("CFController");
        root->setActive(false);  // wire everything first, as a scene load would
        layer = &root->addComponent<TouchControls>();
        GameObject& fire = engine.createObject("Fire", root);
        fireBtn = &fire.addComponent<TouchButton>();
        fireBtn->key = "H";
        fireBtn->center = {1150, 100};
        fireBtn->size = {120, 120};
        GameObject& bite = engine.createObject("Bite", root);
        biteBtn = &bite.addComponent<TouchButton>();
        biteBtn->key = "C";
        biteBtn->center = {1000, 250};
        biteBtn->radius = 60;
        GameObject& stickObj = engine.createObject("Stick", root);
        stick = &stickObj.addComponent<Joystick>();
        stick->center = {200, 200};
        stick->radius = 100;
        stick->deadZone = 0.1f;
        layer->zones = {fire.ref(), bite.ref(), stickObj.ref()};
        root->setActive(true);
    }

    Engine engine;
    Input& in = installInput(engine);
    GameObject* root = nullptr;
    TouchControls* layer = nullptr;
    TouchButton* fireBtn = nullptr;
    TouchButton* biteBtn = nullptr;
    Joystick* stick = nullptr;
};

TEST_F(InputTest, KeysChangeAtMostOncePerFrame) {
    struct Row {
        const char* name;
        std::vector<std::string> batches;  // events queued before each frame: +K press, -K release
        std::vector<std::string> flags;    // keyboardFlags(K) in each frame
    };
    const Row rows[] = {
        {"press, hold, release", {"+", "", "-", ""}, {"DH-", "-H-", "--U", "---"}},
        {"tap between two frames", {"+-", "", ""}, {"DH-", "--U", "---"}},
        {"press release press", {"+-+", "", ""}, {"DH-", "--U", "DH-"}},
        {"repeat press ignored", {"++", "+", "-"}, {"DH-", "-H-", "--U"}},
        {"release of a free key", {"-", "+"}, {"---", "DH-"}},
    };
    for (const Row& r : rows) {
        for (std::size_t f = 0; f < r.batches.size(); ++f) {
            for (char c : r.batches[f]) c == '+' ? in.pressKey(Key::K) : in.releaseKey(Key::K);
            frame();
            EXPECT_EQ(keyboardFlags(Key::K), r.flags[f]) << r.name << ", frame " << f;
        }
        in.releaseKey(Key::K);
        frame();
        frame();
    }

    // Names are case-insensitive; unknown names warn once and read false.
    LogCapture logs;
    EXPECT_TRUE(in.pressKey("escape"));
    EXPECT_TRUE(in.pressKey("Left"));
    EXPECT_FALSE(in.pressKey("Hyper"));
    frame();
    EXPECT_TRUE(in.keyboardDown(Key::Escape));
    EXPECT_TRUE(in.keyboardHeld(Key::LeftArrow));
    EXPECT_FALSE(in.key("Hyper"));
    EXPECT_EQ(logs.count("Input: unknown key name \"Hyper\""), 1);
    EXPECT_EQ(keyFromName("h"), Key::H);
    EXPECT_STREQ(keyName(keyFromName("space")), "Space");
}

TEST_F(InputTest, TouchPhasesAndPointerAcrossFrames) {
    auto phases = [&] {
        std::string s;
        for (const Touch& t : in.touches())
            s += std::to_string(t.id) + ":" + touchPhaseName(t.phase) + " ";
        return s;
    };
    // Begin and end between two frames: Began in one frame, Ended in the next, gone after.
    in.touchBegin(1, {100, 100});
    in.touchEnd(1, {110, 100});
    frame();
    EXPECT_EQ(phases(), "1:began ");
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));
    frame();
    EXPECT_EQ(phases(), "1:ended ");
    EXPECT_EQ(in.touch(0).position, Vec2(110, 100));
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(10, 0));
    EXPECT_TRUE(in.pointerUp());
    frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.pointerHeld());

    // Movement is summed per frame; a second finger does not move the pointer.
    in.touchBegin(2, {50, 50});
    frame();
    in.touchMove(2, {60, 55});
    in.touchMove(2, {70, 60});
    in.touchBegin(3, {500, 500});
    frame();
    EXPECT_EQ(phases(), "2:moved 3:began ");
    EXPECT_EQ(in.findTouch(2)->deltaPosition, Vec2(20, 10));
    EXPECT_EQ(in.pointerPosition(), Vec2(70, 60));
    frame();
    EXPECT_EQ(phases(), "2:stationary 3:stationary ");
    EXPECT_EQ(in.findTouch(2)->deltaPosition, Vec2(0, 0));
    // An id ended and reused in one batch: the end shows first, the new touch next frame.
    in.touchEnd(2, {70, 60});
    in.touchBegin(2, {300, 300});
    in.touchCancel(3);
    frame();
    EXPECT_EQ(phases(), "2:ended 3:cancelled ");
    frame();
    EXPECT_EQ(phases(), "2:began ");
    EXPECT_EQ(in.touch(0).position, Vec2(300, 300));

    // Bad input is refused with a warning and changes nothing.
    LogCapture logs;
    in.touchMove(9, {1, 1});
    in.touchBegin(4, {std::nanf(""), 1});
    frame();
    EXPECT_EQ(phases(), "2:stationary ");
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Input: touch 9 is not down; move ignored"));
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "Input: touch begin at a non-finite position ignored"));

    // releaseAll cancels touches and releases keys.
    in.pressKey(Key::W);
    in.padPress(PadButton::A);
    frame();
    in.releaseAll();
    frame();
    EXPECT_EQ(phases(), "2:cancelled ");
    EXPECT_TRUE(in.keyboardUp(Key::W));
    EXPECT_TRUE(in.actionUp(ControlAction::Fire));
}

TEST_F(InputTest, AxesComeFromTheJoystickPushedByAFingerKeysOrThePadStick) {
    buildLayer();
    struct Row {
        const char* name;
        std::vector<Key> keys;  // held
        Vec2 stick;             // the pad stick
        Vec2 touch;             // on the joystick (200, 200), radius 100; (0, 0): no touch
        Vec2 dragTo;            // where that touch then moves; (0, 0): stays
        float override_;        // NaN: none
        Vec2 expected;          // (Horizontal, Vertical)
    };
    const float none = std::nanf("");
    const Row rows[] = {
        {"nothing", {}, {0, 0}, {0, 0}, {0, 0}, none, {0, 0}},
        {"arrows", {Key::RightArrow, Key::UpArrow}, {0, 0}, {0, 0}, {0, 0}, none, {1, 1}},
        {"WASD, opposite keys cancel",
         {Key::A, Key::S, Key::W},
         {0, 0},
         {0, 0},
         {0, 0},
         none,
         {-1, 0}},
        {"pad stick", {}, {0.5f, -0.25f}, {0, 0}, {0, 0}, none, {0.5f, -0.25f}},
        {"keys and stick: larger per axis",
         {Key::D},
         {-0.5f, 0.75f},
         {0, 0},
         {0, 0},
         none,
         {1, 0.75f}},
        {"joystick half right", {}, {0, 0}, {250, 200}, {0, 0}, none, {0.5f, 0}},
        {"joystick clamped to the unit circle",
         {},
         {0, 0},
         {250, 250},
         {400, 400},
         none,
         {0.70710677f, 0.70710677f}},
        {"joystick dead zone", {}, {0, 0}, {205, 205}, {0, 0}, none, {0, 0}},
        {"joystick down", {}, {0, 0}, {200, 150}, {0, 0}, none, {0, -0.5f}},
        {"a finger on the stick beats the keys",
         {Key::LeftArrow},
         {0, 0},
         {230, 280},
         {0, 0},
         none,
         {0.3f, 0.8f}},
        {"override wins", {Key::RightArrow}, {0, 0}, {300, 200}, {0, 0}, 0.25f, {0.25f, 0}},
    };
    for (const Row& r : rows) {
        for (Key k : r.keys) in.pressKey(k);
        in.setPadStick(r.stick);
        if (r.touch != Vec2(0, 0)) in.touchBegin(7, r.touch);
        if (!std::isnan(r.override_)) in.setAxis("Horizontal", r.override_);
        frame();
        if (r.dragTo != Vec2(0, 0)) {
            in.touchMove(7, r.dragTo);
            frame();
        }
        EXPECT_NEAR(in.axis("Horizontal"), r.expected.x, 1e-5f) << r.name;
        EXPECT_NEAR(in.axis("Vertical"), r.expected.y, 1e-5f) << r.name;
        in.releaseAll();
        in.clearAxis("Horizontal");
        frame();
        frame();
        EXPECT_EQ(in.axis("Horizontal"), 0.0f) << r.name << " (released)";
    }
    EXPECT_EQ(in.axis("Unknown"), 0.0f);

    // A touch that began outside the stick does not capture it, even after moving onto it.
    in.touchBegin(1, {600, 200});
    frame();
    in.touchMove(1, {250, 200});
    frame();
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    in.touchEnd(1, {250, 200});
    // A captured stick follows its touch anywhere, and reads 0 once it lifts.
    in.touchBegin(2, {220, 200});
    frame();
    frame();
    EXPECT_NEAR(in.axis("Horizontal"), 0.2f, 1e-5f);
    in.touchMove(2, {200, 900});
    frame();
    EXPECT_NEAR(in.axis("Vertical"), 1.0f, 1e-5f);
    in.touchEnd(2, {200, 900});
    frame();
    EXPECT_EQ(in.axis("Vertical"), 0.0f);

    // Layout scales with the screen height and keeps the distance from the anchor.
    in.setScreenSize({2560, 1440});
    EXPECT_EQ(stick->screenShape(in.screenSize()).center, Vec2(400, 400));
    EXPECT_EQ(stick->screenShape(in.screenSize()).radius, 200.0f);
    fireBtn->anchor = {1, 0};
    in.setScreenSize({1560, 720});
    EXPECT_EQ(fireBtn->screenShape(in.screenSize()).center, Vec2(1430, 100));
}

TEST_F(InputTest, TouchButtonsEmulateKeys) {
    buildLayer();
    in.touchBegin(1, {1150, 100});  // on the fire button (H)
    in.touchBegin(2, {1030, 270});  // inside the bite circle (C)
    frame();
    EXPECT_EQ(keyFlags(Key::H), "DH-");
    EXPECT_EQ(keyFlags(Key::C), "DH-");
    in.touchMove(1, {700, 400});  // moving off keeps it held until the finger lifts
    frame();
    EXPECT_EQ(keyFlags(Key::H), "-H-");
    EXPECT_TRUE(fireBtn->pressed());
    in.touchEnd(1, {700, 400});
    in.touchEnd(2, {1030, 270});
    frame();
    EXPECT_EQ(keyFlags(Key::H), "--U");
    EXPECT_EQ(keyFlags(Key::C), "--U");
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");

    // A tap between frames still shows down, then up; the rectangle's corner is inside,
    // a point just beyond the circle is not.
    in.touchBegin(3, {1210, 160});
    in.touchEnd(3, {1210, 160});
    in.touchBegin(4, {1061, 250});
    frame();
    EXPECT_EQ(keyFlags(Key::H), "DH-");
    EXPECT_EQ(keyFlags(Key::C), "---");
    frame();
    EXPECT_EQ(keyFlags(Key::H), "--U");

    // A button with a bad key is inert and says why.
    LogCapture logs;
    GameObject& bad = engine.createObject("Bad", root);
    bad.setActive(false);
    auto& b = bad.addComponent<TouchButton>();
    b.key = "Hyper";
    b.radius = 50;
    bad.setActive(true);
    EXPECT_TRUE(logs.contains(
        LogLevel::Error, "TouchButton CFController/Bad: unknown key \"Hyper\"; it stays inert"));
}

TEST_F(InputTest, BodyattackbtnHidesTheFirstZoneAndStopsItsKey) {
    TouchControlState& state = touchControlState(engine);
    state.bodyattackbtn = true;  // left over: the layer clears it when it starts
    buildLayer();
    frame();
    EXPECT_FALSE(state.bodyattackbtn);

    in.touchBegin(1, {1150, 100});
    frame();
    EXPECT_TRUE(in.key(Key::H));
    state.bodyattackbtn = true;  // set by the fire attack during a frame
    frame();
    // The next layer step hides the fire button and drops its key without an up event.
    EXPECT_FALSE(fireBtn->gameObject().activeSelf());
    EXPECT_EQ(keyFlags(Key::H), "---");
    in.touchBegin(2, {1150, 100});  // finger 1 stays down through the hide
    in.touchBegin(3, {1000, 250});
    frame();
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");  // hidden: touching its place does nothing
    EXPECT_TRUE(in.key(Key::C));         // the other zones work on
    state.bodyattackbtn = false;
    frame();
    EXPECT_TRUE(fireBtn->gameObject().activeSelf());
    EXPECT_FALSE(in.key(Key::H));  // shown again; fingers 1 and 2 are not new touches
    in.touchEnd(1, {1150, 100});
    in.touchEnd(2, {1150, 100});
    in.touchBegin(4, {1150, 100});
    frame();
    EXPECT_EQ(keyFlags(Key::H), "DH-");

    // Someone else showing the zone while the flag is set is undone by the next step.
    state.bodyattackbtn = true;
    frame();
    fireBtn->gameObject().setActive(true);
    frame();
    EXPECT_FALSE(fireBtn->gameObject().activeSelf());
}

TEST_F(InputTest, NothingIsReportedWhileTheRootIsInactive) {
    buildLayer();
    for (int how = 0; how < 2; ++how) {  // 0: root object deactivated, 1: layer component disabled
        in.touchBegin(1, {1150, 100});
        in.touchBegin(2, {300, 200});
        frame();
        ASSERT_TRUE(in.key(Key::H));
        ASSERT_EQ(in.axis("Horizontal"), 1.0f);
        if (how == 0)
            root->setActive(false);
        else
            layer->setEnabled(false);
        // Released at once, in the same frame, with no up event afterwards.
        EXPECT_FALSE(in.key(Key::H)) << how;
        EXPECT_EQ(in.axis("Horizontal"), 0.0f) << how;
        in.touchMove(2, {250, 200});
        in.touchBegin(3, {1000, 250});
        frame();
        EXPECT_EQ(keyFlags(Key::H), "---") << how;
        EXPECT_EQ(keyFlags(Key::C), "---") << how;
        EXPECT_EQ(in.axis("Horizontal"), 0.0f) << how;
        EXPECT_EQ(in.touchCount(), 3) << how;  // raw touches are still reported
        // Back on: fingers already down do not capture; new touches do.
        if (how == 0)
            root->setActive(true);
        else
            layer->setEnabled(true);
        frame();
        EXPECT_FALSE(in.key(Key::H)) << how;
        EXPECT_EQ(in.axis("Horizontal"), 0.0f) << how;
        in.touchBegin(4, {1150, 100});
        frame();
        EXPECT_TRUE(in.keyDown(Key::H)) << how;
        in.releaseAll();
        frame();
        frame();
    }
}

TEST_F(InputTest, BoundKeysAndPadButtonsReachTheGameOnlyThroughShownControls) {
    buildLayer();
    TouchControlState& state = touchControlState(engine);
    frame();
    struct Press {
        const char* name;
        std::function<void(bool)> set;
    };
    const Press fires[] = {
        {"H", [&](bool d) { d ? in.pressKey(Key::H) : in.releaseKey(Key::H); }},
        {"Space", [&](bool d) { d ? in.pressKey(Key::Space) : in.releaseKey(Key::Space); }},
        {"pad A", [&](bool d) { d ? in.padPress(PadButton::A) : in.padRelease(PadButton::A); }},
    };
    for (const Press& p : fires) {
        p.set(true);
        frame();
        EXPECT_EQ(keyFlags(Key::H), "DH-") << p.name;
        frame();
        EXPECT_EQ(keyFlags(Key::H), "-H-") << p.name;
        p.set(false);
        frame();
        EXPECT_EQ(keyFlags(Key::H), "--U") << p.name;
    }
    // The bite action presses the layer's bite button (the one emulating C), and only that.
    in.tapKey(Key::C);
    frame();
    EXPECT_EQ(keyFlags(Key::C), "DH-");
    EXPECT_EQ(keyFlags(Key::H), "---");
    frame();
    EXPECT_EQ(keyFlags(Key::C), "--U");

    // The fire button hidden (the fire cooldown): the key does nothing, and a key held while it
    // was hidden does not fire when it comes back.
    state.bodyattackbtn = true;
    frame();
    in.tapKey(Key::H);
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");
    EXPECT_TRUE(in.actionDown(ControlAction::Fire)) << "the action itself is still read";
    frame();
    in.pressKey(Key::H);
    frame();
    state.bodyattackbtn = false;
    frame();
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");
    in.releaseKey(Key::H);
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");

    // The layer off (death, eating): steering keys and the pad move nothing, fire does nothing;
    // held steering works again as soon as the layer is back.
    root->setActive(false);
    in.pressKey(Key::W);
    in.setPadStick({1, 0});
    in.tapKey(Key::Space);
    frame();
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(keyFlags(Key::H), "---");
    root->setActive(true);
    frame();
    EXPECT_EQ(in.axis("Vertical"), 1.0f);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
    EXPECT_FALSE(in.keyDown(Key::H));

    // Rebound: the new key fires, the old one is a plain key the game does not read.
    ControlBindings b = in.bindings();
    b.keys[static_cast<std::size_t>(ControlAction::Fire)] = {Key::K};
    in.setBindings(b);
    in.tapKey(Key::H);
    frame();
    EXPECT_EQ(keyFlags(Key::H), "---");
    EXPECT_TRUE(in.keyboardHeld(Key::H));
    in.tapKey(Key::K);
    frame();
    EXPECT_EQ(keyFlags(Key::H), "DH-");
}

// The bite is held, not tapped: like the steering keys, a bite key or pad button still held when
// the controls come back (after a meal, the objective panel) holds the bite button again, and
// lets it go when it comes up. Pressed while they are hidden, it does nothing until then.
TEST_F(InputTest, AHeldBiteKeyHoldsTheBiteButtonWheneverItIsShown) {
    buildLayer();
    GameObject& panel = engine.createObject("Panel");
    panel.setActive(false);
    in.addModal(panel);
    struct Hide {
        const char* name;
        std::function<void(bool)> set;
    };
    const Hide hides[] = {
        {"layer off", [&](bool hidden) { root->setActive(!hidden); }},
        {"modal panel", [&](bool hidden) { panel.setActive(hidden); }},
    };
    const std::function<void(bool)> presses[] = {
        [&](bool d) { d ? in.pressKey(Key::C) : in.releaseKey(Key::C); },
        [&](bool d) { d ? in.padPress(PadButton::B) : in.padRelease(PadButton::B); },
    };
    for (const Hide& h : hides)
        for (std::size_t p = 0; p < std::size(presses); ++p) {
            SCOPED_TRACE(std::string(h.name) + (p == 0 ? ", key C" : ", pad B"));
            h.set(true);
            frame();
            presses[p](true);
            frame();
            EXPECT_EQ(keyFlags(Key::C), "---");
            h.set(false);
            frame();
            EXPECT_EQ(keyFlags(Key::C), "DH-");
            frame();
            EXPECT_EQ(keyFlags(Key::C), "-H-");
            // Hidden while held (a meal): dropped at once, held again when shown.
            h.set(true);
            frame();
            EXPECT_EQ(keyFlags(Key::C), "---");
            h.set(false);
            frame();
            EXPECT_EQ(keyFlags(Key::C), "DH-");
            presses[p](false);
            frame();
            EXPECT_EQ(keyFlags(Key::C), "--U");
            frame();
            EXPECT_EQ(keyFlags(Key::C), "---");
        }
}

TEST_F(InputTest, AModalScreenBlocksTheLayerAndMarksTouches) {
    buildLayer();
    GameObject& panel = engine.createObject("Panel");
    panel.setActive(false);
    in.addModal(panel);
    in.touchBegin(1, {220, 200});  // on the stick
    in.touchBegin(2, {640, 400});  // on nothing
    frame();
    EXPECT_NEAR(in.axis("Horizontal"), 0.2f, 1e-5f);
    EXPECT_TRUE(in.findTouch(1)->onControl);
    EXPECT_FALSE(in.findTouch(2)->onControl);

    // Up: every zone stops reporting (and so is not drawn) at once, the held finger is dropped.
    panel.setActive(true);
    EXPECT_TRUE(in.modal());
    EXPECT_FALSE(stick->reporting());
    EXPECT_FALSE(fireBtn->reporting());
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    in.pressKey(Key::W);
    in.tapKey(Key::H);
    in.touchBegin(3, {1150, 100});
    frame();
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_EQ(keyFlags(Key::H), "---");
    EXPECT_TRUE(in.findTouch(3)->onControl) << "a touch on a modal screen is no camera drag";

    // Down: the finger that was on the stick does not take it back; held keys steer again.
    panel.setActive(false);
    frame();
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 1.0f);
    EXPECT_TRUE(stick->reporting());

    // A removed panel stops counting.
    panel.setActive(true);
    engine.remove(panel);
    frame();
    frame();
    EXPECT_FALSE(in.modal());
}

TEST_F(InputTest, ATouchThatBeginsOnAnInteractableWidgetIsTheUis) {
    UiSystem::install(engine);
    buildLayer();
    stick->center = {640, 360};  // under the button, which sits in the middle of the screen
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    GameObject& button = engine.createObject("Button", &canvas);
    button.addComponent<RectTransform>().sizeDelta = {200, 80};
    button.addComponent<Image>();
    Button& b = button.addComponent<Button>();
    frame();

    in.touchBegin(1, {640, 360});
    frame();
    EXPECT_TRUE(in.findTouch(1)->onControl);
    EXPECT_FALSE(stick->pressed()) << "the stick beneath the widget does not take the touch";
    in.touchEnd(1, {640, 360});
    frame();

    // A widget that is not interactable lets the touch through to the stick.
    b.interactable = false;
    in.touchBegin(2, {700, 360});
    frame();
    EXPECT_TRUE(stick->pressed());
    EXPECT_TRUE(in.findTouch(2)->onControl);
}

}  // namespace
}  // namespace jb::test
