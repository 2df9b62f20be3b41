#pragma once
// PNG reading and writing with libpng. Internal to the desktop app.

#include <cstdint>
#include <string>
#include <vector>

namespace jb::desktop {

/// Largest picture side read; larger files are refused.
constexpr int kMaxPngSide = 4096;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< rows from the top
};

/// Reads a PNG file as RGBA8; false with a reason in error (never logs).
bool readPng(const std::string& path, RgbaImage& out, std::string& error);
/// Writes RGBA8 rows (from the top) as a PNG; false with a reason in error.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba,
              std::string& error);

}  // namespace jb::desktop
