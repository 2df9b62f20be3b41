#pragma once
// Named textures for renderers and UI sprites. Internal to the desktop app.
//
// A name resolves, in order, to <content>/textures/<name>.png, <content>/sprites/<name>.png,
// or one of the built-in patterns: "white", "checker", "stripes", "arrow", "grid", "dots".
// Names are used as file names only when they are plain (letters, digits, '_', '-', '.', no
// leading dot, at most 64 characters); anything else is refused. An unknown or unreadable name
// logs one warning and draws untextured. Names starting with '@' are pictures made at run time
// (engine/image/SpriteStore.h), uploaded again whenever their version changes.

#include "app/desktop/Gl.h"

#include <map>
#include <string>
#include <string_view>

#include "app/desktop/PngIo.h"

namespace jb {
class SpriteStore;
}

namespace jb::desktop {

/// A built-in pattern by name, 64 x 64 RGBA; false for other names.
bool makePattern(std::string_view name, RgbaImage& out);
/// True when a texture name may be used as a file name.
bool isPlainTextureName(std::string_view name);

class TextureLibrary {
public:
    explicit TextureLibrary(std::string contentDir) : contentDir_(std::move(contentDir)) {}
    /// Where '@' names are looked up (null: they draw untextured).
    void setRuntimeSprites(const SpriteStore* store) { runtime_ = store; }
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    /// The GL texture for a name (loading it on first use); 0 when there is none.
    GLuint get(std::string_view name);
    /// Pixel size of a loaded texture (0 x 0 when unknown).
    void size(std::string_view name, int& w, int& h) const;
    /// Deletes every GL texture (before the context goes).
    void clear();

private:
    struct Entry {
        GLuint id = 0;
        int w = 0, h = 0;
        std::uint64_t version = 0;  // of a runtime sprite
    };
    Entry load(const std::string& name);
    GLuint getRuntime(std::string_view name);
    static Entry upload(const RgbaImage& img);

    std::string contentDir_;
    const SpriteStore* runtime_ = nullptr;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace jb::desktop
