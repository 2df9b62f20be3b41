#pragma once
// PNG reading and writing for the desktop app: the engine's decoder with the app's limits.

#include <cstdint>
#include <string>

#include "engine/image/Png.h"

namespace jb::desktop {

/// Largest picture side read; larger files are refused.
constexpr int kMaxPngSide = 4096;

using RgbaImage = ::jb::RgbaImage;

/// Reads a PNG file as RGBA8; false with a reason in error (never logs).
inline bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
    PngLimits limits;
    limits.maxSide = kMaxPngSide;
    return readPngFile(path, out, error, limits);
}
/// Writes RGBA8 rows (from the top) as a PNG; false with a reason in error.
inline bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba,
                     std::string& error) {
    return writePngFile(path, width, height, rgba, error);
}

}  // namespace jb::desktop
