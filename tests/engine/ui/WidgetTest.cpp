// Widget behaviour: bound calls, change notification, toggle groups, slider constraints.

#include <cmath>
#include <limits>

#include "engine/ui/UiComponents.h"
#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

using Strings = std::vector<std::string>;

class Widgets : public UiFixture {};

// Each row pairs a component type name with one of its fields. Arrays are described by a separate
// flag and not by the kind, so Button.onClick is a Binding with array true, while Toggle.group is
// a single Component.
TEST(UiComponentTypes, SceneFilesReachEveryWidgetByName) {
    // This test uses no fixture, so it registers the component types itself before the first
    // lookup.
    registerUiComponents();
    struct Case {
        const char* type;
        const char* field;
        FieldKind kind;
        bool array;
    };
    for (const Case& c : {Case{"Canvas", "referenceResolution", FieldKind::Vec2, false},
                          Case{"RectTransform", "anchorMin", FieldKind::Vec2, false},
                          Case{"Button", "onClick", FieldKind::Binding, true},
                          Case{"Text", "localizationKey", FieldKind::String, false},
                          Case{"Image", "fillAmount", FieldKind::Float, false},
                          Case{"Slider", "onValueChanged", FieldKind::Binding, true},
                          Case{"Toggle", "group", FieldKind::Component, false},
                          Case{"ToggleGroup", "allowSwitchOff", FieldKind::Bool, false},
                          Case{"Dropdown", "options", FieldKind::String, true}}) {
        const TypeInfo* t = findComponentType(c.type);
        // These two are ASSERT and not EXPECT because the next lines dereference the pointers. A
        // missing type or field has to end the test there.
        ASSERT_NE(t, nullptr) << c.type;
        const FieldInfo* f = t->findField(c.field);
        ASSERT_NE(f, nullptr) << c.type << "." << c.field;
        EXPECT_EQ(f->kind, c.kind) << c.type << "." << c.field;
        EXPECT_EQ(f->array, c.array) << c.type << "." << c.field;
        EXPECT_NE(t->create(), nullptr) << c.type;
    }
}

TEST_F(Widgets, ButtonRunsItsBoundCallsInOrderThenItsListeners) {
    Button& b = button("btnPlay", {0, 0, 100, 100});
    b.onClick = {bind("Ping"), bind("SetLevel", 7),
                 Binding{probeObject->ref(), "", "SetLevel", 3}};  // any component with the op
    // The listener is added once and stays attached when onClick is replaced further down, which
    // is why "listener" closes both expected lists.
    b.clicked.add([this] { probe->calls.push_back("listener"); });

    // The point lies inside the 100 by 100 button, so this goes through the pointer path. The
    // later b.click() calls the button directly and must give the same order.
    EXPECT_TRUE(ui.click({50, 50}));
    EXPECT_EQ(probe->calls, (Strings{"Ping", "SetLevel 7", "SetLevel 3", "listener"}));

    // A broken binding is reported and does not stop the ones after it.
    probe->calls.clear();
    b.onClick = {bind("NoSuchOp"), bind("Ping")};
    EXPECT_TRUE(b.click());
    EXPECT_EQ(probe->calls, (Strings{"Ping", "listener"}));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "No operation NoSuchOp on Probe"));

    probe->calls.clear();
    // A button that is not interactable returns false from click() and runs neither its bindings
    // nor its listeners, so the cleared call list stays empty.
    b.interactable = false;
    EXPECT_FALSE(b.click());
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Widgets, ClickThatLoadsASceneAtOnceDoesNotTouchTheFreedButton) {
    // Outside a frame a scene load happens immediately and frees the clicked button.
    engine.addScene({"Other", {}, [](Engine&, SceneContent&, std::string&) { return true; }});
    Button& b = button("btnMenu", {0, 0, 100, 100});
    Engine* e = &engine;
    // The lambda carries its own engine pointer and never refers to b. The load it starts frees
    // the button while the click is still being handled, so nothing after this point may use b.
    b.clicked.add([e] { e->loadScene("Other"); });
    // The click still counts as handled although the button that took it is gone by the time the
    // call returns.
    EXPECT_TRUE(ui.click({50, 50}));
    EXPECT_EQ(engine.activeSceneName(), "Other");
    EXPECT_EQ(engine.findPath("Canvas/btnMenu"), nullptr);
}

TEST_F(Widgets, DropdownNotifiesOnlyOnAChange) {
    GameObject& o = place("dd", {0, 0, 200, 40});
    Dropdown& dd = o.addComponent<Dropdown>();
    dd.setOptions({"English", "Chinese", "Japanese", "Korean", "Spanish"});
    dd.onValueChanged = {bind("SetLevel")};  // gets the new index
    GameObject& captionObject = engine.createObject("Caption", &o);
    dd.captionText = &captionObject.addComponent<Text>();

    // A new dropdown has index 0 selected, so this is no change. Of the four calls only the first
    // setValue(3) is reported: the second repeats it, and setValueWithoutNotify(1) is silent.
    dd.setValue(0);  // already selected
    dd.setValue(3);
    dd.setValue(3);
    dd.setValueWithoutNotify(1);
    EXPECT_EQ(probe->calls, Strings{"SetLevel 3"});
    EXPECT_EQ(dd.value(), 1);
    // The caption follows the silent change too: index 1 is "Chinese".
    EXPECT_EQ(dd.captionText->text, "Chinese");

    // Beyond the options: ignored with a warning, not clamped onto another language.
    dd.setValue(5);
    dd.setValue(-1);
    EXPECT_EQ(dd.value(), 1);
    EXPECT_EQ(probe->calls, Strings{"SetLevel 3"});
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "Dropdown Canvas/dd: value 5 is outside the options 0..4; ignored"));

    // Fewer options move an out-of-range selection onto the last one, silently.
    dd.setValue(4);
    // Index 4 was valid for five options. With two left the last index is 1, so the value becomes
    // 1, and the call list shows "SetLevel 4" but no call for the move to 1.
    dd.setOptions({"English", "Chinese"});
    EXPECT_EQ(dd.value(), 1);
    EXPECT_EQ(probe->calls, (Strings{"SetLevel 3", "SetLevel 4"}));
}

TEST_F(Widgets, DropdownRepairsAnOutOfRangeSceneValueWhenCreated) {
    GameObject& o = engine.createObject("dd", canvasObject);
    // The object stays inactive while the options and the bad value are put in place, so the range
    // check that comes with activation finds both.
    o.setActive(false);
    Dropdown& dd = o.addComponent<Dropdown>();
    dd.setOptions({"a", "b"});
    dd.setValueWithoutNotify(1);
    // Scene data writes the field directly; emulate that through the described field.
    const FieldInfo* f = dd.type().findField("value");
    ASSERT_NE(f, nullptr);
    *static_cast<int*>(f->address(dd)) = 9;
    // Activation triggers the repair: 9 does not fit the options 0..1, so the value becomes 1, the
    // last index, and a warning names both numbers.
    o.setActive(true);
    EXPECT_EQ(dd.value(), 1);
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "Dropdown Canvas/dd: value 9 is outside the options 0..1; using 1"));
}

// Three toggles, 100 units wide and side by side from x = 0, share one group on the canvas object.
// Each adds a line to events when its state changes, so the tests can check the order of reports
// as well as the final states.
class ToggleGroups : public UiFixture {
protected:
    ToggleGroups() {
        // The base fixture is constructed first, so canvasObject can already be used here.
        group = &canvasObject->addComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            Toggle& t =
                place("t" + std::to_string(i), {i * 100.0f, 0, 100, 100}).addComponent<Toggle>();
            t.setGroup(group);
            // The index is captured by value because the listener runs long after the loop
            // variable is gone. The captured this gives access to events.
            t.valueChanged.add([this, i](bool on) {
                events.push_back("t" + std::to_string(i) + (on ? " on" : " off"));
            });
            toggles.push_back(&t);
        }
    }
    // The result is in creation order, so position 0 is t0.
    std::vector<bool> states() const {
        std::vector<bool> s;
        for (Toggle* t : toggles) s.push_back(t->isOn());
        return s;
    }
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    Strings events;
};

TEST_F(ToggleGroups, OneOnAtATime) {
    engine.tick(0.02f);  // the group starts: none on, so the first is switched on
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(events, Strings{"t0 on"});
    events.clear();

    toggles[1]->setIsOn(true);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(events, (Strings{"t0 off", "t1 on"}));  // the old one reports first
    events.clear();

    // The last one on cannot be switched off, by click or by code.
    EXPECT_TRUE(ui.click({150, 50}));
    toggles[1]->setIsOn(false);
    // Both attempts reached t1, whose area covers x from 100 to 200. The click was reported as
    // handled, yet neither attempt changed a state or raised an event.
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(ui.click({250, 50}));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(events, (Strings{"t1 off", "t2 on"}));
    events.clear();

    // With this flag set, the same click that was refused for t1 now switches t2 off, and the
    // group may stay with none on.
    group->allowSwitchOff = true;
    EXPECT_TRUE(ui.click({250, 50}));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(events, Strings{"t2 off"});
}

TEST_F(ToggleGroups, InactiveTogglesAreOutsideTheGroupRules) {
    engine.tick(0.02f);
    // The toggle has to be inactive before it is switched on. An active one would have switched t0
    // off.
    toggles[2]->gameObject().setActive(false);
    toggles[2]->setIsOn(true);  // not taking part: others stay as they are
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true}));
    // Switching t1 on turns off t0, the other active one, but leaves the inactive t2 alone, so two
    // toggles are on at once.
    toggles[1]->setIsOn(true);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, true}));
}

TEST_F(ToggleGroups, StartKeepsOnlyTheFirstOfSeveralOn) {
    // Scene data may switch several on; it writes the fields without the group rules.
    for (int i : {1, 2}) {
        Toggle& t = *toggles[i];
        *static_cast<bool*>(t.type().findField("isOn")->address(t)) = true;
    }
    // The first tick starts the group. t1 comes before t2, so t1 stays on and t2 is switched off.
    // Only t2 reports, because the direct writes to the fields raised no events.
    engine.tick(0.02f);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(events, Strings{"t2 off"});
}

TEST_F(ToggleGroups, CheckMarkFollowsTheState) {
    GameObject& mark = engine.createObject("Check", &toggles[0]->gameObject());
    Image& check = mark.addComponent<Image>();
    toggles[0]->graphic = &check;
    // No tick runs in this test, so both the group rule and the check mark have to follow from
    // setIsOn alone.
    toggles[0]->setIsOn(true);
    EXPECT_EQ(check.displayedAlpha(), 1.0f);
    // t0 is not called here. The group switches it off, and its mark drops from alpha 1 to 0 as a
    // result.
    toggles[1]->setIsOn(true);
    EXPECT_EQ(check.displayedAlpha(), 0.0f);
}

TEST_F(Widgets, ToggleBindingGetsTheNewState) {
    Toggle& t = place("sound", {0, 0, 100, 100}).addComponent<Toggle>();
    t.onValueChanged = {bind("SetFlag")};
    // Two clicks on the same spot switch the toggle on and off again. The binding has no argument
    // of its own and receives the new state each time.
    ui.click({50, 50});
    ui.click({50, 50});
    EXPECT_EQ(probe->calls, (Strings{"SetFlag on", "SetFlag off"}));
}

TEST_F(Widgets, SliderKeepsItsValueInRange) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float lo, hi;
        bool whole;
        float input, expect;
    };
    // Whole-number results must be whole and also lie inside the range. In 0.5..2.5 an input of
    // 2.5 cannot become 3, so 2 is expected, and 0.5 cannot become 0, so 1 is expected.
    const Case cases[] = {
        {0, 1, false, 1.5f, 1},      {0, 1, false, -2, 0},        {0, 1, false, 0.25f, 0.25f},
        {0, 10, true, 3.4f, 3},      {0, 10, true, 3.6f, 4},      {0, 10, true, 12, 10},
        {0.5f, 2.5f, true, 2.5f, 2}, {0.5f, 2.5f, true, 0.5f, 1}, {-1, 1, false, kNaN, 0.4f},
    };
    for (const Case& c : cases) {
        // Rows can share the name and place because nothing here looks a slider up by name or by
        // pointer position.
        Slider& s = place("s", {0, 0, 100, 20}).addComponent<Slider>();
        s.setRange(c.lo, c.hi);
        s.setWholeNumbers(c.whole);
        // Gives each row a known start. The NaN row expects exactly this 0.4 back, since a refused
        // input leaves the value as it was. In the 0.5..2.5 rows the clamp makes the start 0.5.
        s.setValue(std::clamp(0.4f, c.lo, c.hi));
        s.setValue(c.input);
        EXPECT_FLOAT_EQ(s.value(), c.expect) << c.lo << ".." << c.hi << " <- " << c.input;
    }
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Slider Canvas/s: value nan refused"));
}

TEST_F(Widgets, SliderNotifiesOnChangeAndFollowsThePointer) {
    Slider& s = place("volume", {100, 0, 200, 20}).addComponent<Slider>();
    s.setRange(0, 10);
    s.onValueChanged = {bind("SetVolume")};

    s.setValue(4);
    s.setValue(4);
    s.setRange(0, 2);  // re-clamps to 2 and reports it
    // Widening the range again does not bring back the earlier 4. The value stays 2, so there is
    // no third call.
    s.setRange(0, 10);
    EXPECT_EQ(probe->calls, (Strings{"SetVolume 4.000000", "SetVolume 2.000000"}));
    probe->calls.clear();

    // The slider spans x from 100 to 300, so 150 is 50 of 200 units along. That is 0.25 of the
    // range 0..10, or 2.5.
    ui.pointerDown({150, 10});  // a quarter along
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    // The drag goes on outside the slider, whose right edge is at 300, and the value stops at the
    // maximum. Releasing at the same point changes nothing and so adds no call.
    ui.pointerMove({400, 10});  // dragged past the end
    EXPECT_FLOAT_EQ(s.value(), 10);
    ui.pointerUp({400, 10});
    EXPECT_EQ(probe->calls, (Strings{"SetVolume 2.500000", "SetVolume 10.000000"}));

    // The fraction is now measured from the right edge: 150 units of 200 is 0.75, which gives 7.5
    // for the same point.
    s.direction = SliderDirection::RightToLeft;
    ui.click({150, 10});
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
}

TEST_F(Widgets, SliderFillCoversTheValuesFraction) {
    struct Case {
        SliderDirection direction;
        bool fillObject;
        Rect at100, at50, at0;
    };
    // The edge where the fill begins must not move. The bar spans x 40..340 and y 20..48, so right
    // to left at half is 150 wide from x 190 and still ends at 340, and bottom to top at half is
    // 14 high from y 34 and still ends at 48.
    const Case cases[] = {
        {SliderDirection::LeftToRight, true, {40, 20, 300, 28}, {40, 20, 150, 28}, {40, 20, 0, 28}},
        {SliderDirection::RightToLeft,
         true,
         {40, 20, 300, 28},
         {190, 20, 150, 28},
         {340, 20, 0, 28}},
        {SliderDirection::BottomToTop,
         true,
         {40, 20, 300, 28},
         {40, 34, 300, 14},
         {40, 48, 300, 0}},
        {SliderDirection::LeftToRight,
         false,
         {40, 20, 300, 28},
         {40, 20, 150, 28},
         {40, 20, 0, 28}},
        {SliderDirection::TopToBottom,
         false,
         {40, 20, 300, 28},
         {40, 20, 300, 14},
         {40, 20, 300, 0}},
    };
    for (const Case& c : cases) {
        GameObject& bar = place("Health", {40, 20, 300, 28});
        Slider& s = bar.addComponent<Slider>();
        s.direction = c.direction;
        s.setRange(0, 100);
        s.setValue(100);
        GameObject& fill = engine.createObject("Fill", &bar);
        if (c.fillObject) {
            auto& rt = fill.addComponent<RectTransform>();
            rt.stretch();
            s.fillRect = Ref<RectTransform>(&rt);
            // The value was set to 100 before fillRect existed, and the first step below sets 100
            // again, which is no change. This call brings the new rect into line with the value.
            s.updateVisuals();
        }
        const std::string what = std::to_string(static_cast<int>(c.direction)) +
                                 (c.fillObject ? " with a fill object" : " drawn by itself");
        const std::pair<float, Rect> steps[] = {{100, c.at100}, {50, c.at50}, {0, c.at0}};
        for (const auto& [value, want] : steps) {
            s.setValue(value);
            const Rect got = *ui.sliderFillRect(s);
            EXPECT_EQ(got, want) << what << " at " << value;
            if (c.fillObject) {
                // The computed rect and the real screen position of the fill object have to agree,
                // so both are compared with the same expectation.
                EXPECT_EQ(*ui.screenRect(fill), want) << what << " fill object";
            }
        }
        // 250 is clamped to 100, so the fill equals the full rect and does not run past the bar.
        s.setValue(250);  // beyond the range: full, like the range's end
        EXPECT_EQ(*ui.sliderFillRect(s), c.at100) << what;
        // The bar is gone before the next row places another one with the same name and the same
        // rect.
        engine.remove(bar);
        engine.flushRemovals();
    }
}

}  // namespace
}  // namespace jb::test
