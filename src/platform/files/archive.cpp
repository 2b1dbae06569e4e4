// The .k32 archive: a packed game folder ("Material.k32" stands for the folder "Material").
//
// Layout, all numbers little-endian:
//   offset 0   "RK32"
//          4   u32 format version (1)
//          8   u32 entry count
//         12   u32 size of the entry table in bytes
//         16   u32 CRC-32 of the plain entry table
//         20   u32 reserved (0)
//         24   entry table, per entry:
//                u16 name length, name bytes ("/" separators, relative to the packed folder),
//                u64 offset of the data from the start of the file, u64 size,
//                u32 CRC-32 of the plain data
//              entry data, one block after another
// The table and the data are XORed with a keystream that depends on the archive key and the
// absolute byte position, so any entry can be unscrambled on its own. This only keeps the assets
// from being browsed casually; it is obfuscation, not security, and the key ships with the game.
//
// A damaged archive serves whatever it still can: a table that fails its CRC (which is also what
// a wrong key looks like) serves nothing, an entry outside the file or failing its CRC is missing.

#include "platform/files/archive.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/kit.h"

namespace kit::detail {
namespace {

constexpr char kMagic[4] = {'R', 'K', '3', '2'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kMinEntryBytes = 2 + 1 + 8 + 8 + 4;

std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The keystream seed of an archive key.
std::uint64_t keySeed(const std::string& key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : std::string("RK32") + key) h = (h ^ c) * 0x100000001B3ull;
    return mix64(h);
}

// XORs `n` bytes that sit at file position `position` with the keystream (its own inverse).
void scramble(unsigned char* data, std::size_t n, std::uint64_t position, std::uint64_t seed) {
    std::size_t i = 0;
    while (i < n) {
        std::uint64_t at = position + i;
        std::uint64_t stream = mix64(seed ^ ((at >> 3) * 0xD6E8FEB86659FD93ull));
        for (unsigned lane = unsigned(at & 7); lane < 8 && i < n; ++lane, ++i)
            data[i] ^= static_cast<unsigned char>(stream >> (lane * 8));
    }
}

std::uint32_t crc32Of(const unsigned char* data, std::size_t n) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        uInt chunk = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        n -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string foldCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void putU16(std::vector<unsigned char>& b, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void putU32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void putU64(std::vector<unsigned char>& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
std::uint64_t getLE(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One entry of an archive's table; `state` remembers whether its data passed the CRC check.
struct Entry {
    std::string name;
    std::uint64_t offset = 0, size = 0;
    std::uint32_t crc = 0;
    enum class State { Unchecked, Good, Bad } state = State::Unchecked;
};

// The unscrambled table of one archive file, valid while the file keeps its identity.
struct Table {
    dev_t device = 0;
    ino_t inode = 0;
    off_t fileSize = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    std::uint64_t seed = 0;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> exact, folded;
};

bool sameFile(const Table& t, const struct stat& st) {
    return t.device == st.st_dev && t.inode == st.st_ino && t.fileSize == st.st_size &&
           t.mtimeSec == std::int64_t(st.st_mtim.tv_sec) && t.mtimeNsec == std::int64_t(st.st_mtim.tv_nsec);
}

// Reads exactly `n` bytes at `offset`; false on a short read.
bool readAt(std::FILE* f, std::uint64_t offset, unsigned char* out, std::size_t n) {
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f) == n;
}

// Loads the table of an archive; an unusable file yields a table without entries.
std::unique_ptr<Table> loadTable(const std::string& path, const struct stat& st, const std::string& key) {
    auto table = std::make_unique<Table>();
    table->device = st.st_dev;
    table->inode = st.st_ino;
    table->fileSize = st.st_size;
    table->mtimeSec = st.st_mtim.tv_sec;
    table->mtimeNsec = st.st_mtim.tv_nsec;
    table->seed = keySeed(key);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return table;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);

    unsigned char header[kHeaderBytes];
    if (fileSize < kHeaderBytes || !readAt(f, 0, header, kHeaderBytes)) return table;
    if (!std::equal(header, header + 4, kMagic) || getLE(header + 4, 4) != kVersion) return table;
    const std::uint64_t count = getLE(header + 8, 4);
    const std::uint64_t tableBytes = getLE(header + 12, 4);
    const std::uint32_t tableCrc = static_cast<std::uint32_t>(getLE(header + 16, 4));
    if (tableBytes > fileSize - kHeaderBytes || count * kMinEntryBytes > tableBytes) return table;

    std::vector<unsigned char> raw(tableBytes);
    if (!readAt(f, kHeaderBytes, raw.data(), raw.size())) return table;
    scramble(raw.data(), raw.size(), kHeaderBytes, table->seed);
    if (crc32Of(raw.data(), raw.size()) != tableCrc) return table;

    std::vector<Entry> entries;
    entries.reserve(count);
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (raw.size() - at < kMinEntryBytes) return table;
        std::size_t nameLength = getLE(&raw[at], 2);
        if (nameLength == 0 || raw.size() - at < kMinEntryBytes - 1 + nameLength) return table;
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(&raw[at + 2]), nameLength);
        at += 2 + nameLength;
        e.offset = getLE(&raw[at], 8);
        e.size = getLE(&raw[at + 8], 8);
        e.crc = static_cast<std::uint32_t>(getLE(&raw[at + 16], 4));
        at += 20;
        if (e.offset > fileSize || e.size > fileSize - e.offset) e.state = Entry::State::Bad;
        entries.push_back(std::move(e));
    }
    table->entries = std::move(entries);
    // Entries are stored sorted, so the first folded match is the first in sorted order.
    for (std::size_t i = 0; i < table->entries.size(); ++i) {
        table->exact.emplace(table->entries[i].name, i);
        table->folded.emplace(foldCase(table->entries[i].name), i);
    }
    return table;
}

std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Table>> g_tables;  // by resolved path and key

}  // namespace

bool readArchiveEntry(const std::string& archivePath, const std::string& innerPath, const std::string& key,
                      std::vector<unsigned char>* out) {
    struct stat st;
    if (::stat(archivePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    std::lock_guard<std::mutex> lock(g_mutex);
    std::unique_ptr<Table>& table = g_tables[archivePath + '\0' + key];
    if (!table || !sameFile(*table, st)) table = loadTable(archivePath, st, key);

    std::size_t index;
    if (auto exact = table->exact.find(innerPath); exact != table->exact.end()) {
        index = exact->second;
    } else if (auto folded = table->folded.find(foldCase(innerPath)); folded != table->folded.end()) {
        index = folded->second;
    } else {
        return false;
    }
    Entry& entry = table->entries[index];
    if (entry.state == Entry::State::Bad) return false;
    if (!out && entry.state == Entry::State::Good) return true;

    std::vector<unsigned char> data(entry.size);
    std::FILE* f = std::fopen(archivePath.c_str(), "rb");
    bool ok = f && readAt(f, entry.offset, data.data(), data.size());
    if (f) std::fclose(f);
    if (!ok) return false;  // the file changed under us; the next call reloads the table
    scramble(data.data(), data.size(), entry.offset, table->seed);
    entry.state = crc32Of(data.data(), data.size()) == entry.crc ? Entry::State::Good : Entry::State::Bad;
    if (entry.state == Entry::State::Bad) return false;
    if (out) *out = std::move(data);
    return true;
}

void clearArchiveCache() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tables.clear();
}

bool packArchive(const std::string& folder, const std::string& outFile, const std::string& key,
                 std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    const fs::path root(folder);
    if (!fs::is_directory(root, ec)) return fail(folder + ": not a folder");
    const fs::path outCanonical = fs::weakly_canonical(fs::path(outFile), ec);

    // Gather the names first, so an archive written inside the folder never packs itself.
    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::error_code sameError;
        if (fs::equivalent(it->path(), outCanonical, sameError)) continue;
        std::string name = it->path().lexically_relative(root).generic_string();
        if (name.empty() || name.size() > 0xFFFF) return fail(it->path().string() + ": bad name");
        files.emplace_back(std::move(name), it->path());
    }
    if (ec) return fail(folder + ": " + ec.message());
    std::sort(files.begin(), files.end());

    std::vector<std::vector<unsigned char>> contents;
    std::size_t tableBytes = 0;
    for (const auto& [name, path] : files) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return fail(path.string() + ": cannot open");
        std::vector<unsigned char> data;
        unsigned char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
        bool readError = std::ferror(f) != 0;
        std::fclose(f);
        if (readError) return fail(path.string() + ": read error");
        contents.push_back(std::move(data));
        tableBytes += kMinEntryBytes - 1 + name.size();
    }
    if (files.size() > 0xFFFFFFFFu || tableBytes > 0xFFFFFFFFu) return fail("too many files for one archive");

    std::vector<unsigned char> table;
    table.reserve(tableBytes);
    std::uint64_t offset = kHeaderBytes + tableBytes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        putU16(table, static_cast<std::uint16_t>(files[i].first.size()));
        table.insert(table.end(), files[i].first.begin(), files[i].first.end());
        putU64(table, offset);
        putU64(table, contents[i].size());
        putU32(table, crc32Of(contents[i].data(), contents[i].size()));
        offset += contents[i].size();
    }

    std::vector<unsigned char> archive(kMagic, kMagic + 4);
    archive.reserve(offset);
    putU32(archive, kVersion);
    putU32(archive, static_cast<std::uint32_t>(files.size()));
    putU32(archive, static_cast<std::uint32_t>(table.size()));
    putU32(archive, crc32Of(table.data(), table.size()));
    putU32(archive, 0);
    archive.insert(archive.end(), table.begin(), table.end());
    for (auto& data : contents) {
        archive.insert(archive.end(), data.begin(), data.end());
        std::vector<unsigned char>().swap(data);
    }
    const std::uint64_t seed = keySeed(key);
    scramble(archive.data() + kHeaderBytes, archive.size() - kHeaderBytes, kHeaderBytes, seed);

    if (!kit::writeFileAtomic(outFile.c_str(), archive.data(), archive.size()))
        return fail(outFile + ": cannot write");
    return true;
}

}  // namespace kit::detail
