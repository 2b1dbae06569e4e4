/*
 * Creates the two fonts and stores each in its owning member.
 */
#include "ui/screen_fonts.h"

#include "data/resource_handles.h"

namespace ui {

void ScreenFonts::load() {
    small = makeGothicFont(16);
    large = makeGothicFont(20);
}

}  // namespace ui
