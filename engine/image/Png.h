#pragma once
// PNG pictures as RGBA8 through libpng, with hard limits for pictures from outside: the side
// and pixel-count limits are checked from the header before any row is allocated or any picture
// data is inflated, compressed chunk sizes are capped, input is never read past its end, and
// compressed data past the last row (a small file that would inflate to gigabytes) is refused
// without being inflated. The work is bounded by the header's width x height, and PngDecoder
// spreads it over as many steps (frames) as the caller likes.

#include <cstddef>
#include <cstdint>
#include <memory>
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

/// Decodes one picture a slice at a time, so that a large one never holds up a frame: each
/// step() makes about budgetBytes more of the RGBA output (whole rows; at most about 1 MiB past
/// the budget) and returns.
class PngDecoder {
public:
    enum class State { Working, Done, Failed };

    /// Starts on bytes (kept by the decoder); limits as for decodePng.
    explicit PngDecoder(std::string bytes, const PngLimits& limits = {});
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    /// Decodes about budgetBytes more output and returns the state; SIZE_MAX decodes the rest.
    State step(std::size_t budgetBytes);
    State state() const;
    /// Why the decode failed (never logged); empty otherwise.
    const std::string& error() const;
    /// The picture once Done (moved out; empty before or after a failure).
    RgbaImage take();

    /// For decodePng: reads bytes in place, which must outlive the decoder.
    struct BorrowTag {};
    PngDecoder(std::string_view bytes, const PngLimits& limits, BorrowTag);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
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
