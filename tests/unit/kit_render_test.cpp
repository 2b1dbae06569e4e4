// The kit's drawing, images, clock and random numbers on the headless software renderer, where
// every presented pixel is exact.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/render/direct_blitter.h"
#include "platform/render/images.h"
#include "support/temp_workdir.h"

namespace {

// ---- a minimal PNG writer (stored deflate blocks), so fixtures need no library ----------------

std::uint32_t crc32(const std::string& bytes) {
    // The CRC-32 that PNG puts after each chunk, worked out bit by bit: the register starts as all
    // ones, is shifted right with the reflected polynomial and is inverted at the end.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied exactly when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Appends the value with its highest byte first, the order PNG uses: 0x01020304 becomes the bytes
// 01 02 03 04.
void put32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

// Appends one chunk: length, type, data, CRC. The length counts the data alone, but the CRC covers
// type and data, which is why the two are joined in `body` first. Exactly four characters of
// `type` are read.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, std::uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(body));
}

// A PNG of the given colour type and depth; `rows` are the raw scanlines without filter bytes.
std::string makePng(int width, int height, int depth, int colourType, const std::vector<std::string>& rows,
                    const std::string& palette = {}, const std::string& trns = {}) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, std::uint32_t(width));
    put32(ihdr, std::uint32_t(height));
    ihdr += char(depth);
    ihdr += char(colourType);
    // Compression method, filter method and interlacing, each 0: deflate, the standard filters,
    // not interlaced.
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    // The order is fixed by the format: the palette must precede the transparency table, and both
    // must precede the image data.
    if (!palette.empty()) chunk(png, "PLTE", palette);
    if (!trns.empty()) chunk(png, "tRNS", trns);
    std::string raw;
    // Each scanline starts with a filter byte; 0 means that the bytes are stored as they are.
    for (const auto& row : rows) raw += '\0' + row;
    // The two-byte zlib header. Read as one number, 0x7801 is 30721, a multiple of 31 as zlib
    // demands.
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, so larger pictures take several. The 256 x 256
    // RGBA ramp further down has 256 * 1025 = 262400 raw bytes: four full blocks and one of 260.
    // The loop runs at least once, so that even empty data gets its final block.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        // Bit 0 marks the final block and the next two bits, both 0, say that it is stored. The
        // rest of the byte is padding up to the length field.
        z += char(last ? 1 : 0);
        // The block length follows with its low byte first, and then its bitwise complement in the
        // same order, which decoders compare with the length.
        z += char(n & 0xFF);
        z += char(n >> 8);
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z += raw.substr(pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes, as zlib requires after the last block. Reducing both
    // sums at each byte keeps them below 65521, so they can't overflow.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Unlike the block lengths, this checksum is stored with its high byte first.
    put32(z, (b << 16) | a);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// The braces build the string from three separate chars, so a zero channel stays in as a byte.
// Going through a C string would end it at the first zero.
std::string rgb(std::uint32_t c) { return {char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)}; }
std::string rgba(std::uint32_t c, int alpha) { return rgb(c) + char(alpha); }

// A picture of w x h RGB pixels given as 0xRRGGBB, row by row.
std::string rgbPng(int w, int h, const std::vector<std::uint32_t>& pixels) {
    // `pixels` must hold at least w * h entries, since it is indexed without a check; pixel (x, y)
    // is entry y * w + x.
    std::vector<std::string> rows(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y] += rgb(pixels[y * w + x]);
    // Depth 8 with colour type 2 is plain RGB, which has no alpha channel at all.
    return makePng(w, h, 8, 2, rows);
}

std::string solidPng(int w, int h, std::uint32_t colour) {
    return rgbPng(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, colour));
}

// ---- the fixture -----------------------------------------------------------------------------

// Every case runs twice: pictures drawn straight into the headless surface, and through SDL's
// renderer; both must give the same pixels.
class KitRender : public ::testing::TestWithParam<bool> {
protected:
    // Headless mode has to be chosen before the kit starts. The drawing path comes from the test
    // parameter: true for direct drawing, false for SDL's renderer.
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        kit::headless::setDirectDrawing(GetParam());
    }
    void TearDown() override {
        kit::shutdownKit();
        // The choice of path is global and not tied to one run of the kit, so it is put back for
        // the tests that follow.
        kit::headless::setDirectDrawing(true);
    }

    // Colour (0xRRGGBB) of a presented pixel.
    static std::uint32_t at(int x, int y) {
        // Reads the last presented frame, so a draw can't be seen here before flipScreen. Rows are
        // 640 pixels long, and the mask drops the top byte, leaving 0xRRGGBB to compare.
        return kit::headless::presentedFrame().at(std::size_t(y) * 640 + x) & 0xFFFFFF;
    }
    // Counting the pixels that differ from one colour shows that a draw left the rest of the
    // screen alone, which checks of single pixels can't.
    static int countNot(std::uint32_t colour) {
        int n = 0;
        for (auto p : kit::headless::presentedFrame()) n += (p & 0xFFFFFF) != colour;
        return n;
    }
    // Writes the bytes to a file in the test's directory and loads that by name, returning the
    // handle or -1. Using the same name again replaces the earlier file.
    int load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return kit::loadImage(name.c_str());
    }

    TempWorkdir dir;
};

TEST_P(KitRender, OpaqueImageIsCopiedExactly) {
    const std::vector<std::uint32_t> pixels = {0x102030, 0xFFFFFF, 0x000001, 0xFF0000, 0x00FF00, 0x0000FF};
    const int img = load("a.png", rgbPng(3, 2, pixels));
    ASSERT_GE(img, 0);
    int w = 0, h = 0;
    EXPECT_EQ(kit::imageSize(img, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    kit::clearScreen(nullptr);
    EXPECT_EQ(kit::drawImage(10, 20, img, 1), 0);
    kit::flipScreen();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(at(10 + x, 20 + y), pixels[y * 3 + x]) << x << "," << y;
    // None of the six colours is black, not even 0x000001, so exactly six pixels may differ from
    // the cleared screen.
    EXPECT_EQ(countNot(0), 6);
}

TEST_P(KitRender, TransparencyIsHonouredOnlyWhenAsked) {
    // Three pixels with alpha 0, 255 and 128. The first has a colour of its own, so the test can
    // tell a skipped pixel from one drawn with its alpha ignored.
    const std::string row = rgba(0x11AA33, 0) + rgba(0x4488CC, 255) + rgba(0xFFFFFF, 128);
    const int img = load("t.png", makePng(3, 1, 8, 6, {row}));
    ASSERT_GE(img, 0);
    kit::drawBox(0, 0, 640, 480, 0xFF0000, 1);
    // The last argument decides whether the picture's alpha counts: row 0 is drawn with it and row
    // 1 without.
    kit::drawImage(0, 0, img, 1);
    kit::drawImage(0, 1, img, 0);
    kit::flipScreen();
    EXPECT_EQ(at(0, 0), 0xFF0000u);  // fully transparent pixel shows the background
    EXPECT_EQ(at(1, 0), 0x4488CCu);
    EXPECT_EQ(at(2, 0), 0xFD7F7Fu);  // half white over red, by SDL's blend arithmetic
    EXPECT_EQ(at(0, 1), 0x11AA33u);  // alpha ignored
    EXPECT_EQ(at(2, 1), 0xFFFFFFu);
}

TEST_P(KitRender, OpacityAppliesToImagesAndBoxesAndKeepsAlphaOutOfOpaqueDraws) {
    const int img = load("o.png", solidPng(2, 2, 0x0064C8));
    // One pixel with alpha 0 but a real colour, the same as the solid picture's. Drawn with its
    // alpha ignored, it must therefore give the same mix as that picture.
    const int holey = load("h.png", makePng(1, 1, 8, 6, {rgba(0x0064C8, 0)}));
    ASSERT_GE(img, 0);
    ASSERT_GE(holey, 0);
    kit::drawBox(0, 0, 640, 480, 0xC86400, 1);
    // From here draws are mixed at 128 of 255 until the mode is reset below, so the last image
    // must come out unmixed.
    kit::setBlendMode(1, 128);
    kit::drawImage(0, 0, img, 0);
    kit::drawBox(10, 0, 11, 1, 0x0064C8, 1);
    kit::drawImage(20, 0, holey, 0);  // alpha ignored, opacity applied
    kit::drawImage(30, 0, holey, 1);  // alpha honoured: nothing shows
    kit::setBlendMode(0, 0);
    kit::drawImage(40, 0, img, 1);
    kit::flipScreen();
    const std::uint32_t mixed = at(0, 0);
    // Red falls from 200 to 200 * 127 / 255, about 99 (0x63). Blue rises from 0 to 200 * 128 /
    // 255, about 100 (0x64). Green is 100 on both sides and loses one to rounding.
    EXPECT_EQ(mixed, 0x636364u);  // measured from SDL's blend arithmetic
    EXPECT_EQ(at(10, 0), mixed);
    EXPECT_EQ(at(20, 0), mixed);
    EXPECT_EQ(at(30, 0), 0xC86400u);
    EXPECT_EQ(at(40, 0), 0x0064C8u);
}

TEST_P(KitRender, BrightnessScalesImagesAndBoxes) {
    const int img = load("b.png", solidPng(1, 1, 0xC86432));
    ASSERT_GE(img, 0);
    // Each channel is scaled by its level over 255: 200, 100 and 50 at 128 become 100, 50 and 25,
    // which is 0x643219.
    kit::setBrightness(128, 128, 128);
    kit::drawImage(0, 0, img, 1);
    kit::drawImage(1, 0, img, 0);
    kit::drawBox(2, 0, 3, 1, 0xC86432, 1);
    // The three levels work separately: green is taken out here while red and blue keep their full
    // value.
    kit::setBrightness(255, 0, 255);
    kit::drawBox(3, 0, 4, 1, 0xC86432, 1);
    kit::setBrightness(255, 255, 255);
    kit::drawImage(4, 0, img, 0);
    kit::flipScreen();
    EXPECT_EQ(at(0, 0), 0x643219u);
    EXPECT_EQ(at(1, 0), 0x643219u);
    EXPECT_EQ(at(2, 0), 0x643219u);
    EXPECT_EQ(at(3, 0), 0xC80032u);
    EXPECT_EQ(at(4, 0), 0xC86432u);
}

TEST_P(KitRender, BoxesExcludeTheirRightAndBottomEdges) {
    kit::clearScreen(nullptr);
    kit::drawBox(0, 0, 10, 10, 0xFFFFFF, 1);
    kit::flipScreen();
    // The corners (0, 0) and (10, 10) enclose columns and rows 0 to 9, which makes 100 pixels.
    EXPECT_EQ(countNot(0), 100);
    EXPECT_EQ(at(9, 9), 0xFFFFFFu);
    EXPECT_EQ(at(10, 9), 0u);

    kit::clearScreen(nullptr);
    kit::drawBox(100, 100, 110, 105, 0x00FF00, 0);
    kit::flipScreen();
    // The outline of a box 10 wide and 5 high: two full rows of 10, and two columns of 3 between
    // them so that the corners count once.
    EXPECT_EQ(countNot(0), 2 * 10 + 2 * 3);
    EXPECT_EQ(at(100, 100), 0x00FF00u);
    EXPECT_EQ(at(109, 104), 0x00FF00u);
    EXPECT_EQ(at(105, 102), 0u);  // hollow inside

    // A blended outline is even at the corners (no pixel is blended twice).
    kit::clearScreen(nullptr);
    kit::setBlendMode(1, 128);
    kit::drawBox(0, 0, 4, 4, 0xFFFFFF, 0);
    kit::flipScreen();
    EXPECT_EQ(at(0, 0), at(1, 0));
    EXPECT_EQ(at(0, 0), at(3, 3));
    EXPECT_EQ(at(1, 1), 0u);
}

TEST_P(KitRender, ClearScreenClearsTheWholeBufferOrOneRectangle) {
    kit::drawBox(0, 0, 640, 480, 0xFFFFFF, 1);
    const kit::Rect area{10, 10, 20, 30};
    kit::clearScreen(&area);
    kit::flipScreen();
    // A Rect holds left, top, right and bottom, with the last two excluded: columns 10 to 19 and
    // rows 10 to 29 give 200 cleared pixels.
    EXPECT_EQ(countNot(0xFFFFFF), 10 * 20);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(at(19, 29), 0u);
    EXPECT_EQ(at(20, 29), 0xFFFFFFu);
    kit::clearScreen(nullptr);
    kit::flipScreen();
    EXPECT_EQ(countNot(0), 0);

    // Areas reaching off the screen are clipped to it; an inverted area clears nothing.
    kit::drawBox(0, 0, 640, 480, 0xFFFFFF, 1);
    // One area starts above and left of the screen, one ends below and right of it, and the third
    // has its right edge, 40, left of its left edge, 50.
    const kit::Rect corner{-10, -20, 5, 4}, beyond{630, 470, 700, 900}, inverted{50, 50, 40, 60};
    kit::clearScreen(&corner);
    kit::clearScreen(&beyond);
    kit::clearScreen(&inverted);
    kit::drawBox(0, 0, 1, 1, 0x00FF00, 1);  // queued after a clear, drawn over it
    kit::flipScreen();
    // The corner area leaves 5 * 4 pixels on the screen and the far one 10 * 10. The green pixel
    // lies inside the corner area and isn't white either, so the total stays 120.
    EXPECT_EQ(countNot(0xFFFFFF), 5 * 4 + 10 * 10);
    EXPECT_EQ(at(0, 0), 0x00FF00u);
    EXPECT_EQ(at(4, 3), 0u);
    EXPECT_EQ(at(639, 479), 0u);
}

TEST_P(KitRender, CellsAndDerivedImagesShowTheirPartOfTheSharedPicture) {
    // 3 x 2 cells of 2 x 1 pixels; each cell has its own colour.
    std::vector<std::uint32_t> pixels(6 * 2);
    // Cell number y * 3 + x / 2 gets the colour 0x100000 times one more than its number, so the
    // colour alone tells which cell was drawn: cell 4 is 0x500000.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) pixels[y * 6 + x] = 0x100000u * (1 + y * 3 + x / 2);
    dir.write("cells.png", rgbPng(6, 2, pixels));
    int cells[5];
    // Asks for five of the six cells. They are numbered along the rows, so number 3 starts the
    // second row.
    ASSERT_EQ(kit::loadImageCells("cells.png", 5, 3, 2, 2, 1, cells), 0);
    for (int i = 0; i < 5; ++i) {
        int w = 0, h = 0;
        ASSERT_EQ(kit::imageSize(cells[i], &w, &h), 0);
        // Checks both sizes in one number: width 2 and height 1 give 21.
        EXPECT_EQ(w * 10 + h, 21);
        kit::drawImage(0, i, cells[i], 0);
    }
    // Derived from cell 4 (second row, middle): its right pixel, then clipped to the cell.
    const int right = kit::deriveImage(1, 0, 1, 1, cells[4]);
    // The 5 x 5 request starts at column 1 of a cell 2 pixels wide and 1 high, so a single pixel
    // is left. Clipping to the whole picture instead would show the neighbouring cell.
    const int clipped = kit::deriveImage(1, 0, 5, 5, cells[4]);
    ASSERT_GE(right, 0);
    ASSERT_GE(clipped, 0);
    int w = 0, h = 0;
    kit::imageSize(clipped, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(kit::deriveImage(5, 0, 1, 1, cells[4]), -1);  // entirely outside
    kit::clearScreen(nullptr);
    for (int i = 0; i < 5; ++i) kit::drawImage(0, i, cells[i], 0);
    kit::drawImage(10, 0, right, 0);
    kit::flipScreen();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(0, i), 0x100000u * (1 + i)) << i;
        EXPECT_EQ(at(1, i), 0x100000u * (1 + i)) << i;
        EXPECT_EQ(at(2, i), 0u) << i;
    }
    EXPECT_EQ(at(10, 0), 0x500000u);

    // The picture outlives the handle it was loaded with.
    kit::deleteImage(cells[4]);
    // Cell 4 is the parent of `right`, and cell 0 shares its picture with cell 1. Both survivors
    // must still draw, so pixels may be freed only with the last handle that uses them.
    kit::deleteImage(cells[0]);
    kit::clearScreen(nullptr);
    kit::drawImage(0, 0, right, 0);
    kit::drawImage(0, 1, cells[1], 0);
    kit::flipScreen();
    EXPECT_EQ(at(0, 0), 0x500000u);
    EXPECT_EQ(at(0, 1), 0x200000u);

    // The array starts as 7 to show that a failed load overwrites its outputs with -1 and doesn't
    // leave old numbers that look like handles.
    int bad[4] = {7, 7, 7, 7};
    // Two columns of 4 pixels need a width of 8, but the picture is 6 wide.
    EXPECT_EQ(kit::loadImageCells("cells.png", 4, 2, 2, 4, 1, bad), -1);  // larger than the picture
    for (int v : bad) EXPECT_EQ(v, -1);
    EXPECT_EQ(kit::loadImageCells("none.png", 4, 2, 2, 1, 1, bad), -1);
    for (int v : bad) EXPECT_EQ(v, -1);
}

TEST_P(KitRender, BadPicturesGiveNoHandleAndDrawNothing) {
    const std::string good = solidPng(4, 4, 0xFFFFFF);
    // The cuts follow the file's layout: 8 bytes of signature, then a header chunk of 25 that ends
    // at byte 33. Taking off the last 20 bytes removes the 12-byte end chunk and the final 8 of
    // the image data chunk, its two checksums.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"garbage", "this is not a picture at all"},
        {"signature only", good.substr(0, 8)},
        {"header only", good.substr(0, 33)},
        {"truncated data", good.substr(0, good.size() - 20)},
        {"bad crc",
         [&] {
             std::string s = good;
             // Byte 29 is the first CRC byte of the header chunk: 8 of signature, 4 of length, 4
             // of type and 13 of data come before it. The header itself stays valid, so only a CRC
             // check can reject the picture.
             s[29] ^= 1;
             return s;
         }()},
    };
    for (const auto& [name, bytes] : cases) EXPECT_EQ(load("bad.png", bytes), -1) << name;
    EXPECT_EQ(kit::loadImage("missing.png"), -1);
    EXPECT_EQ(kit::loadImage(nullptr), -1);
    kit::clearScreen(nullptr);
    EXPECT_EQ(kit::drawImage(0, 0, -1, 1), -1);
    kit::flipScreen();
    EXPECT_EQ(countNot(0), 0);
    // A load that fails part-way must not leave a handle behind.
    EXPECT_EQ(kit::headless::liveHandles().images, 0);
}

TEST_P(KitRender, EveryPngKindExpandsToTheSameColours) {
    struct Case {
        const char* name;
        std::string png;
        // Colours expected on the screen, not in the file: where a pixel has alpha 0, the red
        // background is listed.
        std::uint32_t expected[2];
    };
    const std::string palette = rgb(0x123456) + rgb(0xABCDEF);
    // Packed and wide samples show the conversions. The 1-bit byte 0x80 holds indexes 1 and 0. The
    // 2-bit byte 0x70 starts with 01 and 11, scaled to 0x55 and 0xFF. A 16-bit sample keeps its
    // high byte, so 0x4011 becomes 0x40. Strings with zero bytes carry an explicit length, since a
    // literal would end at the first one.
    const std::vector<Case> cases = {
        {"palette 8-bit", makePng(2, 1, 8, 3, {std::string("\x01\x00", 2)}, palette), {0xABCDEF, 0x123456}},
        {"palette 1-bit", makePng(2, 1, 1, 3, {std::string("\x80", 1)}, palette), {0xABCDEF, 0x123456}},
        {"palette with tRNS",
         makePng(2, 1, 8, 3, {std::string("\x01\x00", 2)}, palette, std::string("\xFF\x00", 2)),
         {0xFF0000, 0x123456}},
        {"grey 8-bit", makePng(2, 1, 8, 0, {"\x40\xFF"}), {0x404040, 0xFFFFFF}},
        {"grey 2-bit", makePng(2, 1, 2, 0, {std::string("\x70", 1)}), {0x555555, 0xFFFFFF}},
        {"grey + alpha", makePng(2, 1, 8, 4, {std::string("\x40\xFF\x80\x00", 4)}), {0x404040, 0xFF0000}},
        {"rgb 16-bit",
         makePng(2, 1, 16, 2,
                 {std::string("\x12\x99\x34\x99\x56\x99"
                              "\xAB\x00\xCD\x00\xEF\x00",
                              12)}),
         {0x123456, 0xABCDEF}},
        {"rgba 16-bit",
         makePng(2, 1, 16, 6,
                 {std::string("\x12\x00\x34\x00\x56\x00\xFF\xFF"
                              "\xAB\x00\xCD\x00\xEF\x00\x00\x00",
                              16)}),
         {0x123456, 0xFF0000}},
        {"grey 16-bit", makePng(2, 1, 16, 0, {std::string("\x40\x11\xFF\xFF", 4)}), {0x404040, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        const int img = load("k.png", c.png);
        ASSERT_GE(img, 0) << c.name;
        kit::drawBox(0, 0, 640, 480, 0xFF0000, 1);
        kit::drawImage(0, 0, img, 1);
        kit::flipScreen();
        EXPECT_EQ(at(0, 0), c.expected[0]) << c.name;
        EXPECT_EQ(at(1, 0), c.expected[1]) << c.name;
        // The next case reuses both the file name and the screen, so this picture is dropped
        // first.
        kit::deleteImage(img);
    }
}

TEST_P(KitRender, HandlesAreReusedAndStaleOnesIgnored) {
    dir.write("p.png", solidPng(2, 2, 0x00FF00));
    const int a = kit::loadImage("p.png");
    const int b = kit::loadImage("p.png");
    ASSERT_GE(a, 0);
    // Loading one file twice gives two handles, each of which has to be deleted.
    ASSERT_NE(a, b);
    EXPECT_EQ(kit::headless::liveHandles().images, 2);
    kit::deleteImage(a);
    kit::deleteImage(a);  // twice: ignored
    EXPECT_EQ(kit::headless::liveHandles().images, 1);
    int w = 5, h = 5;
    EXPECT_EQ(kit::imageSize(a, &w, &h), -1);
    // A failed size query sets its outputs to 0, so the 5 from before the call doesn't survive.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(kit::deriveImage(0, 0, 1, 1, a), -1);
    kit::clearScreen(nullptr);
    EXPECT_EQ(kit::drawImage(0, 0, a, 1), -1);
    // 0 is among the bad numbers, so a handle must not be tested as if 0 were a usable one; failed
    // loads return -1.
    for (int bogus : {-1, 0, 9999, -42}) {
        EXPECT_EQ(kit::drawImage(0, 0, bogus, 1), -1);
        kit::deleteImage(bogus);
    }
    kit::flipScreen();
    EXPECT_EQ(countNot(0), 0);
    const int c = kit::loadImage("p.png");
    // Since numbers are given out again, a stale copy is harmless only until the next load. From
    // here on `a` names the new picture, and deleting through the old copy would free that one.
    EXPECT_EQ(c, a);  // the freed number comes back
    EXPECT_EQ(kit::headless::liveHandles().images, 2);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, KitRender, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "Renderer"; });

// Owned image handles: each picture freed exactly once, whoever ends up holding it.
class KitOwned : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        dir.write("p.png", solidPng(2, 2, 0x00FF00));
    }
    void TearDown() override { kit::shutdownKit(); }
    // The count of live handles is how these tests see a leak or an early free without looking
    // into the owner.
    static int liveImages() { return kit::headless::liveHandles().images; }

    TempWorkdir dir;
};

TEST_F(KitOwned, MovesHandOverTheHandleAndOnlyTheLastHolderFreesIt) {
    const int raw = kit::loadImage("p.png");
    ASSERT_GE(raw, 0);
    {
        kit::OwnedImage a(raw);
        kit::OwnedImage b(std::move(a));
        // Moving from an owner leaves it empty, with handle -1, so its destructor has nothing to
        // free. Reading `a` after the move is intended here.
        EXPECT_FALSE(a);
        EXPECT_EQ(a.get(), -1);
        EXPECT_TRUE(b);
        kit::OwnedImage c;
        c = std::move(b);
        EXPECT_EQ(b.get(), -1);
        EXPECT_EQ(c.get(), raw);
        EXPECT_EQ(liveImages(), 1);

        kit::OwnedImage other(kit::loadImage("p.png"));
        ASSERT_EQ(liveImages(), 2);
        other = std::move(c);  // frees what `other` held
        EXPECT_EQ(liveImages(), 1);
        EXPECT_EQ(other.get(), raw);
    }
    // At the end of the block four owners are destroyed but only `other` still holds a handle, so
    // one free brings the count to 0.
    EXPECT_EQ(liveImages(), 0);
}

TEST_F(KitOwned, ResetFreesAndReleaseGivesUp) {
    kit::OwnedImage owner(kit::loadImage("p.png"));
    const int first = owner.get();
    const int second = kit::loadImage("p.png");
    // The owner takes the new handle and frees the old one, which the failing size query on
    // `first` confirms.
    owner.reset(second);
    EXPECT_EQ(kit::imageSize(first, nullptr, nullptr), -1);
    EXPECT_EQ(liveImages(), 1);
    // Giving an owner the handle it already holds must do nothing. Freeing the old one first would
    // leave it with a dead number.
    owner.reset(second);  // the handle held is kept
    EXPECT_EQ(liveImages(), 1);
    // release hands the number back without freeing it, so the picture stays live through the
    // empty reset below and the test has to delete it itself.
    EXPECT_EQ(owner.release(), second);
    EXPECT_FALSE(owner);
    owner.reset();
    EXPECT_EQ(liveImages(), 1);
    kit::deleteImage(second);

    kit::OwnedImage late(kit::loadImage("p.png"));
    // Shutdown frees the pictures while `late` still holds its number, as can happen to an owner
    // that outlives the kit.
    kit::shutdownKit();
    late.reset();  // after shutdown the handle is already gone: nothing happens
    // Started again so that the shutdown in TearDown has a running kit to close.
    ASSERT_EQ(kit::initialiseKit(), 0);
}

TEST_F(KitOwned, CellsLoadIntoOwnedHandlesLikeIntoInts) {
    std::vector<std::uint32_t> pixels(6 * 2);
    // The same colours as in the cell test above, from one running index: i / 6 is the row and (i
    // % 6) / 2 the column of the cell.
    for (int i = 0; i < 12; ++i) pixels[i] = 0x100000u * (1 + (i / 6) * 3 + (i % 6) / 2);
    dir.write("cells.png", rgbPng(6, 2, pixels));
    std::array<kit::OwnedImage, 5> owned;
    // One slot is filled beforehand to check that loading into the array frees what its owners
    // held.
    owned[0].reset(kit::loadImage("p.png"));
    int cells[5];
    ASSERT_EQ(kit::loadImageCells("cells.png", 5, 3, 2, 2, 1, cells), 0);
    // This overload takes the number of cells from the array, so the count argument is absent.
    ASSERT_EQ(kit::loadImageCells("cells.png", 3, 2, 2, 1, owned), 0);
    // Five plain handles and five owned ones. An eleventh would be the first picture, leaked.
    EXPECT_EQ(liveImages(), 10);  // the picture `owned[0]` held is gone
    kit::clearScreen(nullptr);
    for (int i = 0; i < 5; ++i) {
        kit::drawImage(0, i, cells[i], 0);
        kit::drawImage(4, i, owned[i].get(), 0);
    }
    kit::flipScreen();
    const auto& frame = kit::headless::presentedFrame();
    // Compares three pixels a row: the two of the cell and the black one to its right, so a cell
    // drawn too wide would show as well.
    for (int i = 0; i < 5; ++i)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(frame[std::size_t(i) * 640 + 4 + x], frame[std::size_t(i) * 640 + x]) << i;
    EXPECT_EQ(frame[4 * 640 + 4] & 0xFFFFFF, 0x500000u);

    // A failed load empties the owners and frees their five cells. The five plain handles are
    // untouched, which leaves 5.
    EXPECT_EQ(kit::loadImageCells("none.png", 3, 2, 2, 1, owned), -1);
    for (const auto& cell : owned) EXPECT_FALSE(cell);
    EXPECT_EQ(liveImages(), 5);
}

// Direct drawing compared with SDL's renderer on the same draw calls, frame for frame.
class KitRenderPaths : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
    }
    void TearDown() override {
        kit::shutdownKit();
        kit::headless::setDirectDrawing(true);
    }

    // Presents the frame of `draw` on one path; the result is kit::headless::presentedFrame().
    template <class Draw>
    static void frameOf(bool direct, Draw&& draw) {
        // Sets the same starting state for both paths: no blending, full brightness and a cleared
        // screen. Anything left from the previous draw would otherwise show up as a difference
        // between them.
        kit::headless::setDirectDrawing(direct);
        kit::setBlendMode(0, 0);
        kit::setBrightness(255, 255, 255);
        kit::clearScreen(nullptr);
        draw();
        // `draw` may leave blending or brightness changed; both are reset before the frame is
        // presented and the next one starts.
        kit::setBlendMode(0, 0);
        kit::setBrightness(255, 255, 255);
        kit::flipScreen();
    }
    // The first pixel where the two paths differ, or "" when they agree.
    template <class Draw>
    std::string firstDifference(Draw&& draw) {
        frameOf(true, draw);
        // The first frame is copied because presenting the second replaces what presentedFrame
        // refers to.
        direct_.assign(kit::headless::presentedFrame().begin(), kit::headless::presentedFrame().end());
        frameOf(false, draw);
        const auto& rendered = kit::headless::presentedFrame();
        for (std::size_t i = 0; i < direct_.size(); ++i)
            if (direct_[i] != rendered[i]) {
                char text[96];
                // Index i is column i % 640 in row i / 640. The comparison covers all 32 bits but
                // the text shows the lower 24, so a difference in the top byte alone prints two
                // equal colours.
                std::snprintf(text, sizeof text, "(%zu, %zu): direct %06X, renderer %06X", i % 640, i / 640,
                              direct_[i] & 0xFFFFFFu, rendered[i] & 0xFFFFFFu);
                return text;
            }
        return direct_.size() == rendered.size() ? "" : "frame sizes differ";
    }
    int load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return kit::loadImage(name.c_str());
    }

    TempWorkdir dir;
    std::vector<std::uint32_t> direct_;  // reused: a frame is 1.2 MB
};

// Every source value at every alpha (column x has red x, row y has alpha y) over every
// background value: the direct blend must be SDL's to the byte, under every draw state. The
// picture is drawn whole (long runs) and as strips 3 pixels wide (short runs).
TEST_F(KitRenderPaths, EveryAlphaOverEveryBackgroundUnderEveryDrawState) {
    std::vector<std::string> rows(256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            rows[y] += rgba((std::uint32_t(x) << 16) | (std::uint32_t(255 - x) << 8) |
                                std::uint32_t((x * 37 + 11) & 255),
                            y);
    const int img = load("ramp.png", makePng(256, 256, 8, 6, rows));
    ASSERT_GE(img, 0);
    std::vector<int> strips;
    // Strips start at 0, 3, 6 and so on up to 255, 86 in all. The last one begins at the final
    // column and is clipped to a width of 1.
    for (int x = 0; x < 256; x += 3) strips.push_back(kit::deriveImage(x, 0, 3, 256, img));
    struct State {
        const char* name;
        int transparent, blendMode, opacity, r, g, b;
        int backgroundStep;  // every background value for the common case, a sample for the rest
    };
    const State states[] = {
        {"alpha", 1, 0, 0, 255, 255, 255, 1},
        {"alpha, opacity 255", 1, 1, 255, 255, 255, 255, 15},
        {"alpha, opacity 160", 1, 1, 160, 255, 255, 255, 5},
        {"alpha, opacity 0", 1, 1, 0, 255, 255, 255, 51},
        {"alpha, brightness", 1, 0, 0, 200, 100, 0, 5},
        {"alpha, opacity and brightness", 1, 1, 77, 128, 255, 30, 5},
        {"opaque", 0, 0, 0, 255, 255, 255, 51},
        {"opaque, brightness", 0, 0, 0, 90, 180, 255, 15},
        {"opaque, opacity 160", 0, 1, 160, 255, 255, 255, 5},
        {"opaque, opacity 255 and brightness", 0, 1, 255, 10, 20, 30, 15},
    };
    // Each step divides 255, so both ends of the background range are included: a step of 15 gives
    // 18 backgrounds, from 0 to 255.
    for (const State& st : states)
        for (int d = 0; d < 256; d += st.backgroundStep) {
            const std::string difference = firstDifference([&] {
                // As d runs through its 256 values, each of the three channels takes each value
                // once, but a different one at any moment, so swapped channels would show. The box
                // is drawn before blending and brightness are set and so keeps its exact colour.
                kit::drawBox(0, 0, 640, 256, kit::makeColor(d, d ^ 0x5A, 255 - d), 1);
                kit::setBlendMode(st.blendMode, st.opacity);
                kit::setBrightness(st.r, st.g, st.b);
                kit::drawImage(0, 0, img, st.transparent);
                for (std::size_t i = 0; i < strips.size(); ++i)
                    kit::drawImage(300 + 3 * int(i), 0, strips[i], st.transparent);
            });
            ASSERT_EQ(difference, "") << st.name << ", background " << d;
        }
}

// Cells and derived images of a picture with transparent borders and holes, partly off every
// edge of the screen, with boxes drawn between them: only the parts inside are drawn, in order.
TEST_F(KitRenderPaths, ClippedCellsAndDerivedImagesKeepTheirOrderWithBoxes) {
    std::vector<std::string> rows(30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Position inside the 20 x 15 cell, so the four cells share one pattern of holes and
            // differ in colour.
            const int cx = x % 20, cy = y % 15;
            const bool border = cx < 2 || cx > 17 || cy < 3 || cy > 12;
            // Transparent at the border and on every fourth diagonal. What remains is opaque in
            // the left half and partly transparent in the right half, where alpha grows from 130
            // at column 10 to 193 at column 17.
            const int alpha = border ? 0 : (cx + cy) % 4 == 0 ? 0 : cx < 10 ? 255 : 40 + cx * 9;
            rows[y] += rgba(0x102030u * std::uint32_t(1 + x / 20 + 2 * (y / 15)) + std::uint32_t(x * 3),
                            alpha);
        }
    dir.write("sheet.png", makePng(40, 30, 8, 6, rows));
    int cells[4];
    ASSERT_EQ(kit::loadImageCells("sheet.png", 4, 2, 2, 20, 15, cells), 0);
    const int part = kit::deriveImage(5, 4, 12, 9, cells[3]);
    const int whole = kit::loadImage("sheet.png");
    ASSERT_GE(part, 0);
    ASSERT_GE(whole, 0);
    // Places across each edge and corner, some wholly off the screen, and one near the limits of
    // int. There the small offsets added below still fit, but clipping that adds without care
    // could wrap round and land on the screen.
    const int places[][2] = {{-7, -5},
                             {630, 470},
                             {-15, 200},
                             {300, -12},
                             {625, 100},
                             {100, 472},
                             {-100, -100},
                             {700, 500},
                             {-40, 0},
                             {640, 0},
                             {-2000000000, 2000000000},
                             {300, 200}};
    for (const int transparent : {1, 0}) {
        const std::string difference = firstDifference([&] {
            kit::drawBox(0, 0, 640, 480, 0x336699, 1);
            for (const auto& at : places) {
                // The cells overlap, each 3 pixels right of and 1 below the one before, so drawing
                // them in a different order would change the result.
                for (int i = 0; i < 4; ++i) kit::drawImage(at[0] + i * 3, at[1] + i, cells[i], transparent);
                kit::drawBox(at[0] + 4, at[1] + 4, at[0] + 9, at[1] + 9, 0xFFEE00, 1);
                kit::drawImage(at[0] + 6, at[1] + 2, part, transparent);
                kit::setBlendMode(1, 100);
                kit::drawBox(at[0], at[1] + 8, at[0] + 30, at[1] + 10, 0xFFFFFF, 1);
                kit::setBlendMode(0, 0);
                kit::drawImage(at[0] - 10, at[1] + 12, whole, transparent);
                kit::drawText(at[0], at[1] + 20, "Ab", 0xFF00FF);
            }
        });
        EXPECT_EQ(difference, "") << "transparent " << transparent;
    }
    // A box drawn after an image covers it; an image drawn after a box covers that.
    frameOf(true, [&] {
        kit::drawImage(0, 0, cells[0], 1);
        kit::drawBox(5, 5, 6, 6, 0x00FF00, 1);
        kit::drawBox(20, 20, 40, 40, 0x0000FF, 1);
        kit::drawImage(20, 20, cells[0], 1);
    });
    EXPECT_EQ(kit::headless::presentedFrame()[5 * 640 + 5] & 0xFFFFFF, 0x00FF00u);
    // Screen pixel (25, 25) is pixel (5, 5) of the cell. There cx + cy is 10, which isn't a
    // multiple of 4, so it is opaque, and its colour is the cell's base plus 5 * 3.
    EXPECT_EQ(kit::headless::presentedFrame()[25 * 640 + 25] & 0xFFFFFF, 0x102030u + 15u);
    EXPECT_EQ(kit::headless::presentedFrame()[20 * 640 + 20] & 0xFFFFFF, 0x0000FFu);  // border
}

// Each level of the direct blitter's loops (baseline to widest) against the renderer, on a table
// of small draws: opaque pictures, pictures with long and short gaps and solid pieces (the runs
// they are kept as), every kind of draw state, clipped at each edge and off the screen, text,
// boxes and partial clears, over a frame whose whole-screen clear is still pending.
TEST_F(KitRenderPaths, EveryLevelOfLoopsMatchesTheRendererOnATableOfDraws) {
    // Each row of `runs` is laid out left to right as (length, alpha) pieces; colours vary by pixel.
    const auto pattern = [](int width, const std::vector<std::vector<std::pair<int, int>>>& runs) {
        std::vector<std::string> rows;
        for (std::size_t y = 0; y < runs.size(); ++y) {
            std::string row;
            int x = 0;
            for (const auto& [length, alpha] : runs[y])
                for (int i = 0; i < length; ++i, ++x)
                    row += rgba(0x102030u * std::uint32_t(1 + y) + std::uint32_t(x * 0x030507), alpha);
            // Fills the row up to `width` with transparent pixels, so rows whose pieces fall short
            // still make a valid picture: the first row of `holes` adds up to 88 and gets 2 more.
            // A longer row isn't cut, so the pieces must not exceed the width.
            for (; x < width; ++x) row += rgba(0, 0);
            rows.push_back(row);
        }
        return makePng(width, int(rows.size()), 8, 6, rows);
    };
    std::vector<std::uint32_t> solidPixels(60 * 9);
    for (std::size_t i = 0; i < solidPixels.size(); ++i)
        solidPixels[i] = std::uint32_t(i * 0x010203 + 0x405060);
    const int opaque = load("opaque.png", rgbPng(60, 9, solidPixels));
    // The rows mix gaps of 1 to 40 pixels with solid and blended pieces, and include one fully
    // opaque and one fully transparent row. Alpha 1 and 254 sit next to 0 and 255, where a
    // shortcut for clear or solid pixels would go wrong by one.
    const int holes = load("holes.png",
                           pattern(90, {{{40, 0}, {40, 255}, {3, 0}, {5, 128}},
                                        {{2, 255}, {3, 0}, {5, 254}, {2, 0}, {40, 243}, {38, 0}},
                                        {{1, 1}, {1, 254}, {1, 255}, {1, 0}, {35, 254}, {50, 77}},
                                        {{90, 255}},
                                        {{33, 0}, {33, 200}, {24, 0}},
                                        {{5, 255}, {1, 0}, {5, 255}, {1, 0}, {5, 255}, {70, 0}, {3, 9}},
                                        {{90, 0}}}));
    const int sprite = load("sprite.png", pattern(13, {{{3, 0}, {7, 255}, {3, 0}},
                                                       {{1, 0}, {11, 255}, {1, 0}},
                                                       {{13, 255}},
                                                       {{2, 255}, {9, 0}, {2, 255}}}));
    ASSERT_GE(opaque, 0);
    ASSERT_GE(holes, 0);
    ASSERT_GE(sprite, 0);
    const int smooth = kit::createFont("ＭＳ ゴシック", 16, 0, 18);
    const int plainFont = kit::createFont("ＭＳ ゴシック", 20, 0, 0);
    struct State {
        const char* name;
        int transparent, blendMode, opacity, r, g, b;
    };
    const State states[] = {
        {"alpha", 1, 0, 0, 255, 255, 255},
        {"alpha, opacity", 1, 1, 160, 255, 255, 255},
        {"alpha, brightness", 1, 0, 0, 90, 200, 255},
        {"alpha, opacity and brightness", 1, 1, 40, 255, 128, 10},
        {"opaque", 0, 0, 0, 255, 255, 255},
        {"opaque, opacity", 0, 1, 100, 255, 255, 255},
        {"opaque, brightness", 0, 0, 0, 30, 255, 170},
    };
    const int places[][2] = {{100, 100}, {-13, 50},  {620, 60}, {200, -3}, {300, 477}, {-5, -2},
                             {630, 475}, {-100, 10}, {650, 10}, {10, -20}, {10, 490}};
    for (int level = 0; level < kit::detail::DirectBlitter::loopLevels(); ++level) {
        // The level is shared by the whole process and not held by one blitter, so it stays in
        // force until it is set again after the loop.
        kit::detail::DirectBlitter::useLoops(level);
        for (const State& st : states) {
            const std::string difference = firstDifference([&] {
                // Half the places lie over a box, the rest over the clear that is still pending.
                kit::drawBox(0, 0, 640, 240, 0x3366CC, 1);
                // Set after the box so that the background keeps its colour. Brightness then stays
                // on for the rest of the frame, including the draws after the partial clear.
                kit::setBrightness(st.r, st.g, st.b);
                for (std::size_t i = 0; i < std::size(places); ++i) {
                    // Places with an odd index move down by 240, out of the box and onto the part
                    // of the screen that has only been cleared.
                    const int x = places[i][0], y = places[i][1] + (i % 2 ? 240 : 0);
                    kit::setBlendMode(st.blendMode, st.opacity);
                    kit::drawImage(x, y, opaque, st.transparent);
                    kit::drawImage(x + 20, y + 3, holes, st.transparent);
                    kit::drawImage(x + 4, y + 5, sprite, st.transparent);
                    kit::drawTextWithFont(x, y + 8, "連鎖Ab", 0xFFFFFF, smooth);
                    kit::drawTextWithFont(x + 1, y + 9, "連鎖Ab", 0x7F7F00, smooth);
                    kit::drawTextWithFont(x + 50, y, "Score", 0x00FFFF, plainFont);
                    kit::setBlendMode(0, 0);
                }
                const kit::Rect area{200, 300, 260, 330};
                // Clears a rectangle in the middle of the frame. Draws from before must be wiped
                // there and later ones kept; the picture that follows starts inside the area and
                // runs past its right edge at 260, so it covers both cleared and uncleared pixels.
                kit::clearScreen(&area);
                kit::drawImage(210, 320, holes, 1);
                kit::setBlendMode(1, 128);
                kit::drawBox(500, 400, 560, 470, 0xFFFFFF, 1);
            });
            EXPECT_EQ(difference, "") << st.name << ", loops of level " << level;
        }
        // Nothing drawn after the clear.
        EXPECT_EQ(firstDifference([] {}), "") << level;
        // A frame drawn over the last without a clear: presenting changes nothing underneath.
        for (const bool direct : {true, false}) {
            // The second half of the scene, kept apart so that it can be drawn in the same frame
            // as the first half or after a flip. Both ways must look the same.
            const auto second = [&] {
                kit::drawImage(7, 9, sprite, 1);
                kit::drawImage(300, 100, holes, 0);
                kit::drawTextWithFont(0, 2, "Ab", 0xFF00FF, smooth);
                kit::drawBox(600, 470, 630, 475, 0x00FF00, 1);
            };
            frameOf(direct, [&] {
                kit::drawImage(5, 5, holes, 1);
                kit::drawBox(0, 300, 640, 480, 0x884422, 1);
                kit::drawImage(200, 100, opaque, 1);
                second();
            });
            // A copy, because the flips that follow replace the presented frame.
            const std::vector<std::uint32_t> together = kit::headless::presentedFrame();
            kit::flipScreen();  // nothing drawn: the same frame again
            // Compared with == inside EXPECT_TRUE so that a failure doesn't print two lists of
            // 307200 pixels.
            EXPECT_TRUE(kit::headless::presentedFrame() == together) << level << direct;
            frameOf(direct, [&] {
                kit::drawImage(5, 5, holes, 1);
                kit::drawBox(0, 300, 640, 480, 0x884422, 1);
                kit::drawImage(200, 100, opaque, 1);
                // The extra flip falls between the two halves. If presenting altered or emptied
                // the drawing buffer, the first half would be missing from the final frame.
                kit::flipScreen();
                second();
            });
            EXPECT_TRUE(kit::headless::presentedFrame() == together) << level << direct;
        }
    }
    // Goes back to the highest level, so that later tests in the process don't run on whichever
    // one the loop ended with.
    kit::detail::DirectBlitter::useLoops(kit::detail::DirectBlitter::loopLevels() - 1);
}

TEST(KitCore, WindowIconPictureLoadsAsASurface) {
    TempWorkdir dir;
    const std::string row = rgba(0x123456, 255) + rgba(0xABCDEF, 7);
    dir.write("Material/CG/Icon_1.png", makePng(2, 1, 8, 6, {row}));
    // Called without starting the kit, so loading a surface must not depend on it.
    SDL_Surface* icon = kit::detail::loadSurface("Material/CG/Icon_1.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 2);
    EXPECT_EQ(icon->h, 1);
    EXPECT_EQ(icon->format->format, SDL_PIXELFORMAT_ARGB8888);
    const auto* p = static_cast<const std::uint32_t*>(icon->pixels);
    // A pixel is one 32-bit number with alpha in its top byte. The colour of the second pixel
    // stays 0xABCDEF despite its alpha of 7, so it isn't multiplied by alpha.
    EXPECT_EQ(p[0], 0xFF123456u);
    EXPECT_EQ(p[1], 0x07ABCDEFu);
    // The surface belongs to the caller, who has to free it.
    SDL_FreeSurface(icon);
    EXPECT_EQ(kit::detail::loadSurface("Material/CG/Icon_2.png"), nullptr);
}

TEST(KitCore, InitialiseAndShutdownRepeatedly) {
    kit::headless::enable();
    TempWorkdir dir;
    dir.write("p.png", solidPng(2, 2, 0x00FF00));
    // Three rounds show that a restart begins afresh, with the clock and the frame number back at
    // 0.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(kit::initialiseKit(), 0) << round;
        EXPECT_EQ(kit::nowMs(), 0);
        EXPECT_EQ(kit::headless::frameNumber(), 0);
        const int img = kit::loadImage("p.png");
        ASSERT_GE(img, 0);
        EXPECT_EQ(kit::headless::liveHandles().images, 1);
        kit::processMessages();
        kit::drawImage(0, 0, img, 0);
        kit::flipScreen();
        EXPECT_EQ(kit::headless::presentedFrame()[0] & 0xFFFFFF, 0x00FF00u);
        kit::shutdownKit();
        // The test never deletes the image, so this checks that shutdown does.
        EXPECT_EQ(kit::headless::liveHandles().images, 0);
        EXPECT_EQ(kit::drawImage(0, 0, img, 0), -1);  // handles die with the kit
    }
}

TEST(KitCore, VirtualClockAndFrameHooks) {
    kit::headless::enable();
    kit::headless::setClockStart(0);
    std::vector<int> begun, presented;
    kit::headless::setFrameHook([&](int frame) {
        begun.push_back(frame);
        // Returning true asks the kit to close; here that is from frame 4 on.
        return frame >= 4;
    });
    kit::headless::setPresentHook([&](int frame) { presented.push_back(frame); });
    ASSERT_EQ(kit::initialiseKit(), 0);
    std::vector<int> clock = {kit::nowMs()};
    int closedAt = 0;
    for (int i = 1; i <= 6 && !closedAt; ++i) {
        // The fourth call reports the close, but the frame is still presented, which is why
        // `presented` ends with 4. The loop then stops before its fifth pass.
        if (kit::processMessages() != 0) closedAt = i;
        kit::flipScreen();
        clock.push_back(kit::nowMs());
    }
    EXPECT_EQ(closedAt, 4);
    // This fifth call still runs the frame hook, so `begun` ends with 5, while nothing is
    // presented for it.
    EXPECT_EQ(kit::processMessages(), 1);  // stays closed
    // After n flips the clock shows n * 1000 / 60 rounded down: 16, 33, 50 and 66.
    EXPECT_EQ(clock, (std::vector<int>{0, 16, 33, 50, 66}));
    EXPECT_EQ(begun, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(presented, (std::vector<int>{1, 2, 3, 4}));
    kit::headless::advanceClock(1000);
    EXPECT_EQ(kit::nowMs(), 1066);
    kit::shutdownKit();
    // The hooks refer to vectors local to this test and must be removed before those go out of
    // scope.
    kit::headless::setFrameHook(nullptr);
    kit::headless::setPresentHook(nullptr);

    // The clock is masked to 31 bits and keeps its exact 60ths from any start.
    kit::headless::setClockStart(0x7FFFFFF0);
    ASSERT_EQ(kit::initialiseKit(), 0);
    kit::flipScreen();
    // 0x7FFFFFF0 + 16 is 0x80000000, and the mask turns that into 0, so the clock starts over and
    // never goes negative.
    EXPECT_EQ(kit::nowMs(), int((0x7FFFFFF0u + 16) & 0x7FFFFFFF));
    for (int i = 0; i < 59; ++i) kit::flipScreen();
    // Sixty flips make exactly 1000 ms, which reads as 984 after the wrap. Adding a rounded 16 for
    // each frame would come to only 960.
    EXPECT_EQ(kit::nowMs(), int((0x7FFFFFF0u + 1000) & 0x7FFFFFFF));
    kit::shutdownKit();
    // The clock start survives a shutdown, and the test above expects the clock to begin at 0.
    kit::headless::setClockStart(0);
}

TEST(KitCore, RandomNumbersAreUniformInRangeAndRepeatable) {
    kit::seedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(kit::randomUpTo(99));
    kit::seedRandom(12345);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kit::randomUpTo(99), first[i]);
    // The exact sequence: high 32 bits of mt19937 output times max + 1.
    kit::seedRandom(1);
    // Multiplying by 0x10000 and dropping the low 32 bits keeps the top 16 bits of the generator's
    // output, here 27329. The constants are 64-bit, since the product doesn't fit in 32.
    EXPECT_EQ(kit::randomUpTo(0xFFFF), int(1791095845ull * 0x10000 >> 32));
    // The second output is about 0.997 of the 32-bit range, so ten times that, rounded down, gives
    // 9, the largest value allowed.
    EXPECT_EQ(kit::randomUpTo(9), int(4282876139ull * 10 >> 32));

    std::vector<int> counts(7, 0);
    for (int i = 0; i < 70000; ++i) {
        const int v = kit::randomUpTo(6);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 6);
        ++counts[v];
    }
    // 70000 draws over 7 values average 10000 each. The spread expected by chance is about 93, so
    // 500 is a wide margin, and the fixed seed makes the result the same on each run.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(kit::randomUpTo(0), 0);
}

TEST(KitCore, RestoredRandomStateContinuesTheSavedSequence) {
    const auto draw = [] {
        // The generator refills its numbers in blocks of 624, so 10000 draws pass many refills and
        // would reveal a state restored only in part.
        std::vector<int> numbers(10000);
        for (int& n : numbers) n = kit::randomUpTo(0x7FFFFFFE);
        return numbers;
    };
    kit::seedRandom(777);
    for (int i = 0; i < 37; ++i) kit::randomUpTo(5);  // save part-way through a block
    const kit::RandomState saved = kit::saveRandom();
    const std::vector<int> expected = draw();
    kit::restoreRandom(saved);
    EXPECT_EQ(draw(), expected);

    // Kept as plain bytes (as a replay stores it) and restored over a differently seeded generator.
    unsigned char bytes[sizeof(kit::RandomState)];
    // Copying raw bytes works only while RandomState stays trivially copyable. A pointer or a
    // container added to it would break states stored this way.
    std::memcpy(bytes, &saved, sizeof bytes);
    // Another seed and one draw put the generator in a different state, so anything restoreRandom
    // failed to replace would change the sequence below.
    kit::seedRandom(1);
    kit::randomUpTo(9);
    kit::RandomState fromBytes;
    std::memcpy(&fromBytes, bytes, sizeof bytes);
    kit::restoreRandom(fromBytes);
    EXPECT_EQ(draw(), expected);
}

TEST(KitCore, HeadlessRecordsMessageBoxesAndSavesFrames) {
    kit::headless::enable();
    TempWorkdir dir;
    ASSERT_EQ(kit::initialiseKit(), 0);
    // The list of recorded boxes may already hold entries from earlier tests in the process, so
    // the count is compared with its starting value.
    const auto before = kit::headless::messageBoxes().size();
    kit::messageBox("Runepo", "セーブできません");
    ASSERT_EQ(kit::headless::messageBoxes().size(), before + 1);
    EXPECT_EQ(kit::headless::messageBoxes().back(), "Runepo: セーブできません");

    // Nothing has been presented since start-up, so there is no frame to save and the call reports
    // failure.
    EXPECT_FALSE(kit::headless::savePresentedFrame("nothing-yet.png"));
    kit::drawBox(0, 0, 1, 1, 0x123456, 1);
    kit::flipScreen();
    ASSERT_TRUE(kit::headless::savePresentedFrame("shot.png"));
    EXPECT_FALSE(kit::headless::savePresentedFrame("no/such/folder/shot.png"));
    // The saved frame reads back through the kit's own loader with the same pixels.
    const int shot = kit::loadImage("shot.png");
    int w = 0, h = 0;
    kit::imageSize(shot, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    kit::clearScreen(nullptr);
    // Drawn one pixel to the right, so the saved pixel has to appear at x = 1. The frame it was
    // saved from had it at 0 and can't pass for a successful reload.
    kit::drawImage(1, 0, shot, 0);
    kit::flipScreen();
    EXPECT_EQ(kit::headless::presentedFrame()[1] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(kit::headless::presentedFrame()[2] & 0xFFFFFF, 0u);
    kit::shutdownKit();
}

TEST(KitCore, SettingsBeforeStartUpAreStored) {
    kit::setDefaultFontSize(24);
    kit::setDefaultFontSize(-1);
    kit::setDefaultFontThickness(-1);
    kit::setDefaultFontType(18);
    kit::setDefaultFontType(-1);
    kit::setArchiveKey("key");
    kit::setUseArchives(1);
    kit::setScreenMode(640, 480, 16, 60);
    // Observable through start-up: the kit still opens headless with these.
    kit::headless::enable();
    EXPECT_EQ(kit::initialiseKit(), 0);
    EXPECT_EQ(kit::initialiseKit(), 0);  // a second call while running is harmless
    kit::shutdownKit();
    // A second shutdown, with nothing running, must do no harm either.
    kit::shutdownKit();
    // Archive settings are kept outside a run of the kit, so they are put back for later tests.
    kit::setUseArchives(0);
    kit::setArchiveKey("");
}

}  // namespace
