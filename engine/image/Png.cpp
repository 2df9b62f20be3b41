/*
 * Decodes PNG data into tightly packed 8-bit RGBA and writes such pixels back out, both through
 * libpng. readPngFile gathers a file's bytes up to the input limit and hands them to decodePng,
 * adding the path to any error. libpng failures jump from onPngError back to the setjmp in the
 * running function, which frees the libpng structs and returns the collected message. The decoded
 * image reaches the caller's out only after the whole stream has been read.
 */
#include "engine/image/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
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

// A cursor over the caller's bytes, which it does not own; pos never exceeds size.
struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing with the remainder avoids the overflow that pos + count could have. png_error does
    // not return, so the copy runs only when enough bytes are left.
    if (count > r->size - r->pos) png_error(png, "truncated PNG data");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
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

}  // namespace

bool decodePng(std::string_view bytes, RgbaImage& out, std::string& error,
               const PngLimits& limits) {
    if (bytes.size() > limits.maxInputBytes) {
        error = "PNG data larger than " + std::to_string(limits.maxInputBytes) + " bytes";
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length test comes first so that the signature check cannot read past a short input.
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    std::string pngError;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory decoding a PNG picture";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Starts after the 8 signature bytes checked above; png_set_sig_bytes below tells libpng they
    // are already consumed, and the two must agree.
    Reader reader{data, bytes.size(), 8};
    // Declared before setjmp so that a longjmp back here finds them in a defined state.
    RgbaImage img;
    std::vector<png_bytep> rows;
    // setjmp returns 0 on the first pass; any later libpng error lands here again with a nonzero
    // value and takes the cleanup branch.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        error = pngError.empty() ? "PNG decode failed" : pngError;
        return false;
    }
    // A zero or negative limit becomes 1, since a negative one cast to unsigned would allow huge
    // pictures.
    const int side = limits.maxSide > 0 ? limits.maxSide : 1;
    png_set_user_limits(png, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_read_fn(png, &reader, readBytes);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Checked before the pixel buffer is sized, so an oversized header costs no pixel memory.
    if (static_cast<std::size_t>(w) * h > limits.maxPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "PNG picture of " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels is over the limit of " + std::to_string(limits.maxPixels);
        return false;
    }
    const int depth = png_get_bit_depth(png, info);
    const int color = png_get_color_type(png, info);
    // These transforms bring each colour type to four 8-bit channels. A 4-bit grey picture without
    // tRNS, for example, is widened to 8 bits, copied to three channels, then given an alpha of
    // 255.
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (trns) png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Opaque alpha is added only when neither an alpha channel nor a tRNS chunk supplies one.
    if (!(color & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transforms: it makes png_get_rowbytes report the converted row size instead
    // of the stored one.
    png_read_update_info(png, info);
    // The row pointers below are spaced w * 4 bytes apart, 400 for a width of 100, so a longer row
    // would overrun its neighbour.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "unsupported PNG pixel layout";
        return false;
    }
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    // The pointers lead into img.rgba, which must not be resized until the read is done.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = img.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads through the closing chunk, so data cut off after the pixels is still refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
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
