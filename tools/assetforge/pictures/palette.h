// The forge's colours, one place: block colours and the interface palette every family shares.
#pragma once

#include "pictures/draw.h"

namespace forge::pic {

// One block colour: its asset letter and three tones.
struct BlockColour {
    char letter;
    Rgb base, dark, light;
};

// Colours 1..5 of the field (blue, red, white, green, yellow), index 0 = colour 1.
inline constexpr BlockColour kBlockColours[5] = {
    {'B', hex(0x3A86F0), hex(0x173F9E), hex(0xA8D2FF)}, {'R', hex(0xEE3B45), hex(0x99101C), hex(0xFFA3A6)},
    {'W', hex(0xE6EAF1), hex(0x7F8BA3), hex(0xFFFFFF)}, {'G', hex(0x34BC4E), hex(0x12702A), hex(0xA6F2B2)},
    {'Y', hex(0xFFC81F), hex(0xB87800), hex(0xFFF3A6)},
};

// Interface palette: deep navy panels with soft blue frames and warm gold accents.
namespace ui {
inline constexpr Rgb ink = hex(0x10142A);         // outlines and darkest shade
inline constexpr Rgb night = hex(0x1A2142);       // field and panel interiors
inline constexpr Rgb panel = hex(0x27325F);       // raised panels
inline constexpr Rgb frameDark = hex(0x34478F);   // frame body, shade side
inline constexpr Rgb frame = hex(0x5B78D0);       // frame body
inline constexpr Rgb frameLight = hex(0xB8CCFF);  // frame highlights
inline constexpr Rgb gold = hex(0xFFD24A);
inline constexpr Rgb goldDark = hex(0xC8861A);
inline constexpr Rgb cream = hex(0xFFF6DC);
inline constexpr Rgb pink = hex(0xFF8FB1);
inline constexpr Rgb sky = hex(0x8FD8FF);
}  // namespace ui

}  // namespace forge::pic
