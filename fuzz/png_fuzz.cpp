// PNG decoding of arbitrary bytes: a picture whose pixel count matches its size, or a clean failure.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/render/png_decoder.h"

namespace {

// Rewrites the CRC of every whole chunk after the signature. The PNG library is not instrumented,
// so the fuzzer cannot learn its checksums; with them fixed, mutations reach the chunk contents.
void fixChunkCrcs(std::vector<unsigned char>& png) {
    std::size_t pos = 8;
    while (png.size() - pos >= 12) {
        const std::size_t length = std::size_t(png[pos]) << 24 | std::size_t(png[pos + 1]) << 16 |
                                   std::size_t(png[pos + 2]) << 8 | png[pos + 3];
        if (length > png.size() - pos - 12) break;
        const uLong crc = crc32(crc32(0, Z_NULL, 0), &png[pos + 4], uInt(length + 4));
        for (int i = 0; i < 4; ++i)
            png[pos + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        pos += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Odd-sized inputs keep their checksums as they are, so damaged files are tried too.
    std::vector<unsigned char> bytes(data, data + size);
    if (size >= 8 && size % 2 == 0) fixChunkCrcs(bytes);
    data = bytes.data();
    // One image reused across inputs, as the kit reuses it across pictures.
    static kit::detail::DecodedImage image;
    if (kit::detail::decodePng(data, size, image)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
            fuzz::fail("decoded size and pixels disagree");
        bool translucent = false;
        for (std::uint32_t p : image.pixels) translucent |= (p >> 24) != 0xFF;
        if (translucent != image.hasAlpha) fuzz::fail("hasAlpha does not match the pixels");
    } else if (image.width != 0 || image.height != 0 || !image.pixels.empty()) {
        fuzz::fail("a failed decode left a picture behind");
    }
    return 0;
}
