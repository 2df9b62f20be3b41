/*
 * Holds run-time pictures by '@' name in one map per engine. set() checks name and pixel data
 * before it touches the map, so a refused picture leaves the earlier one and its version in place.
 */
#include "engine/image/SpriteStore.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb {

SpriteStore& SpriteStore::install(Engine& engine) {
    if (auto* s = engine.extension<SpriteStore>()) return *s;
    return engine.emplaceExtension<SpriteStore>();
}

bool SpriteStore::set(const std::string& name, RgbaImage image) {
    if (!isRuntimeName(name)) {
        log::error("SpriteStore: sprite name '" + name + "' does not start with '@'");
        return false;
    }
    // The cast makes the whole product std::size_t; a 2 x 3 picture must bring exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        log::error("SpriteStore: empty or malformed picture for '" + name + "' refused");
        return false;
    }
    Sprite& s = sprites_[name];
    s.image = std::move(image);
    s.version = nextVersion_++;
    return true;
}

const SpriteStore::Sprite* SpriteStore::find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

// A pointer from find() survives changes to other names but dangles once its own sprite is erased
// here.
bool SpriteStore::remove(std::string_view name) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    sprites_.erase(it);
    return true;
}

}  // namespace jb
