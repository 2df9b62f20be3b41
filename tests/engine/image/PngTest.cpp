// PNG decoding of outside bytes: real pictures decode, and every broken or oversized one is
// refused with a reason before a large allocation.

#include "engine/image/Png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "engine/image/SpriteStore.h"
#include "engine/scene/Engine.h"
#include "tests/support/PngBytes.h"

namespace jb::test {
namespace {

TEST(Png, DecodesAPicture) {
    const std::string bytes = pngBytes(3, 2, 10, 20, 30);
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(decodePng(bytes, img, error)) << error;
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    // 3 * 2 pixels at four bytes each make 24. It is fatal on failure because the lines below
    // index into the buffer.
    ASSERT_EQ(img.rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(img.rgba[0], 10);
    EXPECT_EQ(img.rgba[1], 20);
    EXPECT_EQ(img.rgba[2], 30);
    EXPECT_EQ(img.rgba[3], 255);
}

TEST(Png, RefusesBrokenAndOversizedPictures) {
    const std::string good = pngBytes(64, 64, 1, 2, 3);
    // Each of these limits changes one field, so its row can fail for one reason only: a side of
    // 64 against 32, 64 * 64 = 4096 pixels against 100, and the file length against 20 bytes.
    PngLimits small;
    small.maxSide = 32;
    PngLimits fewPixels;
    fewPixels.maxPixels = 100;
    PngLimits tinyInput;
    tinyInput.maxInputBytes = 20;
    struct Case {
        const char* name;
        std::string bytes;
        PngLimits limits;
        const char* error;
    };
    // The error is only a part of the message; an empty one matches any text and leaves the
    // wording open. The header-only row claims 10^12 pixels and must be refused on its limit.
    const Case cases[] = {
        {"empty", "", {}, "not a PNG"},
        {"text", "hello, world", {}, "not a PNG"},
        {"signature only", good.substr(0, 8), {}, "truncated"},
        {"truncated", good.substr(0, good.size() / 2), {}, ""},
        {"1,000,000 x 1,000,000 header", pngHeaderOnly(1000000, 1000000), {}, "limit"},
        {"side over the limit", good, small, "limit"},
        {"pixels over the limit", good, fewPixels, "over the limit"},
        {"input over the limit", good, tinyInput, "larger than"},
        {"zero width", pngHeaderOnly(0, 10), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage img;
        // A marker value: a decoder that wrote to the output before it had fully succeeded would
        // overwrite the 7.
        img.width = 7;
        std::string error;
        EXPECT_FALSE(decodePng(c.bytes, img, error, c.limits));
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(img.width, 7) << "the output is left alone";
    }
}

// A valid w x h RGBA picture whose compressed data goes on past its last row: `inflated` bytes
// of zeros in all, which deflate compresses about a thousand to one.
std::string pngWithTrailingData(std::uint32_t w, std::uint32_t h, std::size_t inflated) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string compressed;
    std::vector<unsigned char> out(std::size_t{1} << 16);
    for (std::size_t left = inflated; left > 0 || z.avail_in > 0;) {
        const std::size_t n = std::min(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string c;
        putU32(c, static_cast<std::uint32_t>(data.size()));
        std::string body = type + data;
        c += body;
        putU32(c, crc32(body));
        return c;
    };
    std::string ihdr;
    putU32(ihdr, w);
    putU32(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, not interlaced
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", compressed) +
           chunk("IEND", "");
}

// A small file that would inflate to far more than its header's width x height is refused
// without inflating the rest (which took seconds on the main thread); the header's size is all
// the decode ever works on.
TEST(Png, DataPastTheLastRowIsRefusedUninflated) {
    const std::string hostile = pngWithTrailingData(16, 16, std::size_t{64} << 20);
    ASSERT_LT(hostile.size(), std::size_t{1} << 20) << "passes the download cap";
    RgbaImage img;
    std::string error;
    EXPECT_FALSE(decodePng(hostile, img, error));
    EXPECT_NE(error.find("runs past its last row"), std::string::npos) << error;
    // The same data, exactly as long as the rows need, is a good picture.
    const std::string exact = pngWithTrailingData(16, 16, std::size_t{16} * (16 * 4 + 1));
    EXPECT_TRUE(decodePng(exact, img, error)) << error;
    EXPECT_EQ(img.width, 16);
}

// Decoding in steps gives the same picture as at once, a bounded slice per step.
TEST(Png, StepsSpreadTheDecodeAndGiveTheSamePicture) {
    std::vector<std::uint8_t> rgba(std::size_t{300} * 200 * 4);
    std::uint32_t x = 12345;  // noise, which does not compress: each step gets a few rows
    for (auto& byte : rgba) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    const std::string path = ::testing::TempDir() + "/jb-steps.png";
    std::string error;
    ASSERT_TRUE(writePngFile(path, 300, 200, rgba.data(), error)) << error;
    RgbaImage whole;
    ASSERT_TRUE(readPngFile(path, whole, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);

    PngDecoder decoder(bytes.str());
    int steps = 0;
    while (decoder.step(300 * 4 * 10) == PngDecoder::State::Working) ++steps;  // 10 rows a step
    ASSERT_EQ(decoder.state(), PngDecoder::State::Done) << decoder.error();
    EXPECT_GE(steps, 19);
    RgbaImage stepped = decoder.take();
    EXPECT_EQ(stepped.width, 300);
    EXPECT_EQ(stepped.height, 200);
    EXPECT_TRUE(stepped.rgba == rgba);
    EXPECT_TRUE(whole.rgba == rgba);

    PngDecoder truncated(bytes.str().substr(0, bytes.str().size() / 2));
    while (truncated.step(4096) == PngDecoder::State::Working) {
    }
    EXPECT_EQ(truncated.state(), PngDecoder::State::Failed);
    EXPECT_NE(truncated.error(), "");
    EXPECT_TRUE(truncated.take().rgba.empty());
}

TEST(SpriteStore, VersionsGrowAndBadEntriesAreRefused) {
    Engine engine;
    SpriteStore& store = SpriteStore::install(engine);
    // Installing again returns the store already there, so callers need not know who came first.
    EXPECT_EQ(&store, &SpriteStore::install(engine));
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(decodePng(pngBytes(2, 2, 0, 0, 0), img, error));
    ASSERT_TRUE(store.set("@a", img));
    const std::uint64_t first = store.find("@a")->version;
    // Setting the same picture again still raises the version, so a change of version does not
    // prove that the pixels differ.
    ASSERT_TRUE(store.set("@a", img));
    EXPECT_GT(store.find("@a")->version, first);
    EXPECT_FALSE(store.set("a", img)) << "names without '@' belong to content files";
    // An image without pixels is refused, and the refusal must not leave an entry behind under the
    // name.
    EXPECT_FALSE(store.set("@b", RgbaImage{}));
    EXPECT_EQ(store.find("@b"), nullptr);
    EXPECT_TRUE(store.remove("@a"));
    EXPECT_EQ(store.find("@a"), nullptr);
}

}  // namespace
}  // namespace jb::test
