#include "game/world/ChangeMapImg.h"

#include "engine/base/Log.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Image.h"
#include "game/core/AppState.h"

namespace jb::game {

void ChangeMapImg::onStart() {
    const int level = appState(engine()).globalConstant.selectedlevel;
    if (level < 0 || level >= static_cast<int>(MapImgList.size())) {
        log::error("ChangeMapImg: no map picture for level " + std::to_string(level) + " (" +
                   std::to_string(MapImgList.size()) + " configured)");
        return;
    }
    const std::string& picture = MapImgList[static_cast<std::size_t>(level)];
    Component* c = rend.get();
    if (auto* img = dynamic_cast<Image*>(c)) {
        img->sprite = picture;
    } else if (auto* shape = dynamic_cast<ShapeRenderer*>(c)) {
        shape->texture = picture;
    } else {
        log::error("ChangeMapImg: rend is not an Image or a renderer");
    }
}

}  // namespace jb::game
