#pragma once
// PNG pictures as RGBA8 through libpng, with hard limits for pictures from outside: the side
// and pixel-count limits are checked from the header before any row is allocated, compressed
// chunk sizes are capped, and input is never read past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

/// An 8-bit RGBA picture, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Bounds on what a decode accepts.
struct PngLimits {
    /// Largest width or height, in pixels.
    int maxSide = 4096;
    /// Largest width x height.
    std::size_t maxPixels = std::size_t{4096} * 4096;
    /// Largest encoded size (file or buffer), in bytes.
    std::size_t maxInputBytes = std::size_t{16} << 20;
};

/// Decodes PNG bytes as RGBA8 (palette, grey, 16-bit and interlaced pictures are converted).
/// False with a reason in error (never logs) for anything that is not a whole PNG within the
/// limits; out is then unchanged.
bool decodePng(std::string_view bytes, RgbaImage& out, std::string& error,
               const PngLimits& limits = {});
/// Reads and decodes a PNG file; false with a reason in error (never logs).
bool readPngFile(const std::string& path, RgbaImage& out, std::string& error,
                 const PngLimits& limits = {});
/// Writes RGBA8 rows (from the top) as a PNG file; false with a reason in error.
bool writePngFile(const std::string& path, int width, int height, const std::uint8_t* rgba,
                  std::string& error);

}  // namespace jb
