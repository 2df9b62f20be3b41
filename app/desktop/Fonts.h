#pragma once
// The fonts of the interface: DejaVu Sans for Latin text merged with a CJK font for Chinese,
// Japanese and Korean, baked into the Dear ImGui atlas. Internal to the desktop app.
//
// The atlas holds Latin ranges and the other non-CJK glyphs of every string table in the
// content; the tables' CJK glyphs join it when the first CJK text is asked for (baking them
// is most of the atlas's cost, and a Latin-script run never needs them). Text with characters
// the atlas lacks asks for them (request) and the atlas is rebuilt before the next frame; the
// host asks for a frame's texts before drawing it. A character no font has is asked for once
// and drawn as the fallback.

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;

namespace jb::desktop {

class Fonts {
public:
    /// Size the game font is baked at; drawing scales it.
    static constexpr float kGameBakeSize = 40;
    /// Size of the tools' font (the inspector).
    static constexpr float kToolSize = 16;

    /// Reads the characters of <contentDir>/strings/*.json and builds the atlas. Missing font
    /// files log one warning each and fall back to ImGui's built-in font.
    void init(const std::string& contentDir);
    /// Adds the CJK font from a file that arrived after init (a browser fetches it after the
    /// first frame); the atlas is rebuilt with it before the next frame. Ignored while one is
    /// in use.
    void addCjkFont(const std::string& path);
    /// Asks for every character of text (UTF-8).
    void request(std::string_view text);
    /// Rebuilds the atlas when characters were asked for; true when it was rebuilt (the caller
    /// re-uploads the font texture).
    bool rebuildIfNeeded();

    ImFont* game() const { return game_; }
    ImFont* tool() const { return tool_; }
    /// Which font files are in use (for the start-up lines).
    const std::string& latinPath() const { return latinPath_; }
    const std::string& cjkPath() const { return cjkPath_; }

private:
    void build();

    std::set<unsigned> glyphs_;
    /// The string tables' CJK glyphs, not yet asked for.
    std::set<unsigned> laterCjk_;
    bool dirty_ = false;
    std::vector<unsigned short> ranges_;
    std::string latinPath_, cjkPath_;
    ImFont* game_ = nullptr;
    ImFont* tool_ = nullptr;
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<unsigned> decodeUtf8(std::string_view text);

}  // namespace jb::desktop
