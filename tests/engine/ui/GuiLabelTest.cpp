// Immediate-mode labels collected during the GUI pass.

#include "engine/ui/Gui.h"
#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

// Checks that gui::label calls made from onGui reach ui.labels() in call order, and that calls
// made at other times are dropped. Each engine.tick runs the behaviour's callbacks, and the list
// read afterwards holds the labels of that tick's GUI pass alone, so a disabled behaviour leaves
// it empty.
struct Hud : Behaviour {
    int score = 0;
    bool inFrameToo = false;
    void onFrame() override {
        if (inFrameToo) gui::label({0, 0, 10, 10}, "too early");
    }
    void onGui() override {
        gui::label({10, 10, 200, 30}, "Score: " + std::to_string(score), {.fontSize = 20});
        gui::label({10, 50, 200, 30}, "second");
    }
};

class GuiLabels : public UiFixture {};

TEST_F(GuiLabels, LabelsOfTheLastGuiPassInCallOrder) {
    Hud& hud = engine.createObject("Hud").addComponent<Hud>();
    hud.score = 3;
    engine.tick(0.02f);
    // Asserted rather than expected, because the next lines index the list and must not run on a
    // shorter one.
    ASSERT_EQ(ui.labels().size(), 2u);
    EXPECT_EQ(ui.labels()[0].text, "Score: 3");
    EXPECT_EQ(ui.labels()[0].rect, (Rect{10, 10, 200, 30}));
    EXPECT_EQ(ui.labels()[0].style.fontSize, 20.0f);
    EXPECT_EQ(ui.labels()[1].text, "second");

    hud.score = 4;
    engine.tick(0.02f);  // each pass starts a fresh list
    ASSERT_EQ(ui.labels().size(), 2u);
    EXPECT_EQ(ui.labels()[0].text, "Score: 4");

    hud.setEnabled(false);
    engine.tick(0.02f);
    EXPECT_TRUE(ui.labels().empty());
}

TEST_F(GuiLabels, OutsideTheGuiPassLabelsAreDroppedWithOneWarning) {
    Hud& hud = engine.createObject("Hud").addComponent<Hud>();
    hud.inFrameToo = true;
    engine.tick(0.02f);
    // The early label from onFrame and this one between ticks are both dropped, yet they share a
    // single warning.
    gui::label({0, 0, 10, 10}, "between frames");
    engine.tick(0.02f);
    EXPECT_EQ(ui.labels().size(), 2u);  // only the GUI pass's own
    EXPECT_EQ(logs.count("gui::label called outside the GUI pass; label dropped"), 1);
}

}  // namespace
}  // namespace jb::test
