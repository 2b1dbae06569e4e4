#include "platform/render/png_decoder.h"

#include <SDL_endian.h>
#include <png.h>

#include <cstring>

namespace kit::detail {
namespace {

// Largest side accepted; protects against absurd sizes in a damaged header.
constexpr png_uint_32 kMaxSide = 16384;
// Deflate packs at most about 1032 bytes into one, so a file smaller than its picture's rows over
// that ratio cannot hold the picture: it is refused before any memory is set aside for it.
constexpr std::uint64_t kMostDeflateRatio = 1032;

struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->pos) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->pos, count);
    reader->pos += count;
}

// libpng reports errors by jumping back to the setjmp in readImage; nothing is printed.
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// The part of the decode that libpng may jump out of. It owns no C++ objects of its own, so the
// jump skips no destructor; `pixels` and `rows` belong to the caller.
bool readImage(png_structp png, png_infop info, MemoryReader* reader, std::vector<std::uint32_t>* pixels,
               std::vector<png_bytep>* rows, int* width, int* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    const std::uint64_t filteredBytes = (std::uint64_t(png_get_rowbytes(png, info)) + 1) * h;
    if (filteredBytes > std::uint64_t(reader->size) * kMostDeflateRatio) return false;

    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is already there
    // Bytes in the order of a native 0xAARRGGBB word, so rows land in `pixels` as they are.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) return false;

    pixels->resize(std::size_t(w) * h);
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(pixels->data() + std::size_t(y) * w);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    *width = int(w);
    *height = int(h);
    return true;
}

}  // namespace

bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out) {
    out.width = out.height = 0;
    out.hasAlpha = false;
    out.pixels.clear();  // keeps its memory for the next picture
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    int width = 0, height = 0;
    const bool ok = readImage(png, info, &reader, &out.pixels, &rows, &width, &height);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        // A damaged file may have set aside a large picture; give that memory back.
        out.pixels.clear();
        out.pixels.shrink_to_fit();
        return false;
    }
    out.width = width;
    out.height = height;
    std::uint32_t alphaAll = 0xFF000000u;
    for (const std::uint32_t p : out.pixels) alphaAll &= p;
    out.hasAlpha = alphaAll != 0xFF000000u;
    return true;
}

}  // namespace kit::detail
