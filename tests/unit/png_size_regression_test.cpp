// A tiny damaged PNG whose header declares a huge picture is refused without setting aside the
// memory for it (found by fuzzing: 42 bytes declaring 10752 x 14866 pixels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/png_decoder.h"

namespace {

std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(PngDecoder, HugeDeclaredSizeInATinyFileIsRefusedCheaply) {
    const auto bytes = fromHex(
        "89504e470d0a1a0a0000000d4948445200002a0000003a12080400000072b60d240000001449444154f0");
    kit::detail::DecodedImage image;
    EXPECT_FALSE(kit::detail::decodePng(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.width, 0);
    EXPECT_LT(image.pixels.capacity(), std::size_t(1) << 20);
}

}  // namespace
