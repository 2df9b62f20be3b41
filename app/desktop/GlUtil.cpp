/*
 * Turns shader sources into linked programs and RGBA8 pixels into mipmapped textures, and drains
 * the OpenGL error queue into the log. buildProgram passes both stages through compile, which
 * adapts the version line for OpenGL ES, and uploadRgbaTexture calls halveRgba again and again to
 * make its mip levels. The GL functions need a current context on the calling thread, while
 * halveRgba is plain CPU work. The ids returned belong to the caller, and 0 stands for a failed
 * shader or program.
 */
#include "app/desktop/GlUtil.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace jb::desktop {

namespace {
// GLSL 3.30 sources become GLSL ES 3.00 by their first line; the rest is written to suit both.
constexpr std::string_view kCoreVersion = "#version 330 core\n";
// GLSL ES has no default float precision in fragment shaders and none for sampler2DShadow, so the
// precisions are declared here. They come after the version line, which must stay first.
constexpr std::string_view kEsVersion =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";

GLuint compile(const char* name, GLenum kind, const char* source) {
    std::string text = source;
    // Only an exact match at the very start is replaced; a source that opens with anything else,
    // even a blank line, is compiled as it stands.
    if (gl::kEs && text.compare(0, kCoreVersion.size(), kCoreVersion) == 0)
        text.replace(0, kCoreVersion.size(), kEsVersion);
    const char* src = text.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(std::string("Renderer: shader ") + name +
                   (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + " failed: " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

std::vector<std::uint8_t> halveRgba(int width, int height, const std::uint8_t* rgba) {
    const int w = width > 1 ? width / 2 : 1;
    const int h = height > 1 ? height / 2 : 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    // A 2 x 2 box of the level above; along a side of 1 texel the box is that texel twice. An
    // odd last row or column is dropped, as the level's size rounds down.
    const int dx = width > 1 ? 1 : 0;
    // With a side of 1 the offset is 0 and so is the source index, which keeps reads inside the
    // image. A 5 x 3 image gives 2 x 1 from columns 0 to 3 and rows 0 and 1.
    const int dy = height > 1 ? 1 : 0;
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
    };
    for (int y = 0; y < h; ++y) {
        const int sy = y * (dy + 1);
        for (int x = 0; x < w; ++x) {
            const int sx = x * (dx + 1);
            for (int c = 0; c < 4; ++c) {
                // Summing as unsigned avoids 8-bit overflow, and adding 2 before dividing rounds
                // to nearest: 10, 11, 11, 11 sum to 43 and give 11. Four times 255 still gives
                // 255.
                const unsigned sum = at(sx, sy, c) + at(sx + dx, sy, c) + at(sx, sy + dy, c) +
                                     at(sx + dx, sy + dy, c);
                out[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

GLuint uploadRgbaTexture(int width, int height, const std::uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The mip chain is filtered here rather than by glGenerateMipmap: a software driver compiles
    // a blit for that on first use, which costs more than the whole chain does on the CPU.
    std::vector<std::uint8_t> level;
    // The chain has to reach 1 x 1, or the texture is incomplete for the mipmap filter set below.
    // An 8 x 2 image adds levels of 4 x 1, 2 x 1 and 1 x 1.
    for (int lod = 1; width > 1 || height > 1; ++lod) {
        // rgba may point into level itself. The new level is finished before the assignment frees
        // the old buffer, and rgba is pointed at the new data before the next pass. width and
        // height must still be the source's size here.
        level = halveRgba(width, height, rgba);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        glTexImage2D(GL_TEXTURE_2D, lod, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        rgba = level.data();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader that is still attached is only marked for deletion, and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log::error(std::string("Renderer: program ") + name + " failed to link: " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool checkGl(const char* where) {
    bool clean = true;
    // Several error flags can be pending and each call returns one, so the loop runs until none is
    // left. They may stem from any earlier GL call, so the context names where the check stood.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        log::error(std::string("OpenGL error 0x") + std::to_string(e) + " in " + where);
        clean = false;
    }
    return clean;
}

}  // namespace jb::desktop
