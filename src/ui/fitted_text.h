// Text cut to the width of its box: a name in a column of its own ends in "…" where it would run
// into its neighbour, cut between whole characters.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace ui {

// The longest start of `text` that, with "…" after it, is at most `maxWidth` pixels wide in
// `font`, written into `out` (the whole text when it fits; cut further if `out` is too short).
std::string_view fitToWidth(std::string_view text, int font, int maxWidth, std::span<char> out);

// A text fitted once and kept: drawn every frame, measured again only when the text, the font or
// the width change.
class FittedText {
public:
    static constexpr std::size_t kCapacity = 128;
    const char* fit(std::string_view text, int font, int maxWidth) const;

private:
    mutable std::array<char, kCapacity> source_{}, fitted_{};
    mutable std::size_t sourceSize_ = 0;
    mutable int font_ = -2, width_ = -1;
};

}  // namespace ui
