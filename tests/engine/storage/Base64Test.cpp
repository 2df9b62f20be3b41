/*
 * Checks base64Encode and the strict base64Decode against fixed texts, against each other on
 * binary data, and on malformed input, where the decoder must return no value instead of a partial
 * result.
 */
#include "engine/storage/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace jb {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(base64Encode(bytesOf(c.plain)), c.encoded);
        auto decoded = base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytesOf(c.plain));
    }
}

TEST(Base64, UsesPlusAndSlashAndRoundTripsEveryByte) {
    // The 24 bits split into the six-bit groups 62, 63, 62, 63, which are the two symbols that
    // differ in the URL-safe alphabet.
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // 37 is one more than a multiple of 3, so the lengths 0, 37 and 74 end in no padding, two '='
    // and one '=', and the pattern then repeats.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + n);
        std::string text = base64Encode(part);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(base64Decode(text), part);
    }
}

TEST(Base64, StrictDecoderRejectsMalformedText) {
    // In "Zh==" the letter h is 33, or 100001 in binary. Only its top two bits belong to the
    // decoded byte; the other four must be zero, or one byte would have several spellings.
    const char* bad[] = {
        "Zg",        // missing padding
        "Zg=",       // short padding
        "Zm9",       // length not a multiple of 4
        "Zg==Zg==",  // padding in the middle
        "Z===",      // too much padding
        "====",      // padding only
        "Zm=v",      // '=' followed by data
        "Zh==",      // non-zero bits under the padding
        "Zm9=",      // ... and with one '='
        "Zm9v\n",    // line break
        "Zm 9v",     // space
        "Zm9-",      // URL-safe alphabet
        "Zm9_",      //
        "Zm9\xC3",   // byte outside ASCII
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decode(text).has_value());
    }
    // The explicit length keeps the NUL inside the view. Measured as a C string, the text would
    // stop at "Zm" and fail for its length instead.
    EXPECT_FALSE(base64Decode(std::string_view("Zm\0v", 4)).has_value());
}

}  // namespace
}  // namespace jb
