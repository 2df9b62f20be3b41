#pragma once
// PNG bytes for tests: real pictures (through the engine's writer) and hand-made hostile ones.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/Png.h"

namespace jb::test {

/// A w x h picture of one colour, encoded as PNG.
inline std::string pngBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    std::string path = (std::filesystem::temp_directory_path() / "jb-png-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
    std::string error;
    if (!writePngFile(path, w, h, rgba.data(), error)) std::abort();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

inline std::uint32_t crc32(const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

inline void putU32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

/// The signature and a valid IHDR chunk claiming w x h RGBA pixels, then nothing: a header
/// that asks a careless decoder to allocate w x h x 4 bytes.
inline std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    std::string chunk = "IHDR";
    putU32(chunk, w);
    putU32(chunk, h);
    chunk += '\x08';  // bit depth
    chunk += '\x06';  // RGBA
    chunk += std::string(3, '\0');
    putU32(s, 13);
    s += chunk;
    putU32(s, crc32(chunk));
    return s;
}

}  // namespace jb::test
