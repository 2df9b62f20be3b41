// Hit-testing and clicks: what the pointer reaches, and when a press becomes a click.

#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

class HitTest : public UiFixture {
protected:
    using Strings = std::vector<std::string>;
    Strings take() { return std::exchange(clicks, {}); }
};

TEST_F(HitTest, TopmostWidgetWins) {
    // Later siblings draw over earlier ones; children over their parent; a canvas with a
    // higher sort order over one with a lower order, whatever the hierarchy order.
    button("Low", {0, 0, 200, 200});
    button("High", {100, 100, 200, 200});
    Button& parent = button("Parent", {400, 0, 200, 200});
    button("Child", {450, 50, 50, 50}, &parent.gameObject());

    GameObject& overlay = engine.createObject("Overlay");
    overlay.addComponent<Canvas>().sortOrder = 5;
    button("OnTop", {0, 600, 100, 100}, &overlay);
    button("Below", {0, 600, 100, 100});  // main canvas, created later, sort order 0

    struct Case {
        Vec2 at;
        const char* expect;
    };
    for (const Case& c :
         {Case{{50, 50}, "Low"}, Case{{150, 150}, "High"}, Case{{250, 250}, "High"},
          Case{{420, 20}, "Parent"}, Case{{460, 60}, "Child"}, Case{{50, 650}, "OnTop"}}) {
        EXPECT_TRUE(ui.click(c.at)) << c.expect;
        EXPECT_EQ(take(), Strings{c.expect});
    }
    EXPECT_FALSE(ui.click({900, 500}));  // empty screen
    EXPECT_TRUE(take().empty());
}

TEST_F(HitTest, InactiveDisabledAndNonInteractableWidgetsLetThePointerThrough) {
    button("Under", {0, 0, 100, 100});
    Button& over = button("Over", {0, 0, 100, 100});

    over.interactable = false;
    EXPECT_EQ(ui.hitTest({50, 50})->gameObject().name(), "Under");
    over.interactable = true;
    over.setEnabled(false);
    EXPECT_EQ(ui.hitTest({50, 50})->gameObject().name(), "Under");
    over.setEnabled(true);
    over.gameObject().setActive(false);
    EXPECT_EQ(ui.hitTest({50, 50})->gameObject().name(), "Under");
    over.gameObject().setActive(true);
    EXPECT_EQ(ui.hitTest({50, 50})->gameObject().name(), "Over");

    // An inactive parent hides its whole subtree.
    GameObject& panel = place("Panel", {200, 0, 100, 100});
    button("InPanel", {200, 0, 100, 100}, &panel);
    panel.setActive(false);
    EXPECT_EQ(ui.hitTest({250, 50}), nullptr);
}

TEST_F(HitTest, RaycastImagesBlockAndPassPressesToTheirWidget) {
    Button& under = button("Under", {0, 0, 300, 100});

    // A panel background above the button absorbs the press.
    GameObject& panel = place("Panel", {0, 0, 100, 100});
    Image& background = panel.addComponent<Image>();
    EXPECT_FALSE(ui.click({50, 50}));
    EXPECT_TRUE(take().empty());
    background.raycastTarget = false;  // decorative: the press goes through
    EXPECT_TRUE(ui.click({50, 50}));
    EXPECT_EQ(take(), Strings{"Under"});

    // An icon image on a button presses the button.
    Button& withIcon = button("WithIcon", {100, 0, 100, 100});
    place("Icon", {120, 20, 20, 20}, &withIcon.gameObject()).addComponent<Image>();
    EXPECT_TRUE(ui.click({130, 30}));
    EXPECT_EQ(take(), Strings{"WithIcon"});

    // A greyed-out button with its own image absorbs the press instead of passing it on.
    Button& grey = button("Grey", {200, 0, 100, 100});
    grey.gameObject().addComponent<Image>();
    grey.interactable = false;
    EXPECT_FALSE(ui.click({250, 50}));
    EXPECT_TRUE(take().empty());
    (void)under;
}

TEST_F(HitTest, AClickNeedsPressAndReleaseOnTheSameWidget) {
    Button& a = button("A", {0, 0, 100, 100});
    button("B", {200, 0, 100, 100});

    ui.pointerDown({50, 50});
    EXPECT_TRUE(a.pressed());
    ui.pointerMove({500, 500});
    EXPECT_FALSE(a.pressed());  // drawn released while the pointer is away
    EXPECT_FALSE(ui.pointerUp({500, 500}));
    EXPECT_TRUE(take().empty());

    ui.pointerDown({50, 50});
    EXPECT_FALSE(ui.pointerUp({250, 50}));  // released on another button
    EXPECT_TRUE(take().empty());

    ui.pointerDown({50, 50});
    ui.pointerMove({500, 500});
    ui.pointerMove({60, 60});  // back over A
    EXPECT_TRUE(a.pressed());
    EXPECT_TRUE(ui.pointerUp({60, 60}));
    EXPECT_EQ(take(), Strings{"A"});
    EXPECT_FALSE(a.pressed());

    // A button that stops being interactable while held is not clicked.
    ui.pointerDown({50, 50});
    a.interactable = false;
    EXPECT_FALSE(ui.pointerUp({50, 50}));
    EXPECT_TRUE(take().empty());

    EXPECT_FALSE(ui.pointerUp({50, 50}));  // a release without a press does nothing
}

TEST_F(HitTest, ClickObjectGoesThroughTheSameRules) {
    Button& play = button("btnPlay", {0, 0, 100, 100});
    EXPECT_TRUE(ui.clickObject("Canvas/btnPlay"));
    EXPECT_TRUE(ui.clickObject("btnPlay"));  // by name
    EXPECT_EQ(take(), (Strings{"btnPlay", "btnPlay"}));

    place("Cover", {0, 0, 100, 100}).addComponent<Image>();
    EXPECT_FALSE(ui.clickObject("Canvas/btnPlay"));
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "UI click: Canvas/btnPlay is covered by Canvas/Cover"));

    play.gameObject().setActive(false);
    EXPECT_FALSE(ui.clickObject("Canvas/btnPlay"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "UI click: Canvas/btnPlay is inactive"));

    EXPECT_FALSE(ui.clickObject("Canvas/Missing"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "UI click: no object Canvas/Missing"));
    EXPECT_FALSE(ui.clickObject("Canvas/Cover"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "UI click: Canvas/Cover has no button, toggle, slider or dropdown"));
    EXPECT_TRUE(take().empty());
}

TEST_F(HitTest, DropdownListOpensSelectsAndClosesOnAPressElsewhere) {
    GameObject& o = place("Language", {100, 100, 200, 40});
    Dropdown& dd = o.addComponent<Dropdown>();
    dd.setOptions({"English", "Chinese", "Japanese"});
    button("Beneath", {100, 140, 200, 200});  // where the option rows will open
    std::vector<int> changes;
    dd.valueChanged.add([&](int v) { changes.push_back(v); });

    EXPECT_TRUE(ui.click({150, 120}));
    ASSERT_TRUE(dd.expanded());
    const std::vector<VisibleWidget> drawn = ui.visibleWidgets();
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn.back().option, 2);  // the rows draw last, over everything
    EXPECT_EQ(drawn.back().rect, (Rect{100, 220, 200, 40}));

    EXPECT_TRUE(ui.click({150, 230}));  // row 2, over the button beneath
    EXPECT_FALSE(dd.expanded());
    EXPECT_EQ(dd.value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_TRUE(take().empty());

    ui.click({150, 120});
    EXPECT_TRUE(dd.expanded());
    EXPECT_FALSE(ui.click({700, 600}));  // elsewhere: only closes the list
    EXPECT_FALSE(dd.expanded());
    EXPECT_TRUE(ui.clickDropdownOption("Canvas/Language", 2));  // the selected row again
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_TRUE(ui.clickDropdownOption("Canvas/Language", 0));
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    EXPECT_TRUE(take().empty());
}

TEST_F(HitTest, DropdownListOpensUpwardWhenTheScreenEndsBelow) {
    GameObject& o = place("Low", {100, 650, 200, 40});
    Dropdown& dd = o.addComponent<Dropdown>();
    dd.setOptions({"a", "b"});
    EXPECT_EQ(ui.optionRect(dd, 0), (Rect{100, 570, 200, 40}));
    EXPECT_EQ(ui.optionRect(dd, 1), (Rect{100, 610, 200, 40}));
}

}  // namespace
}  // namespace jb::test
