#include "ui/shadowed_text.h"

#include <cstdarg>
#include <cstdio>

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
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    drawShadowedText(x, y, text, font, colour);
}

}  // namespace ui
