// Rect layout: anchors, pivot, offsets and canvas scaling at two screen shapes.

#include <cmath>

#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

// Checks where UI rects land in screen pixels for given anchors, pivots, sizes, canvas scale modes
// and screen shapes. The tests build objects under the fixture's canvas, set the screen size, then
// compare the rect worked out by hand with what the UI reports, to within a thousandth of a pixel.
// In the expected numbers y grows downwards, and a layout length times the canvas scale gives
// pixels. Later tests add touch minimums, safe-area insets, refused sizes, objects without a
// canvas and draw order.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// One rect setup and its expected pixels on two screens. On the wider one the expected rect comes
// from layout units first: a centred 200 wide box starts at 1920 / 2 - 100 = 860, and 860 * 0.75 =
// 645.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect at1280x720;  // reference screen: scale 1
    Rect at1440x540;  // wider shape, scaled by height: 0.75, layout width 1920
};

// Anchors are fractions of the parent, with {0, 0] at the top left. Where both anchors coincide on
// an axis, sizeDelta is the size itself; where they span the parent, it is added to the span, so
// -40 gives 1280 - 40 = 1240, or (1920 - 40) * 0.75 = 1410 on the wide screen.
const LayoutCase kCases[] = {
    {"centred point anchor",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     {540, 310, 200, 100},
     {645, 232.5f, 150, 75}},
    {"top-left corner",
     {0, 0},
     {0, 0},
     {0, 0},
     {20, 10},
     {100, 50},
     {20, 10, 100, 50},
     {15, 7.5f, 75, 37.5f}},
    {"bottom-right corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-20, -10},
     {100, 50},
     {1160, 660, 100, 50},
     {1350, 495, 75, 37.5f}},
    {"right edge, pivot on the right",
     {1, 0.5f},
     {1, 0.5f},
     {1, 0.5f},
     {0, 0},
     {300, 200},
     {980, 260, 300, 200},
     {1215, 195, 225, 150}},
    {"top bar stretched across",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 0},
     {0, 80},
     {0, 0, 1280, 80},
     {0, 0, 1440, 60}},
    // Stretched with offsets min (10, 20), max (-30, -40): sizeDelta = max - min and the
    // centre pivot puts anchoredPosition at min + 0.5 * sizeDelta.
    {"stretched with inset edges",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     {10, 20, 1240, 660},
     {7.5f, 15, 1410, 495}},
};

class Layout : public UiFixture {};

TEST_F(Layout, AnchorsPivotAndOffsetsAtTwoScreenSizes) {
    for (const LayoutCase& c : kCases) {
        GameObject& o = engine.createObject(c.name, canvasObject);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.sizeDelta;

        // Set again for each case because the previous one leaves the screen at 1440x540. The same
        // object is measured at both sizes, so its rect has to follow a screen change without
        // being touched.
        ui.setScreenSize(1280, 720);
        expectRect(*ui.screenRect(o), c.at1280x720, std::string(c.name) + " at 1280x720");
        ui.setScreenSize(1440, 540);
        expectRect(*ui.screenRect(o), c.at1440x540, std::string(c.name) + " at 1440x540");
    }
}

TEST_F(Layout, OffsetsRoundTripThroughAnchoredPositionAndSize) {
    GameObject& o = engine.createObject("Panel", canvasObject);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // An off-centre pivot makes the stored position differ from the centred case: sizeDelta is
    // (-40, -60), so the position is (10 - 0.25 * 40, 20 - 0.75 * 60) = (0, -25). The edges must
    // still come back as they were set.
    rt.pivot = {0.25f, 0.75f};
    rt.setOffsets({10, 20}, {-30, -40});
    EXPECT_EQ(rt.offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rt.offsetMax(), Vec2(-30, -40));
    expectRect(*ui.screenRect(o), {10, 20, 1240, 660}, "pivot does not move stretched edges");
}

TEST_F(Layout, ChildrenFollowTheirParentAndItsScale) {
    GameObject& panel = engine.createObject("Panel", canvasObject);
    auto& prt = panel.addComponent<RectTransform>();
    // Only the size is set, so the expected place relies on anchors and pivot defaulting to the
    // centre.
    prt.sizeDelta = {200, 100};  // centred: 540, 310, 200 x 100
    GameObject& inner = engine.createObject("Inner", &panel);
    inner.addComponent<RectTransform>().stretch({5, 5}, {-5, -5});
    GameObject& bare = engine.createObject("Bare", &inner);  // no RectTransform: covers Inner

    expectRect(*ui.screenRect(inner), {545, 315, 190, 90}, "stretched child");
    expectRect(*ui.screenRect(bare), {545, 315, 190, 90}, "object without a RectTransform");

    panel.setLocalScale({2, 2, 1});  // about the panel's pivot, its centre (640, 360)
    expectRect(*ui.screenRect(panel), {440, 260, 400, 200}, "scaled panel");
    // The inset scales with the panel: 5 units become 10 pixels on each side, so 400 x 200 leaves
    // 380 x 180.
    expectRect(*ui.screenRect(inner), {450, 270, 380, 180}, "child of a scaled panel");
}

TEST_F(Layout, CanvasScaleBlendsWidthAndHeight) {
    GameObject& o = engine.createObject("Box", canvasObject);
    o.addComponent<RectTransform>().sizeDelta = {200, 100};
    ui.setScreenSize(1440, 540);

    canvas->matchWidthOrHeight = 0;  // by width: 1.125, layout 1280 x 480
    EXPECT_FLOAT_EQ(ui.canvasScale(*canvas), 1.125f);
    // The box is centred in the 1280 x 480 layout at (540, 190), and 1.125 times that is (607.5,
    // 213.75).
    expectRect(*ui.screenRect(o), {607.5f, 213.75f, 225, 112.5f}, "scaled by width");

    canvas->matchWidthOrHeight = 0.5f;  // geometric mean of 1.125 and 0.75
    // About 0.9186; an arithmetic mean would give 0.9375 and fail the tolerance.
    EXPECT_NEAR(ui.canvasScale(*canvas), std::sqrt(1.125f * 0.75f), 1e-5f);

    canvas->referenceResolution = {0, -1};  // unusable: counts as 1280x720
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(ui.canvasScale(*canvas), 0.75f);
}

// Expand takes the smaller of width / 1280 and height / 720. At 2560x1080 that is min(2, 1.5) =
// 1.5, so the corner box starts at 2560 - 120 * 1.5 = 2380, where 120 is the margin of 20 plus the
// width of 100.
TEST_F(Layout, ExpandModeFitsTheWholeReferenceOnEveryShape) {
    // Anchored to the top-right corner, pivoted there: keeps its margin and fits on screen.
    GameObject& o = engine.createObject("Corner", canvasObject);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0};
    rt.anchoredPosition = {-20, 10};
    rt.sizeDelta = {100, 50};
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    struct Case {
        int w, h;
        float scale;
    };
    const Case cases[] = {{1280, 720, 1},
                          {2560, 1080, 1.5f},
                          {1280, 400, 400 / 720.0f},
                          {720, 1280, 720 / 1280.0f},
                          {400, 700, 400 / 1280.0f}};
    for (const Case& c : cases) {
        ui.setScreenSize(c.w, c.h);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_FLOAT_EQ(ui.canvasScale(*canvas), c.scale) << at;
        expectRect(*ui.screenRect(o),
                   {c.w - 120 * c.scale, 10 * c.scale, 100 * c.scale, 50 * c.scale}, at);
    }
}

TEST_F(Layout, MinimumTouchSizeGrowsSmallWidgetsAboutTheirPivot) {
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    canvas->minTouchSize = 48;
    ui.setScreenSize(400, 700);  // scale 0.3125: 48 px are 153.6 layout units
    // Puts each object at the same top-right spot, so the expected rects share one right edge and
    // one top. With the pivot in that corner, growth can only go left and down.
    auto corner = [&](const std::string& name, Vec2 size) -> GameObject& {
        GameObject& o = engine.createObject(name, canvasObject);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0};
        rt.anchoredPosition = {-16, 8};
        rt.sizeDelta = size;
        return o;
    };
    GameObject& small = corner("Pause", {80, 80});
    small.addComponent<Button>();
    GameObject& label = engine.createObject("Label", &small);
    label.addComponent<RectTransform>().stretch();
    // The shared right edge in pixels, 395. The top is 8 * 0.3125 = 2.5.
    const float x0 = 400 - 16 * 0.3125f;
    // The point (355, 45) lies outside the ungrown 25 pixel square but inside the 48 pixel one.
    // This has to run before "Wide" is created, since that later sibling also covers the point and
    // would be hit instead.
    EXPECT_EQ(ui.hitTest({x0 - 40, 45}), small.getComponent<Button>()) << "touch area grows";
    GameObject& wide = corner("Wide", {400, 80});
    wide.addComponent<Button>();
    GameObject& text = corner("Text", {80, 80});
    text.addComponent<Text>();
    GameObject& off = corner("Disabled", {80, 80});
    off.addComponent<Button>().interactable = false;

    expectRect(*ui.screenRect(small), {x0 - 48, 2.5f, 48, 48}, "grown left and down");
    expectRect(*ui.screenRect(label), {x0 - 48, 2.5f, 48, 48}, "children fill the grown rect");
    // 400 units are already 125 pixels, above the minimum, while 80 units are only 25 and grow to
    // 48.
    expectRect(*ui.screenRect(wide), {x0 - 125, 2.5f, 125, 48}, "only the short side grows");
    expectRect(*ui.screenRect(text), {x0 - 25, 2.5f, 25, 25}, "plain texts keep their size");
    expectRect(*ui.screenRect(off), {x0 - 25, 2.5f, 25, 25}, "non-interactable widgets too");

    ui.setScreenSize(1280, 720);
    expectRect(*ui.screenRect(small), {1184, 8, 80, 80}, "large enough: unchanged");
}

TEST_F(Layout, SafeAreaAndScreenTouchMinimumShapeEveryRootCanvas) {
    // A phone in landscape: a notch on the left, the home bar below; the page asks for thumb-
    // sized targets. The canvas lays out over what is left, and a small button grows to the
    // larger of the canvas's minimum and the screen's.
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    canvas->minTouchSize = 48;
    ui.setScreenSize(1688, 780);
    ui.setSafeArea({94, 0, 94, 42});
    ui.setMinimumTouchSize(88);
    GameObject& fill = engine.createObject("Fill", canvasObject);
    fill.addComponent<RectTransform>().stretch();
    fill.addComponent<Image>();
    GameObject& pause = engine.createObject("Pause", canvasObject);
    auto& rt = pause.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {40, 40};
    pause.addComponent<Button>();

    // 1688 - 94 - 94 = 1500 across and 780 - 42 = 738 down.
    EXPECT_EQ(ui.layoutArea().width, 1500);
    EXPECT_EQ(ui.layoutArea().height, 738);
    const float k = ui.canvasScale(*canvas);
    // The scale comes from the safe area, not the screen: min(1.172, 1.025) = 1.025, where the
    // full 1688x780 would give about 1.083.
    EXPECT_FLOAT_EQ(k, std::min(1500.0f / 1280, 738.0f / 720));
    expectRect(*ui.screenRect(fill), {94, 0, 1500, 738}, "the canvas covers the safe area");
    const Rect r = *ui.screenRect(pause);
    EXPECT_FLOAT_EQ(r.x, 94);
    EXPECT_FLOAT_EQ(r.width, 88) << "the screen's minimum beats the canvas's 48";
    EXPECT_FLOAT_EQ(r.height, 88);
    // Unscaled by any minimum the button would be 40 * 1.025 = 41 pixels wide, so a point 80
    // pixels in is reached only through the growth.
    EXPECT_EQ(ui.hitTest({r.x + 80, r.y + 80}), pause.getComponent<Button>());

    // Nonsense is ignored, and insets that would leave almost nothing are dropped on that axis.
    ui.setSafeArea({-5, NAN, 1600, 0});
    // Negative and NaN insets read back as zero.
    EXPECT_EQ(ui.safeArea().left, 0);
    EXPECT_EQ(ui.safeArea().top, 0);
    // The right inset of 1600 would leave 88 of 1688 pixels, so the width stays whole.
    EXPECT_EQ(ui.layoutArea().width, 1688);
    ui.setSafeArea({});
    ui.setMinimumTouchSize(INFINITY);
    EXPECT_EQ(ui.minimumTouchSize(), 0);
    expectRect(*ui.screenRect(fill), {0, 0, 1688, 780}, "no insets: the whole screen");
}

// A refused size returns false and leaves the earlier size in place, so layout never sees a zero
// or negative dimension from these calls.
TEST_F(Layout, ScreenSizeRejectsEmptySizes) {
    EXPECT_FALSE(ui.setScreenSize(0, 720));
    EXPECT_FALSE(ui.setScreenSize(1280, -5));
    EXPECT_EQ(ui.screen().width, 1280);
    EXPECT_EQ(ui.screen().height, 720);
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "UI: screen size 0x720 refused; keeping 1280x720"));
}

TEST_F(Layout, ObjectsOutsideACanvasHaveNoScreenRect) {
    GameObject& loose = engine.createObject("Loose");
    loose.addComponent<RectTransform>();
    EXPECT_FALSE(ui.screenRect(loose).has_value());
    // Disabling the canvas component is enough to take away the rect, even for the object that
    // carries it.
    canvas->setEnabled(false);
    EXPECT_FALSE(ui.screenRect(*canvasObject).has_value());
}

TEST_F(Layout, VisibleWidgetsFollowDrawOrder) {
    // A second root canvas with a lower sort order draws first although it comes later.
    GameObject& back = engine.createObject("Back");
    back.addComponent<Canvas>().sortOrder = -1;
    place("BackImage", {0, 0, 10, 10}, &back).addComponent<Image>();

    GameObject& a = place("A", {0, 0, 100, 100});
    a.addComponent<Image>();
    place("A1", {0, 0, 50, 50}, &a).addComponent<Text>();
    GameObject& hidden = place("Hidden", {0, 0, 50, 50}, &a);
    hidden.addComponent<Image>();
    hidden.setActive(false);
    place("Plain", {0, 0, 50, 50}, &a);  // nothing to draw
    // A button with no image or text still counts as a visible widget, unlike "Plain", which has
    // only its rect.
    place("B", {0, 0, 100, 100}).addComponent<Button>();

    std::vector<std::string> order;
    for (const VisibleWidget& w : ui.visibleWidgets()) order.push_back(w.object->name());
    // Canvas order comes first, then parent before child, then sibling order. The inactive
    // "Hidden" is left out although it has an image.
    EXPECT_EQ(order, (std::vector<std::string>{"BackImage", "A", "A1", "B"}));
}

}  // namespace
}  // namespace jb::test
