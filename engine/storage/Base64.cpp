/*
 * Turns bytes into Base64 text and back, three bytes to four characters. Both directions pack a
 * group into a 24-bit number and cut it into 6-bit or 8-bit pieces, most significant first. The
 * encoder indexes the alphabet directly; the decoder uses a reverse table built from that same
 * alphabet at compile time, so the two cannot drift apart. Neither direction keeps state between
 * calls.
 */
#include "engine/storage/Base64.h"

#include <array>

namespace jb {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Table entry of a byte outside the alphabet (valid entries are 0..63).
constexpr std::uint8_t kInvalid = 0xFF;

// Starts with every byte marked invalid, then fills in the 64 alphabet positions. With 256
// entries, a lookup by unsigned char needs no range check.
constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes 4D 61 6E make n = 0x4D616E, whose 6-bit pieces 19, 22, 5 and 46 become "TWFu".
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                          std::uint32_t{bytes[i + 2]};
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte fills 8 of the 12 bits that two characters carry; the low 4 are zero. 4D gives
        // pieces 19 and 16, so "TQ==".
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length is a non-zero multiple of 4 here, so the second-last character exists.
    if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;

    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::size_t pad = last ? padding : 0;
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            unsigned char c = static_cast<unsigned char>(text[i + j]);
            std::uint32_t v = 0;
            // Only the last pad positions of the final group may hold '='. Anywhere else it goes
            // through the table, where it is invalid, so "T===" fails at its second character.
            if (j >= 4 - pad) {
                if (c != '=') return std::nullopt;
            } else {
                if (kDecode[c] == kInvalid) return std::nullopt;
                v = kDecode[c];
            }
            n = (n << 6) | v;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad == 2) {
            if ((n & 0xFFFF) != 0) return std::nullopt;  // non-zero bits under the padding
        } else {
            out.push_back(static_cast<std::uint8_t>(n >> 8));
            if (pad == 1) {
                // "TWE=" leaves the low byte zero and passes; "TWF=" leaves 0x40 there and is
                // refused, so two texts cannot decode to the same bytes.
                if ((n & 0xFF) != 0) return std::nullopt;
            } else {
                out.push_back(static_cast<std::uint8_t>(n));
            }
        }
    }
    return out;
}

}  // namespace jb
