// UTF-8 checking and repair, and conversion of Shift-JIS (code page 932) names to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit::detail {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `bytes` with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD.
void replaceInvalidUtf8(std::string_view bytes, std::string& out);

// Converts `sjis` into `out` (capacity `outSize`, at least 1), always zero-terminated and never
// cutting a character; bytes that are no character become '?'. Returns the UTF-8 length.
std::size_t convertShiftJis(std::string_view sjis, char* out, std::size_t outSize);

// The whole of `sjis` as UTF-8.
void convertShiftJis(std::string_view sjis, std::string& out);

// Releases the converter; it is opened again when next needed.
void closeShiftJisConverter();

}  // namespace kit::detail
