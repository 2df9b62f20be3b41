/*
 * Turns texture names into GL textures and keeps them in one map by name. get() sends the names of
 * run-time pictures to getRuntime(), which compares versions, and other names to load(), which
 * tries the PNG folders and then the built-in patterns; both end in upload(). A name that fails to
 * load is stored too, with id 0, so its search and its warning are not repeated until clear()
 * empties the map. The destructor calls clear(), so the GL context must still be current then if
 * textures are left.
 */
#include "app/desktop/Textures.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>

#include "app/desktop/GlUtil.h"
#include "engine/base/Log.h"
#include "engine/image/SpriteStore.h"

namespace jb::desktop {

namespace {
// Only a regular file counts; a folder called name.png is passed over like a missing file.
bool fileExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

bool isPlainTextureName(std::string_view name) {
    // Refusing a leading dot rules out "." and "..", and the loop below lets no slash through, so
    // the name cannot point outside the folder it is appended to.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    // The cast matters for bytes above 127: isalnum is undefined for negative values, which a
    // plain char can hold.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// An unknown name is noticed at the first pixel. By then out is already a 64 x 64 white image, so
// callers must go by the result and not by the contents.
bool makePattern(std::string_view name, RgbaImage& out) {
    constexpr int n = 64;
    out.width = out.height = n;
    out.rgba.assign(std::size_t{n} * n * 4, 255);
    auto put = [&](int x, int y, std::uint8_t v, std::uint8_t a = 255) {
        std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * n + x) * 4];
        p[0] = p[1] = p[2] = v;
        p[3] = a;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (name == "white") {
                put(x, y, 255);
            } else if (name == "checker") {
                // Squares of 8 pixels: (0, 0) gives 0 and the darker 190, (8, 0) gives 1 and 255,
                // (8, 8) gives 2 and 190 again.
                put(x, y, ((x / 8 + y / 8) % 2) ? 255 : 190);
            } else if (name == "stripes") {
                put(x, y, (y / 8) % 2 ? 255 : 170);
            } else if (name == "grid") {
                put(x, y, (x % 16 < 1 || y % 16 < 1) ? 150 : 255);
            } else if (name == "dots") {
                // Distances are taken from 7.5, the middle of a 16-pixel cell, so the dot of
                // radius 4 is symmetric.
                const float dx = static_cast<float>(x % 16) - 7.5f,
                            dy = static_cast<float>(y % 16) - 7.5f;
                put(x, y, dx * dx + dy * dy < 16 ? 160 : 255);
            } else if (name == "arrow") {
                // A chevron pointing up the texture (toward v = 1), repeated twice per tile.
                const int yy = y % 32;
                // Each step of two pixels away from x = 32 moves the 10-pixel band down one row:
                // rows 0 to 9 at x = 32, rows 16 to 25 at x = 0, which still fits the 32 rows of
                // one repeat.
                const int d = std::abs(x - 32);
                const bool on = yy >= d / 2 && yy < d / 2 + 10;
                put(x, y, on ? 255 : 60);
            } else {
                return false;
            }
        }
    return true;
}

TextureLibrary::~TextureLibrary() {
    clear();
}

void TextureLibrary::clear() {
    for (auto& [name, e] : entries_)
        if (e.id) glDeleteTextures(1, &e.id);
    entries_.clear();
}

GLuint TextureLibrary::get(std::string_view name) {
    if (name.empty()) return 0;
    if (SpriteStore::isRuntimeName(name)) return getRuntime(name);
    auto it = entries_.find(name);
    if (it == entries_.end())
        it = entries_.emplace(std::string(name), load(std::string(name))).first;
    return it->second.id;
}

void TextureLibrary::size(std::string_view name, int& w, int& h) const {
    auto it = entries_.find(name);
    w = it == entries_.end() ? 0 : it->second.w;
    h = it == entries_.end() ? 0 : it->second.h;
}

TextureLibrary::Entry TextureLibrary::load(const std::string& name) {
    RgbaImage img;
    bool ok = false;
    if (isPlainTextureName(name)) {
        // The first folder that has the file decides. If that file cannot be read, the other
        // folder is not tried, but a built-in pattern of the same name can still step in below.
        for (const char* sub : {"/textures/", "/sprites/"}) {
            const std::string path = contentDir_ + sub + name + ".png";
            if (!fileExists(path)) continue;
            std::string error;
            ok = readPng(path, img, error);
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, then break
            if (!ok) log::warning("Texture " + name + ": " + error);
            break;
        }
    } else {
        log::warning("Texture name refused (not a plain file name): " + name);
        return {};
    }
    if (!ok) ok = makePattern(name, img);
    if (!ok) {
        log::warning("Texture " + name + " not found; drawing untextured");
        return {};
    }
    return upload(img);
}

GLuint TextureLibrary::getRuntime(std::string_view name) {
    // Without a store, or once the store has dropped the sprite, the old texture is deleted and 0
    // is returned. Nothing is stored for the name, so a sprite added later is found on the next
    // call.
    const SpriteStore::Sprite* sprite = runtime_ ? runtime_->find(name) : nullptr;
    auto it = entries_.find(name);
    if (sprite == nullptr) {
        if (it != entries_.end()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            entries_.erase(it);
        }
        return 0;
    }
    if (it != entries_.end() && it->second.version == sprite->version) return it->second.id;
    // The entry is overwritten below and its id would be lost, so the outdated texture has to be
    // deleted first.
    if (it != entries_.end() && it->second.id) glDeleteTextures(1, &it->second.id);
    Entry e = upload(sprite->image);
    e.version = sprite->version;
    entries_[std::string(name)] = e;
    return e.id;
}

TextureLibrary::Entry TextureLibrary::upload(const RgbaImage& img) {
    Entry e;
    e.w = img.width;
    e.h = img.height;
    e.id = uploadRgbaTexture(img.width, img.height, img.rgba.data());
    return e;
}

}  // namespace jb::desktop
