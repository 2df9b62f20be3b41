#pragma once
// FNV-1a mixing for state hashes (replay and determinism checks). Values are mixed by their
// bytes, so the same values in the same order give the same hash on the same build.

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
template <class T>
requires std::is_trivially_copyable_v<T>
void mix(std::uint64_t& h, const T& v) {
    mixBytes(h, &v, sizeof(T));
}

/// Mixes a string with its length, so "ab"+"c" and "a"+"bc" differ.
inline void mixString(std::uint64_t& h, std::string_view s) {
    mix(h, s.size());
    mixBytes(h, s.data(), s.size());
}

}  // namespace jb::hash
