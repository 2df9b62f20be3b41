#pragma once
// ScrollArrow: scrolls its renderer's "_MainTex" texture vertically by elapsed game time x
// scrollSpeed, in the frames in which some camera draws it. The offset depends on elapsed time
// only, so an arrow that comes back into view jumps to the current value.

#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class ScrollArrow : public Behaviour {
public:
    float scrollSpeed = 0.5f;
    /// The vertical offset last applied.
    float ydirectionoffset = 0;

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<ScrollArrow>& t) {
        t.name("ScrollArrow")
            .field("scrollSpeed", &ScrollArrow::scrollSpeed)
            .field("ydirectionoffset", &ScrollArrow::ydirectionoffset);
    }

private:
    Ref<ShapeRenderer> rend_;
};

}  // namespace jb::game
