#pragma once
// Small OpenGL helpers: shader programs, texture uploads and error checks. Internal to the
// desktop app.

#include "app/desktop/Gl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jb::desktop {

/// Compiles and links a program; 0 (error logged with the shader's log) on failure.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource);
/// The next mip level of RGBA8 texels: half the size (rounded down, at least 1) by a 2 x 2 box
/// filter, rounded to nearest.
std::vector<std::uint8_t> halveRgba(int width, int height, const std::uint8_t* rgba);
/// Uploads RGBA8 rows (top first) as a mipmapped, repeating texture; returns its id.
GLuint uploadRgbaTexture(int width, int height, const std::uint8_t* rgba);
/// Logs pending GL errors with a context; returns true when there were none.
bool checkGl(const char* where);

}  // namespace jb::desktop
