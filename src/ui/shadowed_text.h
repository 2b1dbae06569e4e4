// Emphasised text: a grey (or darker) copy one pixel right and down, then the text in its colour on top.
#pragma once

#include <span>

#include "platform/kit.h"

namespace ui {

inline constexpr kit::Colour kShadowGrey = 0x7F7F7F;
inline constexpr kit::Colour kWhite = 0xFFFFFF;

void drawShadowedText(int x, int y, const char* text, int font, kit::Colour colour = kWhite,
                      kit::Colour shadow = kShadowGrey);
// The same in the kit's default font.
void drawShadowedDefaultText(int x, int y, const char* text, kit::Colour colour = kWhite,
                             kit::Colour shadow = kShadowGrey);
// The same for a printf-style number or text.
void drawShadowedFormat(int x, int y, int font, kit::Colour colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A sentence whose pieces stand in columns: `format` (already in the player's language) is
// formatted, and each piece between tabs is drawn at the next of `columns`. A translation without
// tabs is drawn whole at the first column, in whatever order its placeholders put the words.
void drawShadowedColumns(std::span<const int> columns, int y, int font, kit::Colour colour,
                         const char* format, ...);

}  // namespace ui
