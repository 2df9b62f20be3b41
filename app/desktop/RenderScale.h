#pragma once
// RenderScale: the dynamic resolution of the 3D view. Fed the real time of each frame, it
// lowers the fraction of the screen's pixels the scene is drawn at while frames run over their
// budget and raises it again once they run well under it. The scale never passes the cap (the
// scene is never drawn at more than kMaxPixelRatio pixels per CSS pixel, whatever the screen's
// density) nor the floor (so the view stays readable). The UI is not scaled: it draws at the
// screen's full size over the stretched scene.

#include <algorithm>

namespace jb::desktop {

class RenderScale {
public:
    /// Pixels per CSS pixel the 3D view is drawn at, at most.
    static constexpr float kMaxPixelRatio = 2.0f;
    /// A frame within budget at 60 frames per second, with some slack; and the time under
    /// which frames count as well under it.
    static constexpr float kBudgetMs = 19.0f;
    static constexpr float kSlackMs = 14.0f;
    /// Frames averaged between two changes, and the size of one change.
    static constexpr int kWindow = 45;
    static constexpr float kStep = 0.1f;

    /// pixelRatio: screen pixels per CSS (window) pixel.
    explicit RenderScale(float pixelRatio = 1.0f) { setPixelRatio(pixelRatio); }

    void setPixelRatio(float ratio) {
        const float r = ratio >= 1.0f ? ratio : 1.0f;
        cap_ = std::min(1.0f, kMaxPixelRatio / r);
        // At least 0.5 of the screen's pixels, and at least 0.75 of a pixel per CSS pixel.
        floor_ = std::min(cap_, std::max(0.5f, 0.75f / r));
        scale_ = std::clamp(scale_, floor_, cap_);
    }

    /// Takes one frame's real time in milliseconds; returns the scale to draw the next at.
    float frame(float ms) {
        if (!(ms >= 0) || ms > 1000.0f) return scale_;  // a stall (tab hidden): not a trend
        sum_ += ms;
        if (++count_ < kWindow) return scale_;
        const float mean = sum_ / static_cast<float>(count_);
        sum_ = 0;
        count_ = 0;
        if (mean > kBudgetMs)
            scale_ = std::max(floor_, scale_ - kStep);
        else if (mean < kSlackMs)
            scale_ = std::min(cap_, scale_ + kStep);
        return scale_;
    }

    float scale() const { return scale_; }
    float floor() const { return floor_; }
    float cap() const { return cap_; }

private:
    float scale_ = 1.0f;
    float floor_ = 0.5f;
    float cap_ = 1.0f;
    float sum_ = 0;
    int count_ = 0;
};

}  // namespace jb::desktop
