/*
 * Gathers the code points the interface needs and bakes them into the Dear ImGui atlas at two
 * sizes. init seeds glyphs_ with Latin ranges and the string tables' characters, holds the tables'
 * CJK glyphs back in laterCjk_, picks the font files and builds at once, so an ImGui context must
 * exist by then. Later calls to request and addCjkFont only set dirty_, and rebuildIfNeeded does
 * the work, so many requests in one frame cost one rebuild. A rebuild clears the atlas, so ImFont
 * pointers taken from game() or tool() before it must be fetched again.
 */
#include "app/desktop/Fonts.h"

#include <imgui.h>
#include <sys/stat.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace jb::desktop {

namespace {

bool exists(const std::string& p) {
    struct stat st {};
    // stat follows symbolic links, so a linked font counts, while S_ISREG turns away a directory
    // of that name.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string firstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (exists(p)) return p;
    return {};
}

// Chinese, Japanese and Korean scripts, symbols and full-width forms.
bool isCjk(unsigned cp) {
    // The gap from U+D800 to U+F8FF leaves out surrogates and the private use area: U+D7A3 and
    // U+F900 count as CJK, U+E000 does not.
    return cp >= 0x2E80 && cp <= 0xFFEF && (cp < 0xD800 || cp >= 0xF900);
}

}  // namespace

std::vector<unsigned> decodeUtf8(std::string_view s) {
    std::vector<unsigned> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text gives U+FFFD for its lead byte alone; the
            // bytes after it are then tried on their own.
            if (i + len > s.size()) {
                cp = 0xFFFD;
                len = 1;
            } else {
                // The mask keeps the lead byte's payload bits, and each later byte adds six. For
                // E2 82 AC: 0xE2 & 0x0F is 0x2, then 0x82, then 0x20AC, the euro sign.
                cp = c & (0x7F >> len);
                bool ok = true;
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) ok = false;
                    cp = (cp << 6) | (cc & 0x3F);
                }
                // Only the lead byte is skipped after a bad sequence, so no good text is lost: E2
                // 41 42 gives U+FFFD, then A and B.
                if (!ok) {
                    cp = 0xFFFD;
                    len = 1;
                }
            }
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void Fonts::init(const std::string& contentDir) {
    for (unsigned c = 0x20; c < 0x180; ++c) glyphs_.insert(c);  // Latin, Latin-1, Extended-A
    for (unsigned c :
         {0x2026u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x20ACu, 0xFFFDu})
        glyphs_.insert(c);
    const std::string dir = contentDir + "/strings/";
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The length test comes first because size() - 5 would wrap round for a shorter name.
            if (name.size() < 6 || name.substr(name.size() - 5) != ".json") continue;
            std::ifstream in(dir + name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            // The file is scanned as raw text, not parsed as JSON, so keys count too and a
            // character written as an escape sequence is not picked up.
            for (unsigned cp : decodeUtf8(ss.str())) {
                // Zero must stay out of the sets because build uses it as a marker, and anything
                // above 0xFFFF would not fit the 16-bit ranges.
                if (cp < 0x20 || cp > 0xFFFF) continue;
                (isCjk(cp) ? laterCjk_ : glyphs_).insert(cp);
            }
        }
        ::closedir(d);
    }
#if JB_PLATFORM_WEB
    // The page's fonts; the CJK one holds only the glyphs of the string tables and comes after
    // the first frame (addCjkFont).
    latinPath_ = firstExisting({"/fonts/DejaVuSans.ttf"});
    cjkPath_ = firstExisting({"/fonts/cjk-subset.ttf"});
    constexpr bool kCjkLater = true;
#else
    constexpr bool kCjkLater = false;
    latinPath_ = firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    cjkPath_ = firstExisting({"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                              "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                              "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"});
#endif
    if (latinPath_.empty())
        log::warning(
            "Fonts: DejaVu Sans not found (install fonts-dejavu-core); using the built-in font");
    // The web build stays quiet here since its CJK font may still arrive; addCjkFont warns if that
    // file is missing.
    if (cjkPath_.empty() && !kCjkLater)
        log::warning(
            "Fonts: no CJK font found (install fonts-wqy-microhei); Chinese, Japanese and "
            "Korean text will not show");
    build();
}

void Fonts::addCjkFont(const std::string& path) {
    if (!cjkPath_.empty()) return;
    if (!exists(path)) {
        log::warning("Fonts: no CJK font at " + path +
                     "; Chinese, Japanese and Korean text will "
                     "not show");
        return;
    }
    cjkPath_ = path;
    // CJK characters requested before the font came are already in glyphs_, so a rebuild is enough
    // to show them.
    dirty_ = true;
}

void Fonts::request(std::string_view text) {
    for (unsigned cp : decodeUtf8(text)) {
        if (cp < 0x20 || cp > 0xFFFF) continue;
        if (glyphs_.insert(cp).second) dirty_ = true;
        if (isCjk(cp) && !laterCjk_.empty()) {
            // The first CJK text brings the tables' whole set, so the atlas is rebuilt once
            // for it rather than for each new string.
            glyphs_.merge(laterCjk_);
            // merge leaves behind whatever glyphs_ already held, so the rest is cleared to keep
            // this block from running again.
            laterCjk_.clear();
            dirty_ = true;
        }
    }
}

bool Fonts::rebuildIfNeeded() {
    if (!dirty_) return false;
    dirty_ = false;
    build();
    return true;
}

void Fonts::build() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Ranges are pairs of inclusive bounds, ended by 0; consecutive glyphs share a pair.
    ranges_.clear();
    // The set iterates in ascending order, which lets one pass find the runs. Glyphs 0x41, 0x42,
    // 0x43 and 0x20AC become 0x41, 0x43, 0x20AC, 0x20AC and the closing 0.
    unsigned start = 0, prev = 0;
    for (unsigned cp : glyphs_) {
        if (start == 0) {
            start = prev = cp;
        } else if (cp == prev + 1) {
            prev = cp;
        } else {
            ranges_.push_back(static_cast<unsigned short>(start));
            ranges_.push_back(static_cast<unsigned short>(prev));
            start = prev = cp;
        }
    }
    if (start != 0) {
        ranges_.push_back(static_cast<unsigned short>(start));
        ranges_.push_back(static_cast<unsigned short>(prev));
    }
    ranges_.push_back(0);
    // The cast relies on ImWchar being 16 bits wide, its default. ImGui keeps this pointer rather
    // than a copy, so ranges_ must stay unchanged until Build has run.
    const ImWchar* ranges = reinterpret_cast<const ImWchar*>(ranges_.data());

    auto add = [&](float size) -> ImFont* {
        ImFont* font = nullptr;
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        if (!latinPath_.empty())
            font = io.Fonts->AddFontFromFileTTF(latinPath_.c_str(), size, &cfg, ranges);
        if (!font) {
            ImFontConfig def;
            def.SizePixels = size;
            font = io.Fonts->AddFontDefault(&def);
        }
        // Merge mode adds glyphs to the font added just before, so this has to follow the Latin or
        // built-in font of the same size.
        if (!cjkPath_.empty()) {
            ImFontConfig merge;
            merge.MergeMode = true;
            merge.OversampleH = 1;
            merge.OversampleV = 1;
            merge.PixelSnapH = true;
            io.Fonts->AddFontFromFileTTF(cjkPath_.c_str(), size, &merge, ranges);
        }
        return font;
    };
    tool_ = add(kToolSize);
    game_ = add(kGameBakeSize);
    io.Fonts->Build();
}

}  // namespace jb::desktop
