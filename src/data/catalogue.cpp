#include "data/catalogue.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kMagic = 0x950412DEu;
constexpr std::size_t kHeaderBytes = 28;

}  // namespace

bool Catalogue::read(std::vector<unsigned char> bytes) {
    bytes_.clear();
    texts_.clear();
    order_.clear();
    if (bytes.size() < kHeaderBytes) return false;
    const auto wordAt = [&bytes](std::size_t at, bool swapped) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned b = bytes[at + (swapped ? 3 - i : i)];
            v |= std::uint32_t(b) << (8 * i);
        }
        return v;
    };
    const bool swapped = wordAt(0, true) == kMagic;
    if (!swapped && wordAt(0, false) != kMagic) return false;
    const std::uint64_t count = wordAt(8, swapped);
    const std::uint64_t keys = wordAt(12, swapped), texts = wordAt(16, swapped);
    if (keys + count * 8 > bytes.size() || texts + count * 8 > bytes.size()) return false;

    // A string is a length and an offset; its bytes and the zero after them lie inside the file.
    const auto stringAt = [&](std::uint64_t entry, std::string_view& out) {
        const std::uint64_t length = wordAt(std::size_t(entry), swapped);
        const std::uint64_t offset = wordAt(std::size_t(entry) + 4, swapped);
        if (offset + length >= bytes.size() || bytes[std::size_t(offset + length)] != 0) return false;
        out = {reinterpret_cast<const char*>(bytes.data() + offset), std::size_t(length)};
        return true;
    };
    std::vector<std::pair<std::string_view, std::string_view>> found;
    found.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view key, text;
        if (!stringAt(keys + i * 8, key) || !stringAt(texts + i * 8, text)) return false;
        // Plural forms follow the first after a zero: the key is the singular, the text its first form.
        key = key.substr(0, key.find('\0'));
        text = text.substr(0, text.find('\0'));
        // The header (the empty key) and untranslated entries leave the game's own text.
        if (!key.empty() && !text.empty()) found.emplace_back(key, text);
    }
    // The views point into the vector's buffer, which moving it keeps.
    bytes_ = std::move(bytes);
    for (const auto& [key, text] : found) {
        if (texts_.emplace(key, text.data()).second) order_.emplace_back(key, text.data());
    }
    return true;
}

const char* Catalogue::find(std::string_view key) const {
    const auto it = texts_.find(key);
    return it != texts_.end() ? it->second : nullptr;
}
