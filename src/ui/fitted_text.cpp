/*
 * Shortens text to a pixel width by measuring candidate cuts, each with the ellipsis attached, and
 * keeps the last result. FittedText::fit compares its arguments with the stored ones and calls
 * fitToWidth only on a difference, so repeated calls with the same short text cost a comparison.
 */
#include "ui/fitted_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kit.h"

namespace ui {

namespace {

constexpr char kEllipsis[] = "…";
constexpr std::size_t kEllipsisSize = sizeof kEllipsis - 1;

int widthOf(int font, std::string_view text) {
    // A string_view need not end in a zero, so the precision limits how many bytes are read.
    return kit::textWidthFormattedWithFont(font, "%.*s", int(text.size()), text.data());
}

}  // namespace

std::string_view fitToWidth(std::string_view text, int font, int maxWidth, std::span<char> out) {
    if (out.empty()) return {};
    const std::size_t room = out.size() - 1;  // the terminating zero
    const auto write = [&](std::size_t keep, bool cut) {
        std::memcpy(out.data(), text.data(), keep);
        std::size_t size = keep;
        if (cut) {
            std::memcpy(out.data() + size, kEllipsis, kEllipsisSize);
            size += kEllipsisSize;
        }
        out[size] = 0;
        return std::string_view(out.data(), size);
    };
    if (text.size() <= room && widthOf(font, text) <= maxWidth) return write(text.size(), false);
    // Where each character ends, as far as `out` has room for it and the ellipsis.
    std::array<std::size_t, 256> ends{};
    std::size_t count = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so a cut is allowed only before
    // some other byte or at the end. For a one-byte, a two-byte and a one-byte character the ends
    // are 1, 3 and 4.
    for (std::size_t i = 1; i <= text.size() && count < ends.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (i + kEllipsisSize > room) break;
            ends[count++] = i;
        }
    // The longest start that fits with the ellipsis, found by halving (widths grow with length).
    char probe[512];
    const auto fits = [&](std::size_t keep) {
        const int n = std::snprintf(probe, sizeof probe, "%.*s%s", int(keep), text.data(), kEllipsis);
        return n >= 0 && std::size_t(n) < sizeof probe && widthOf(font, {probe, std::size_t(n)}) <= maxWidth;
    };
    std::size_t low = 0, high = count;  // the first `low` ends fit; none past `high` does
    while (low < high) {
        // Rounding up keeps middle above low, so the loop always advances and middle - 1 is a
        // valid index. With 5 ends of which 3 fit, it tries 3, then 4, and stops with low at 3,
        // which selects ends[2].
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(ends[middle - 1]))
            low = middle;
        else
            high = middle - 1;
    }
    return write(low == 0 ? 0 : ends[low - 1], true);
}

const char* FittedText::fit(std::string_view text, int font, int maxWidth) const {
    // A text longer than source_ can't be compared in full, so it never counts as the same and is
    // fitted again on each call.
    const bool same = font == font_ && maxWidth == width_ && text.size() == sourceSize_ &&
                      text.size() <= source_.size() &&
                      std::memcmp(text.data(), source_.data(), text.size()) == 0;
    if (!same) {
        sourceSize_ = text.size();
        std::memcpy(source_.data(), text.data(), std::min(text.size(), source_.size()));
        font_ = font;
        width_ = maxWidth;
        fitToWidth(text, font, maxWidth, fitted_);
    }
    return fitted_.data();
}

}  // namespace ui
