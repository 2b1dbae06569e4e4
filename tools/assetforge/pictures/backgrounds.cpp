// Full-screen pictures: the studio logo, the title (sky, foreground, game logo, "press start"),
// the play background, the character-select and result overlays, and the window icon.
#include <cmath>
#include <string>

#include "pictures/art.h"
#include "pictures/output.h"
#include "pictures/palette.h"

namespace forge::pic {
namespace {

// Paints the full-screen pictures and overlays with cairo and hands them to Output to be saved.
// forgeBackgrounds calls one builder per picture; a builder makes its own Canvas, paints from back
// to front and ends with out.save, so builders share nothing but the Output and kBg, the folder
// prefix. cloud, hills, sparkles, glassPanel and heading are the common brushes, while blocks,
// faces, the icon and the ranking board come from the functions of art.h. Builders that take an
// english flag run twice and let inLanguage form the path.
const std::string kBg = "CG/BG/";

// Five circles and a flat base go into one path and are filled once, so a translucent cloud has
// the same alpha where its puffs overlap. All sizes scale with s; with s = 26 the base strip runs
// 41.6 pixels to each side of x.
void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    const double puffs[][3] = {
        {0, 0, 1}, {-1.1, 0.3, 0.7}, {1.1, 0.3, 0.75}, {-0.5, -0.45, 0.75}, {0.5, -0.4, 0.8}};
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * M_PI);
    }
    cairo_rectangle(cr, x - 1.6 * s, y + 0.2 * s, 3.2 * s, 0.9 * s);
    setLinear(cr, 0, y - s, 0, y + s, withAlpha(hex(0xFFFFFF), alpha), withAlpha(hex(0xDDE8FF), alpha));
    cairo_fill(cr);
}

// Closes a wavy crest down to the bottom edge of a 640 × 480 canvas. The two sine weights add up
// to 1, so the crest stays within base ± amp: base 400 with amp 18 keeps it between y = 382 and
// 418, and base - amp is a fitting start for the gradient.
void hills(cairo_t* cr, double base, double amp, double phase, Rgb top, Rgb bottom) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 480);
    for (int x = 0; x <= 640; x += 8)
        cairo_line_to(cr, x,
                      base - amp * (0.6 * std::sin(x / 90.0 + phase) + 0.4 * std::sin(x / 37.0 + phase * 2)));
    cairo_line_to(cr, 640, 480);
    cairo_close_path(cr);
    setLinear(cr, 0, base - amp, 0, 480, top, bottom);
    cairo_fill(cr);
}

// Soft radial dots of light scattered over the sky.
void sparkles(cairo_t* cr, unsigned seed, int count, double yMax) {
    // The scatter depends on the seed alone. A spark takes four draws in the order x, y, radius,
    // alpha; adding or reordering a draw changes all the sparks after it.
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double x = rng.uniform(0, 640), y = rng.uniform(0, yMax), r = rng.uniform(0.8, 2.2);
        starPath(cr, x, y, r * 2, r * 0.6, 4, 0);
        setColour(cr, withAlpha(hex(0xFFFFFF), rng.uniform(0.35, 0.9)));
        cairo_fill(cr);
    }
}

// Studio mark shown at start-up.
void logo(Output& out) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    cairo_rectangle(cr, 0, 0, 640, 480);
    setRadial(cr, 320, 220, 20, 420, hex(0xFFFFFF), hex(0xE4ECF8));
    cairo_fill(cr);
    // The mark: three blocks stacked around a star block.
    cairo_save(cr);
    // At scale 2 the two lower blocks are 2 × 52 = 104 pixels wide together, so starting 52 left
    // of 320 centres them. The star block sits half a block in, at x = 13, above the seam between
    // them.
    cairo_translate(cr, 320 - 52, 120);
    cairo_scale(cr, 2, 2);
    drawBlock(cr, 0, 26, 1, 1, false);
    drawBlock(cr, 26, 26, 5, 1, false);
    drawBlock(cr, 13, 0, 2, 1, true);
    cairo_restore(cr);
    TextStyle s;
    s.size = 40;
    s.top = hex(0x3A62C8);
    s.bottom = hex(0x1E3A8A);
    s.spacing = 6;
    s.shadow = withAlpha(hex(0x000000), 0.2);
    s.shadowOffset = 2;
    s.shadowBlur = 2;
    drawTextCentred(cr, "TEAM RUNEPO", 320, 300, s);
    TextStyle small;
    small.size = 16;
    small.top = small.bottom = hex(0x6A7AA0);
    small.spacing = 8;
    drawTextCentred(cr, "presents", 320, 336, small);
    out.save(cv, kBg + "logo.png");
}

// Title sky: drawn first, under the title foreground.
void titleSky(Output& out) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    cairo_rectangle(cr, 0, 0, 640, 480);
    setLinear3(cr, 0, 0, 0, 480, hex(0x3A8CF0), hex(0x8ACCFF), hex(0xE8F6FF));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The gradient fades to alpha 0 at radius 260, the radius of the circle itself, so the glow
    // has no visible rim.
    cairo_arc(cr, 320, 150, 260, 0, 2 * M_PI);
    setRadial(cr, 320, 150, 10, 260, withAlpha(hex(0xFFFFFF), 0.5), withAlpha(hex(0xFFFFFF), 0));
    cairo_fill(cr);
    sparkles(cr, 7, 40, 260);
    cloud(cr, 90, 90, 26, 0.85);
    cloud(cr, 540, 70, 30, 0.85);
    cloud(cr, 470, 250, 22, 0.7);
    cloud(cr, 150, 290, 18, 0.7);
    out.save(cv, kBg + "BackGround.png");
}

// Title foreground: hills and stacks of blocks along the bottom, with characters peeking.
void titleFront(Output& out) {
    // No full-canvas rectangle is painted here, unlike in titleSky: the area above the hills and
    // blocks has to stay unpainted for the sky picture beneath it.
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    hills(cr, 400, 18, 0.5, hex(0x8EE07A), hex(0x4EA85A));
    hills(cr, 440, 14, 2.0, hex(0x5CC46A), hex(0x2E8A4A));
    Rng rng(11);
    // One height per column, 22 in all to match the loop bound. The twelve zeros leave a gap from
    // about x = 152 to 494 for the faces.
    const int heights[] = {4, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 4};
    for (int col = 0; col < 22; ++col) {
        const double x = 10 + col * 28.5;
        for (int h = 0; h < heights[col]; ++h) {
            const int colour = static_cast<int>(rng.next() % 5) + 1;
            const bool star = rng.next() % 7 == 0;
            cairo_save(cr);
            cairo_translate(cr, x, 480 - 28 * (h + 1));
            cairo_scale(cr, 28 / 26.0, 28 / 26.0);
            drawBlock(cr, 0, 0, colour, 1, star);
            cairo_restore(cr);
        }
    }
    FacePose happy;
    happy.look = 0.3;
    // Picture number, x and y. The 88-pixel cells start at y = 404 or lower, so they run past the
    // bottom edge at 480 and the canvas cuts them off; drawn last, they stand before hills and
    // blocks.
    const int peeking[][3] = {{1, 150, 404}, {7, 236, 414}, {3, 322, 406}, {13, 408, 410}};
    for (const auto& c : peeking) drawFace(cr, c[1], c[2], c[0], happy);
    out.save(cv, kBg + "BackTitle.png");
}

// The game's logo, drawn at (0, 40); the English one names the game in Latin letters.
void titleLogo(Output& out, bool english) {
    Canvas cv(640, 300);
    cairo_t* cr = cv.cr;
    // Plate behind the name.
    const PathFn plate = [](cairo_t* k) { roundRect(k, 110, 58, 420, 150, 40); };
    softShadow(cr, plate, 0, 6, 6, withAlpha(hex(0x0A1A4A), 0.45));
    cairo_new_path(cr);
    plate(cr);
    setLinear(cr, 0, 58, 0, 208, withAlpha(hex(0xFFFFFF), 0.92), withAlpha(hex(0xDDEBFF), 0.92));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0x2E5AB8));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // One block of each colour across the top edge.
    for (int i = 0; i < 5; ++i) {
        // Applied to the block from the last call to the first: it is centred on the origin,
        // enlarged to 34 pixels, tilted about its own centre and moved into place. The tilt runs
        // from -0.24 to 0.24 radians with the middle block upright.
        cairo_save(cr);
        cairo_translate(cr, 226 + i * 40, 36);
        cairo_rotate(cr, (i - 2) * 0.12);
        cairo_scale(cr, 34 / 26.0, 34 / 26.0);
        drawBlock(cr, -13, -13, i + 1, 1, i == 2);
        cairo_restore(cr);
    }
    TextStyle name;
    name.size = 104;
    name.top = hex(0xFFE066);
    name.bottom = hex(0xF07A1A);
    name.outline = hex(0x5A1E00);
    name.outlineWidth = 6;
    name.shadow = withAlpha(hex(0x000000), 0.35);
    name.shadowOffset = 4;
    name.shadowBlur = 3;
    name.spacing = 4;
    name.latin = english;
    const char* title = english ? "RUNEPO" : "ルネポ";
    const double width = styledWidth(cr, title, name);
    // Shrinks a title wider than 380 in proportion: a width of 475 gives 104 * 380 / 475 = 83.2.
    // The baseline then rises by (104 - 83.2) * 0.36, about 7.5, which keeps the smaller letters
    // near the middle of the plate.
    if (width > 380) name.size = 104 * 380 / width;
    drawTextCentred(cr, title, 320, 170 - (104 - name.size) * 0.36, name);
    TextStyle sub;
    sub.size = 22;
    sub.top = hex(0xFFFFFF);
    sub.bottom = hex(0xCFE4FF);
    sub.outline = hex(0x1E3A8A);
    sub.outlineWidth = 2.5;
    sub.spacing = english ? 4 : 10;
    sub.latin = english;
    drawTextCentred(cr, english ? "BLOCK PUZZLE BATTLE" : "RUNEPO", 320, 236, sub);
    out.save(cv, inLanguage("CG/InterFace/T_Title.png", english));
}

void pressStart(Output& out) {
    Canvas cv(640, 60);
    cairo_t* cr = cv.cr;
    const PathFn pill = [](cairo_t* k) { roundRect(k, 200, 10, 240, 40, 20); };
    softShadow(cr, pill, 0, 2, 3, withAlpha(hex(0x000000), 0.4));
    cairo_new_path(cr);
    pill(cr);
    setLinear(cr, 0, 10, 0, 50, withAlpha(hex(0x1E3A8A), 0.85), withAlpha(hex(0x0E1E5A), 0.85));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    TextStyle s;
    s.size = 24;
    s.top = hex(0xFFFFFF);
    s.bottom = hex(0xFFE27A);
    s.outline = hex(0x0A1440);
    s.outlineWidth = 2;
    s.spacing = 4;
    drawTextCentred(cr, "PRESS START", 320, 39, s);
    out.save(cv, "CG/InterFace/T_PressStart.png");
}

// Play background: a grassland at dusk, dark enough under the white statistics text.
void grassland(Output& out) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    cairo_rectangle(cr, 0, 0, 640, 480);
    setLinear3(cr, 0, 0, 0, 480, hex(0x1E2A6A), hex(0x3A5AA8), hex(0x6A8ACF));
    cairo_fill(cr);
    sparkles(cr, 3, 60, 220);
    cloud(cr, 320, 120, 26, 0.35);
    cloud(cr, 520, 200, 20, 0.3);
    // Back to front. The crests keep to 278-322, 342-378 and 408-432, so the ranges never cross
    // and a band of each one stays visible.
    hills(cr, 300, 22, 1.0, hex(0x3E8A5A), hex(0x1E5A3A));
    hills(cr, 360, 18, 2.7, hex(0x2E7448), hex(0x14402A));
    hills(cr, 420, 12, 4.1, hex(0x1E5A3A), hex(0x0C2A1C));
    // Darker band behind the statistics text of one-player play.
    cairo_rectangle(cr, 0, 300, 640, 180);
    // Starts at alpha 0 so that the darkening has no edge at y = 300.
    setLinear(cr, 0, 300, 0, 480, withAlpha(hex(0x000000), 0), withAlpha(hex(0x000000), 0.35));
    cairo_fill(cr);
    out.save(cv, kBg + "Back_Sogen.png");
}

// A translucent panel for the overlays (the checkerboard shows around it).
void glassPanel(cairo_t* cr, double x, double y, double w, double h, Rgb edge) {
    // The same path serves the shadow and the body. The 3-pixel edge reaches 1.5 pixels inwards
    // and the inner line lies 4 pixels in, so a strip of glass about 2 pixels wide shows between
    // them. Width and height must be well above 8, since the inner outline takes 8 off both.
    const PathFn body = [=](cairo_t* k) { roundRect(k, x, y, w, h, 14); };
    softShadow(cr, body, 0, 3, 4, withAlpha(hex(0x000000), 0.5));
    cairo_new_path(cr);
    body(cr);
    setLinear(cr, 0, y, 0, y + h, withAlpha(hex(0x1E2858), 0.9), withAlpha(hex(0x101634), 0.9));
    cairo_fill_preserve(cr);
    setColour(cr, edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRect(cr, x + 4, y + 4, w - 8, h - 8, 11);
    setColour(cr, withAlpha(lighter(edge, 0.5), 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void heading(cairo_t* cr, const std::string& text, double x, double y, Rgb tone, bool english) {
    TextStyle s;
    s.latin = english;
    s.size = 26;
    s.top = hex(0xFFFFFF);
    s.bottom = lighter(tone, 0.6);
    s.outline = darker(tone, 0.6);
    s.outlineWidth = 3;
    s.spacing = 2;
    s.shadow = withAlpha(hex(0x000000), 0.4);
    s.shadowOffset = 2;
    s.shadowBlur = 2;
    drawText(cr, text, x, y, s);
}

// Character select: slots for the twelve faces and the two players' description panels.
void charaSelect(Output& out, bool english) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    heading(cr, english ? "CHARACTER SELECT" : "キャラクターセレクト", 20, 40, hex(0xF07A1A), english);
    glassPanel(cr, 12, 50, 616, 212, hex(0xF0A04A));
    for (int i = 0; i < 12; ++i) {
        // Six columns and two rows with a pitch of 100: slot 7 lands at x = 126, y = 161. The
        // plate is 90 pixels, one more on each side than the 88-pixel face cell.
        const double x = 26 + 100 * (i % 6), y = 61 + 100 * (i / 6);
        cairo_new_path(cr);
        roundRect(cr, x - 1, y - 1, 90, 90, 6);
        setRadial(cr, x + 44, y + 40, 6, 64, hex(0xFFFBEA), hex(0xBFD8F5));
        cairo_fill(cr);
    }
    for (int p = 0; p < 2; ++p) {
        const double x = 8 + 320 * p;
        glassPanel(cr, x, 342, 304, 132, p == 0 ? hex(0xF0506A) : hex(0x3C7CF0));
        cairo_new_path(cr);
        roundRect(cr, x + 7, 350, 90, 90, 6);
        setRadial(cr, x + 52, 390, 6, 64, hex(0xFFFBEA), hex(0xBFD8F5));
        cairo_fill(cr);
    }
    out.save(cv, inLanguage(kBg + "CharaSelect.png", english));
}

// Game-over screen: player panel with face and score, name entry / choices panel, ranking board.
void resultOne(Output& out, bool english) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    heading(cr, english ? "RESULT" : "リザルト", 24, 50, hex(0x2AA08A), english);
    glassPanel(cr, 12, 82, 300, 116, hex(0x3AB49A));
    cairo_new_path(cr);
    roundRect(cr, 24, 94, 92, 92, 6);
    setRadial(cr, 70, 136, 6, 64, hex(0xFFFBEA), hex(0xBFD8F5));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 140, 157);
    cairo_line_to(cr, 296, 157);
    setColour(cr, withAlpha(hex(0xFFFFFF), 0.3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    glassPanel(cr, 12, 236, 300, 236, hex(0x3AB49A));
    // The board is 310 × 448, so from (320, 30) it ends at (630, 478), just inside the canvas.
    drawRankingBoard(cr, 320, 30);
    out.save(cv, inLanguage(kBg + "Result.png", english));
}

// Versus result: headline bar, one panel per player, match time and the choices.
void resultTwo(Output& out) {
    Canvas cv(640, 480);
    cairo_t* cr = cv.cr;
    glassPanel(cr, 12, 16, 616, 42, hex(0xFFD24A));
    for (int p = 0; p < 2; ++p) {
        // Two panels of 296 with a pitch of 320 span 12 to 628, flush with the headline bar. The
        // only text is 1P and 2P, so this picture needs no language version.
        const double x = 12 + 320 * p;
        glassPanel(cr, x, 100, 296, 140, p == 0 ? hex(0xF0506A) : hex(0x3C7CF0));
        cairo_new_path(cr);
        roundRect(cr, x + 12, 142, 92, 92, 6);
        setRadial(cr, x + 58, 184, 6, 64, hex(0xFFFBEA), hex(0xBFD8F5));
        cairo_fill(cr);
        TextStyle tag;
        tag.size = 20;
        tag.top = hex(0xFFFFFF);
        tag.bottom = p == 0 ? hex(0xFFC0C8) : hex(0xC0D8FF);
        tag.outline = p == 0 ? hex(0x6A1020) : hex(0x102A6A);
        tag.outlineWidth = 2;
        drawText(cr, p == 0 ? "1P" : "2P", x + 14, 128, tag);
    }
    glassPanel(cr, 196, 268, 248, 44, hex(0x3AB49A));
    glassPanel(cr, 84, 320, 300, 130, hex(0x3AB49A));
    out.save(cv, kBg + "Result2P.png");
}

// Window icon: the game's icon drawing at 64 pixels.
void icon(Output& out) {
    Canvas cv(64, 64);
    drawIcon(cv.cr, 64);
    out.save(cv, "CG/Icon_3257.png");
}

}  // namespace

void forgeBackgrounds(Output& out) {
    logo(out);
    titleSky(out);
    titleFront(out);
    pressStart(out);
    grassland(out);
    // These three pictures carry wording that depends on the language; the rest are made once.
    for (bool english : {false, true}) {
        titleLogo(out, english);
        charaSelect(out, english);
        resultOne(out, english);
    }
    resultTwo(out);
    icon(out);
}

}  // namespace forge::pic
