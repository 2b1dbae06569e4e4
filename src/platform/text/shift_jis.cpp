#include "platform/text/shift_jis.h"

#include <iconv.h>

#include <cerrno>

#include "platform/kit.h"

namespace kit::detail {
namespace {

iconv_t g_converter = reinterpret_cast<iconv_t>(-1);
bool g_converterFailed = false;

// The CP932 to UTF-8 converter, opened once; null-like (-1) when the C library lacks it.
iconv_t converter() {
    if (g_converter == reinterpret_cast<iconv_t>(-1) && !g_converterFailed) {
        g_converter = iconv_open("UTF-8", "CP932");
        g_converterFailed = g_converter == reinterpret_cast<iconv_t>(-1);
    }
    return g_converter;
}

// Without iconv: ASCII and half-width katakana are still converted, the rest becomes '?'.
std::size_t convertWithoutIconv(std::string_view in, char* out, std::size_t room) {
    std::size_t used = 0;
    for (unsigned char c : in) {
        if (c >= 0xA1 && c <= 0xDF) {
            if (room - used < 3) break;
            unsigned code = 0xFF61 + (c - 0xA1);
            out[used++] = static_cast<char>(0xE0 | (code >> 12));
            out[used++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[used++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            if (room - used < 1) break;
            out[used++] = c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    return used;
}

// Length of the well-formed UTF-8 sequence at p (no overlong forms, surrogates or values past
// U+10FFFF), or 0 when the bytes there are not one.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    std::size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0) low = 0xA0;   // overlong
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0) low = 0x90;   // overlong
        if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) <= extra) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
    }
    return extra + 1;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const std::size_t n = sequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

void replaceInvalidUtf8(std::string_view bytes, std::string& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const std::size_t n = sequenceLength(p, end);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
}

std::size_t convertShiftJis(std::string_view sjis, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return 0;
    std::size_t room = outSize - 1;  // keep one byte for the terminator
    iconv_t cd = converter();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::size_t used = convertWithoutIconv(sjis, out, room);
        out[used] = '\0';
        return used;
    }

    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(sjis.data());
    std::size_t inLeft = sjis.size();
    char* dst = out;
    std::size_t dstLeft = room;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG || dstLeft == 0) break;
        // EILSEQ (no such character) or EINVAL (a lead byte at the end): mark it and go on.
        *dst++ = '?';
        --dstLeft;
        ++in;
        --inLeft;
    }
    std::size_t used = static_cast<std::size_t>(dst - out);
    out[used] = '\0';
    return used;
}

void convertShiftJis(std::string_view sjis, std::string& out) {
    // Every Shift-JIS byte becomes at most three UTF-8 bytes.
    out.resize(sjis.size() * 3 + 1);
    out.resize(convertShiftJis(sjis, out.data(), out.size()));
}

void closeShiftJisConverter() {
    if (g_converter != reinterpret_cast<iconv_t>(-1)) iconv_close(g_converter);
    g_converter = reinterpret_cast<iconv_t>(-1);
    g_converterFailed = false;
}

}  // namespace kit::detail

namespace kit {

int shiftJisToUtf8(const char* sjis, char* out, int outSize) {
    if (out == nullptr || outSize <= 0) return 0;
    if (sjis == nullptr) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<int>(detail::convertShiftJis(sjis, out, static_cast<std::size_t>(outSize)));
}

}  // namespace kit
