// A notice over a busy picture (fields, portraits, a menu): its text on a dark box of its own, so
// that it reads whatever lies beneath.
#pragma once

#include "platform/kit.h"
#include "ui/shadowed_text.h"

namespace ui {

// One line centred on `centreX`, its top at `y`; the box keeps inside the screen.
void drawNoticeBox(int centreX, int y, const char* text, int font, kit::Colour colour = kWhite);

}  // namespace ui
