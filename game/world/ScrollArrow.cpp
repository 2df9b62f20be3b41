/*
 * Finds the renderer once at start, then sets its texture offset from the clock while it is
 * visible; without a renderer, start logs an error and frames do nothing.
 */
#include "game/world/ScrollArrow.h"

#include "engine/base/Log.h"

namespace jb::game {

void ScrollArrow::onStart() {
    rend_ = gameObject().getComponent<ShapeRenderer>();
    if (rend_.isNull()) log::error("ScrollArrow on " + gameObject().name() + ": no renderer");
}

void ScrollArrow::onFrame() {
    ShapeRenderer* r = rend_.get();
    if (r == nullptr || !r->isVisible()) return;
    ydirectionoffset = static_cast<float>(clock().time()) * scrollSpeed;
    r->setTextureOffset(ShapeRenderer::kMainTexture, Vec2(0, ydirectionoffset));
}

}  // namespace jb::game
