#pragma once
// Internal to the headless runner: reading a script command's number arguments. Each parser takes
// the whole word or fails; nothing is cut or wrapped.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "engine/base/CharConv.h"

namespace jb::headless {

// 64 bits on every platform (long is 32 bits in WebAssembly).
inline bool parseLong(const std::string& s, long long& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// A whole number that fits the game's 32-bit integers; anything wider is refused, not cut.
inline bool parseInt(const std::string& s, int& out) {
    long long v = 0;
    if (!parseLong(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

inline bool parseFloat(const std::string& s, float& out) {
    auto res = fromChars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace jb::headless
