#include "engine/image/Png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace jb {

namespace {

// libpng reports errors through a longjmp; the message goes into the string its error pointer
// names, after any warnings (a limit is reported as a warning just before the error it causes),
// so the caller can say what was wrong.
void onPngError(png_structp png, png_const_charp msg) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error += msg;
    // libpng requires its error handler not to return, so this jump is what ends the failed call.
    png_longjmp(png, 1);
}
void onPngWarning(png_structp png, png_const_charp msg) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    // The size test stops a picture with endless warnings from growing the message without bound.
    if (error && error->size() < 512) *error += std::string(msg) + "; ";
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Compressed text and profile chunks may not inflate past this; pictures need none of them.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;
// Limits how many ancillary chunks libpng will store for one picture.
constexpr png_uint_32 kMaxCachedChunks = 128;

// Input handed to libpng per call. A step stops between calls once it has made its budget of
// output, so a call's input bounds how far past the budget it can go: deflate inflates at most
// about 1032 bytes per input byte, so 1 KiB of input makes at most about 1 MiB of rows.
// (libpng's png_process_data_pause cannot be used from the row callback: in the middle of a
// chunk it leaves libpng's buffer count wrapped and png_process_data never returns.)
constexpr std::size_t kSliceFeedBytes = 1024;
// A decode without a budget feeds larger pieces.
constexpr std::size_t kWholeFeedBytes = std::size_t{64} << 10;

}  // namespace

struct PngDecoder::Impl {
    std::string owned;
    std::string_view data;
    PngLimits limits;
    State state = State::Working;
    std::string error;
    std::string pngError;  // what libpng reported (warnings, then the error)
    png_structp png = nullptr;
    png_infop info = nullptr;
    RgbaImage img;
    std::size_t pos = 0;       // bytes of data handed to libpng so far
    std::size_t produced = 0;  // output bytes of the current step
    bool extraData = false;

    ~Impl() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }

    void fail(std::string why) {
        state = State::Failed;
        error = std::move(why);
        img = RgbaImage{};
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        png = nullptr;
        info = nullptr;
    }

    static Impl& of(png_structp p) { return *static_cast<Impl*>(png_get_progressive_ptr(p)); }

    // The header: every limit is checked here, before a byte of picture data is inflated.
    static void onInfo(png_structp p, png_infop i) {
        Impl& d = of(p);
        const png_uint_32 w = png_get_image_width(p, i);
        const png_uint_32 h = png_get_image_height(p, i);
        if (static_cast<std::size_t>(w) * h > d.limits.maxPixels) {
            d.pngError = "PNG picture of " + std::to_string(w) + "x" + std::to_string(h) +
                         " pixels is over the limit of " + std::to_string(d.limits.maxPixels);
            png_longjmp(p, 1);
        }
        const int depth = png_get_bit_depth(p, i);
        const int color = png_get_color_type(p, i);
        if (depth == 16) png_set_strip_16(p);
        if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
        if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(p);
        const bool trns = png_get_valid(p, i, PNG_INFO_tRNS) != 0;
        if (trns) png_set_tRNS_to_alpha(p);
        if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(p);
        if (!(color & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(p, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(p);
        png_read_update_info(p, i);
        if (png_get_rowbytes(p, i) != static_cast<png_size_t>(w) * 4) {
            d.pngError = "unsupported PNG pixel layout";
            png_longjmp(p, 1);
        }
        d.img.width = static_cast<int>(w);
        d.img.height = static_cast<int>(h);
        d.img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    }

    static void onRow(png_structp p, png_bytep row, png_uint_32 y, int /*pass*/) {
        Impl& d = of(p);
        if (row == nullptr || y >= static_cast<png_uint_32>(d.img.height)) return;
        const std::size_t rowBytes = static_cast<std::size_t>(d.img.width) * 4;
        png_progressive_combine_row(p, d.img.rgba.data() + y * rowBytes, row);
        d.produced += rowBytes;
    }

    static void onEnd(png_structp p, png_infop /*info*/) { of(p).state = State::Done; }

    static void onWarning(png_structp p, png_const_charp msg) {
        Impl& d = *static_cast<Impl*>(png_get_error_ptr(p));
        // Data past the last row is where a small file hides a huge inflated size; libpng
        // stops inflating it, and the picture is refused rather than cached.
        if (std::strstr(msg, "Extra compressed data") != nullptr) d.extraData = true;
        if (d.pngError.size() < 512) d.pngError += std::string(msg) + "; ";
    }
    static void onError(png_structp p, png_const_charp msg) {
        static_cast<Impl*>(png_get_error_ptr(p))->pngError += msg;
        png_longjmp(p, 1);
    }

    void start() {
        if (data.size() > limits.maxInputBytes) {
            fail("PNG data larger than " + std::to_string(limits.maxInputBytes) + " bytes");
            return;
        }
        if (data.size() < 8 ||
            png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0) {
            fail("not a PNG picture");
            return;
        }
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (png == nullptr) {
            fail("out of memory decoding a PNG picture");
            return;
        }
        info = png_create_info_struct(png);
        if (info == nullptr) {
            fail("out of memory decoding a PNG picture");
            return;
        }
        const int side = limits.maxSide > 0 ? limits.maxSide : 1;
        png_set_user_limits(png, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side));
        png_set_chunk_malloc_max(png, kMaxChunkBytes);
        png_set_chunk_cache_max(png, kMaxCachedChunks);
        png_set_progressive_read_fn(png, this, onInfo, onRow, onEnd);
    }

    State step(std::size_t budget) {
        if (state != State::Working) return state;
        produced = 0;
        const std::size_t feed =
            budget == std::numeric_limits<std::size_t>::max() ? kWholeFeedBytes : kSliceFeedBytes;
        if (setjmp(png_jmpbuf(png))) {
            fail(pngError.empty() ? "PNG decode failed" : pngError);
            return state;
        }
        while (state == State::Working && produced < budget) {
            if (pos >= data.size()) {
                fail("truncated PNG data");
                return state;
            }
            const std::size_t n = std::min(feed, data.size() - pos);
            png_process_data(png, info,
                             reinterpret_cast<png_bytep>(const_cast<char*>(data.data() + pos)), n);
            pos += n;
        }
        if (state == State::Done) {
            if (extraData) {
                fail("PNG picture data runs past its last row");
            } else {
                png_destroy_read_struct(&png, &info, nullptr);
                png = nullptr;
                info = nullptr;
            }
        }
        return state;
    }
};

PngDecoder::PngDecoder(std::string bytes, const PngLimits& limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->owned = std::move(bytes);
    impl_->data = impl_->owned;
    impl_->limits = limits;
    impl_->start();
}

PngDecoder::PngDecoder(std::string_view bytes, const PngLimits& limits, BorrowTag)
    : impl_(std::make_unique<Impl>()) {
    impl_->data = bytes;
    impl_->limits = limits;
    impl_->start();
}

PngDecoder::~PngDecoder() = default;

PngDecoder::State PngDecoder::step(std::size_t budgetBytes) {
    return impl_->step(budgetBytes);
}

PngDecoder::State PngDecoder::state() const {
    return impl_->state;
}

const std::string& PngDecoder::error() const {
    return impl_->error;
}

RgbaImage PngDecoder::take() {
    return impl_->state == State::Done ? std::move(impl_->img) : RgbaImage{};
}

bool decodePng(std::string_view bytes, RgbaImage& out, std::string& error,
               const PngLimits& limits) {
    PngDecoder decoder(bytes, limits, PngDecoder::BorrowTag{});
    if (decoder.step(std::numeric_limits<std::size_t>::max()) != PngDecoder::State::Done) {
        error = decoder.error();
        return false;
    }
    out = decoder.take();
    return true;
}

bool readPngFile(const std::string& path, RgbaImage& out, std::string& error,
                 const PngLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string bytes;
    char buf[1 << 14];
    // The last, short block makes read fail, but gcount still lets it in: 20000 bytes arrive as
    // 16384 and then 3616.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        // Testing per block keeps the text at most one block over the limit, however large the
        // file is.
        if (bytes.size() > limits.maxInputBytes) {
            error = path + " is larger than " + std::to_string(limits.maxInputBytes) + " bytes";
            return false;
        }
    }
    if (!decodePng(bytes, out, error, limits)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool writePngFile(const std::string& path, int width, int height, const std::uint8_t* rgba,
                  std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "nothing to write";
        return false;
    }
    // Opening empties an existing file, so the arguments are checked first. The unique_ptr closes
    // the file on each return below.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    std::string pngError;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory writing " + path;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Same jump-back point as in decodePng, here for encoding and write errors.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = path + ": " + (pngError.empty() ? "encode failed" : pngError);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows have no padding, so rgba must hold width * height * 4 bytes; at 2x3 that is 24, with
    // the last row at offset 16.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Pushes out buffered bytes so a full disk is reported here; the closer ignores the result of
    // fclose.
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace jb
