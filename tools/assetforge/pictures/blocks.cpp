// Blocks: five colours in six patterns, the star blocks, and the guide bars of the launcher column.
#include <cmath>
#include <string>

#include "pictures/art.h"
#include "pictures/output.h"
#include "pictures/palette.h"

namespace forge::pic {
namespace {

// Paints blocks on a 26 × 26 grid and saves the block and guide bar pictures. drawBlock is the
// hub: it moves the origin to the block's corner, picks one of six painters by pattern and may lay
// star() on top, so the painters work in local coordinates 0 to 26. drawIcon is drawBlock
// enlarged, and forgeBlocks runs drawBlock over pattern and colour with a fresh Canvas for each
// picture. Painters may leave cairo settings changed, because drawBlock wraps them in save and
// restore.
constexpr double kS = 26;  // block size

// Pattern 1 "ＮＶスタンダード": glossy rounded tile with a highlight band.
void glossy(cairo_t* cr, const BlockColour& c) {
    const PathFn body = [](cairo_t* k) { roundRect(k, 1, 1, 24, 24, 4.5); };
    cairo_new_path(cr);
    body(cr);
    setLinear3(cr, 0, 1, 0, 25, mix(c.base, c.light, 0.45), c.base, mix(c.base, c.dark, 0.55));
    cairo_fill_preserve(cr);
    setColour(cr, c.dark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 3.2, 2.6, 19.6, 9.5, 3.5);
    setLinear(cr, 0, 2.6, 0, 12, withAlpha(hex(0xFFFFFF), 0.8), withAlpha(hex(0xFFFFFF), 0.08));
    cairo_fill(cr);
    cairo_new_path(cr);
    ellipsePath(cr, 19.5, 20, 2.2, 1.4);
    setColour(cr, withAlpha(c.light, 0.6));
    cairo_fill(cr);
}

// Pattern 2 "シンプルスタンダード": flat square, thin border and a faint inner line.
void flat(cairo_t* cr, const BlockColour& c) {
    cairo_new_path(cr);
    // Half-pixel corners put a 1-pixel line exactly on the outermost pixels, so it stays sharp at
    // scale 1. The inner line at 2.5 covers the third pixel and leaves one pixel of plain colour
    // between the two.
    cairo_rectangle(cr, 0.5, 0.5, 25, 25);
    setColour(cr, c.base);
    cairo_fill_preserve(cr);
    setColour(cr, mix(c.base, c.dark, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 2.5, 2.5, 21, 21);
    setColour(cr, withAlpha(c.light, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The symbol of pattern 3, one per colour so colours tell apart without colour vision:
// blue ring, red cross, white square, green triangle, yellow heart.
void symbolPath(cairo_t* cr, int colour) {
    // Only adds to the path: symbolTile clears it first and chooses the fill rule, then strokes
    // and fills what is added here.
    const double cx = 13, cy = 13.5;
    switch (colour) {
        case 1:
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, 6.2, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            // Runs against the outer circle, so the middle is a hole under the winding rule as
            // well as under even-odd.
            cairo_arc_negative(cr, cx, cy, 3.2, 2 * M_PI, 0);
            break;
        case 2: {
            // a is how far the arms reach from the centre, t how far the corners and notches are
            // set off. The twelve points walk round an X, starting with (6.8, 9) and (8.5, 7.3),
            // the two corners of the upper left arm.
            const double a = 6.2, t = 1.7;
            cairo_move_to(cr, cx - a, cy - a + t);
            cairo_line_to(cr, cx - a + t, cy - a);
            cairo_line_to(cr, cx, cy - t);
            cairo_line_to(cr, cx + a - t, cy - a);
            cairo_line_to(cr, cx + a, cy - a + t);
            cairo_line_to(cr, cx + t, cy);
            cairo_line_to(cr, cx + a, cy + a - t);
            cairo_line_to(cr, cx + a - t, cy + a);
            cairo_line_to(cr, cx, cy + t);
            cairo_line_to(cr, cx - a + t, cy + a);
            cairo_line_to(cr, cx - a, cy + a - t);
            cairo_line_to(cr, cx - t, cy);
            cairo_close_path(cr);
            break;
        }
        case 3:
            cairo_rectangle(cr, cx - 5.8, cy - 5.8, 11.6, 11.6);
            // The negative width draws this square from right to left, against the outer one,
            // which makes it a hole 6 wide and leaves a frame 2.8 thick.
            cairo_rectangle(cr, cx + 3, cy - 3, -6, 6);
            break;
        case 4:
            cairo_move_to(cr, cx, cy - 7);
            cairo_line_to(cr, cx + 7.2, cy + 5.6);
            cairo_line_to(cr, cx - 7.2, cy + 5.6);
            cairo_close_path(cr);
            break;
        default: heartPath(cr, cx, cy + 0.3, 6.6); break;
    }
}

// Pattern 3 "モジモジブロック": soft tile carrying its colour's symbol.
void symbolTile(cairo_t* cr, const BlockColour& c, int colour) {
    cairo_new_path(cr);
    roundRect(cr, 1, 1, 24, 24, 3.5);
    setLinear(cr, 0, 1, 0, 25, mix(c.base, c.light, 0.25), mix(c.base, c.dark, 0.35));
    cairo_fill_preserve(cr);
    setColour(cr, c.dark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // White and yellow tiles are too pale for a white symbol, so they get dark ink with a pale
    // rim; the other colours get white ink with a dark rim.
    const bool light = colour == 3 || colour == 5;
    const Rgb ink = light ? darker(c.dark, 0.35) : hex(0xFFFFFF);
    const Rgb rim = light ? withAlpha(hex(0xFFFFFF), 0.7) : darker(c.dark, 0.2);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    symbolPath(cr, colour);
    setColour(cr, rim);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The rim is stroked first and the ink then covers its inner half, leaving about 1.1 of the
    // 2.2 pixels visible around the symbol.
    cairo_stroke_preserve(cr);
    setColour(cr, ink);
    cairo_fill(cr);
    // The rule would otherwise stay even-odd for star(), which drawBlock may call next in the same
    // state.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Pattern 4 "ソフトキューブ": pillow-soft rounded cube.
void softCube(cairo_t* cr, const BlockColour& c) {
    cairo_new_path(cr);
    roundRect(cr, 1, 1, 24, 24, 8);
    setRadial(cr, 10, 9, 1, 19, mix(c.base, c.light, 0.6), mix(c.base, c.dark, 0.35));
    cairo_fill_preserve(cr);
    setColour(cr, withAlpha(c.dark, 0.75));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    ellipsePath(cr, 9.5, 8, 5, 3.2);
    setRadial(cr, 9.5, 8, 0, 5, withAlpha(hex(0xFFFFFF), 0.85), withAlpha(hex(0xFFFFFF), 0));
    cairo_fill(cr);
}

// Pattern 5 "リアルブロック": bevelled solid block lit from the top left.
void bevel(cairo_t* cr, const BlockColour& c) {
    const double b = 4;
    auto quad = [&](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                    Rgb col) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, x3, y3);
        cairo_close_path(cr);
        setColour(cr, col);
        cairo_fill(cr);
    };
    // Top, left, right, bottom: four trapezoids that meet on the corner diagonals, brightest at
    // the top and darkest at the bottom. They leave an 18 × 18 square for the front.
    quad(0, 0, kS, 0, kS - b, b, b, b, mix(c.base, c.light, 0.65));
    quad(0, 0, b, b, b, kS - b, 0, kS, mix(c.base, c.light, 0.35));
    quad(kS, 0, kS, kS, kS - b, kS - b, kS - b, b, mix(c.base, c.dark, 0.45));
    quad(0, kS, b, kS - b, kS - b, kS - b, kS, kS, mix(c.base, c.dark, 0.65));
    cairo_new_path(cr);
    cairo_rectangle(cr, b, b, kS - 2 * b, kS - 2 * b);
    setLinear(cr, b, b, kS - b, kS - b, mix(c.base, c.light, 0.15), mix(c.base, c.dark, 0.15));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.5, 0.5, 25, 25);
    setColour(cr, darker(c.dark, 0.3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Pattern 6 "ＰＺ３個消しパズル": cut gem with a bright table and shaded facets.
void gem(cairo_t* cr, const BlockColour& c) {
    const double cx = 13, cy = 13, R = 12.4, r = 6.6;
    double ox[8], oy[8], ix[8], iy[8];
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees turns the octagon so that flat sides, not corners, face up,
        // down, left and right.
        const double a = M_PI / 8 + i * M_PI / 4;
        ox[i] = cx + R * std::cos(a);
        oy[i] = cy + R * std::sin(a);
        ix[i] = cx + r * std::cos(a);
        iy[i] = cy + r * std::sin(a);
    }
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        const double mid = M_PI / 8 + (i + 0.5) * M_PI / 4;
        // y grows downwards, so a negative sine is the upper side. The top facet (i = 5, 270
        // degrees) gets 0.5 + 0.4 = 0.9 and mixes in 0.64 of the light colour; the bottom one (i =
        // 1) gets 0.1 and 0.56 of the dark. The sum stays between 0.07 and 0.93, so the mix
        // amounts stay below 1.
        const double light = 0.5 - 0.5 * std::sin(mid) * 0.8 - 0.3 * std::cos(mid) * 0.5;  // top-left lit
        cairo_new_path(cr);
        cairo_move_to(cr, ox[i], oy[i]);
        cairo_line_to(cr, ox[j], oy[j]);
        cairo_line_to(cr, ix[j], iy[j]);
        cairo_line_to(cr, ix[i], iy[i]);
        cairo_close_path(cr);
        setColour(cr, light > 0.5 ? mix(c.base, c.light, (light - 0.5) * 1.6)
                                  : mix(c.base, c.dark, (0.5 - light) * 1.4));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) (i ? cairo_line_to : cairo_move_to)(cr, ix[i], iy[i]);
    cairo_close_path(cr);
    setLinear(cr, cx - r, cy - r, cx + r, cy + r, mix(c.base, c.light, 0.55), c.base);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) (i ? cairo_line_to : cairo_move_to)(cr, ox[i], oy[i]);
    cairo_close_path(cr);
    setColour(cr, darker(c.dark, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    starPath(cr, 9.5, 9, 2.6, 0.7, 4, 0);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.9));
    cairo_fill(cr);
}

// The star of a star block: white (gold on white blocks) with the colour's dark outline.
void star(cairo_t* cr, const BlockColour& c, int colour, int pattern) {
    const double outer = pattern == 6 ? 9.6 : 10.2, inner = outer * 0.46;
    const PathFn path = [&](cairo_t* k) { starPath(k, 13, 13.8, outer, inner); };
    softShadow(cr, path, 0, 0.8, 1.2, withAlpha(darker(c.dark, 0.4), 0.7));
    cairo_new_path(cr);
    path(cr);
    const bool white = colour == 3;
    setLinear(cr, 0, 4, 0, 23, white ? hex(0xFFF1A0) : hex(0xFFFFFF), white ? ui::gold : hex(0xFFE9A8));
    cairo_fill_preserve(cr);
    setColour(cr, white ? ui::goldDark : darker(c.dark, 0.15));
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void drawGuideBar(Output& out, const std::string& name, Rgb tint) {
    // 364 is 14 × 26, a column of fourteen blocks.
    Canvas cv(26, 364);
    cairo_t* cr = cv.cr;
    cairo_rectangle(cr, 1, 0, 24, 364);
    setLinear(cr, 0, 0, 0, 364, withAlpha(tint, 0.30), withAlpha(tint, 0.06));
    cairo_fill(cr);
    // Both lines go into one path and one stroke; 1.5 and 24.5 put them on whole pixel columns at
    // the edges of the tint.
    for (double x : {1.5, 24.5}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 364);
    }
    setLinear(cr, 0, 0, 0, 364, withAlpha(lighter(tint, 0.4), 0.7), withAlpha(tint, 0.1));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    out.save(cv, "CG/InterFace/" + name);
}

}  // namespace

// The flag is named withStar here because a parameter called star would hide the star() function.
void drawBlock(cairo_t* cr, double x, double y, int colour, int pattern, bool withStar) {
    // colour has to be 1 to 5, since colour - 1 indexes the table unchecked. Any pattern outside 1
    // to 5 is drawn as a gem.
    const BlockColour& c = kBlockColours[colour - 1];
    cairo_save(cr);
    cairo_translate(cr, x, y);
    switch (pattern) {
        case 1: glossy(cr, c); break;
        case 2: flat(cr, c); break;
        case 3: symbolTile(cr, c, colour); break;
        case 4: softCube(cr, c); break;
        case 5: bevel(cr, c); break;
        default: gem(cr, c); break;
    }
    if (withStar) star(cr, c, colour, pattern);
    cairo_restore(cr);
}

void drawIcon(cairo_t* cr, int size) {
    cairo_save(cr);
    // 26.0 forces a floating-point division; 64 gives about 2.46, where integers would give 2.
    cairo_scale(cr, size / 26.0, size / 26.0);
    drawBlock(cr, 0, 0, 2, 1, true);
    cairo_restore(cr);
}

void forgeBlocks(Output& out) {
    for (int pattern = 1; pattern <= 6; ++pattern) {
        for (int colour = 1; colour <= 5; ++colour) {
            const std::string tag = std::string(1, kBlockColours[colour - 1].letter) +
                                    std::to_string(pattern) + ".png";
            {
                Canvas cv(26, 26);
                drawBlock(cv.cr, 0, 0, colour, pattern, false);
                out.save(cv, "CG/InterFace/Block_" + tag);
            }
            // Patterns 2 and 3 get no star picture, so the loops yield 30 plain and 20 star
            // blocks.
            if (pattern == 1 || pattern >= 4) {
                Canvas cv(26, 26);
                drawBlock(cv.cr, 0, 0, colour, pattern, true);
                out.save(cv, "CG/InterFace/HoshiBlock_" + tag);
            }
        }
    }
    drawGuideBar(out, "GuideBar.png", hex(0xFFFFFF));
    // The std::string is needed: a literal plus a char would shift the pointer instead of joining
    // text.
    for (const BlockColour& c : kBlockColours)
        drawGuideBar(out, std::string("GuideBar_") + c.letter + ".png", c.base);
}

}  // namespace forge::pic
