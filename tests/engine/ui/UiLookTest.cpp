// Widget and touch-control looks as draw primitives: tints, rounding, slider fill and knob,
// toggle check, dropdown rows, focus outline, sprite parts, touch captions and the frame order.

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/render/RenderList.h"
#include "engine/render/UiFrameLook.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiLook.h"
#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

// Picks out one kind of primitive from a mixed draw list. The order is kept, so index 0 of the
// result is the first of that kind to be drawn, and the tests rely on this when they tell a
// slider's track from its fill.
template <class T>
std::vector<T> only(const UiDrawList& list) {
    std::vector<T> out;
    for (const UiPrimitive& p : list)
        if (const T* t = std::get_if<T>(&p)) out.push_back(*t);
    return out;
}

// Colours are compared with a small tolerance because the expected values are often float
// products, such as 0.55 * 0.75. The text in what names the table row that failed.
void expectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// The tolerance is a thousandth of a pixel, enough to absorb float rounding in layout sums but not
// a shift that could be seen.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

class Looks : public UiFixture {
protected:
    /// The primitives of one object's entries (itself and its open option rows).
    UiDrawList looksOf(const GameObject& o, const UiLookState& state = {}) const {
        // Entries are matched by object, so a child's looks are left out: a widget drawn by its
        // child images gives an empty list here. The entries keep the order of visibleWidgets().
        std::vector<VisibleWidget> mine;
        for (const VisibleWidget& w : ui.visibleWidgets())
            if (w.object == &o) mine.push_back(w);
        UiDrawList out;
        appendWidgetLooks(ui, mine, state, out);
        return out;
    }
};

// Each case is a separate button. The look is read while the press is still held, and the fill,
// rounding and text are then compared with the table.
TEST_F(Looks, ButtonsTintWhenDisabledOrPressedAndRoundByTheirHeight) {
    const Color blue{0.2f, 0.55f, 0.95f, 1};
    struct Case {
        const char* name;
        float height;
        bool interactable, press, image;
        Color tint;  // applied to the button's colour (red channel scales grey looks)
        float rounding;
    };
    // The tint multiplies each channel, alpha included: the disabled blue {0.2, 0.55, 0.95, 1}
    // becomes {0.15, 0.4125, 0.7125, 0.55}. Rounding is 14 unless half the height is less, so a
    // button 20 high gets 10.
    const Case cases[] = {
        {"plain", 60, true, false, false, {1, 1, 1, 1}, 14},
        {"disabled", 60, false, false, false, {0.75f, 0.75f, 0.75f, 0.55f}, 14},
        {"pressed", 60, true, true, false, {0.72f, 0.72f, 0.72f, 1}, 14},
        {"low: half its height", 20, true, false, false, {1, 1, 1, 1}, 10},
        {"image, disabled", 60, false, false, true, {0.75f, 0.75f, 0.75f, 0.55f}, 14},
    };
    float x = 0;
    for (const Case& c : cases) {
        Button& b = button(c.name, {x, 0, 200, c.height});
        // Buttons are 200 wide and 210 apart, so they never overlap and a press at one centre
        // cannot land on a neighbour from an earlier case.
        x += 210;
        b.interactable = c.interactable;
        const Color imageColor{0.4f, 0.8f, 0.6f, 0.5f};
        // An Image on the button's own object replaces the blue as the base colour, and the
        // disabled tint still applies to it: alpha 0.5 * 0.55 = 0.275.
        if (c.image) b.gameObject().addComponent<Image>().color = imageColor;
        Text& t = b.gameObject().addComponent<Text>();
        t.text = "Go";
        t.color = {1, 1, 1, 0.8f};
        t.outlineColor = {0, 0, 0, 1};
        if (c.press) ui.pointerDown(ui.screenRect(b.gameObject())->center());
        const UiDrawList list = looksOf(b.gameObject());
        // The release comes after the look was taken and lies outside the screen, so the press
        // ends away from the button and does not carry over into the next case.
        if (c.press) ui.pointerUp({-10, -10});

        const std::vector<UiRect> rects = only<UiRect>(list);
        const std::vector<UiText> texts = only<UiText>(list);
        ASSERT_EQ(rects.size(), 1u) << c.name;
        ASSERT_EQ(texts.size(), 1u) << c.name;
        const Color base = c.image ? imageColor : blue;
        expectColor(rects[0].color,
                    {base.r * c.tint.r, base.g * c.tint.g, base.b * c.tint.b, base.a * c.tint.a},
                    c.name);
        EXPECT_TRUE(rects[0].filled) << c.name;
        EXPECT_FLOAT_EQ(rects[0].rounding, c.rounding) << c.name;
        EXPECT_FLOAT_EQ(texts[0].color.a, 0.8f * c.tint.a) << c.name;
        // The outline's own alpha is 1, yet it must follow the text's alpha as well as the tint: 1
        // * 0.8 * 0.55 = 0.44 when disabled. Without that, a faded caption would keep a solid
        // black edge.
        EXPECT_FLOAT_EQ(texts[0].outline.a, 0.8f * c.tint.a) << c.name << ": outline fades too";
        EXPECT_TRUE(texts[0].wrap) << c.name;
    }
}

// The fill starts at the end the direction names first, and the knob's centre lies on its other
// end. For RightToLeft, a quarter of 400 is 100 pixels, so the fill runs from x 300 to 400 and the
// knob sits at x 300. Across the slider the fill is a centred strip, 10 of the 40 pixels thick.
TEST_F(Looks, SliderKnobSitsAtTheMovingEndOfItsFill) {
    struct Case {
        SliderDirection direction;
        Rect rect;
        Rect fill;
        Vec2 knob;
    };
    // Value 0.25 of 0..1 in each direction.
    const Case cases[] = {
        {SliderDirection::LeftToRight, {0, 0, 400, 40}, {0, 15, 100, 10}, {100, 20}},
        {SliderDirection::RightToLeft, {0, 100, 400, 40}, {300, 115, 100, 10}, {300, 120}},
        {SliderDirection::TopToBottom, {500, 0, 40, 400}, {515, 0, 10, 100}, {520, 100}},
        {SliderDirection::BottomToTop, {600, 0, 40, 400}, {615, 300, 10, 100}, {620, 300}},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "direction " + std::to_string(static_cast<int>(c.direction));
        GameObject& o = place("S" + std::to_string(i++), c.rect);
        Slider& s = o.addComponent<Slider>();
        s.direction = c.direction;
        s.setValueWithoutNotify(0.25f);
        const UiDrawList list = looksOf(o);
        const std::vector<UiRect> rects = only<UiRect>(list);
        // The count is asserted, not just expected, because the lines below index into the list
        // and would read past its end if the fill were absent.
        ASSERT_EQ(rects.size(), 2u) << name << ": track, then fill";
        expectColor(rects[0].color, {0.85f, 0.85f, 0.85f, 1}, name);
        expectRect(rects[1].rect, c.fill, name);
        expectColor(rects[1].color, {0.2f, 0.6f, 1.0f, 1}, name);
        const std::vector<UiCircle> circles = only<UiCircle>(list);
        ASSERT_FALSE(circles.empty()) << name;
        // The knob has to be the first circle drawn; further circles may follow it, which is why
        // their number is not checked.
        EXPECT_NEAR(circles[0].center.x, c.knob.x, 1e-3f) << name;
        EXPECT_NEAR(circles[0].center.y, c.knob.y, 1e-3f) << name;
        EXPECT_FLOAT_EQ(circles[0].radius, 18) << name << ": 0.45 of its thickness";

        s.interactable = false;
        EXPECT_TRUE(only<UiCircle>(looksOf(o)).empty()) << name << ": no knob when disabled";
    }

    // A slider with a fill object is drawn by its own images.
    GameObject& withFill = place("WithFill", {0, 500, 400, 40});
    // The child gets the same screen rectangle as its parent. place() subtracts the parent's
    // corner, so its anchored position comes out as {0, 0}.
    GameObject& fill = place("Fill", {0, 500, 400, 40}, &withFill);
    fill.addComponent<Image>();
    withFill.addComponent<Slider>().fillRect =
        Ref<RectTransform>(fill.getComponent<RectTransform>());
    // The slider itself must add nothing here. The child's image belongs to another object, and
    // looksOf() filters it out.
    EXPECT_TRUE(looksOf(withFill).empty());
}

// The box is a square as wide as the widget is high, 40 by 40 in a 200 by 40 toggle, and is drawn
// as a fill plus an unfilled border. The check mark is two lines.
TEST_F(Looks, ToggleBoxShowsACheckOnlyWhileOn) {
    GameObject& o = place("Toggle", {10, 10, 200, 40});
    Toggle& t = o.addComponent<Toggle>();
    for (bool on : {false, true}) {
        t.setIsOnWithoutNotify(on);
        const UiDrawList list = looksOf(o);
        const std::vector<UiRect> rects = only<UiRect>(list);
        ASSERT_EQ(rects.size(), 2u) << "box and its border";
        expectRect(rects[0].rect, {10, 10, 40, 40}, "a square at the left");
        EXPECT_FALSE(rects[1].filled);
        EXPECT_EQ(only<UiLine>(list).size(), on ? 2u : 0u) << "on: " << on;
    }
    // A toggle with a check graphic leaves its looks to its images.
    GameObject& mark = place("Mark", {10, 10, 40, 40}, &o);
    // The loop left the toggle on, so the missing check lines below are due to the graphic and not
    // to the toggle being off.
    t.graphic = &mark.addComponent<Image>();
    EXPECT_TRUE(only<UiLine>(looksOf(o)).empty());
    EXPECT_TRUE(only<UiRect>(looksOf(o)).empty());
}

// Runs through the closed box first and then the open list, where the colour of each row depends
// on the selection and on the pointer passed in the look state.
TEST_F(Looks, OpenDropdownHighlightsTheSelectedRowAndTheHoveredOne) {
    GameObject& o = place("Dropdown", {100, 100, 300, 40});
    Dropdown& dd = o.addComponent<Dropdown>();
    dd.setOptions({"Alpha", "Beta", "Gamma"});
    dd.setValueWithoutNotify(1);

    // Closed, with no caption text: the selected option is drawn in the box.
    std::vector<UiText> texts = only<UiText>(looksOf(o));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Beta");
    EXPECT_EQ(only<UiTriangle>(looksOf(o)).size(), 1u) << "the arrow";

    dd.show();
    const Color selected{0.8f, 0.9f, 1, 1}, hovered{0.9f, 0.9f, 0.9f, 1}, plain{1, 1, 1, 1};
    struct Case {
        const char* name;
        std::optional<Vec2> pointer;
        Color rows[3];
    };
    const Rect row2 = ui.optionRect(dd, 2);
    // Selection wins over hover, so the pointer on row 1 changes nothing. A row does not include
    // its bottom edge: a pointer at exactly yMax() of the last row is over no row, and that row
    // stays plain.
    const Case cases[] = {
        {"no pointer", std::nullopt, {plain, selected, plain}},
        {"over the last row", row2.center(), {plain, selected, hovered}},
        {"over the selected row", ui.optionRect(dd, 1).center(), {plain, selected, plain}},
        {"on the row's bottom edge", Vec2{row2.x, row2.yMax()}, {plain, selected, plain}},
    };
    for (const Case& c : cases) {
        UiLookState state;
        state.pointer = c.pointer;
        std::vector<UiRect> rowFills;
        // Row backgrounds are found by their exact rectangle, which leaves out the dropdown's box.
        // They are collected in draw order, so the checks below also need rows to be drawn from
        // top to bottom.
        for (const UiRect& r : only<UiRect>(looksOf(o, state)))
            for (int i = 0; i < 3; ++i)
                if (r.filled && r.rect == ui.optionRect(dd, i)) rowFills.push_back(r);
        ASSERT_EQ(rowFills.size(), 3u) << c.name;
        for (int i = 0; i < 3; ++i)
            expectColor(rowFills[static_cast<std::size_t>(i)].color, c.rows[i],
                        std::string(c.name) + ", row " + std::to_string(i));
    }
    texts = only<UiText>(looksOf(o));
    // Index 0 is the caption in the box, so row i has its text at index i + 1.
    ASSERT_EQ(texts.size(), 4u) << "the box's caption, then one per row";
    EXPECT_EQ(texts[1].text, "Alpha");
    EXPECT_EQ(texts[3].text, "Gamma");
}

// The second button is there to show that it gets no outline. Button fills are filled rectangles,
// so looking for unfilled ones over the whole screen finds just the outline.
TEST_F(Looks, FocusOutlineSurroundsTheFocusedWidgetOnly) {
    Button& a = button("A", {100, 100, 200, 60});
    button("B", {100, 200, 200, 60});
    UiLookState state;
    state.focused = &a.gameObject();
    UiDrawList all;
    appendWidgetLooks(ui, ui.visibleWidgets(), state, all);
    std::vector<UiRect> outlines;
    for (const UiRect& r : only<UiRect>(all))
        if (!r.filled) outlines.push_back(r);
    ASSERT_EQ(outlines.size(), 1u);
    // The button at {100, 100} of 200 by 60 grows by 3 on every side: the corner moves to 97 and
    // the size gains 6 each way, giving 206 by 66.
    expectRect(outlines[0].rect, {97, 97, 206, 66}, "3 pixels out");
    EXPECT_FLOAT_EQ(outlines[0].rounding, 14 + 3) << "the button's rounding, padded";
    EXPECT_FLOAT_EQ(outlines[0].thickness, 3);
    expectColor(outlines[0].color, {1, 0.85f, 0.1f, 1}, "focus colour");
    // The outline has to be the last primitive of the focused widget, otherwise the widget's own
    // fill could cover part of it.
    const UiDrawList own = looksOf(a.gameObject(), state);
    ASSERT_TRUE(std::holds_alternative<UiRect>(own.back()));
    EXPECT_FALSE(std::get<UiRect>(own.back()).filled) << "drawn over the widget";
}

// A partial fill cuts the rectangle and the texture coordinates alike, so the sprite is cropped
// and not squeezed. A quarter of 200 is 50 pixels; filled from the right, it starts at x 100 + 150
// = 250 and at u = 0.75.
TEST_F(Looks, ImagesDrawTheirFilledPartOfTheSprite) {
    GameObject& o = place("Bar", {100, 0, 200, 50});
    Image& img = o.addComponent<Image>();
    img.sprite = "bar";
    img.fillMethod = FillMethod::RightToLeft;
    img.setFillAmount(0.25f);
    std::vector<UiSprite> sprites = only<UiSprite>(looksOf(o));
    ASSERT_EQ(sprites.size(), 1u);
    expectRect(sprites[0].rect, {250, 0, 50, 50}, "the right quarter");
    EXPECT_NEAR(sprites[0].uvMin.x, 0.75f, 1e-5f);
    EXPECT_NEAR(sprites[0].uvMax.x, 1.0f, 1e-5f);
    EXPECT_NEAR(sprites[0].uvMax.y, 1.0f, 1e-5f);

    img.sprite.clear();  // no sprite: a plain rectangle
    EXPECT_TRUE(only<UiSprite>(looksOf(o)).empty());
    EXPECT_EQ(only<UiRect>(looksOf(o)).size(), 1u);
    // With the fade at zero even the plain rectangle goes, so the list is empty and holds no
    // transparent primitive.
    img.setFadeAlpha(0);  // invisible: nothing
    EXPECT_TRUE(looksOf(o).empty());
}

class TouchLooks : public UiFixture {
protected:
    // Sets up a control layer with a round zone and a rectangular one. The root stays inactive
    // while keys, sizes and zones are filled in, so that the layer becomes active with its layout
    // complete, and one tick then runs before a test reads the frame.
    TouchLooks() {
        registerInputComponents();
        installInput(engine);
        root = &engine.createObject("Controls");
        root->setActive(false);
        auto& layer = root->addComponent<TouchControls>();
        GameObject& fire = engine.createObject("Fire", root);
        fireButton = &fire.addComponent<TouchButton>();
        fireButton->key = "H";
        fireButton->center = {1150, 100};
        fireButton->radius = 60;
        fireButton->caption = "FireCaption";
        GameObject& run = engine.createObject("Run", root);
        auto& runButton = run.addComponent<TouchButton>();
        runButton.key = "R";
        runButton.center = {1000, 100};
        runButton.size = {120, 80};
        // Fire is listed before Run, and the caption test reads the texts in that same order.
        layer.zones = {fire.ref(), run.ref()};
        root->setActive(true);
        engine.tick(1.0f / 60);
    }

    // Builds a whole frame the way the renderer gets it: the visible widgets, the touch controls
    // found through the engine and one label, with no pointer and no focus. The label adds one
    // text to every count below.
    UiDrawList frameList() const {
        UiDrawData data;
        data.width = ui.screen().width;
        data.height = ui.screen().height;
        data.widgets = ui.visibleWidgets();
        data.labels = {LabelCommand{{0, 0, 100, 20}, "fps", {}}};
        UiDrawList out;
        buildUiDrawList(engine, data, {}, out);
        return out;
    }

    GameObject* root = nullptr;
    TouchButton* fireButton = nullptr;
};

// Captions are first read without a localization service and then with one, on the same layer, so
// a caption has to be looked up anew for each frame.
TEST_F(TouchLooks, ButtonCaptionsAreLocalizedAndShrinkToFit) {
    std::vector<UiText> texts = only<UiText>(frameList());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "FireCaption") << "no localization service: the key as written";
    EXPECT_EQ(texts[1].text, "R") << "no caption: the key's name";

    Localization& loc = engine.emplaceExtension<Localization>();
    ASSERT_TRUE(loc.loadText("English", R"({"FireCaption": "FIRE"})", "English.json"));
    ASSERT_TRUE(loc.loadText("French", R"({"FireCaption": "FEU"})", "French.json"));
    // Both languages define the key with different words, so "FEU" can only come from the chosen
    // language.
    ASSERT_TRUE(loc.setLanguage("French"));
    texts = only<UiText>(frameList());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "FEU");
    // A circle of radius 60 on the 1280 x 720 screen: centred on it, y counted from the top.
    expectRect(texts[0].rect, {1090, 560, 120, 120}, "caption box");
    EXPECT_FLOAT_EQ(texts[0].size, 54);
    EXPECT_FLOAT_EQ(texts[0].fitWidth, 96);
    // The rectangle's caption fits its shorter half side.
    expectRect(texts[1].rect, {960, 580, 80, 80}, "rectangle caption box");
}

// Later primitives cover earlier ones, so this order keeps touch controls above widgets and labels
// above both.
TEST_F(TouchLooks, FrameDrawsWidgetsThenTouchControlsThenLabels) {
    button("Pause", {0, 0, 80, 80});
    const UiDrawList list = frameList();
    ASSERT_GE(list.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<UiRect>(list.front())) << "the button first";
    ASSERT_TRUE(std::holds_alternative<UiText>(list.back()));
    EXPECT_EQ(std::get<UiText>(list.back()).text, "fps") << "labels last";
    std::vector<UiCircle> circles = only<UiCircle>(list);
    // The rectangular Run zone draws no circles, so both belong to Fire.
    ASSERT_EQ(circles.size(), 2u) << "the fire button's disc and ring";
    EXPECT_NEAR(circles[0].center.y, 720 - 100, 1e-3f);

    // A hidden layer draws nothing of its zones.
    root->setActive(false);
    engine.tick(1.0f / 60);
    EXPECT_TRUE(only<UiCircle>(frameList()).empty());
    // The Pause button is still visible but has no Text component, so the label is the one text
    // left.
    EXPECT_EQ(only<UiText>(frameList()).size(), 1u) << "only the label";
}

}  // namespace
}  // namespace jb::test
