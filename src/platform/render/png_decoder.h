// PNG decoding from memory into 32-bit pixels, for images and the window icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::detail {

// A decoded picture: width x height pixels as 0xAARRGGBB, row by row.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool hasAlpha = false;  // some pixel is not fully opaque
};

// Decodes any PNG colour type and depth (palette, grey, 16-bit, tRNS are expanded).
// False, with `out` emptied, for data that is not a complete PNG. Reusing one DecodedImage for
// many pictures reuses its memory.
bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out);

}  // namespace kit::detail
