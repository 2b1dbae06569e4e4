// The game's .k32 asset archives: packing a folder (k32pack, tests) and serving single entries
// to the files module. The format is described at the top of archive.cpp.
#pragma once

#include <string>
#include <vector>

namespace kit::detail {

// Packs every regular file under `folder` (sorted by name, so the output is deterministic) into
// the archive `outFile`, written atomically. False, with a reason in `error`, on failure.
bool packArchive(const std::string& folder, const std::string& outFile, const std::string& key,
                 std::string* error = nullptr);

// Reads the entry `innerPath` (matched exactly, else without regard to ASCII case) of the archive
// at the resolved path `archivePath`. With `out` null it only checks that the entry can be read.
// False when the archive or the entry is missing, damaged or scrambled with another key.
bool readArchiveEntry(const std::string& archivePath, const std::string& innerPath, const std::string& key,
                      std::vector<unsigned char>* out);

// Forgets every archive table read so far.
void clearArchiveCache();

}  // namespace kit::detail
