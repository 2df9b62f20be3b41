// The PNG reader on arbitrary bytes, through an in-memory file: decoded within the side limit
// with a buffer of exactly width x height x 4 bytes, or refused with a reason.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/desktop/PngIo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz.png", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    jb::desktop::RgbaImage image;
    std::string error;
    if (jb::desktop::readPng(path, image, error)) {
        if (image.width < 1 || image.height < 1 || image.width > jb::desktop::kMaxPngSide ||
            image.height > jb::desktop::kMaxPngSide ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
