/*
 * Turns PNG files into tightly packed 8-bit RGBA rows and writes such rows back through libpng.
 * Both directions share one error path: the handler stores libpng's message in a local string,
 * then jumps back to the setjmp point, which frees the libpng structs and returns false. A failed
 * read leaves the caller's image untouched, because the result is moved out only at the end.
 */
#include "app/desktop/PngIo.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace jb::desktop {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, because the setjmp branch builds the caller's error text from it.
void onPngError(png_structp png, png_const_charp msg) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = msg;
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which prints warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}
}  // namespace

bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::uint8_t sig[8] = {};
    if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    std::string pngError;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory reading " + path;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The image and row table are declared ahead of setjmp, so a jump back does not skip over
    // their construction.
    RgbaImage img;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        error = path + ": " + (pngError.empty() ? "decode failed" : pngError);
        return false;
    }
    // A wider or taller picture fails inside png_read_info, before any pixel memory is reserved.
    // The largest accepted one needs 4096 x 4096 x 4 bytes, or 64 MiB.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_init_io(png, f.get());
    // The 8 signature bytes are already consumed, so libpng must be told to start after them.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int color = png_get_color_type(png, info);
    // These transforms bring each colour type to four 8-bit channels; opaque pictures get a filler
    // alpha of 255.
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(color & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume exactly 4 bytes per pixel; a longer row would be written past
    // its slot.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": unsupported pixel layout";
        return false;
    }
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = img.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
    return true;
}

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "nothing to write";
        return false;
    }
    File f(std::fopen(path.c_str(), "wb"));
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
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The closer ignores the result of fclose, so buffered data that cannot reach the disk is
    // detected here.
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace jb::desktop
