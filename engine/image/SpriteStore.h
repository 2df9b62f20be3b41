#pragma once
// Pictures made at run time (decoded downloads) that UI images show by sprite name. An engine
// extension (SpriteStore::install); main thread only. Names start with '@' so they never meet
// the content folder's file-backed sprites; renderers look such names up here and upload a
// picture again whenever its version changes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/image/Png.h"

namespace jb {

class Engine;

class SpriteStore {
public:
    static constexpr char kPrefix = '@';

    struct Sprite {
        RgbaImage image;
        /// Grows with every set() of any name, so a replaced picture never reads as unchanged.
        std::uint64_t version = 0;
    };

    /// The engine's store, added on first use.
    static SpriteStore& install(Engine& engine);

    /// True for names this store serves.
    static bool isRuntimeName(std::string_view name) {
        return name.size() > 1 && name.front() == kPrefix;
    }
    /// Adds or replaces a picture; a name without the prefix or an empty picture is refused
    /// (false, error logged).
    bool set(const std::string& name, RgbaImage image);
    /// The picture of a name, or null.
    const Sprite* find(std::string_view name) const;
    /// Drops a picture; false when there was none.
    bool remove(std::string_view name);
    std::size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::uint64_t nextVersion_ = 1;
};

}  // namespace jb
