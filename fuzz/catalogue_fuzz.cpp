// The message catalogue reader over arbitrary bytes: a file is read whole or refused whole, and
// every entry it gives is found again by its key with its text inside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    Catalogue catalogue;
    if (!catalogue.read(bytes)) {
        if (!catalogue.empty()) fuzz::fail("a refused file left entries");
        return 0;
    }
    for (const auto& [key, text] : catalogue.entries()) {
        if (catalogue.find(key) != text) fuzz::fail("an entry is not found by its key");
        if (key.empty() || text == nullptr || std::strlen(text) == 0) fuzz::fail("an empty key or text");
    }
    catalogue.find("");
    return 0;
}
