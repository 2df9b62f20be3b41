#pragma once
// FNV-1a mixing for state hashes (replay and determinism checks). Values are mixed by their
// bytes, so the same values in the same order give the same hash. Integers whose width depends
// on the platform (long, size_t: 8 bytes natively, 4 in WebAssembly) are widened to 64 bits
// first, so a native build and a WebAssembly build of the same run hash alike.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace jb::hash {

inline constexpr std::uint64_t kSeed = 14695981039346656037ull;

inline void mixBytes(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

/// Mixes a trivially copyable value (numbers, flags, glm vectors).
/// Pointers are refused: their values differ from run to run.
template <class T>
requires std::is_trivially_copyable_v<T> &&
    (!std::is_pointer_v<T>)void mix(std::uint64_t& h, const T& v) {
    if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) {
        const auto w = static_cast<std::int64_t>(v);
        mixBytes(h, &w, sizeof w);
    } else if constexpr (std::is_same_v<T, unsigned long> ||
                         std::is_same_v<T, unsigned long long>) {
        const auto w = static_cast<std::uint64_t>(v);
        mixBytes(h, &w, sizeof w);
    } else {
        mixBytes(h, &v, sizeof(T));
    }
}

/// Mixes a string with its length, so "ab"+"c" and "a"+"bc" differ.
inline void mixString(std::uint64_t& h, std::string_view s) {
    mix(h, static_cast<std::uint64_t>(s.size()));
    mixBytes(h, s.data(), s.size());
}

/// The FNV-1a hash of a string: the same on every platform, unlike std::hash.
inline std::uint64_t ofString(std::string_view s) {
    std::uint64_t h = kSeed;
    mixBytes(h, s.data(), s.size());
    return h;
}

}  // namespace jb::hash
