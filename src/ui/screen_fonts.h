// The two gothic fonts most screens write with, owned by the screen that loads them.
#pragma once

#include "platform/kit.h"

namespace ui {

struct ScreenFonts {
    // Creates both.
    void load();

    kit::OwnedFont small;  // 16 pixels
    kit::OwnedFont large;  // 20 pixels
};

}  // namespace ui
