/*
 * Draws text twice, the shadow first so that the coloured copy covers it where they overlap. The
 * printf-style functions format into a local buffer and pass the result to drawShadowedText with
 * its default shadow.
 */
#include "ui/shadowed_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ui {

void drawShadowedText(int x, int y, const char* text, int font, kit::Colour colour, kit::Colour shadow) {
    kit::drawTextWithFont(x + 1, y + 1, text, shadow, font);
    kit::drawTextWithFont(x, y, text, colour, font);
}

void drawShadowedDefaultText(int x, int y, const char* text, kit::Colour colour, kit::Colour shadow) {
    kit::drawText(x + 1, y + 1, text, shadow);
    kit::drawText(x, y, text, colour);
}

void drawShadowedFormat(int x, int y, int font, kit::Colour colour, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Output longer than 255 bytes is cut to fit and still zero-terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    drawShadowedText(x, y, text, font, colour);
}

void drawShadowedColumns(std::span<const int> columns, int y, int font, kit::Colour colour,
                         const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char* piece = text;
    // The last column takes the rest, tabs and all.
    for (std::size_t column = 0; column < columns.size(); ++column) {
        // With two columns, "a\tb\tc" draws "a" at the first and "b\tc" at the second, since the
        // last column does not look for a tab.
        char* tab = column + 1 < columns.size() ? std::strchr(piece, '\t') : nullptr;
        // Splitting in place is fine because the buffer is a local copy.
        if (tab != nullptr) *tab = '\0';
        drawShadowedText(columns[column], y, piece, font, colour);
        if (tab == nullptr) break;
        piece = tab + 1;
    }
}

}  // namespace ui
