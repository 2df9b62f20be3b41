// PNG decoding of outside bytes: real pictures decode, and every broken or oversized one is
// refused with a reason before a large allocation.

#include "engine/image/Png.h"

#include <gtest/gtest.h>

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
