#pragma once
// Example: scrolls its renderer's texture property "SideArrowPng1" horizontally by elapsed game
// time x scrollSpeed, every frame.

#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"

namespace jb::game {

class Example : public Behaviour {
public:
    static constexpr const char* kProperty = "SideArrowPng1";

    float scrollSpeed = 0.5f;

    void onStart() override;
    void onFrame() override;

    static void describe(TypeBuilder<Example>& t) {
        t.name("Example").field("scrollSpeed", &Example::scrollSpeed);
    }

private:
    Ref<ShapeRenderer> rend_;
};

}  // namespace jb::game
