/*
 * Scrolls a texture along its first axis, deriving the offset from total clock time instead of
 * accumulating it; without a renderer, frames do nothing.
 */
#include "game/world/Example.h"

#include "engine/base/Log.h"

namespace jb::game {

void Example::onStart() {
    rend_ = gameObject().getComponent<ShapeRenderer>();
    if (rend_.isNull()) log::error("Example on " + gameObject().name() + ": no renderer");
}

void Example::onFrame() {
    if (ShapeRenderer* r = rend_.get())
        r->setTextureOffset(kProperty, Vec2(static_cast<float>(clock().time()) * scrollSpeed, 0));
}

}  // namespace jb::game
