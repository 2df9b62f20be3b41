// The engine's PNG decoder on arbitrary bytes: decoded within the limits into a buffer of
// exactly width x height x 4 bytes, or refused with a reason.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/image/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jb::PngLimits limits;
    limits.maxSide = 1024;
    limits.maxPixels = std::size_t{512} * 512;
    jb::RgbaImage image;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (jb::decodePng(bytes, image, error, limits)) {
        if (image.width < 1 || image.height < 1 || image.width > limits.maxSide ||
            image.height > limits.maxSide ||
            static_cast<std::size_t>(image.width) * image.height > limits.maxPixels ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
            std::abort();
    } else if (error.empty() || !image.rgba.empty()) {
        std::abort();
    }
    return 0;
}
