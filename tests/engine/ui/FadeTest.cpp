// Image alpha fades, displayed alpha and fill.

#include <limits>

#include "tests/engine/ui/UiFixture.h"

namespace jb::test {
namespace {

class Fades : public UiFixture {
protected:
    Fades() : image(place("whiteScreen", {0, 0, 1280, 720}).addComponent<Image>()) {}
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.tick(0.02f);
    }
    Image& image;
};

TEST_F(Fades, FadeIgnoringTheTimeScaleRunsWhilePausedAndShowsOpaqueAboveOne) {
    image.setFadeAlpha(0);  // the fader starts invisible
    engine.clock().setTimeScale(0);
    image.crossFadeAlpha(3.0f, 3.0f);  // towards 3 over 3 s of real time

    frames(25);  // 0.5 s
    EXPECT_NEAR(image.fadeAlpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(image.displayedAlpha(), 0.5f, 1e-4f);
    frames(75);  // 2 s: the stored alpha is 2, displayed fully opaque
    EXPECT_NEAR(image.fadeAlpha(), 2.0f, 1e-4f);
    EXPECT_EQ(image.displayedAlpha(), 1.0f);
    EXPECT_EQ(image.displayedColor().a, 1.0f);
    frames(51);  // past 3 s: exactly the target, and no longer fading
    EXPECT_EQ(image.fadeAlpha(), 3.0f);
    EXPECT_FALSE(image.isFading());

    // Fading back from 3 stays opaque for the first two thirds of the time.
    image.crossFadeAlpha(0, 3.0f);
    frames(90);  // 1.8 s: alpha 1.2
    EXPECT_EQ(image.displayedAlpha(), 1.0f);
    frames(30);  // 2.4 s: alpha 0.6
    EXPECT_NEAR(image.displayedAlpha(), 0.6f, 1e-3f);
    frames(31);
    EXPECT_EQ(image.fadeAlpha(), 0.0f);
}

TEST_F(Fades, ScaledFadeStopsWithTheTimeScale) {
    image.crossFadeAlpha(0, 1.0f, /*ignoreTimeScale=*/false);
    engine.clock().setTimeScale(0);
    frames(20);
    EXPECT_EQ(image.fadeAlpha(), 1.0f);
    engine.clock().setTimeScale(1);
    frames(25);  // 0.5 s of game time
    EXPECT_NEAR(image.fadeAlpha(), 0.5f, 1e-4f);
}

TEST_F(Fades, FadeStartsMovingOnTheFrameAfterTheCall) {
    struct Starter : Behaviour {
        Image* target = nullptr;
        void onFrame() override {
            if (target != nullptr) target->crossFadeAlpha(0, 1.0f);
            target = nullptr;
        }
    };
    image.gameObject().addComponent<Starter>().target = &image;
    engine.tick(0.02f);  // the call happens in this frame's frame step
    EXPECT_EQ(image.fadeAlpha(), 1.0f);
    engine.tick(0.02f);
    EXPECT_NEAR(image.fadeAlpha(), 0.98f, 1e-5f);
}

TEST_F(Fades, DisplayedAlphaIsColourAlphaTimesFadeAlphaClamped) {
    struct Case {
        float colourAlpha, fadeAlpha, displayed;
    };
    for (const Case& c : {Case{0.5f, 1.5f, 0.75f}, Case{0.5f, 3, 1}, Case{2, 1, 1}, Case{1, -1, 0},
                          Case{0.25f, 2, 0.5f}}) {
        image.color.a = c.colourAlpha;
        image.setFadeAlpha(c.fadeAlpha);
        EXPECT_FLOAT_EQ(image.displayedAlpha(), c.displayed)
            << c.colourAlpha << " x " << c.fadeAlpha;
        EXPECT_FLOAT_EQ(image.fadeAlpha(), c.fadeAlpha);  // stored unclamped
    }
}

TEST_F(Fades, ZeroDurationAndNewFadesReplaceTheRunningOne) {
    image.crossFadeAlpha(0, 2.0f);
    frames(10);
    image.crossFadeAlpha(0.25f, 0);  // at once, and the running fade is gone
    EXPECT_EQ(image.fadeAlpha(), 0.25f);
    frames(10);
    EXPECT_EQ(image.fadeAlpha(), 0.25f);

    image.crossFadeAlpha(std::numeric_limits<float>::infinity(), 1);
    image.crossFadeAlpha(1, std::numeric_limits<float>::quiet_NaN());
    frames(5);
    EXPECT_EQ(image.fadeAlpha(), 0.25f);
}

TEST_F(Fades, FillAmountStaysWithinZeroAndOne) {
    image.fillMethod = FillMethod::LeftToRight;
    image.setFillAmount(0.2f);
    for (int i = 0; i < 10; ++i) image.setFillAmount(image.fillAmount() + 0.2f);
    EXPECT_EQ(image.fillAmount(), 1.0f);  // a loading bar can test for exactly 1
    image.setFillAmount(-3);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    image.setFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image.fillAmount(), 0.0f);

    const Rect r{100, 50, 200, 40};
    image.setFillAmount(0.25f);
    struct Case {
        FillMethod method;
        Rect expect;
    };
    for (const Case& c :
         {Case{FillMethod::None, r}, Case{FillMethod::LeftToRight, {100, 50, 50, 40}},
          Case{FillMethod::RightToLeft, {250, 50, 50, 40}},
          Case{FillMethod::TopToBottom, {100, 50, 200, 10}},
          Case{FillMethod::BottomToTop, {100, 80, 200, 10}}}) {
        image.fillMethod = c.method;
        EXPECT_EQ(image.filledRect(r), c.expect) << static_cast<int>(c.method);
    }
}

}  // namespace
}  // namespace jb::test
