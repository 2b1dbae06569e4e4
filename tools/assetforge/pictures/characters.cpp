// The eleven characters: 88 × 88 faces with a 20-cell idle animation (bounce, blink) and a 20-cell
// losing animation (worried eyes, sweat, trembling), mirrored sheets for player 2, the random
// portrait and the name plates.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pictures/art.h"
#include "pictures/output.h"
#include "pictures/palette.h"

namespace forge::pic {
namespace {

// Draws the character faces and saves their animation sheets, name plates and the random portrait.
// For a sheet, control runs from forgeCharacters to sheet, which asks poseOf for the pose of a
// cell and passes it to drawFace for the shared motion; drawCharacter then picks the painter by
// number. The painters work in a fixed 88 × 88 cell and build a face from back to front with
// helpers such as shape, eyes and sweat, which read the same FacePose, so the parts of a face stay
// in step. drawFace also serves other pictures, such as the title.
const Rgb kInk = hex(0x2A1E2E);
const Rgb kWhite = hex(0xFFFFFF);

// Fills a path with a top-to-bottom gradient and outlines it in the character's ink.
void shape(cairo_t* cr, const PathFn& path, Rgb top, Rgb bottom, Rgb ink, double width = 2, double y0 = 0,
           double y1 = 88) {
    // The gradient spans y0 to y1 in current coordinates, by default the whole cell, so a part
    // shows just the slice of it that it covers: one from y = 22 to 44 gets the second quarter.
    // Callers pass a range to give a small part the full gradient, as do the parts drawn around a
    // moved origin, such as the hats. On return the path is empty, but source, width and round
    // joins stay set.
    cairo_new_path(cr);
    path(cr);
    setLinear(cr, 0, y0, 0, y1, top, bottom);
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Adds a circle without clearing the path, so several can be filled together; the new sub-path
// keeps a line from joining them. Callers rely on the path being empty beforehand, which is how a
// plain cairo fill or stroke leaves it.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// One eye: white, iris and highlight; a closed arc while blinking; smaller wandering iris when losing.
void eye(cairo_t* cr, double cx, double cy, double rx, double ry, const FacePose& p, Rgb iris, bool left) {
    // Nearly closed counts as closed, so the pose value need not be exactly 1. This branch returns
    // before the brows are drawn, and its round line cap stays in force for the strokes that
    // follow in the same face.
    if (p.blink >= 0.99) {
        cairo_new_path(cr);
        if (p.losing) {
            cairo_move_to(cr, cx - rx, cy - 1);
            cairo_line_to(cr, cx + rx, cy + 1);
        } else {
            cairo_move_to(cr, cx - rx, cy);
            cairo_curve_to(cr, cx - rx * 0.5, cy + ry * 0.7, cx + rx * 0.5, cy + ry * 0.7, cx + rx, cy);
        }
        setColour(cr, kInk);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    // The lid shrinks the height and not the width. A blink of 0.6 leaves 0.49 of ry; just under
    // the closing threshold about 0.16 is left, so the ellipse never becomes flat.
    const double h = ry * (1 - p.blink * 0.85);
    cairo_save(cr);
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy, rx, h);
    setColour(cr, kWhite);
    cairo_fill_preserve(cr);
    // Cuts the iris off at the lids: at look = 1 it extends to 0.32 + 0.72 = 1.04 times rx, past
    // the white.
    cairo_clip_preserve(cr);
    const double ir = rx * (p.losing ? 0.52 : 0.72);
    // Losing lifts the small iris a little above the centre; otherwise it sits below it. With rx =
    // 7 and look = 0.3 it moves 0.67 pixels sideways.
    const double ix = cx + p.look * rx * 0.32, iy = cy + (p.losing ? -h * 0.1 : h * 0.12);
    cairo_new_path(cr);
    ellipsePath(cr, ix, iy, ir, ir * 1.15);
    setLinear(cr, 0, iy - ir, 0, iy + ir, lighter(iris, 0.25), darker(iris, 0.35));
    cairo_fill(cr);
    cairo_new_path(cr);
    ellipsePath(cr, ix, iy + ir * 0.1, ir * 0.5, ir * 0.6);
    setColour(cr, darker(iris, 0.75));
    cairo_fill(cr);
    circle(cr, ix - ir * 0.35, iy - ir * 0.45, ir * 0.32);
    setColour(cr, kWhite);
    cairo_fill(cr);
    circle(cr, ix + ir * 0.35, iy + ir * 0.45, ir * 0.14);
    cairo_fill(cr);
    cairo_restore(cr);
    // Drawn after the restore, since the clip would remove the outer half of this line. The
    // restore does not bring back a path, so the ellipse is built again.
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy, rx, h);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    if (p.losing) {  // worried brows: the inner ends raised
        // Measured from ry and not from the lowered lid, so the brow keeps still during a blink.
        // in points to the nose: for the left eye the line rises from the outer end at by + 1.5 to
        // the inner end at by - 3.5, which is 5 pixels higher on screen.
        const double by = cy - ry - 3.5, in = left ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - in * rx * 1.0, by + 1.5);
        cairo_line_to(cr, cx + in * rx * 0.9, by - 3.5);
        setColour(cr, kInk);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// gap is the distance between the two centres: 44 with a gap of 22 gives 33 and 55. Parts fitted
// around the eyes, such as the monocle and the glasses, repeat these numbers and have to move with
// them.
void eyes(cairo_t* cr, double cx, double cy, double gap, double rx, double ry, const FacePose& p, Rgb iris) {
    eye(cr, cx - gap / 2, cy, rx, ry, p, iris, true);
    eye(cr, cx + gap / 2, cy, rx, ry, p, iris, false);
}

// Smile when happy, a small wobbly line when losing.
void mouth(cairo_t* cr, double cx, double cy, double w, const FacePose& p, Rgb inside = hex(0xC8405A)) {
    cairo_new_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (p.losing) {
        cairo_move_to(cr, cx - w / 2, cy + 1);
        cairo_curve_to(cr, cx - w / 4, cy - 2, cx - w / 8, cy + 3, cx, cy);
        cairo_curve_to(cr, cx + w / 8, cy - 3, cx + w / 4, cy + 2, cx + w / 2, cy - 1);
        setColour(cr, kInk);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
        return;
    }
    cairo_move_to(cr, cx - w / 2, cy);
    // Both control points lie 0.55 * w below the corners, so the curve sags by three quarters of
    // that, about 4 pixels for w = 10; closing the path makes the straight upper lip.
    cairo_curve_to(cr, cx - w / 4, cy + w * 0.55, cx + w / 4, cy + w * 0.55, cx + w / 2, cy);
    cairo_close_path(cr);
    setColour(cr, inside);
    cairo_fill_preserve(cr);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void blush(cairo_t* cr, double cx, double cy, double gap, double r, Rgb tone = hex(0xFF7A9A),
           double a = 0.55) {
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        ellipsePath(cr, cx + s * gap / 2, cy, r, r * 0.6);
        setRadial(cr, cx + s * gap / 2, cy, 0, r, withAlpha(tone, a), withAlpha(tone, 0));
        cairo_fill(cr);
    }
}

// A light-blue sweat drop sliding down from (x, y).
void sweat(cairo_t* cr, double x, double y, const FacePose& p) {
    if (!p.losing) return;
    // The drop slides 12 pixels and is solid up to 0.8, then fades in a straight line to 0 at the
    // end. poseOf steps by ninths, so the cell with 8/9 shows it at about 0.56 and the one with
    // 9/9 not at all.
    const double yy = y + p.sweat * 12, a = p.sweat > 0.8 ? (1 - p.sweat) * 5 : 1;
    const PathFn drop = [=](cairo_t* k) {
        cairo_move_to(k, x, yy - 6);
        cairo_curve_to(k, x + 1, yy - 3, x + 4, yy, x + 4, yy + 2.5);
        cairo_arc(k, x, yy + 2.5, 4, 0, M_PI);
        cairo_curve_to(k, x - 4, yy, x - 1, yy - 3, x, yy - 6);
        cairo_close_path(k);
    };
    // Fill, outline and highlight are drawn into a group and blended once. With alpha given to
    // each of them, the fill would show through the inner half of the outline during the fade.
    cairo_push_group(cr);
    shape(cr, drop, hex(0xE6FAFF), hex(0x6CC6F0), hex(0x2C6E9E), 1.3, yy - 6, yy + 6);
    circle(cr, x - 1.3, yy + 1.5, 1.1);
    setColour(cr, kWhite);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, a);
}

// --- the characters (each drawn in an 88 × 88 cell, looking to the right) ---

void sheep(cairo_t* cr, const FacePose& p) {  // 01 クロティルド
    const Rgb wool = hex(0xFFFDF4), woolShade = hex(0xE6DDC8), ink = hex(0x6B5A48);
    // Horns curling on both sides.
    for (double s : {-1.0, 1.0}) {
        // s is -1 on the left and 1 on the right, so one set of numbers gives both sides around
        // the middle at x = 44. Paired parts of the other faces are mirrored the same way.
        const PathFn horn = [s](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_arc(k, 44 + s * 27, 48, 9, 0, 2 * M_PI);
        };
        shape(cr, horn, hex(0xE9B97A), hex(0xB07A3C), hex(0x6E4520));
        cairo_new_path(cr);
        cairo_arc(cr, 44 + s * 27, 48, 4.5, 0, 1.6 * M_PI);
        setColour(cr, hex(0x8A5A2C));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    // Fluffy wool cloud.
    const PathFn fluff = [](cairo_t* k) {
        const double pts[][3] = {{44, 22, 13}, {30, 26, 11}, {58, 26, 11}, {23, 38, 10},
                                 {65, 38, 10}, {36, 17, 9},  {52, 17, 9},  {44, 40, 20},
                                 {26, 70, 12}, {62, 70, 12}, {44, 74, 16}};
        for (const auto& c : pts) circle(k, c[0], c[1], c[2]);
    };
    // The whole cloud is stroked first and filled afterwards. The fill covers the lines between
    // neighbouring puffs and the inner half of the stroke, which leaves a 2-pixel outline around
    // the outside. In the reverse order the circles would show inside the wool.
    cairo_new_path(cr);
    fluff(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_path(cr);
    fluff(cr);
    setLinear(cr, 0, 10, 0, 86, wool, woolShade);
    cairo_fill(cr);
    // Face.
    const PathFn face = [](cairo_t* k) { ellipsePath(k, 44, 52, 19, 20); };
    shape(cr, face, hex(0xFFE9D6), hex(0xF2CDB0), ink, 1.8);
    for (double s : {-1.0, 1.0}) {  // droopy ears
        const PathFn ear = [s](cairo_t* k) { ellipsePath(k, 44 + s * 22, 41, 8, 4); };
        shape(cr, ear, hex(0xFFE2CC), hex(0xF0BFA0), ink, 1.6);
    }
    // These come after the face and cover its upper edge, so the wool seems to fall over the
    // forehead.
    circle(cr, 38, 30, 5.5);  // fringe tuft
    circle(cr, 46, 29, 6);
    circle(cr, 53, 31, 5);
    setColour(cr, wool);
    cairo_fill(cr);
    eyes(cr, 44, 52, 17, 5, 6, p, hex(0x6A4A30));
    blush(cr, 44, 60, 28, 5);
    mouth(cr, 44, 63, 7, p);
    sweat(cr, 62, 40, p);
}

void blackCat(cairo_t* cr, const FacePose& p) {  // 02 シャノワール
    const Rgb fur = hex(0x3A3550), furDark = hex(0x1C1A2A), ink = hex(0x0C0B14);
    for (double s : {-1.0, 1.0}) {
        const PathFn ear = [s](cairo_t* k) {
            cairo_move_to(k, 44 + s * 12, 30);
            cairo_line_to(k, 44 + s * 30, 14);
            cairo_line_to(k, 44 + s * 30, 44);
            cairo_close_path(k);
        };
        shape(cr, ear, fur, furDark, ink);
        cairo_new_path(cr);
        cairo_move_to(cr, 44 + s * 17, 32);
        cairo_line_to(cr, 44 + s * 27, 21);
        cairo_line_to(cr, 44 + s * 27, 39);
        cairo_close_path(cr);
        setColour(cr, hex(0xE88AA8));
        cairo_fill(cr);
    }
    const PathFn head = [](cairo_t* k) { ellipsePath(k, 44, 52, 30, 26); };
    shape(cr, head, hex(0x4A4466), furDark, ink);
    // Muzzle and face.
    cairo_new_path(cr);
    ellipsePath(cr, 44, 64, 11, 7);
    setColour(cr, hex(0x5C5680));
    cairo_fill(cr);
    eyes(cr, 44, 51, 22, 7, 7.5, p, hex(0xF2C428));
    // Monocle on the right eye.
    cairo_new_path(cr);
    // Same centre as the right eye, 44 + 22 / 2 = 55 and y = 51, with a radius of 9.5 to clear the
    // eye's 7 and 7.5.
    circle(cr, 55, 51, 9.5);
    setColour(cr, hex(0xF4D36A));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 63, 56);
    cairo_curve_to(cr, 68, 64, 66, 72, 70, 80);
    setColour(cr, hex(0xF4D36A));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 42, 60);
    cairo_line_to(cr, 46, 60);
    cairo_line_to(cr, 44, 62.5);
    cairo_close_path(cr);
    setColour(cr, hex(0xF08AAA));
    cairo_fill(cr);
    mouth(cr, 44, 65, 7, p, hex(0xE05A7A));
    for (double s : {-1.0, 1.0})  // whiskers
        for (int i = 0; i < 2; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, 44 + s * 13, 62 + i * 3);
            cairo_line_to(cr, 44 + s * 27, 60 + i * 5);
            setColour(cr, withAlpha(hex(0xD8D4F0), 0.8));
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
        }
    // Tilted top hat with a red band.
    cairo_save(cr);
    // The hat has its own origin and tilt; brim, crown and band below are in these local
    // coordinates, gradient ranges included. A negative angle tips it to the left on screen.
    cairo_translate(cr, 30, 24);
    cairo_rotate(cr, -0.3);
    const PathFn brim = [](cairo_t* k) { ellipsePath(k, 0, 4, 15, 4); };
    shape(cr, brim, hex(0x2A2638), hex(0x14121E), ink, 1.6, -2, 8);
    const PathFn crown = [](cairo_t* k) { roundRect(k, -9, -16, 18, 20, 2); };
    shape(cr, crown, hex(0x3C3652), hex(0x1A1728), ink, 1.6, -16, 4);
    cairo_rectangle(cr, -9, -2, 18, 4);
    setColour(cr, hex(0xD8283C));
    cairo_fill(cr);
    cairo_restore(cr);
    sweat(cr, 70, 36, p);
}

void turtle(cairo_t* cr, const FacePose& p) {  // 03 がめちゅう
    const Rgb skin = hex(0x8ED66A), skinDark = hex(0x4E9A3A), ink = hex(0x24481C);
    // Shell behind the shoulders.
    const PathFn shell = [](cairo_t* k) { ellipsePath(k, 44, 92, 40, 24); };
    // The ellipse is centred at y = 92, below the cell's end at 88, so just its upper part from y
    // = 68 shows; in a sheet the clip removes the rest.
    shape(cr, shell, hex(0xC98E4A), hex(0x8A5524), hex(0x4A2A10), 2, 68, 100);
    for (double x : {28.0, 44.0, 60.0}) {
        cairo_new_path(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            (i ? cairo_line_to : cairo_move_to)(cr, x + 6 * std::cos(a), 82 + 6 * std::sin(a));
        }
        cairo_close_path(cr);
        setColour(cr, hex(0x6E4220));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    const PathFn head = [](cairo_t* k) { ellipsePath(k, 44, 46, 27, 25); };
    shape(cr, head, skin, skinDark, ink);
    // Cap worn backwards.
    const PathFn cap = [](cairo_t* k) {
        // The angles run over the top of the head, and closing the path draws the straight rim at
        // about y = 34. No sub-path is needed because shape() has just cleared the path.
        cairo_arc(k, 44, 38, 26, M_PI * 1.05, M_PI * 1.95);
        cairo_close_path(k);
    };
    shape(cr, cap, hex(0xF0484E), hex(0xB82230), hex(0x5A0E16), 1.8, 12, 36);
    const PathFn peak = [](cairo_t* k) { ellipsePath(k, 22, 30, 11, 4); };
    shape(cr, peak, hex(0xE03A40), hex(0xA01C28), hex(0x5A0E16), 1.6, 26, 34);
    circle(cr, 44, 13.5, 2.5);
    setColour(cr, hex(0xFFFFFF));
    cairo_fill(cr);
    eyes(cr, 44, 46, 22, 7, 8, p, hex(0x3A2A1E));
    blush(cr, 44, 56, 36, 5);
    mouth(cr, 44, 60, 10, p);
    // Game pad held up in the hands.
    const PathFn pad = [](cairo_t* k) { roundRect(k, 30, 69, 28, 13, 6); };
    shape(cr, pad, hex(0x6C7896), hex(0x3A4462), hex(0x1A2034), 1.6, 69, 82);
    cairo_rectangle(cr, 34, 74.5, 7, 2);
    cairo_rectangle(cr, 36.5, 72, 2, 7);
    setColour(cr, hex(0xE8ECF8));
    cairo_fill(cr);
    circle(cr, 50, 74, 1.8);
    setColour(cr, hex(0xF05A5A));
    cairo_fill(cr);
    circle(cr, 54, 77, 1.8);
    setColour(cr, hex(0x5AA8F0));
    cairo_fill(cr);
    // Drawn after the pad so that the hands overlap its ends at x = 30 and 58.
    for (double x : {28.0, 60.0}) {
        const PathFn hand = [x](cairo_t* k) { circle(k, x, 77, 4.5); };
        shape(cr, hand, skin, skinDark, ink, 1.5, 72, 82);
    }
    sweat(cr, 66, 34, p);
}

void tiger(cairo_t* cr, const FacePose& p) {  // 04 とら・べる
    const Rgb fur = hex(0xFFA43A), furDark = hex(0xE0761A), ink = hex(0x5A2C08);
    for (double s : {-1.0, 1.0}) {
        const PathFn ear = [s](cairo_t* k) { circle(k, 44 + s * 22, 30, 8); };
        shape(cr, ear, fur, furDark, ink);
        circle(cr, 44 + s * 22, 31, 4);
        setColour(cr, hex(0xFFE6C8));
        cairo_fill(cr);
    }
    const PathFn head = [](cairo_t* k) { ellipsePath(k, 44, 52, 29, 25); };
    shape(cr, head, fur, furDark, ink);
    // Stripes.
    cairo_save(cr);
    cairo_new_path(cr);
    // One pixel smaller than the head, so the side stripes, which start outside it at 44 ± 30, are
    // cut off without painting over the head's outline.
    ellipsePath(cr, 44, 52, 28, 24);
    cairo_clip(cr);
    setColour(cr, hex(0x4A2410));
    for (double s : {-1.0, 1.0}) {
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            const double y = 44 + i * 7;
            cairo_move_to(cr, 44 + s * 30, y);
            cairo_curve_to(cr, 44 + s * 24, y - 1, 44 + s * 22, y + 1, 44 + s * 19, y + 2);
            cairo_curve_to(cr, 44 + s * 22, y + 3, 44 + s * 24, y + 4, 44 + s * 30, y + 4);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    for (int i = -1; i <= 1; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 44 + i * 6 - 2, 28);
        cairo_line_to(cr, 44 + i * 6, 36 - std::abs(i) * 2);
        cairo_line_to(cr, 44 + i * 6 + 2, 28);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    ellipsePath(cr, 44, 64, 14, 9);
    setColour(cr, hex(0xFFF4E4));
    cairo_fill(cr);
    eyes(cr, 44, 50, 22, 6.5, 7.5, p, hex(0x3C8A3A));
    cairo_new_path(cr);
    ellipsePath(cr, 44, 59.5, 3.5, 2.4);
    setColour(cr, hex(0x5A2C2C));
    cairo_fill(cr);
    mouth(cr, 44, 64, 8, p);
    // Traveller's hat tilted to one side, with a ribbon.
    cairo_save(cr);
    cairo_translate(cr, 50, 25);
    cairo_rotate(cr, 0.22);
    const PathFn brim = [](cairo_t* k) { ellipsePath(k, 0, 4, 22, 5.5); };
    shape(cr, brim, hex(0xF2DCA0), hex(0xC8A864), hex(0x6A5226), 1.6, -2, 10);
    const PathFn crown = [](cairo_t* k) {
        cairo_move_to(k, -12, 4);
        cairo_curve_to(k, -12, -12, 12, -12, 12, 4);
        cairo_close_path(k);
    };
    shape(cr, crown, hex(0xF6E4B2), hex(0xD4B470), hex(0x6A5226), 1.6, -10, 4);
    cairo_rectangle(cr, -12, -1, 24, 4);
    setColour(cr, hex(0x3A78C8));
    cairo_fill(cr);
    cairo_restore(cr);
    sweat(cr, 70, 42, p);
}

void seahorse(cairo_t* cr, const FacePose& p) {  // 05 マーチ
    const Rgb body = hex(0xFF9AC8), bodyDark = hex(0xE0609A), ink = hex(0x6A1840);
    // Trumpet body curling down the front.
    const PathFn tube = [](cairo_t* k) {
        cairo_move_to(k, 30, 60);
        cairo_curve_to(k, 24, 72, 34, 86, 50, 84);
        cairo_line_to(k, 50, 90);
        cairo_line_to(k, 40, 90);
        cairo_curve_to(k, 22, 88, 16, 70, 24, 58);
        cairo_close_path(k);
    };
    shape(cr, tube, hex(0xFFE27A), hex(0xD8A020), hex(0x6A4A08), 1.8, 56, 90);
    const PathFn bell = [](cairo_t* k) {
        cairo_move_to(k, 48, 82);
        cairo_curve_to(k, 56, 80, 62, 74, 66, 68);
        cairo_line_to(k, 70, 90);
        cairo_curve_to(k, 62, 88, 56, 90, 48, 90);
        cairo_close_path(k);
    };
    shape(cr, bell, hex(0xFFEA90), hex(0xE0A820), hex(0x6A4A08), 1.8, 68, 90);
    // Head with a long snout pointing right and a crest.
    const PathFn crest = [](cairo_t* k) {
        cairo_move_to(k, 22, 30);
        cairo_line_to(k, 18, 16);
        cairo_line_to(k, 28, 22);
        cairo_line_to(k, 30, 10);
        cairo_line_to(k, 38, 20);
        cairo_line_to(k, 44, 10);
        cairo_line_to(k, 48, 24);
        cairo_close_path(k);
    };
    shape(cr, crest, hex(0xB98CFF), hex(0x7A4AD8), hex(0x34146A));
    const PathFn snout = [](cairo_t* k) { roundRect(k, 50, 41, 24, 11, 5.5); };
    shape(cr, snout, body, bodyDark, ink);
    const PathFn mouthBell = [](cairo_t* k) {
        cairo_move_to(k, 72, 40);
        cairo_curve_to(k, 76, 42, 78, 36, 82, 35);
        cairo_line_to(k, 82, 58);
        cairo_curve_to(k, 78, 57, 76, 51, 72, 53);
        cairo_close_path(k);
    };
    shape(cr, mouthBell, hex(0xFFE27A), hex(0xD8A020), hex(0x6A4A08), 1.6, 35, 58);
    const PathFn head = [](cairo_t* k) {
        ellipsePath(k, 36, 44, 20, 20);
        ellipsePath(k, 30, 60, 10, 10);
    };
    shape(cr, head, body, bodyDark, ink);
    // shape() outlined both ellipses in full. Filling them again, a little smaller, wipes out the
    // lines where they cross inside the body and leaves the outer contour.
    cairo_new_path(cr);
    ellipsePath(cr, 36, 44, 18.5, 18.5);
    ellipsePath(cr, 30, 60, 8.8, 8.8);
    setLinear(cr, 0, 24, 0, 70, body, bodyDark);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {  // belly ridges
        cairo_new_path(cr);
        cairo_arc(cr, 30, 60, 6 - i * 1.8, 0.2 * M_PI, 0.8 * M_PI);
        setColour(cr, withAlpha(ink, 0.35));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // The face is turned sideways, so there is a single eye. The false affects just the brow,
    // whose raised inner end then lies on the left.
    eye(cr, 41, 41, 7.5, 8.5, p, hex(0x7A3AC8), false);
    // A gap of 0 puts both patches on the same spot, so the tint is laid twice: 0.55 builds up to
    // about 0.8 in the middle.
    blush(cr, 40, 52, 0, 5.5);
    sweat(cr, 24, 32, p);
    // Musical note drifting from the bell when happy.
    if (!p.losing) {
        // drawFace already lifts the whole face by the bounce; the note adds 1.5 times that, 2.4
        // pixels at the top of a 1.6 bounce, so it floats free of the head.
        const double ny = 22 - p.bounce * 1.5;
        circle(cr, 76, ny + 7, 3);
        setColour(cr, hex(0x6A3AC8));
        cairo_fill(cr);
        cairo_rectangle(cr, 78.2, ny - 4, 1.6, 11);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, 79, ny - 4);
        cairo_curve_to(cr, 83, ny - 2, 84, ny + 1, 82, ny + 4);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
}

void cockatiel(cairo_t* cr, const FacePose& p) {  // 06 リン
    const Rgb yellow = hex(0xFFE36A), yellowDark = hex(0xE8B830), ink = hex(0x6A4A10);
    // Crest feathers.
    for (int i = 0; i < 3; ++i) {
        const PathFn feather = [i](cairo_t* k) {
            // A feather starts 4 pixels further right than the one before it and ends 3 lower: the
            // tips lie at y = 4, 7 and 10.
            const double bx = 40 + i * 4, tip = 4 + i * 3;
            cairo_move_to(k, bx - 4, 28);
            cairo_curve_to(k, bx - 10, 16, bx - 2 - i * 2, tip + 4, bx + 6 - i, tip);
            cairo_curve_to(k, bx + 2, 12, bx + 4, 20, bx + 4, 28);
            cairo_close_path(k);
        };
        shape(cr, feather, hex(0xFFF0A0), yellowDark, ink, 1.6, 2, 28);
    }
    // Grey wings / body at the bottom.
    const PathFn bodyShape = [](cairo_t* k) { ellipsePath(k, 44, 86, 32, 16); };
    shape(cr, bodyShape, hex(0xB8BCC8), hex(0x7C8090), hex(0x3A3E4A), 2, 70, 100);
    const PathFn head = [](cairo_t* k) { ellipsePath(k, 44, 50, 27, 26); };
    shape(cr, head, yellow, yellowDark, ink);
    // Orange cheek patches.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        circle(cr, 44 + s * 17, 58, 6.5);
        setRadial(cr, 44 + s * 17, 58, 1, 6.5, hex(0xFF7A2A), hex(0xFF9A4A));
        cairo_fill(cr);
    }
    eyes(cr, 44, 48, 24, 5.5, 6.5, p, hex(0x2A1A10));
    // Small hooked beak.
    const PathFn beak = [](cairo_t* k) {
        cairo_move_to(k, 39, 55);
        cairo_curve_to(k, 41, 52, 47, 52, 49, 55);
        cairo_curve_to(k, 49, 60, 46, 64, 44, 66);
        cairo_curve_to(k, 42, 63, 39, 60, 39, 55);
        cairo_close_path(k);
    };
    shape(cr, beak, hex(0xFFD6C0), hex(0xD89A80), hex(0x6A3A2A), 1.5, 52, 66);
    // The beak takes the place of mouth(), so the losing look adds a straight line across it.
    if (p.losing) {
        cairo_new_path(cr);
        cairo_move_to(cr, 40, 59);
        cairo_line_to(cr, 48, 59);
        setColour(cr, hex(0x6A3A2A));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Red and white shrine ribbon on one side of the crest.
    cairo_save(cr);
    cairo_translate(cr, 60, 30);
    cairo_rotate(cr, 0.4);
    for (double s : {-1.0, 1.0}) {
        const PathFn loop = [s](cairo_t* k) {
            cairo_move_to(k, 0, 0);
            cairo_curve_to(k, s * 6, -8, s * 12, -4, s * 11, 0);
            cairo_curve_to(k, s * 12, 4, s * 6, 8, 0, 0);
            cairo_close_path(k);
        };
        shape(cr, loop, hex(0xFF5A6A), hex(0xD0202E), hex(0x6A0A14), 1.3, -8, 8);
    }
    circle(cr, 0, 0, 2.6);
    setColour(cr, hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0x6A0A14));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    sweat(cr, 20, 38, p);
}

void ghost(cairo_t* cr, const FacePose& p) {  // 07 ホラーク
    const Rgb body = hex(0xB58CF0), bodyDark = hex(0x7A4AC8), ink = hex(0x34146A);
    // The hem ripples with the bounce, by up to 1.28 pixels at its control points; poseOf gives
    // the losing pose no bounce, so there it keeps still.
    const double wave = p.bounce * 0.8;
    const PathFn sheet = [wave](cairo_t* k) {
        cairo_move_to(k, 16, 84);
        cairo_line_to(k, 16, 44);
        cairo_curve_to(k, 16, 12, 72, 12, 72, 44);
        cairo_line_to(k, 72, 84);
        // Four scallops of 14 pixels lead from x = 72 back to 16, where the outline began. A new
        // count or width has to keep the product at 56.
        for (int i = 0; i < 4; ++i) {
            const double x0 = 72 - i * 14;
            cairo_curve_to(k, x0 - 3, 78 + wave, x0 - 7, 78 - wave, x0 - 7, 84);
            cairo_curve_to(k, x0 - 7, 90 + wave, x0 - 11, 90 - wave, x0 - 14, 84);
        }
        cairo_close_path(k);
    };
    // Without an offset the shadow becomes a glow around the whole figure.
    softShadow(cr, sheet, 0, 0, 4, withAlpha(hex(0xC8A0FF), 0.7));
    shape(cr, sheet, lighter(body, 0.3), bodyDark, ink, 2, 14, 90);
    // Little arms raised in a "boo".
    for (double s : {-1.0, 1.0}) {
        const PathFn arm = [s](cairo_t* k) {
            cairo_move_to(k, 44 + s * 26, 54);
            cairo_curve_to(k, 44 + s * 36, 50, 44 + s * 38, 42, 44 + s * 34, 38);
            cairo_curve_to(k, 44 + s * 32, 44, 44 + s * 30, 48, 44 + s * 26, 62);
            cairo_close_path(k);
        };
        shape(cr, arm, body, bodyDark, ink, 1.6, 38, 62);
    }
    eyes(cr, 44, 44, 22, 7, 9, p, hex(0x2A1050));
    blush(cr, 44, 55, 32, 5, hex(0xFF6AB0), 0.5);
    if (p.losing) {
        mouth(cr, 44, 62, 10, p);
    } else {  // an open "boo" mouth with a little tongue
        cairo_new_path(cr);
        ellipsePath(cr, 44, 61, 6, 5);
        setColour(cr, hex(0x3A0E4A));
        cairo_fill_preserve(cr);
        setColour(cr, ink);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_new_path(cr);
        ellipsePath(cr, 44, 64, 3.5, 2);
        setColour(cr, hex(0xFF6A8A));
        cairo_fill(cr);
    }
    sweat(cr, 64, 28, p);
}

void hamster(cairo_t* cr, const FacePose& p) {  // 08 ハミング, the proud and huggable one
    const Rgb fur = hex(0xF6B874), furDark = hex(0xD88A44), ink = hex(0x5A3214);
    for (double s : {-1.0, 1.0}) {
        const PathFn ear = [s](cairo_t* k) { circle(k, 44 + s * 22, 26, 8); };
        shape(cr, ear, fur, furDark, ink);
        circle(cr, 44 + s * 22, 27, 4.5);
        setColour(cr, hex(0xFFB0B8));
        cairo_fill(cr);
    }
    const PathFn body = [](cairo_t* k) { ellipsePath(k, 44, 54, 34, 30); };
    shape(cr, body, fur, furDark, ink);
    cairo_new_path(cr);
    ellipsePath(cr, 44, 64, 24, 18);
    setColour(cr, hex(0xFFF4E6));
    cairo_fill(cr);
    // Tsundere look: half-lidded eyes glancing aside, a pout and a big blush.
    FacePose q = p;
    // The copy q changes the eyes alone; p still drives the rest. Outside the losing look the
    // glance is fixed to the far side, and max() keeps the lids at least 0.35 closed while letting
    // the stronger values of a blink through.
    q.look = p.losing ? p.look : 1;
    q.blink = std::max(p.blink, p.losing ? 0.0 : 0.35);
    eyes(cr, 44, 48, 26, 6.5, 7.5, q, hex(0x4A2A1A));
    if (!p.losing) {
        for (double s : {-1.0, 1.0}) {  // stern brows
            cairo_new_path(cr);
            // Outer ends at y = 36, inner at 39: lowered towards the nose, the opposite of the
            // worried brows in eye().
            cairo_move_to(cr, 44 + s * 20, 36);
            cairo_line_to(cr, 44 + s * 8, 39);
            setColour(cr, ink);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    blush(cr, 44, 57, 38, 7, hex(0xFF5A7A), 0.7);
    for (double s : {-1.0, 1.0})  // blush hatching
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, 44 + s * 19 - 3 + i * 3, 59);
            cairo_line_to(cr, 44 + s * 19 - 1 + i * 3, 55);
            setColour(cr, withAlpha(hex(0xE0405A), 0.8));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    cairo_new_path(cr);
    ellipsePath(cr, 44, 56, 2.5, 1.8);
    setColour(cr, hex(0xE0607A));
    cairo_fill(cr);
    if (p.losing) {
        mouth(cr, 44, 63, 9, p);
    } else {  // pout
        cairo_new_path(cr);
        cairo_move_to(cr, 40, 64);
        cairo_curve_to(cr, 42, 61, 46, 61, 48, 64);
        setColour(cr, ink);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    // A small "hmph" puff beside the face.
    if (!p.losing) {
        for (int i = 0; i < 3; ++i) {
            circle(cr, 78 - i * 3.5, 60 - i * 4, 2.4 - i * 0.5);
            setColour(cr, withAlpha(hex(0xFFFFFF), 0.9));
            cairo_fill_preserve(cr);
            setColour(cr, withAlpha(ink, 0.5));
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    }
    sweat(cr, 70, 38, p);
}

void mouse(cairo_t* cr, const FacePose& p) {  // 14 けるびの
    const Rgb fur = hex(0xB6B8C8), furDark = hex(0x7E8096), ink = hex(0x2E3044);
    for (double s : {-1.0, 1.0}) {
        const PathFn ear = [s](cairo_t* k) { circle(k, 44 + s * 25, 26, 15); };
        shape(cr, ear, fur, furDark, ink);
        circle(cr, 44 + s * 25, 27, 9.5);
        setRadial(cr, 44 + s * 25, 27, 1, 9.5, hex(0xFFC8D2), hex(0xF090A8));
        cairo_fill(cr);
    }
    const PathFn head = [](cairo_t* k) { ellipsePath(k, 44, 54, 27, 25); };
    shape(cr, head, lighter(fur, 0.2), furDark, ink);
    eyes(cr, 44, 52, 22, 5.5, 6.5, p, hex(0x2A1A3A));
    // Round glasses.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        circle(cr, 44 + s * 11, 52, 9);
        setColour(cr, withAlpha(hex(0xFFFFFF), 0.15));
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x2A2A3A));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 41, 51);
    cairo_curve_to(cr, 42, 49, 46, 49, 47, 51);
    // The bridge uses the colour and width still set from the last lens.
    cairo_stroke(cr);
    cairo_new_path(cr);
    ellipsePath(cr, 44, 63, 3.2, 2.5);
    setColour(cr, hex(0xF06A8A));
    cairo_fill(cr);
    for (double s : {-1.0, 1.0})
        for (int i = 0; i < 2; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, 44 + s * 8, 64 + i * 3);
            cairo_line_to(cr, 44 + s * 24, 62 + i * 6);
            setColour(cr, withAlpha(ink, 0.6));
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
        }
    mouth(cr, 44, 68, 7, p);
    // Tiny crown: the strongest of them all.
    if (!p.losing) {
        cairo_save(cr);
        cairo_translate(cr, 44, 30);
        const PathFn crown = [](cairo_t* k) {
            cairo_move_to(k, -8, 2);
            cairo_line_to(k, -9, -7);
            cairo_line_to(k, -4, -3);
            cairo_line_to(k, 0, -9);
            cairo_line_to(k, 4, -3);
            cairo_line_to(k, 9, -7);
            cairo_line_to(k, 8, 2);
            cairo_close_path(k);
        };
        shape(cr, crown, hex(0xFFEA80), hex(0xE0A020), hex(0x6A4A08), 1.3, -9, 2);
        cairo_restore(cr);
    }
    sweat(cr, 68, 42, p);
}

void witch(cairo_t* cr, const FacePose& p) {  // 15 マイちゃん
    const Rgb skin = hex(0xFFE2CC), skinDark = hex(0xF2C0A0), ink = hex(0x5A2A30);
    const Rgb hair = hex(0xE8804A), hairDark = hex(0xB04A24);
    // Hair behind.
    const PathFn back = [](cairo_t* k) {
        cairo_move_to(k, 18, 50);
        cairo_curve_to(k, 14, 70, 20, 84, 28, 88);
        cairo_line_to(k, 60, 88);
        cairo_curve_to(k, 68, 84, 74, 70, 70, 50);
        cairo_close_path(k);
    };
    shape(cr, back, hair, hairDark, hex(0x5A200C), 1.8, 50, 88);
    const PathFn face = [](cairo_t* k) { ellipsePath(k, 44, 56, 22, 22); };
    shape(cr, face, skin, skinDark, ink, 1.8);
    // Fringe.
    const PathFn fringe = [](cairo_t* k) {
        cairo_move_to(k, 21, 52);
        cairo_curve_to(k, 22, 36, 66, 36, 67, 52);
        cairo_curve_to(k, 62, 46, 58, 44, 54, 46);
        cairo_curve_to(k, 50, 42, 44, 42, 42, 47);
        cairo_curve_to(k, 36, 42, 28, 44, 21, 52);
        cairo_close_path(k);
    };
    // The fringe overlaps the top of the face, and the hat brim drawn later covers the top of the
    // hair, so this order must stay.
    shape(cr, fringe, hair, hairDark, hex(0x5A200C), 1.6, 36, 52);
    eyes(cr, 44, 58, 20, 5.5, 7, p, hex(0x5A3AC8));
    blush(cr, 44, 66, 28, 5);
    mouth(cr, 44, 70, 6, p);
    // Big witch hat with a star.
    cairo_save(cr);
    cairo_translate(cr, 44, 38);
    cairo_rotate(cr, -0.12);
    const PathFn brim = [](cairo_t* k) { ellipsePath(k, 0, 0, 34, 7); };
    shape(cr, brim, hex(0x6A3AB0), hex(0x3A1A70), hex(0x1E0A40), 1.8, -7, 7);
    const PathFn cone = [](cairo_t* k) {
        cairo_move_to(k, -18, -1);
        cairo_curve_to(k, -14, -18, -4, -30, 14, -36);
        cairo_curve_to(k, 8, -26, 14, -12, 18, -1);
        cairo_close_path(k);
    };
    shape(cr, cone, hex(0x8A5AD8), hex(0x4A2290), hex(0x1E0A40), 1.8, -36, 0);
    cairo_rectangle(cr, -17, -6, 35, 4.5);
    setColour(cr, hex(0xFF8AB8));
    cairo_fill(cr);
    starPath(cr, 2, -16, 5.5, 2.4);
    setColour(cr, ui::gold);
    cairo_fill_preserve(cr);
    setColour(cr, ui::goldDark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    sweat(cr, 66, 52, p);
}

// One wind brother: a round sprite with a swirl on the head.
void windBrother(cairo_t* cr, double cx, double cy, double r, Rgb tone, const FacePose& p, double swirlDir) {
    // Sizes follow r, so the two brothers can differ: r = 20 sets the eyes 16 apart. swirlDir is 1
    // or -1 and turns the curl to the right or the left.
    const Rgb ink = darker(tone, 0.65);
    const PathFn swirl = [=](cairo_t* k) {
        cairo_move_to(k, cx - r * 0.3, cy - r * 0.8);
        cairo_curve_to(k, cx - r * 0.2, cy - r * 1.5, cx + swirlDir * r * 0.9, cy - r * 1.5,
                       cx + swirlDir * r * 0.7, cy - r * 1.05);
        cairo_curve_to(k, cx + swirlDir * r * 0.5, cy - r * 0.8, cx + swirlDir * r * 0.2, cy - r * 1.1,
                       cx + swirlDir * r * 0.35, cy - r * 1.2);
    };
    // Two strokes along one curve, 5 wide in ink and 2.6 in the light tone, give an outline of 1.2
    // on each side. The body comes later and hides the root.
    cairo_new_path(cr);
    swirl(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    swirl(cr);
    setColour(cr, lighter(tone, 0.4));
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    const PathFn body = [=](cairo_t* k) { ellipsePath(k, cx, cy, r, r * 0.95); };
    shape(cr, body, lighter(tone, 0.35), darker(tone, 0.15), ink, 2, cy - r, cy + r);
    eyes(cr, cx, cy - r * 0.05, r * 0.8, r * 0.22, r * 0.27, p, darker(tone, 0.7));
    blush(cr, cx, cy + r * 0.3, r * 1.2, r * 0.18);
    mouth(cr, cx, cy + r * 0.38, r * 0.3, p);
}

void windBrothers(cairo_t* cr, const FacePose& p) {  // 13 タツマキ兄弟: light green left, dark green right
    windBrother(cr, 24, 54, 20, hex(0x9AE04A), p, 1);
    FacePose q = p;
    q.bounce = 0;
    cairo_save(cr);
    // drawFace raises the whole cell by the bounce; this pushes the right brother half of it back
    // down, so at 1.6 he rises 0.8 while the other rises 1.6.
    cairo_translate(cr, 0, p.bounce * 0.5);
    windBrother(cr, 64, 52, 21, hex(0x2E8A44), q, -1);
    cairo_restore(cr);
    sweat(cr, 44, 30, p);
}

void drawCharacter(cairo_t* cr, int nn, const FacePose& p) {
    switch (nn) {
        case 1: sheep(cr, p); break;
        case 2: blackCat(cr, p); break;
        case 3: turtle(cr, p); break;
        case 4: tiger(cr, p); break;
        case 5: seahorse(cr, p); break;
        case 6: cockatiel(cr, p); break;
        case 7: ghost(cr, p); break;
        case 8: hamster(cr, p); break;
        case 14: mouse(cr, p); break;
        case 15: witch(cr, p); break;
        // Number 13, and any number without a painter of its own.
        default: windBrothers(cr, p); break;
    }
}

// Pose of cell i (0..19) of the idle or the losing animation.
FacePose poseOf(int i, bool losing) {
    FacePose p;
    // One bounce takes ten cells, so the 20-cell strip holds two and its last cell leads back into
    // the first.
    const double phase = 2 * M_PI * i / 10.0;
    if (!losing) {
        // Runs from 0 at cell 0 to 1.6 at cell 5 and back. The squash is a quarter turn apart:
        // negative, so narrower and taller, on the way up, positive on the way down, and 0 at the
        // top and the bottom.
        p.bounce = 1.6 * (1 - std::cos(phase)) / 2;
        p.squash = -std::sin(phase) * 0.5;
        // The blink falls in the second bounce alone: partly closed, closed, partly closed in
        // cells 12 to 14.
        p.blink = i == 12 || i == 14 ? 0.6 : i == 13 ? 1.0 : 0;
        p.look = 0.3;
    } else {
        p.losing = true;
        // The tremble changes side with each cell, the drop falls twice in 20 cells, and the
        // glance switches side after every five.
        p.shake = (i % 2 ? 1.0 : -1.0) * 0.8;
        p.sweat = (i % 10) / 9.0;
        p.look = (i / 5) % 2 ? -0.9 : 0.9;
        p.blink = i == 17 ? 1.0 : i == 16 || i == 18 ? 0.5 : 0;
    }
    return p;
}

void save(Output& out, const Canvas& cv, int nn, bool losing, int player) {
    // Character 3, losing, player 2 gives CG/Character/D03_Lose2.png. snprintf would cut a name
    // that is too long instead of writing past the buffer; these names need about 30 characters.
    char name[64];
    std::snprintf(name, sizeof name, "CG/Character/D%02d_%s%d.png", nn, losing ? "Lose" : "Normal", player);
    out.save(cv, name);
}

void sheet(Output& out, int nn, bool losing, int player) {
    // Ten columns and two rows: cell 13 goes to x = 264, y = 88.
    Canvas cv(880, 176);
    cairo_t* cr = cv.cr;
    for (int i = 0; i < 20; ++i) {
        FacePose p = poseOf(i, losing);
        if (player == 2 && nn == 13)
            p.look = -p.look;  // the brothers keep their places, only their eyes turn
        cairo_save(cr);
        cairo_rectangle(cr, 88 * (i % 10), 88 * (i / 10), 88, 88);
        // Parts such as the turtle's shell extend past the cell; the clip keeps them out of the
        // neighbouring frames.
        cairo_clip(cr);
        drawFace(cr, 88 * (i % 10), 88 * (i / 10), nn, p);
        cairo_restore(cr);
    }
    if (player == 2 && nn != 13) {  // mirror every cell in place
        // Flipping the sheet as a whole would reverse the order of the cells in a row, so each
        // cell is flipped within itself onto a second canvas.
        Canvas mirrored(880, 176);
        for (int i = 0; i < 20; ++i) {
            const double x = 88 * (i % 10), y = 88 * (i / 10);
            cairo_t* m = mirrored.cr;
            cairo_save(m);
            cairo_rectangle(m, x, y, 88, 88);
            cairo_clip(m);
            // Together with the scale this maps px to 2 * x + 88 - px: for x = 264 the edges 264
            // and 352 trade places. The clip was set before the flip, so it stays in sheet
            // coordinates and stops the rest of the painted sheet from landing in other cells.
            cairo_translate(m, 2 * x + 88, 0);
            cairo_scale(m, -1, 1);
            cairo_set_source_surface(m, cv.surface(), 0, 0);
            cairo_paint(m);
            cairo_restore(m);
        }
        save(out, mirrored, nn, losing, player);
        return;
    }
    save(out, cv, nn, losing, player);
}

// Each character: picture number, name and the colour of its name plate.
struct Character {
    int nn;
    const char* name;
    const char* english;
    // Colour as hex() takes it; namePlate derives the gradient and the outline from it.
    unsigned plate;
};
// Twelve rows: the eleven characters and number 0 for the random choice, which has a plate but no
// sheets. The numbers have gaps, so nn and not the position names the files and picks the painter.
constexpr Character kCharacters[] = {
    {1, "クロティルド", "Clotilde", 0xC9A46A},
    {2, "シャノワール", "Chat Noir", 0x4A3F7A},
    {3, "がめちゅう", "Gamechu", 0x3E9A3A},
    {4, "とら・べる", "Tora-Bell", 0xE07A1A},
    {5, "マーチ", "March", 0xD85A9A},
    {6, "リン", "Rin", 0xD8A018},
    {7, "ホラーク", "Horark", 0x7A4AC8},
    {8, "ハミング", "Humming", 0xD8884A},
    {14, "けるびの", "Kerubino", 0x6A6E8E},
    {15, "マイちゃん", "Mai-chan", 0x8A4AD0},
    {13, "タツマキ兄弟", "Tatsumaki", 0x2E8A44},
    {0, "ランダム", "Random", 0x3A6AD0},
};

// Name plate 88 × 22: a rounded plate in the character's colour with the name in white.
void namePlate(Output& out, const Character& c, bool english) {
    Canvas cv(88, 22);
    cairo_t* cr = cv.cr;
    const Rgb tone = hex(c.plate);
    cairo_new_path(cr);
    roundRect(cr, 0.5, 0.5, 87, 21, 10.5);
    setLinear(cr, 0, 0, 0, 22, lighter(tone, 0.35), darker(tone, 0.25));
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 2, 1.8, 84, 8, 4);
    setColour(cr, withAlpha(kWhite, 0.3));
    cairo_fill(cr);
    TextStyle s;
    s.size = 15;
    s.latin = english;
    const char* name = english ? c.english : c.name;
    const double w = styledWidth(cr, name, s);
    // Fits the name into 78 of the 88 pixels: a width of 100 gives size 11.7. The baseline below
    // follows the size, 16.4 for size 15 and about 15.2 for 11.7, so the text stays centred on y =
    // 11.
    if (w > 78) s.size = 15 * 78 / w;
    s.top = kWhite;
    s.bottom = hex(0xFFF2C8);
    s.outline = darker(tone, 0.65);
    s.outlineWidth = 1.5;
    drawTextCentred(cr, name, 44, 11 + s.size * 0.36, s);
    char path[64];
    std::snprintf(path, sizeof path, "CG/Character/CharaName%02d_S.png", c.nn);
    out.save(cv, inLanguage(path, english));
}

// The random entry's portrait: the five block colours around a big question mark.
void randomPortrait(Output& out) {
    Canvas cv(88, 88);
    cairo_t* cr = cv.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    roundRect(cr, 4, 4, 80, 80, 14);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 44, 44);
        // Wedges of 72 degrees, starting at the top. Radius 70 exceeds the 57 pixels from the
        // centre to a corner of the square, so they fill it, and the clip trims them to the
        // rounded shape. The table index starts at 0 here, not at 1 as colour numbers do.
        cairo_arc(cr, 44, 44, 70, -M_PI / 2 + i * 2 * M_PI / 5, -M_PI / 2 + (i + 1) * 2 * M_PI / 5);
        cairo_close_path(cr);
        setColour(cr, kBlockColours[i].base);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 44, 44, 30, 0, 2 * M_PI);
    setRadial(cr, 44, 40, 4, 30, hex(0xFFFFFF), hex(0xDDE6F8));
    cairo_fill(cr);
    cairo_restore(cr);
    // Drawn after the restore, or the clip would cut away the outer half of the border.
    cairo_new_path(cr);
    roundRect(cr, 4, 4, 80, 80, 14);
    setColour(cr, ui::ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    TextStyle s;
    s.size = 46;
    s.top = hex(0xFFD24A);
    s.bottom = hex(0xF07A1A);
    s.outline = hex(0x5A2A00);
    s.outlineWidth = 2.5;
    drawTextCentred(cr, "?", 44, 61, s);
    out.save(cv, "CG/Character/D00_Rand.png");
}

}  // namespace

void forgeCharacters(Output& out) {
    for (const Character& c : kCharacters) {
        // Number 0 has no painter of its own; without this test drawCharacter would fall back to
        // the wind brothers and they would be saved as D00.
        if (c.nn != 0)
            for (int player = 1; player <= 2; ++player) {
                sheet(out, c.nn, false, player);
                sheet(out, c.nn, true, player);
            }
        for (bool english : {false, true}) namePlate(out, c, english);
    }
    // 44 sheets, 24 plates and this portrait come to 69 pictures.
    randomPortrait(out);
}

void drawFace(cairo_t* cr, double x, double y, int nn, const FacePose& pose) {
    cairo_save(cr);
    // y grows downwards, so a positive bounce is subtracted to lift the face.
    cairo_translate(cr, x + pose.shake, y - pose.bounce);
    // Stretches about the bottom centre (44, 88), so the base stands still while the top moves: a
    // squash of 0.5 gives 1.0125 wide and 0.9875 tall and lowers the top by 1.1 pixels.
    cairo_translate(cr, 44, 88);
    cairo_scale(cr, 1 + 0.025 * pose.squash, 1 - 0.025 * pose.squash);
    cairo_translate(cr, -44, -88);
    // Some strokes set round caps and leave them; this gives a face the same start whatever was
    // drawn before it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    drawCharacter(cr, nn, pose);
    cairo_restore(cr);
}

}  // namespace forge::pic
