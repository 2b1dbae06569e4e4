// The play interface: field background and frame, NEXT, score and face panels, HP bars, attack
// counters, digits, chain text, erase bursts, banners, watch and the character-select cursors.
#include <cmath>
#include <string>

#include "pictures/output.h"
#include "pictures/palette.h"

namespace forge::pic {
namespace {

// Draws the play screen's interface pictures with Cairo and saves them as PNG files under one
// folder. forgeInterface is the entry point: it runs the painters one after another, and each
// creates its own Canvas for a picture, layers shapes from back to front and hands the result to
// Output. The painters share no drawing state, only the field constants and the panel, well and
// label helpers, so one can change without disturbing another. Coordinates inside a picture are
// relative to its own top-left corner, and many of them are tied to the sizes of the digits,
// blocks and faces that land on top.
const std::string kDir = "CG/InterFace/";

// Field geometry inside FieldBack / FieldFrame (the pictures sit at (15, 35) on the screen).
constexpr double kFieldW = 192, kFieldH = 445;
// The width is exactly 7 columns of 26 (182), so the grid spans x 5 to 187 and leaves 5 pixels on
// either side of the 192-pixel picture. The column loops below repeat 7 and 26 as literals, so a
// new grid size has to be changed there too.
constexpr double kGridX = 5, kGridY = 76, kGridW = 182, kGridBottom = 440;  // 7 × 26 columns, rows from y 111
// Picture y plus 35 gives screen y: 40 becomes 75 here, as 76 becomes 111 for the grid.
constexpr double kLaunchY = 40;                                             // launcher row at y 75

// A raised panel: soft shadow, gradient body, light rim and a dark outline.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb top, Rgb bottom) {
    // Callers pass x and y ending in .5 so that the 1-pixel outline, which straddles the path,
    // covers whole pixels: a left edge at 0.5 is stroked from 0 to 1.
    const PathFn body = [=](cairo_t* k) { roundRect(k, x, y, w, h, r); };
    cairo_new_path(cr);
    body(cr);
    setLinear(cr, 0, y, 0, y + h, top, bottom);
    // Keeps the path alive so that the outline below follows exactly the same shape; a plain fill
    // would clear it and leave nothing to stroke.
    cairo_fill_preserve(cr);
    setColour(cr, ui::ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // The rim sits 1.5 pixels inside the body, so its corner radius shrinks by the same amount to
    // stay parallel. The clamp stops a radius under 1.5 from turning negative.
    roundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1.5));
    setLinear(cr, 0, y, 0, y + h, withAlpha(hex(0xFFFFFF), 0.45), withAlpha(hex(0xFFFFFF), 0.05));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A sunken dark well (digit windows, slots).
void well(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_path(cr);
    roundRect(cr, x, y, w, h, r);
    // Darkest at the top and lighter below, the reverse of a raised panel's light rim, which is
    // what makes the shape read as sunken.
    setLinear(cr, 0, y, 0, y + h, darker(ui::night, 0.45), ui::night);
    cairo_fill_preserve(cr);
    setColour(cr, withAlpha(hex(0x000000), 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // The highlight starts and ends one radius in from the sides, so it stays on the straight part
    // of the bottom edge and doesn't run past the rounded corners. It reuses the line width of 1
    // set for the outline.
    cairo_move_to(cr, x + r, y + h - 0.5);
    cairo_line_to(cr, x + w - r, y + h - 0.5);
    setColour(cr, withAlpha(ui::frameLight, 0.35));
    cairo_stroke(cr);
}

// A small label in the gothic face with a dark outline.
void label(cairo_t* cr, const std::string& text, double cx, double baseline, double size, Rgb top,
           Rgb bottom) {
    TextStyle s;
    s.size = size;
    s.top = top;
    s.bottom = bottom;
    s.outline = ui::ink;
    s.outlineWidth = 1.4;
    s.spacing = 0.5;
    // The x given is the centre of the word, not its left end, so a longer text grows equally to
    // both sides and the caller has to leave room for that.
    drawTextCentred(cr, text, cx, baseline, s);
}

void fieldBack(Output& out) {
    Canvas cv(kFieldW, kFieldH);
    cairo_t* cr = cv.cr;
    cairo_new_path(cr);
    roundRect(cr, 0, 0, kFieldW, kFieldH, 8);
    setLinear(cr, 0, 0, 0, kFieldH, hex(0x232C57), hex(0x121733));
    cairo_fill(cr);
    // Counter strip along the top.
    cairo_new_path(cr);
    roundRect(cr, 5, 6, 182, 25, 5);
    setColour(cr, withAlpha(hex(0x000000), 0.35));
    cairo_fill(cr);
    // Launcher lane with a rail and a notch per column.
    cairo_new_path(cr);
    // The lane covers y 37 to 69. The rail takes its last two pixels and the notches start two
    // pixels higher, at 65, so they stand up from the rail.
    roundRect(cr, kGridX, kLaunchY - 3, kGridW, 32, 6);
    setLinear(cr, 0, kLaunchY - 3, 0, kLaunchY + 29, hex(0x2E3A72), hex(0x1D2550));
    cairo_fill(cr);
    cairo_rectangle(cr, kGridX + 2, kLaunchY + 27, kGridW - 4, 2);
    setColour(cr, withAlpha(ui::frameLight, 0.35));
    cairo_fill(cr);
    // Eight notches for seven columns, because they mark the column boundaries from x 5 to x 187.
    // The half-pixel shift centres each 1-pixel bar on its boundary.
    for (int col = 0; col <= 7; ++col) {
        cairo_rectangle(cr, kGridX + 26 * col - 0.5, kLaunchY + 25, 1, 4);
        setColour(cr, withAlpha(ui::frameLight, 0.45));
        cairo_fill(cr);
    }
    // The grid: faint alternating column stripes and a glow from below.
    for (int col = 0; col < 7; ++col) {
        // The extra 5 pixels take the stripe from the grid's end at 440 down to the picture's edge
        // at 445, so no strip of plain background is left behind the lower bar of the frame.
        cairo_rectangle(cr, kGridX + 26 * col, kGridY, 26, kGridBottom - kGridY + 5);
        setLinear(cr, 0, kGridY, 0, kGridBottom, col % 2 ? hex(0x1B2247) : hex(0x161C3D),
                  col % 2 ? hex(0x232C5A) : hex(0x1D2550));
        cairo_fill(cr);
    }
    // One rectangle over the whole grid is enough for the glow: its gradient is fully transparent
    // at y 280 and only gains strength over the last 160 pixels. It has to follow the opaque
    // stripes, which would otherwise hide it.
    cairo_rectangle(cr, kGridX, kGridY, kGridW, kGridBottom - kGridY + 5);
    setLinear(cr, 0, kGridBottom - 160, 0, kGridBottom, withAlpha(ui::frame, 0), withAlpha(ui::frame, 0.22));
    cairo_fill(cr);
    // Only the six inner boundaries get a line; the outer two coincide with the edges of the
    // frame's opening.
    for (int col = 1; col < 7; ++col) {
        cairo_rectangle(cr, kGridX + 26 * col - 0.5, kGridY, 1, kGridBottom - kGridY + 5);
        setColour(cr, withAlpha(hex(0x000000), 0.18));
        cairo_fill(cr);
    }
    out.save(cv, kDir + "FieldBack.png");
}

void fieldFrame(Output& out) {
    Canvas cv(kFieldW, kFieldH);
    cairo_t* cr = cv.cr;
    // Two closed outlines in one path: the outer rounded border and the opening, x 5 to 187 and y
    // 5 to 440. The opening has rounded corners at the top and square ones at the bottom, where
    // the grid ends.
    const PathFn ring = [](cairo_t* k) {
        roundRect(k, 0.5, 0.5, kFieldW - 1, kFieldH - 1, 8);
        cairo_new_sub_path(k);
        cairo_move_to(k, kGridX, 8);
        cairo_arc(k, kGridX + 3, 8, 3, M_PI, 1.5 * M_PI);
        cairo_line_to(k, kGridX + kGridW - 3, 5);
        cairo_arc(k, kGridX + kGridW - 3, 8, 3, 1.5 * M_PI, 2 * M_PI);
        cairo_line_to(k, kGridX + kGridW, kGridBottom);
        cairo_line_to(k, kGridX, kGridBottom);
        cairo_close_path(k);
    };
    // With the even-odd rule the area inside both outlines counts as outside, so the opening stays
    // transparent whichever way the outlines run. Under the winding rule the hole would depend on
    // their directions.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    ring(cr);
    setLinear(cr, 0, 0, kFieldW, 0, ui::frame, ui::frameDark);
    cairo_fill(cr);
    // Light outer rim on the top-left, dark inner rim on the opening.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    roundRect(cr, 1.5, 1.5, kFieldW - 3, kFieldH - 3, 7);
    setLinear(cr, 0, 0, kFieldW, kFieldH, withAlpha(ui::frameLight, 0.9), withAlpha(ui::frameLight, 0.15));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Placed half a pixel outside the opening so that the stroke lies wholly on the frame: the
    // left side covers x 4 to 5 and the bottom y 440 to 441, and the opening keeps its full size.
    cairo_rectangle(cr, kGridX - 0.5, 4.5, kGridW + 1, kGridBottom - 4);
    setColour(cr, withAlpha(ui::ink, 0.9));
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 0.5, 0.5, kFieldW - 1, kFieldH - 1, 8);
    setColour(cr, ui::ink);
    cairo_stroke(cr);
    // Gold markers at the height of row 0: the stack must not reach them.
    for (int side = 0; side < 2; ++side) {
        // dir mirrors the triangle. The left marker runs from x 0.5 to a tip at 6 and the right
        // one from 191.5 to 186, so both tips reach one pixel into the opening.
        const double x = side == 0 ? 0.5 : kFieldW - 0.5, dir = side == 0 ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, x, kGridY - 5);
        cairo_line_to(cr, x + dir * 5.5, kGridY);
        cairo_line_to(cr, x, kGridY + 5);
        cairo_close_path(cr);
        setColour(cr, ui::gold);
        cairo_fill_preserve(cr);
        setColour(cr, ui::goldDark);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // A faint dashed line where row 0 begins.
    const double dash[] = {4, 4};
    // Four pixels on, four off. The dash pattern stays in the context until it is replaced, so the
    // call with zero entries after the stroke returns to solid lines.
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, kGridX, kGridY - 1.5);
    cairo_line_to(cr, kGridX + kGridW, kGridY - 1.5);
    setColour(cr, withAlpha(ui::gold, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    out.save(cv, kDir + "FieldFrame.png");
}

// NEXT panel at (215, 35): slots for the three queued blocks at relative y 20, 70, 120.
void nextPanel(Output& out) {
    {
        Canvas cv(66, 166);
        cairo_t* cr = cv.cr;
        panel(cr, 0.5, 0.5, 65, 165, 8, ui::panel, darker(ui::panel, 0.3));
        // Each well is 34 pixels square, which gives a 26-pixel block a margin of 4 all round: the
        // block at y 20 sits in the well from 16 to 50. The step of 50 matches the spacing of the
        // queued blocks, and x 16 centres the well in the 66-pixel width.
        for (int i = 0; i < 3; ++i) well(cr, 16, 16 + 50.0 * i, 34, 34, 6);
        out.save(cv, kDir + "NextBack.png");
    }
    {
        Canvas cv(66, 166);
        cairo_t* cr = cv.cr;
        // As in the field frame, even-odd turns the two nested rounded rectangles into a 3-pixel
        // band with a transparent middle, through which the wells of the back picture show.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        roundRect(cr, 0.5, 0.5, 65, 165, 8);
        roundRect(cr, 3.5, 3.5, 59, 159, 6);
        setLinear(cr, 0, 0, 66, 0, ui::frame, ui::frameDark);
        cairo_fill_preserve(cr);
        setColour(cr, ui::ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        label(cr, "NEXT", 33, 13.5, 11, ui::cream, ui::gold);
        // A small arrow marks the block that comes next.
        cairo_new_path(cr);
        // The tip is at y 33, the middle of the first well (16 + 17), and stops 4 pixels short of
        // its left edge.
        cairo_move_to(cr, 6, 29);
        cairo_line_to(cr, 12, 33);
        cairo_line_to(cr, 6, 37);
        cairo_close_path(cr);
        setColour(cr, ui::gold);
        cairo_fill(cr);
        out.save(cv, kDir + "NextFrame.png");
    }
}

// Score board at (15, 0): eight digits from x 29 to 157 at y 6, a label on the right.
void scoreBoard(Output& out) {
    Canvas cv(192, 35);
    cairo_t* cr = cv.cr;
    panel(cr, 0.5, 0.5, 191, 33, 9, ui::panel, darker(ui::panel, 0.35));
    // Eight 16-pixel digits take 128 pixels. Less the board's own x of 15, they run from 14 to
    // 142, inside the well's 11 to 146; their 22-pixel height, from y 6 to 28, fits between 3.5
    // and 30.5.
    well(cr, 11, 3.5, 135, 27, 5);
    label(cr, "SCORE", 168, 22, 11, ui::cream, ui::gold);
    out.save(cv, kDir + "ScoreBoard.png");
}

// Face panel at (215, 205): the 88 × 88 face at (5, 5) and the name at (5, 93).
void facePanel(Output& out) {
    {
        Canvas cv(98, 124);
        cairo_t* cr = cv.cr;
        panel(cr, 0.5, 0.5, 97, 123, 8, ui::panel, darker(ui::panel, 0.3));
        cairo_new_path(cr);
        cairo_rectangle(cr, 5, 5, 88, 88);
        // The light centre is above the middle of the square, at y 40 rather than 49, so the
        // backdrop is brightest behind the upper part of the face.
        setRadial(cr, 49, 40, 6, 64, hex(0xFFFBEA), hex(0xBFD8F5));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, 5, 93, 88, 24);
        setColour(cr, darker(ui::night, 0.3));
        cairo_fill(cr);
        out.save(cv, kDir + "FaceBack.png");
    }
    {
        Canvas cv(98, 124);
        cairo_t* cr = cv.cr;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        roundRect(cr, 0.5, 0.5, 97, 123, 8);
        // The opening is 112 high, the 88 of the face plus the 24 of the name strip, so one frame
        // surrounds both areas painted in the back picture. If either height changes, this one
        // must follow.
        cairo_rectangle(cr, 5, 5, 88, 112);
        setLinear(cr, 0, 0, 98, 124, ui::frame, ui::frameDark);
        cairo_fill_preserve(cr);
        setColour(cr, ui::ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        roundRect(cr, 1.5, 1.5, 95, 121, 7);
        setColour(cr, withAlpha(ui::frameLight, 0.6));
        cairo_stroke(cr);
        for (double x : {2.5, 95.5})
            for (double y : {2.5, 121.5}) {
                cairo_new_path(cr);
                cairo_arc(cr, x, y, 1.2, 0, 2 * M_PI);
                setColour(cr, ui::gold);
                cairo_fill(cr);
            }
        out.save(cv, kDir + "FaceFrame.png");
    }
}

// HP bar at (215, 333): "HP" on the left, three digits ending at x 305 (relative 42..90, y 11).
void hpBar(Output& out, const std::string& name, Rgb tone) {
    Canvas cv(98, 36);
    cairo_t* cr = cv.cr;
    // All shades come from the single tone, so the bars differ only in colour and their layout
    // stays identical. That lets one bar replace another without moving the digits.
    panel(cr, 0.5, 0.5, 97, 35, 9, lighter(tone, 0.25), darker(tone, 0.45));
    cairo_new_path(cr);
    roundRect(cr, 3, 2.5, 92, 12, 6);
    setLinear(cr, 0, 2.5, 0, 14.5, withAlpha(hex(0xFFFFFF), 0.45), withAlpha(hex(0xFFFFFF), 0));
    cairo_fill(cr);
    // Three 16-pixel digits fill x 42 to 90 and y 11 to 33, which leaves at least 2.5 pixels of
    // well on every side.
    well(cr, 39.5, 8.5, 55, 27, 5);
    TextStyle s;
    s.size = 17;
    s.top = hex(0xFFFFFF);
    s.bottom = lighter(tone, 0.6);
    s.outline = darker(tone, 0.6);
    s.outlineWidth = 1.6;
    s.spacing = -0.5;
    drawTextCentred(cr, "HP", 21, 25, s);
    out.save(cv, kDir + name);
}

// Attack counters at y 44: a pebble for single units, tiles for rows and badges for 5..50 rows.
void counters(Output& out) {
    {
        // Half the width of the 18-pixel tiles, at the same height, so two pebbles take the room
        // of one tile.
        Canvas cv(9, 18);
        cairo_t* cr = cv.cr;
        const PathFn dot = [](cairo_t* k) { cairo_arc(k, 4.5, 10, 3.4, 0, 2 * M_PI); };
        softShadow(cr, dot, 0, 0.8, 0.8, withAlpha(hex(0x000000), 0.6));
        cairo_new_path(cr);
        dot(cr);
        // The gradient's centre lies up and to the left of the dot's own centre at (4.5, 10),
        // which puts the bright spot off-centre and makes the disc look round.
        setRadial(cr, 3.6, 8.8, 0.3, 4, hex(0xFFE3B0), hex(0xF08A24));
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x7A3A0A));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        out.save(cv, kDir + "Counter_S.png");
    }
    struct Badge {
        const char* name;
        const char* text;
        Rgb top, bottom, ink;
    };
    // An empty text gives a plain tile without a number. The last colour serves both as the tile's
    // border and as the outline of its digits.
    const Badge badges[] = {
        {"Counter_M.png", "", hex(0xFFB65C), hex(0xE0701A), hex(0x6A2A00)},
        {"Counter_L5.png", "5", hex(0xFF7A6E), hex(0xC8202A), hex(0x5A0008)},
        {"Counter_L10.png", "10", hex(0xD08CFF), hex(0x7A2CC8), hex(0x2E0858)},
        {"Counter_L20.png", "20", hex(0x6F7BA8), hex(0x262E55), hex(0x0A0E22)},
        {"Counter_L50.png", "50", hex(0x59606E), hex(0x12141A), hex(0x000000)},
    };
    for (const Badge& b : badges) {
        Canvas cv(18, 18);
        cairo_t* cr = cv.cr;
        const PathFn body = [](cairo_t* k) { roundRect(k, 1.5, 1.5, 15, 15, 4); };
        softShadow(cr, body, 0, 0.8, 0.8, withAlpha(hex(0x000000), 0.6));
        cairo_new_path(cr);
        body(cr);
        setLinear(cr, 0, 1, 0, 17, b.top, b.bottom);
        cairo_fill_preserve(cr);
        setColour(cr, b.ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_new_path(cr);
        roundRect(cr, 3, 2.5, 12, 5, 2.5);
        setColour(cr, withAlpha(hex(0xFFFFFF), 0.35));
        cairo_fill(cr);
        // Two-character texts drop from size 12 to 10.5 and are set one pixel tighter to fit the
        // 15-pixel tile. The gold lettering is chosen by comparing the file name, so renaming the
        // 50 badge in the table alone would turn its digits white.
        if (*b.text) {
            TextStyle s;
            s.size = std::string(b.text).size() > 1 ? 10.5 : 12;
            s.top = std::string(b.name) == "Counter_L50.png" ? ui::gold : hex(0xFFFFFF);
            s.bottom = std::string(b.name) == "Counter_L50.png" ? ui::goldDark : hex(0xFFFFFF);
            s.outline = b.ink;
            s.outlineWidth = 1.2;
            s.spacing = -1;
            drawTextCentred(cr, b.text, 9, 13.3, s);
        }
        out.save(cv, kDir + b.name);
    }
}

// A row of ten digit cells 0..9 in one colour, bold with a dark outline.
void digitStrip(Output& out, const std::string& name, int cellW, int cellH, double size, Rgb top, Rgb bottom,
                Rgb rim) {
    Canvas cv(cellW * 10, cellH);
    cairo_t* cr = cv.cr;
    // The font has to be set before the loop, because the extents of each digit are measured with
    // it.
    useFont(cr, size);
    for (int d = 0; d < 10; ++d) {
        const std::string text(1, static_cast<char>('0' + d));
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        // Centres the visible ink, not the advance width. In a 10-pixel cell, a digit 6 wide with
        // a bearing of 1 is placed at 10d + 2 - 1, so its ink starts 2 pixels into the cell and
        // ends 2 before the next.
        const double x = cellW * d + (cellW - e.width) / 2 - e.x_bearing;
        // The y bearing is negative for ink above the baseline. With a cell height of 22, a height
        // of 16 and a bearing of -16, the baseline falls at 3 + 16 = 19 and the ink spans 3 to 19.
        const double baseline = (cellH - e.height) / 2 - e.y_bearing;
        const PathFn path = [&](cairo_t* k) {
            useFont(k, size);
            cairo_move_to(k, x, baseline);
            cairo_text_path(k, text.c_str());
        };
        // A clip can only be narrowed, not widened, so each digit saves the state first and
        // restores it last; without that, the second cell would be cut away by the first one's
        // clip. The clip also keeps a wide rim from spilling into the neighbouring digit.
        cairo_save(cr);
        cairo_rectangle(cr, cellW * d, 0, cellW, cellH);
        cairo_clip(cr);
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setColour(cr, rim);
        // Drawn first and half hidden by the face. At size 22 the stroke is 4.4 wide and reaches
        // 2.2 pixels outside the glyph; the thin coloured stroke then covers 0.66 of that, leaving
        // a rim of about 1.5.
        cairo_set_line_width(cr, size * 0.2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        path(cr);
        setLinear(cr, 0, baseline - e.height, 0, baseline, top, bottom);
        cairo_set_line_width(cr, size * 0.06);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_new_path(cr);
        // Narrows the clip to the top 45 percent of the ink for the gloss. With the baseline at 19
        // and a height of 16, it ends at 19 - 8.8 = 10.2.
        cairo_rectangle(cr, cellW * d, 0, cellW, baseline - e.height * 0.55);
        cairo_clip(cr);
        path(cr);
        setColour(cr, withAlpha(hex(0xFFFFFF), 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    out.save(cv, kDir + name);
}

void digits(Output& out) {
    // The five large strips share cell size and type size and differ only in colour, so a caller
    // can switch colour without changing how it cuts out a digit.
    digitStrip(out, "Num_R.png", 16, 22, 22, hex(0xFFD2CF), hex(0xF0323C), hex(0x3A0610));
    digitStrip(out, "Num_G.png", 16, 22, 22, hex(0xE0FFD0), hex(0x38C34E), hex(0x06300F));
    digitStrip(out, "Num_B.png", 16, 22, 22, hex(0xE2F6FF), hex(0x3C9BFF), hex(0x081A44));
    digitStrip(out, "Num_Y.png", 16, 22, 22, hex(0xFFFBD8), hex(0xFFB000), hex(0x3E2400));
    digitStrip(out, "Num_W.png", 16, 22, 22, hex(0xFFFFFF), hex(0xC9D2E6), hex(0x141A33));
    digitStrip(out, "MiniNum.png", 10, 14, 14, hex(0xFFFFFF), hex(0xFFE27A), hex(0x3A1A00));
    // The colon of the watch, in the blue of its digits.
    Canvas cv(10, 22);
    // The colon is as tall as a large digit but only 10 wide. Its dots are centred on x 5 and 8
    // pixels apart.
    cairo_t* cr = cv.cr;
    for (double y : {7.5, 15.5}) {
        cairo_new_path(cr);
        roundRect(cr, 2.2, y - 2.8, 5.6, 5.6, 1.6);
        setLinear(cr, 0, y - 3, 0, y + 3, hex(0xE2F6FF), hex(0x3C9BFF));
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x081A44));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    out.save(cv, kDir + "Colon.png");
}

// "連鎖" (or "CHAIN") beside the chain count and the "+" before the step points.
void chainText(Output& out) {
    // Each pass starts on a fresh canvas of the same size, so the two language versions are
    // interchangeable in the layout.
    for (bool english : {false, true}) {
        Canvas cv(44, 22);
        TextStyle s;
        s.size = english ? 12 : 19;
        s.latin = english;
        s.top = hex(0xFFFFFF);
        s.bottom = hex(0xFFE066);
        s.outline = hex(0x5A0A14);
        s.outlineWidth = 1.6;
        s.spacing = 0;
        const char* word = english ? "CHAIN" : "連鎖";
        // Shrinks the Latin word until it fits 42 of the 44 pixels. As spacing is 0, the width
        // follows the size roughly in proportion: a word measuring 48 at size 12 would be set at
        // 12 × 42 / 48 = 10.5.
        if (english && styledWidth(cv.cr, word, s) > 42) s.size = 12 * 42 / styledWidth(cv.cr, word, s);
        drawTextCentred(cv.cr, word, 22, english ? 16 : 18, s);
        out.save(cv, inLanguage(kDir + "Rensa.png", english));
    }
    {
        Canvas cv(8, 14);
        cairo_t* cr = cv.cr;
        // The two bars overlap in the middle. Stroking first also draws their edges inside the
        // crossing, and the fill afterwards covers these, so only the outer pixel of the 2-pixel
        // stroke remains as a rim.
        const PathFn plus = [](cairo_t* k) {
            cairo_rectangle(k, 3, 3.5, 2, 7);
            cairo_rectangle(k, 0.8, 6, 6.4, 2);
        };
        cairo_new_path(cr);
        plus(cr);
        setColour(cr, hex(0x3A1A00));
        cairo_set_line_width(cr, 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_new_path(cr);
        plus(cr);
        setColour(cr, hex(0xFFF0A0));
        cairo_fill(cr);
        out.save(cv, kDir + "Plus.png");
    }
}

// Erase burst: eight 80 × 80 cells in time order, a flash that grows into a ring of sparks and fades.
void effect(Output& out, const BlockColour& c) {
    Canvas cv(640, 80);
    cairo_t* cr = cv.cr;
    for (int k = 0; k < 8; ++k) {
        // t runs from 0 in the first cell to 1 in the last, so fade reaches 0 there and the eighth
        // cell comes out fully transparent: the burst ends on an empty picture.
        const double t = k / 7.0, fade = 1 - t;
        const double cx = 80 * k + 40, cy = 40;
        cairo_save(cr);
        // Confines the drawing to its own cell so that nothing bleeds into the next frame. The
        // radii are chosen to stay below the half cell of 40: glow and ring end at 36.
        cairo_rectangle(cr, 80 * k, 0, 80, 80);
        cairo_clip(cr);
        // Glow.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 14 + 22 * t, 0, 2 * M_PI);
        setRadial(cr, cx, cy, 0, 14 + 22 * t, withAlpha(lighter(c.light, 0.5), 0.85 * fade),
                  withAlpha(c.base, 0));
        cairo_fill(cr);
        // Expanding ring.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 10 + 26 * t, 0, 2 * M_PI);
        setColour(cr, withAlpha(lighter(c.light, 0.3), 0.9 * fade));
        cairo_set_line_width(cr, 4.5 * fade + 0.5);
        cairo_stroke(cr);
        // Sparks flying out, alternating big stars and small diamonds.
        for (int i = 0; i < 8; ++i) {
            // Eight directions 45 degrees apart, the odd ones turned a further 0.25 radians to
            // break the symmetry. The t term rotates the whole set by half a radian over the
            // burst.
            const double a = i * M_PI / 4 + (i % 2) * 0.25 + t * 0.5;
            // The square root makes the sparks shoot out and then slow down: after one seventh of
            // the time they have covered about 38 percent of the way, from 8 to roughly 18.6.
            const double d = 8 + 28 * std::sqrt(t);
            const double size = (i % 2 ? 3.0 : 5.5) * (1 - 0.6 * t);
            starPath(cr, cx + d * std::cos(a), cy + d * std::sin(a), size, size * 0.4, 4, a);
            setColour(cr, withAlpha(i % 2 ? c.light : hex(0xFFFFFF), fade));
            cairo_fill(cr);
        }
        // Bright core that shrinks away.
        if (k < 4) {
            // The scale 1 - 1.5t would turn negative beyond t = 2/3, and the limit to the first
            // four cells keeps it well above that: at k = 3 it is about 0.36, giving an outer
            // radius near 5.7.
            starPath(cr, cx, cy, 16 * (1 - t * 1.5), 5 * (1 - t * 1.5), 4, k * 0.2);
            setColour(cr, withAlpha(hex(0xFFFFFF), 0.95 - t));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    out.save(cv, kDir + "Effect2_" + c.letter + ".png");
}

// A banner over the field: a ribbon plate with a big outlined word.
void banner(Output& out, const std::string& name, const std::string& word, Rgb top, Rgb bottom, Rgb ink,
            double size) {
    // As wide as the seven grid columns together (182). The plate leaves 12 pixels free above and
    // below, which gives its offset shadow room.
    Canvas cv(182, 72);
    cairo_t* cr = cv.cr;
    const PathFn plate = [](cairo_t* k) { roundRect(k, 4, 12, 174, 48, 12); };
    softShadow(cr, plate, 0, 3, 3, withAlpha(hex(0x000000), 0.6));
    cairo_new_path(cr);
    plate(cr);
    setLinear3(cr, 0, 12, 0, 60, lighter(top, 0.2), top, bottom);
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 7, 15, 168, 42, 9.5);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.75));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, 9, 17, 164, 16, 8);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.25));
    cairo_fill(cr);
    TextStyle s;
    s.size = size;
    s.top = hex(0xFFFFFF);
    s.bottom = lighter(top, 0.55);
    s.outline = ink;
    s.outlineWidth = 2.4;
    s.shadow = withAlpha(hex(0x000000), 0.45);
    s.shadowOffset = 1.5;
    s.shadowBlur = 1.5;
    s.spacing = 1;
    // 36 is the middle of the plate, and the baseline drops below it in proportion to the type
    // size so that capitals of different sizes look vertically centred: size 28 gives about 46,
    // size 36 about 49. The word isn't measured or shrunk here, so a longer one needs a smaller
    // size from the caller.
    drawTextCentred(cr, word, 91, 36 + size * 0.36, s);
    out.save(cv, kDir + name);
}

// Watch board at (260, 0): seven places (digits and colons) from x 273 to 373 at y 6.
void watchBoard(Output& out) {
    Canvas cv(122, 34);
    cairo_t* cr = cv.cr;
    panel(cr, 0.5, 0.5, 121, 32, 9, ui::panel, darker(ui::panel, 0.35));
    // The 100 pixels of digits and colons match five 16-pixel digits plus two 10-pixel colons.
    // Relative to the board they run from 13 to 113, inside the well's 9 to 115.
    well(cr, 9, 3.5, 106, 26, 5);
    out.save(cv, kDir + "WatchBoard.png");
}

// Character-select cursor: a glowing frame 4 pixels around an 88 × 88 face, with a player tag.
void cursor(Output& out, const std::string& name, const std::string& tag, Rgb tone, bool tagRight) {
    Canvas cv(96, 96);
    cairo_t* cr = cv.cr;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const PathFn ring = [](cairo_t* k) {
        roundRect(k, 0.5, 0.5, 95, 95, 8);
        roundRect(k, 4.5, 4.5, 87, 87, 3);
    };
    cairo_new_path(cr);
    ring(cr);
    setLinear(cr, 0, 0, 0, 96, lighter(tone, 0.45), darker(tone, 0.2));
    cairo_fill_preserve(cr);
    setColour(cr, darker(tone, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    roundRect(cr, 2, 2, 92, 92, 6.5);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The tag sits at the left or right end of the top edge. The two positions, 0 to 36 and 60 to
    // 96, don't overlap, so both tags stay readable when the cursors share a face.
    const double tx = tagRight ? 60 : 0;
    const PathFn pill = [=](cairo_t* k) { roundRect(k, tx + 0.5, 0.5, 35, 17, 8); };
    cairo_new_path(cr);
    // Comes after the ring so that the tag covers the frame's corner.
    pill(cr);
    setLinear(cr, 0, 0, 0, 18, lighter(tone, 0.3), darker(tone, 0.3));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    TextStyle s;
    s.size = 13;
    s.outline = darker(tone, 0.65);
    s.outlineWidth = 1.3;
    drawTextCentred(cr, tag, tx + 18, 13.5, s);
    out.save(cv, kDir + name);
}

}  // namespace

// Colours, words and type sizes are chosen here, while the painters hold the geometry. The erase
// bursts follow the palette's table, so a colour added there gets its own strip, named by its
// letter.
void forgeInterface(Output& out) {
    fieldBack(out);
    fieldFrame(out);
    nextPanel(out);
    scoreBoard(out);
    facePanel(out);
    hpBar(out, "HP_G.png", hex(0x35B24A));
    hpBar(out, "HP_Y.png", hex(0xE8A615));
    hpBar(out, "HP_R.png", hex(0xD8323C));
    counters(out);
    digits(out);
    chainText(out);
    for (const BlockColour& c : kBlockColours) effect(out, c);
    banner(out, "Text_TimeUp.png", "TIME UP!", hex(0xFF9A2E), hex(0xC85A06), hex(0x4A1E00), 28);
    banner(out, "Text_GameOver.png", "GAME OVER", hex(0x8E5BD8), hex(0x4B2494), hex(0x1E0A40), 26);
    banner(out, "Text_Win.png", "WIN!", hex(0xFFCF3A), hex(0xE08A00), hex(0x5A3000), 36);
    banner(out, "Text_Lose.png", "LOSE…", hex(0x6E8BC0), hex(0x34467A), hex(0x121A36), 32);
    banner(out, "Text_Pause.png", "PAUSE", hex(0x3CC8B4), hex(0x0E8474), hex(0x04302A), 32);
    watchBoard(out);
    cursor(out, "Cursor1P.png", "1P", hex(0xF0506A), false);
    cursor(out, "Cursor2P.png", "2P", hex(0x3C7CF0), true);
}

}  // namespace forge::pic
