// Desktop parts that need no display: primitive meshes, quality levels, key bindings, UTF-8
// decoding and a late font for the font atlas, texture names and mip levels.

#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/desktop/Fonts.h"
#include "app/desktop/GlUtil.h"
#include "app/desktop/InputBackend.h"
#include "app/desktop/Meshes.h"
#include "app/desktop/RenderScale.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Textures.h"
#include "engine/base/Log.h"

namespace jb::desktop {
namespace {

// Calls the desktop layer's free functions directly and compares the results with fixed values or
// with each other; no fixture or state ties the tests together. The mesh test builds each shape,
// walks its vertices for extents and unit normals, then its triangles for winding. The remaining
// tests probe the edges of small mappings: NaN and huge ratios, quality levels out of range, keys
// without a binding, broken UTF-8 and names that hold path characters.
TEST(Meshes, ExtentsWindingAndNormals) {
    struct Case {
        PrimitiveShape shape;
        Vec3 lo, hi;
    } cases[] = {
        {PrimitiveShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveShape::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveShape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveShape::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(primitiveShapeName(c.shape));
        // With 2 as the last argument the capsule must reach y = -1 to 1, twice its width; the
        // other shapes are expected at unit size.
        const MeshData m = makeMesh(c.shape, 16, 2);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inverted, so the first vertex replaces both, and a mesh without
        // vertices fails the extent checks.
        Vec3 lo{1e9f}, hi{-1e9f};
        for (const Vertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], c.lo[i], 1e-4) << "axis " << i;
            EXPECT_NEAR(hi[i], c.hi[i], 1e-4) << "axis " << i;
        }
        // Every proper triangle is counter-clockwise seen from outside in the left-handed world:
        // its right-handed cross product points against the outward normal.
        int proper = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex& a = m.vertices[m.indices[i]];
            const Vertex& b = m.vertices[m.indices[i + 1]];
            const Vertex& d = m.vertices[m.indices[i + 2]];
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // The cross product's length is twice the triangle's area. Triangles collapsed to a
            // line or point have no usable direction, so they are left out.
            if (glm::length(face) < 1e-7f) continue;
            ++proper;
            // The summed vertex normals stand in for the outward direction; only the sign counts,
            // so the sum needs no normalizing.
            EXPECT_LT(glm::dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
        }
        // Without this, a mesh made only of collapsed triangles would pass the winding check.
        EXPECT_GT(proper, 0);
    }
}

TEST(Meshes, CapsuleRatiosAreShared) {
    EXPECT_EQ(quantizeCapsuleRatio(0.3f), 1);
    EXPECT_EQ(quantizeCapsuleRatio(2.1f), 2);
    // The values fit rounding to quarters: 2.2 * 4 = 8.8 goes to 9, giving 2.25, while 2.1 * 4 =
    // 8.4 goes to 8, giving 2. Results stay within 1 to 20, and NaN becomes 1.
    EXPECT_EQ(quantizeCapsuleRatio(2.2f), 2.25f);
    EXPECT_EQ(quantizeCapsuleRatio(std::nanf("")), 1);
    EXPECT_EQ(quantizeCapsuleRatio(1e9f), 20);
}

TEST(Quality, LevelsDrawVisiblyDifferentAmounts) {
    const QualitySettings low = qualitySettings(0), mid = qualitySettings(1),
                          high = qualitySettings(2);
    EXPECT_LT(low.drawDistance, mid.drawDistance);
    EXPECT_LT(mid.drawDistance, high.drawDistance);
    EXPECT_EQ(low.shadowMapSize, 0) << "low draws no shadows";
    EXPECT_GT(mid.shadowMapSize, 0);
    EXPECT_GT(high.shadowMapSize, mid.shadowMapSize);
    EXPECT_LT(low.particleScale, high.particleScale);
    // Levels outside 0 to 2 fall back to the nearest end.
    EXPECT_EQ(qualitySettings(-3).shadowMapSize, low.shadowMapSize);
    EXPECT_EQ(qualitySettings(9).shadowMapSize, high.shadowMapSize);
}

TEST(KeyBindings, ScancodesAndPadButtonsBecomeEngineKeysAndButtons) {
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_SPACE), Key::Space);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_H), Key::H);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_W), Key::W);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_LEFT), Key::LeftArrow);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_ESCAPE), Key::Escape);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_KP_ENTER), Key::Enter);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_0), Key::Digit0);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_9), Key::Digit9);
    EXPECT_EQ(keyForScancode(SDL_SCANCODE_F5), Key::None);
    EXPECT_EQ(padButtonFor(SDL_CONTROLLER_BUTTON_A), PadButton::A);
    EXPECT_EQ(padButtonFor(SDL_CONTROLLER_BUTTON_START), PadButton::Start);
    EXPECT_EQ(padButtonFor(SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadButton::DPadLeft);
    // Every pad button the engine names has an SDL button that reaches it.
    for (int b = 1; b < kPadButtonCount; ++b) {
        // padButtonFor maps only from SDL to the engine, so the reverse is found by trying each
        // SDL button.
        bool reached = false;
        for (int s = 0; s < SDL_CONTROLLER_BUTTON_MAX; ++s)
            reached =
                reached || padButtonFor(static_cast<SDL_GameControllerButton>(s)) == PadButton(b);
        EXPECT_TRUE(reached) << padButtonName(PadButton(b));
    }
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decodeUtf8("Aé中한"), (std::vector<unsigned>{'A', 0xE9, 0x4E2D, 0xD55C}));
    EXPECT_EQ(decodeUtf8("\xff"), std::vector<unsigned>{0xFFFD});
    // 0xE4 announces three bytes but only two are there; each byte yields its own replacement
    // character.
    EXPECT_EQ(decodeUtf8("\xe4\xb8"), (std::vector<unsigned>{0xFFFD, 0xFFFD})) << "truncated";
    // 0xC3 needs a continuation byte and "(" is not one; two results mean the bad lead byte does
    // not swallow its neighbour.
    EXPECT_EQ(decodeUtf8("\xc3(").size(), 2u);
}

// A browser starts with no CJK font and gets it after the first frame: the atlas is rebuilt once
// with it; a missing file is reported and changes nothing, and a second font is not taken.
TEST(Fonts, ACjkFontArrivingLaterIsBakedInOnce) {
    ImGui::CreateContext();
    {
        Fonts fonts;
        fonts.request("Aé");
        ASSERT_TRUE(fonts.rebuildIfNeeded());
        LogCapture logs;
        fonts.addCjkFont("/nonexistent/cjk.ttf");
        EXPECT_FALSE(fonts.rebuildIfNeeded());
        EXPECT_TRUE(fonts.cjkPath().empty());
        EXPECT_TRUE(logs.contains(LogLevel::Warning,
                                  "Fonts: no CJK font at /nonexistent/cjk.ttf; Chinese, Japanese "
                                  "and Korean text will not show"));
        const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // any TTF
        fonts.addCjkFont(font);
        EXPECT_EQ(fonts.cjkPath(), font);
        EXPECT_TRUE(fonts.rebuildIfNeeded());
        EXPECT_NE(fonts.game(), nullptr);
        fonts.addCjkFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        EXPECT_EQ(fonts.cjkPath(), font);
        EXPECT_FALSE(fonts.rebuildIfNeeded());
    }
    ImGui::DestroyContext();
}

// The string tables' CJK glyphs are baked only once CJK text is asked for, and then all at
// once; their other glyphs are there from the start.
TEST(Fonts, TableCjkGlyphsWaitForTheFirstCjkText) {
    const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!std::filesystem::exists(cjk)) GTEST_SKIP() << "no CJK font at " << cjk;
    const auto dir = std::filesystem::path(::testing::TempDir()) / "fonts-content";
    std::filesystem::create_directories(dir / "strings");
    std::ofstream(dir / "strings" / "Tables.json") << "{\"a\": \"\u0416 \u4e2d\u6587\"}";
    ImGui::CreateContext();
    {
        Fonts fonts;
        fonts.init(dir.string());
        ASSERT_NE(fonts.game(), nullptr);
        ASSERT_EQ(fonts.cjkPath(), cjk);
        const auto has = [&](unsigned cp) {
            return fonts.game()->FindGlyphNoFallback(static_cast<ImWchar>(cp)) != nullptr;
        };
        EXPECT_TRUE(has(0x416)) << "Cyrillic from the tables";
        EXPECT_FALSE(has(0x4E2D));
        fonts.request("Play");
        EXPECT_FALSE(fonts.rebuildIfNeeded());
        fonts.request("\u6587");
        ASSERT_TRUE(fonts.rebuildIfNeeded());
        EXPECT_TRUE(has(0x6587));
        EXPECT_TRUE(has(0x4E2D)) << "the rest of the tables' CJK glyphs come along";
        fonts.request("\u4e2d");
        EXPECT_FALSE(fonts.rebuildIfNeeded());
    }
    ImGui::DestroyContext();
    std::filesystem::remove_all(dir);
}

TEST(Textures, OnlyPlainNamesReachTheFileSystem) {
    for (const char* ok : {"arrow", "map_level-3", "Icon.2"})
        EXPECT_TRUE(isPlainTextureName(ok)) << ok;
    // A dot is refused at the start but accepted inside a name, as in "Icon.2".
    for (const char* bad : {"", "../etc/passwd", ".hidden", "a/b", "a b", "x\\y"})
        EXPECT_FALSE(isPlainTextureName(bad)) << bad;
    RgbaImage img;
    EXPECT_TRUE(makePattern("arrow", img));
    EXPECT_EQ(img.width * img.height * 4, static_cast<int>(img.rgba.size()));
    EXPECT_FALSE(makePattern("nonexistent", img));
}

// Each level averages 2 x 2 texels per channel (rounded to nearest); an odd edge is dropped and
// a side of 1 stays 1.
TEST(Textures, MipLevelsAverageTwoByTwoBoxes) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        int w, h;
        Bytes in, out;
    };
    const Case cases[] = {
        {"2x2 to 1x1, per channel, rounds half up", 2, 2,
         Bytes{0, 10, 255, 1, 1, 20, 255, 1, 2, 30, 0, 0, 3, 41, 0, 0}, Bytes{2, 25, 128, 1}},
        {"4x1 keeps its height", 4, 1,
         Bytes{0, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 255, 255, 0, 0, 255},
         Bytes{50, 0, 0, 0, 228, 0, 0, 255}},
        {"1x2 keeps its width", 1, 2, Bytes{9, 9, 9, 9, 0, 0, 0, 0}, Bytes{5, 5, 5, 5}},
        {"3x3 drops the last row and column", 3, 3,
         Bytes{4, 0, 0,  0,  8,  0,  0,  0,  99, 99, 99, 99, 12, 0,  0,  0,  16, 0,
               0, 0, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
         Bytes{10, 0, 0, 0}},
        {"1x1 stays", 1, 1, Bytes{7, 8, 9, 10}, Bytes{7, 8, 9, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(halveRgba(c.w, c.h, c.in.data()), c.out) << c.what;
}

}  // namespace
}  // namespace jb::desktop

TEST(RenderScale, FollowsFrameTimeBetweenItsFloorAndItsCap) {
    struct Case {
        float ratio;    // screen pixels per CSS pixel
        float frameMs;  // every frame's time
        float want;     // the scale after a long run
    };
    // Slow frames go down to the floor, fast ones up to the cap: the cap keeps a dense screen
    // at two pixels per CSS pixel, the floor keeps at least half the pixels and 0.75 per CSS px.
    const Case cases[] = {
        {1, 40, 0.75f}, {2, 40, 0.5f}, {3, 40, 0.5f},
        {1, 8, 1.0f},   {2, 8, 1.0f},  {3, 8, 2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        jb::desktop::RenderScale rs(c.ratio);
        for (int i = 0; i < 40 * jb::desktop::RenderScale::kWindow; ++i) rs.frame(c.frameMs);
        EXPECT_NEAR(rs.scale(), c.want, 1e-5) << "ratio " << c.ratio << ", " << c.frameMs << " ms";
    }
    // Frames within the budget hold the scale; stalls and nonsense are not a trend.
    jb::desktop::RenderScale rs(2);
    for (int i = 0; i < 3 * jb::desktop::RenderScale::kWindow; ++i) rs.frame(40);
    const float held = rs.scale();
    EXPECT_LT(held, 1.0f);
    for (int i = 0; i < 10 * jb::desktop::RenderScale::kWindow; ++i) rs.frame(16.7f);
    for (float bad : {5000.0f, -1.0f, NAN}) rs.frame(bad);
    EXPECT_FLOAT_EQ(rs.scale(), held);
}
