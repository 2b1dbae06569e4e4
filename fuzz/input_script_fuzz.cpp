// The runepo-headless input script parser over arbitrary text: it accepts or names a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!script.parse(text, error) && error.empty()) fuzz::fail("a refused script without a message");
    return 0;
}
