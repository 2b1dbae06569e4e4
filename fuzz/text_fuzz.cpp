// Shift-JIS to UTF-8 conversion and the UTF-8 test over arbitrary bytes. The conversion always
// gives valid UTF-8, a smaller buffer gives a prefix of the whole, and the test agrees with a plain
// decoder written here.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/kit.h"
#include "platform/text/shift_jis.h"

namespace {

// Decodes each sequence to its code point and checks it is the shortest form and a scalar value.
bool referenceUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else
            return false;
        if (s.size() - i <= std::size_t(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (kit::detail::isValidUtf8(bytes) != referenceUtf8(bytes)) fuzz::fail("isValidUtf8 disagrees");

    std::string whole;
    kit::detail::convertShiftJis(bytes, whole);
    if (!kit::detail::isValidUtf8(whole)) fuzz::fail("conversion gave invalid UTF-8");

    // The first byte picks a buffer size, so cut-off conversions are tried too.
    const std::size_t room = size ? std::size_t(data[0]) % 64 + 1 : 1;
    std::vector<char> out(room, '\x55');
    const std::size_t n = kit::detail::convertShiftJis(bytes, out.data(), out.size());
    if (n >= room || out[n] != '\0') fuzz::fail("a cut conversion is not zero-terminated in its buffer");
    const std::string_view part(out.data(), n);
    if (!kit::detail::isValidUtf8(part)) fuzz::fail("a cut conversion is invalid UTF-8");
    if (whole.compare(0, n, part) != 0) fuzz::fail("a cut conversion is not a prefix of the whole");

    // The kit's entry point stops at the first zero byte, as C strings do.
    const std::string cString(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
    std::vector<char> kitOut(room);
    const int k = kit::shiftJisToUtf8(cString.c_str(), kitOut.data(), int(kitOut.size()));
    if (k < 0 || std::size_t(k) >= room || kitOut[std::size_t(k)] != '\0')
        fuzz::fail("shiftJisToUtf8 overran");
    return 0;
}
