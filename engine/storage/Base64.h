#pragma once
// Standard Base64 (RFC 4648 section 4: alphabet A-Z a-z 0-9 '+' '/', '=' padding, no line breaks).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

/// Encodes bytes as padded Base64 text without line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

/// Decodes padded Base64 text. Strict: the length must be a multiple of 4, every character must be
/// in the alphabet, '=' may only end the text (at most two), and the unused bits before the padding
/// must be zero. Returns nullopt for any text that breaks these rules; "" decodes to no bytes.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace jb
