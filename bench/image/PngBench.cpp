// A picture from outside cannot hold up a frame:
// - a small file whose compressed data would inflate to 64 MiB past its 16 x 16 rows costs about
//   what the same 16 x 16 picture without that data costs (it is refused uninflated);
// - decoding the largest picture the promotion window takes (2048 x 2048 within its 1 MiB
//   download cap) in the window's 2 MiB slices keeps the slowest slice under a third of the whole
//   decode, which is what lets the window spread it over frames.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/common/RatioMain.h"
#include "engine/image/Png.h"

namespace {

void putU32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

std::string chunk(const std::string& type, const std::string& data) {
    std::string c;
    putU32(c, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    c += body;
    putU32(c, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
    return c;
}

// An 8-bit RGBA PNG of w x h whose filtered rows are `raw` (its size may run past the rows).
std::string png(std::uint32_t w, std::uint32_t h, const std::string& raw) {
    uLongf bound = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(bound, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &bound,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    compressed.resize(bound);
    std::string ihdr;
    putU32(ihdr, w);
    putU32(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", compressed) +
           chunk("IEND", "");
}

jb::PngLimits promoLimits() {
    jb::PngLimits l;
    l.maxSide = 2048;
    l.maxPixels = std::size_t{2048} * 2048;
    l.maxInputBytes = std::size_t{1} << 20;
    return l;
}

void BM_SmallPicture(benchmark::State& state) {
    const std::string bytes = png(16, 16, std::string(std::size_t{16} * (16 * 4 + 1), '\0'));
    for (auto _ : state) {
        jb::RgbaImage img;
        std::string error;
        benchmark::DoNotOptimize(jb::decodePng(bytes, img, error, promoLimits()));
    }
}

void BM_SmallPictureInflatingTo64MiB(benchmark::State& state) {
    const std::string bytes = png(16, 16, std::string(std::size_t{64} << 20, '\0'));
    for (auto _ : state) {
        jb::RgbaImage img;
        std::string error;
        if (jb::decodePng(bytes, img, error, promoLimits())) state.SkipWithError("decoded");
    }
}

// The largest picture the window takes, within its 1 MiB download cap: three rows of noise
// repeated, which deflate keeps small while every row still has to be inflated and copied.
std::string largestPicture() {
    const std::uint32_t side = 2048;
    std::string period;
    std::uint32_t x = 1;
    for (int y = 0; y < 3; ++y) {
        period += '\0';
        for (std::uint32_t i = 0; i < side * 4; ++i) {
            x = x * 1664525u + 1013904223u;
            period += static_cast<char>(x >> 24);
        }
    }
    std::string raw;
    raw.reserve(static_cast<std::size_t>(side) * (side * 4 + 1));
    for (std::uint32_t y = 0; y < side; ++y)
        raw.append(period, std::size_t{y % 3} * (side * 4 + 1), side * 4 + 1);
    return png(side, side, raw);
}

void BM_Whole2048Decode(benchmark::State& state) {
    static const std::string bytes = largestPicture();
    for (auto _ : state) {
        jb::RgbaImage img;
        std::string error;
        if (!jb::decodePng(bytes, img, error, promoLimits())) state.SkipWithError("refused");
    }
}

// Manual time: the slowest step of a sliced decode.
void BM_Slowest2048Slice(benchmark::State& state) {
    static const std::string bytes = largestPicture();
    for (auto _ : state) {
        jb::PngDecoder decoder(bytes, promoLimits());
        double slowest = 0;
        for (;;) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto s = decoder.step(std::size_t{2} << 20);
            const auto t1 = std::chrono::steady_clock::now();
            slowest = std::max(slowest, std::chrono::duration<double>(t1 - t0).count());
            if (s != jb::PngDecoder::State::Working) break;
        }
        if (decoder.state() != jb::PngDecoder::State::Done) state.SkipWithError("refused");
        state.SetIterationTime(slowest);
    }
}

}  // namespace

BENCHMARK(BM_SmallPicture);
BENCHMARK(BM_SmallPictureInflatingTo64MiB);
BENCHMARK(BM_Whole2048Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slowest2048Slice)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return jb::bench::runRatioBenchmarks(
        argc, argv,
        {{"BM_SmallPictureInflatingTo64MiB", "BM_SmallPicture", 20.0},
         {"BM_Slowest2048Slice", "BM_Whole2048Decode", 0.34}});
}
