// The gameplay scene's HUD as a player meets it, without a window: the health bar's fill at the
// health's fraction, every HUD element on screen and apart from the others at five window
// shapes, touch targets of a usable size, and the texts that tell the level, the objective's
// target count and the gold a run earned.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

namespace jb::game {
namespace {

// Runs the real game in memory with throwaway options and reads back what its UI would draw. A
// test normally starts with play(), which leaves a level running with its objective panel closed,
// then changes game state or the screen size, ticks where the check needs a frame, and compares
// rectangles or texts. The language test loads scenes itself, because it reads the objective
// before it is confirmed. The tests share the scene and saved state only within one test, as
// GoogleTest builds a new fixture for each.
class Hud : public ::testing::Test {
protected:
    Hud() : app(options()), engine(app.engine()) { log::setStderrEnabled(false); }

    // Static, so the constructor can call it while app is still being built.
    static AppOptions options() { return AppOptions::throwaway(); }

    /// Loads a level and confirms its objective, so that the HUD and the controls are up.
    GameManager& play(int level) {
        // The level has to be chosen before the scene loads, since the load sets the run up from
        // it.
        app.state().globalConstant.selectedlevel = level;
        // EXPECT rather than ASSERT here: GoogleTest's ASSERT macros return without a value and do
        // not compile in a function that returns a reference.
        EXPECT_TRUE(engine.loadScene("Gameplay"));
        tick(2);
        GameManager* gm = GameManager::instance(engine);
        EXPECT_NE(gm, nullptr);
        gm->OkbtnClick();
        // Switched off directly, so the panel is gone at once and cannot cover the HUD in the
        // checks that follow.
        gm->ObjectivePanel->setActive(false);
        tick(1);
        return *gm;
    }
    void tick(int frames) {
        for (int i = 0; i < frames; ++i) engine.tick(1.0f / 30.0f);
    }
    // Truncates to whole frames and adds one, so the run lasts at least the time asked for: 4.5 s
    // gives 135 + 1 = 136 frames.
    void tickSeconds(float seconds) { tick(static_cast<int>(seconds * 30) + 1); }
    // The UI and the input keep separate screen sizes. Both must be set together, because
    // hudElements() puts widget rectangles from the one and touch zones from the other into the
    // same list.
    void setScreen(int w, int h) {
        engine.extension<UiSystem>()->setScreenSize(w, h);
        engine.extension<Input>()->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    }

    // Declared before engine on purpose: members are initialised in this order, and engine refers
    // into app.
    GameApp app;
    Engine& engine;
};

struct Element {
    std::string name;
    Rect rect;  // screen pixels, top-left origin
    bool touch = false;
};

/// The HUD's elements on screen: the in-level panel's widgets and texts (its top bar is their
/// backdrop), the typewriter lines and the touch-control zones.
std::vector<Element> hudElements(Engine& engine, GameManager& gm) {
    UiSystem& ui = *engine.extension<UiSystem>();
    std::vector<Element> out;
    std::vector<GameObject*> objects;
    GameObject& panel = *gm.GamePlayPanel;
    // Direct children only. A part nested inside a widget would otherwise count as overlapping its
    // own parent.
    for (std::size_t i = 0; i < panel.childCount(); ++i) objects.push_back(panel.child(i));
    objects.push_back(gm.LevelStartText.get());
    objects.push_back(gm.GameplayStartText.get());
    for (GameObject* o : objects) {
        // Hidden objects take up no room, and the top bar lies behind the top row, so it would
        // overlap whatever stands on it.
        if (o == nullptr || !o->activeInHierarchy() || o->name() == "TopBar") continue;
        const Selectable* s = o->getComponent<Selectable>();
        // A widget that is not interactable, or has no Selectable, is display only and is exempt
        // from the minimum touch size.
        out.push_back({o->name(), *ui.screenRect(*o), s != nullptr && s->interactable});
    }
    const Vec2 size = engine.extension<Input>()->screenSize();
    auto addZone = [&](const TouchZone& z) {
        if (!z.reporting()) return;
        // Zone shapes measure y upwards from the bottom edge, while Element wants the top-left
        // corner. On a 720 pixel high screen a centre at y 100 with a half height of 60 gives a
        // top of 720 - 100 - 60 = 560. A circle is represented by its bounding square, which makes
        // the overlap check slightly stricter at the corners.
        const ScreenShape sh = z.screenShape(size);
        const Vec2 half = sh.circle ? Vec2(sh.radius) : sh.halfSize;
        out.push_back(
            {z.gameObject().name(),
             {sh.center.x - half.x, size.y - sh.center.y - half.y, 2 * half.x, 2 * half.y},
             true});
    };
    for (Joystick* j : engine.findObjectsOfType<Joystick>()) addZone(*j);
    for (TouchButton* b : engine.findObjectsOfType<TouchButton>()) addZone(*b);
    return out;
}

TEST_F(Hud, HealthBarFillShowsTheHealthsFraction) {
    GameManager& gm = play(0);
    UiSystem& ui = *engine.extension<UiSystem>();
    Slider& bar = *gm.SliderValue;
    const Rect whole = *ui.screenRect(bar.gameObject());
    for (float health : {100.0f, 50.0f, 0.0f}) {
        GameManager::health(engine) = health;
        // Exactly one frame: with more, the drain would have lowered the value and the expected
        // width would no longer match.
        tick(1);  // the frame step shows the value before its drain
        const Rect fill = *ui.sliderFillRect(bar);
        EXPECT_FLOAT_EQ(fill.width, whole.width * health / 100) << "health " << health;
        // An unchanged left edge and height mean the bar empties from the right.
        EXPECT_EQ(fill.x, whole.x);
        EXPECT_EQ(fill.height, whole.height);
        ASSERT_NE(bar.fillRect.get(), nullptr);
        // Two routes to the same rectangle must agree: the one computed from the slider's value
        // and the one laid out for the fill image.
        EXPECT_EQ(*ui.screenRect(bar.fillRect->gameObject()), fill)
            << "the fill image is drawn there";
    }
}

TEST_F(Hud, EveryElementIsOnScreenApartAndLargeEnoughToTouchAtEveryWindowShape) {
    GameManager& gm = play(0);
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{1280, 720}, Shape{2560, 1080}, Shape{1280, 400}, Shape{720, 1280},
                          Shape{400, 700}}) {
        setScreen(s.w, s.h);
        // A frame passes after the resize, before positions are read.
        tick(1);
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        const std::vector<Element> elements = hudElements(engine, gm);
        // Keeps the loops below from passing on an empty or nearly empty list.
        ASSERT_GE(elements.size(), 12u) << at;
        for (const Element& e : elements) {
            const Rect& r = e.rect;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= s.w && r.yMax() <= s.h)
                << e.name << " leaves the screen at " << at << ": " << r.x << "," << r.y << " "
                << r.width << "x" << r.height;
            if (e.touch) {
                // The 0.01 pixel slack absorbs float rounding in scaled layouts.
                EXPECT_TRUE(r.width >= kMinTouchSize - 0.01f && r.height >= kMinTouchSize - 0.01f)
                    << e.name << " is too small to touch at " << at;
            }
        }
        // Starting j at i + 1 visits each pair once and never compares an element with itself.
        for (std::size_t i = 0; i < elements.size(); ++i)
            for (std::size_t j = i + 1; j < elements.size(); ++j) {
                const Rect& a = elements[i].rect;
                const Rect& b = elements[j].rect;
                // The comparisons are strict, so elements that merely share an edge pass: if one
                // ends at x 100 and the next starts there, 100 > 100 is false.
                const bool overlap = std::min(a.xMax(), b.xMax()) > std::max(a.x, b.x) &&
                                     std::min(a.yMax(), b.yMax()) > std::max(a.y, b.y);
                EXPECT_FALSE(overlap)
                    << elements[i].name << " overlaps " << elements[j].name << " at " << at;
            }
        // The top bar spans the whole width behind the top row.
        const Rect bar = *engine.extension<UiSystem>()->screenRect(
            *engine.findPath("/HUD/GamePlayPanel/TopBar"));
        EXPECT_EQ(bar.x, 0) << at;
        EXPECT_FLOAT_EQ(bar.width, static_cast<float>(s.w)) << at;
    }
}

TEST_F(Hud, PanelButtonsStayApartAndInsideTheirFrameAtEveryWindowShape) {
    GameManager& gm = play(0);
    UiSystem& ui = *engine.extension<UiSystem>();
    struct Shape {
        int w, h;
    };
    // Panels are shown one at a time and hidden again afterwards. No frame runs in between, so
    // game logic cannot react to a panel opened out of turn.
    for (GameObject* panel : {gm.ObjectivePanel.get(), gm.pause_P.get(),
                              gm.levelcomplete_panel.get(), gm.levelfail_panel.get()}) {
        ASSERT_NE(panel, nullptr);
        panel->setActive(true);
        for (const Shape s : {Shape{1280, 720}, Shape{2560, 1080}, Shape{1280, 400},
                              Shape{720, 1280}, Shape{400, 700}}) {
            setScreen(s.w, s.h);
            const std::string at =
                panel->name() + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
            const Rect frame = *ui.screenRect(*panel->findChild("Frame"));
            std::vector<std::pair<std::string, Rect>> parts;
            for (std::size_t i = 0; i < panel->childCount(); ++i) {
                GameObject* c = panel->child(i);
                // The frame is the boundary the other parts are measured against, and the backdrop
                // is not held to it. Unlike hudElements(), this keeps inactive children too, so a
                // hidden button must also have a place that fits.
                if (c->name() != "Backdrop" && c->name() != "Frame")
                    parts.emplace_back(c->name(), *ui.screenRect(*c));
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Rect& a = parts[i].second;
                EXPECT_TRUE(a.x >= frame.x && a.y >= frame.y && a.xMax() <= frame.xMax() &&
                            a.yMax() <= frame.yMax())
                    << parts[i].first << " leaves the frame of " << at;
                for (std::size_t j = i + 1; j < parts.size(); ++j) {
                    const Rect& b = parts[j].second;
                    EXPECT_FALSE(std::min(a.xMax(), b.xMax()) > std::max(a.x, b.x) &&
                                 std::min(a.yMax(), b.yMax()) > std::max(a.y, b.y))
                        << parts[i].first << " overlaps " << parts[j].first << " on " << at;
                }
            }
        }
        panel->setActive(false);
    }
}

TEST_F(Hud, LevelNumberAndObjectiveTargetsInTheCurrentLanguage) {
    struct Case {
        int level;
        const char* language;
        const char* levelText;
        const char* objectiveStart;
    };
    // Levels count from 0 but are shown from 1. The last row matters beyond the loop: its scene
    // stays loaded for the language switch below, which therefore expects level 8 and 6 targets.
    const Case cases[] = {{0, "English", "Level 1", "Eat 2 targets"},
                          {4, "English", "Level 5", "Eat 6 targets"},
                          {20, "Spanish", "Nivel 21", "Come 22 objetivos"},
                          {7, "Chinese", "第 8 关", "在生命值耗尽前吃掉 6 个目标"}};
    Localization& loc = *engine.extension<Localization>();
    for (const Case& c : cases) {
        // Set before loading, so this covers texts built in the chosen language; the switch after
        // the loop covers texts already on screen.
        loc.setLanguage(c.language);
        app.state().globalConstant.selectedlevel = c.level;
        ASSERT_TRUE(engine.loadScene("Gameplay"));
        tick(2);
        GameManager& gm = *GameManager::instance(engine);
        EXPECT_EQ(gm.LevelNumberText->text, c.levelText);
        // rfind with position 0 matches only at the start, so this is a prefix test and the rest
        // of the sentence may change freely.
        EXPECT_EQ(gm.ObjectiveText->text.rfind(c.objectiveStart, 0), 0u) << gm.ObjectiveText->text;
    }
    // The numbers stay when the language changes during the run.
    loc.setLanguage("English");
    GameManager& gm = *GameManager::instance(engine);
    EXPECT_EQ(gm.LevelNumberText->text, "Level 8");
    EXPECT_EQ(gm.ObjectiveText->text.rfind("Eat 6 targets", 0), 0u);
}

TEST_F(Hud, TouchButtonsShowAWordFromTheStringTable) {
    play(0);
    Localization& loc = *engine.extension<Localization>();
    // Fire and bite; the dinosaur's run keeps the bite button disabled (it bites on contact).
    std::vector<TouchButton*> buttons = engine.findObjectsOfType<TouchButton>(true);
    ASSERT_EQ(buttons.size(), 2u);
    for (TouchButton* b : buttons) {
        const std::string key = b->caption;
        ASSERT_FALSE(key.empty()) << "a button would show its key name";
        for (std::string_view lang : Localization::kLanguages) {
            loc.setLanguage(lang);
            EXPECT_TRUE(loc.has(key)) << lang;
            // Getting the key name back would mean that the button's label is no real word.
            EXPECT_NE(loc.get(key), keyName(b->emulatedKey())) << lang;
        }
    }
}

TEST_F(Hud, CompletionPanelShowsTheGoldEarnedInTheRun) {
    GameManager& gm = play(0);
    // A known balance, set after the level has loaded, lets the last check tell earned gold from
    // gold already owned.
    app.state().gameData.SetGold(1000);
    gm.RefreshCoinBar(50);  // two seized people and a smashed prop
    gm.RefreshCoinBar(50);
    gm.RefreshCoinBar(5);
    // With no targets left, the game completes the level by itself during the ticks that follow.
    gm.ActualTarget = 0;
    tickSeconds(4.5f);
    gm.LevelComplete();  // entered a second time (a rescue trigger): no second reward
    tickSeconds(1.5f);
    ASSERT_TRUE(gm.levelcomplete_panel->activeInHierarchy());
    EXPECT_EQ(gm.GoldEarnedText->text, "Gold earned: +605 (level 500 + kills 105)");
    EXPECT_TRUE(gm.GoldEarnedText->gameObject().activeInHierarchy());
    // 1000 + 500 for the level + 50 + 50 + 5 for the kills = 1605. Paying the level reward twice
    // would give 2105.
    EXPECT_EQ(app.state().gameData.GetGold(), 1605);
}

}  // namespace
}  // namespace jb::game
