// A compiled message catalogue in gettext's .mo layout: the texts of another language keyed by
// the game's own Japanese texts.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class Catalogue {
public:
    // Reads a .mo file of either byte order; false (and the catalogue empty) when the bytes are
    // not one, or any entry reaches outside them.
    bool read(std::vector<unsigned char> bytes);
    // The text for `key`, or null when the catalogue has none (or an empty one).
    const char* find(std::string_view key) const;
    bool empty() const { return texts_.empty(); }
    // Every key and its text, in the file's order.
    std::span<const std::pair<std::string_view, const char*>> entries() const { return order_; }

private:
    std::vector<unsigned char> bytes_;
    std::unordered_map<std::string_view, const char*> texts_;
    std::vector<std::pair<std::string_view, const char*>> order_;
};
