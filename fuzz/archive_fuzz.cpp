// The .k32 archive reader over a file of arbitrary bytes: entries are served or refused, never
// read out of bounds. The seed archives hold the names asked for here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "build_config.h"
#include "fuzz_support.h"
#include "platform/files/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratchFolder() + "/Material.k32";
    fuzz::writeWhole(path, data, size);
    // A rewrite of the same size within one clock tick would look like the same file.
    kit::detail::clearArchiveCache();
    static const char* const kNames[] = {"a.txt", "A.TXT", "Sub/b.bin", "sub/B.BIN", "empty", "missing"};
    std::vector<unsigned char> out;
    for (const char* name : kNames) {
        const bool present = kit::detail::readArchiveEntry(path, name, build_config::kArchiveKey, nullptr);
        const bool read = kit::detail::readArchiveEntry(path, name, build_config::kArchiveKey, &out);
        if (read && out.size() > size) fuzz::fail("an entry is larger than its archive");
        if (read != present) fuzz::fail("the check and the read of an entry disagree");
        if (kit::detail::readArchiveEntry(path, name, build_config::kArchiveKey, nullptr) != read)
            fuzz::fail("the check after a read disagrees with the read");
    }
    // The wrong key reads as a damaged table.
    (void)kit::detail::readArchiveEntry(path, "a.txt", "0123456789", &out);
    return 0;
}
