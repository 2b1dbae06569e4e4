/*
 * Drawing helpers on top of cairo: shapes, gradients, blurred shadows, styled text and a small
 * random generator. Shape functions append a path in the caller's coordinates and leave painting
 * to the caller or to fillStroke, while the set functions choose the source for the next paint.
 * Shadows are rendered into a separate alpha mask, blurred in memory and painted through in one
 * colour, so they have to be drawn before the art they lie under. Text is turned into glyph
 * outlines, which lets drawText use the same path for shadow, outline and gradient fill.
 */
#include "pictures/draw.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace forge::pic {

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b, and red
// 0.2 to 0.6 at t = 0.25 gives 0.3. t is not clamped, so values outside 0 to 1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The image starts fully transparent. Canvas owns both the surface and the context, and the
// destructor releases them.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface_);
}

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

static void addStop(cairo_pattern_t* p, double at, Rgb c) {
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

// The gradient's points are in the user space in force at this call, so set up the transform
// first.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb from, Rgb to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStop(p, 0, from);
    addStop(p, 1, to);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be dropped at once.
    cairo_pattern_destroy(p);
}

void setLinear3(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb from, Rgb mid, Rgb to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStop(p, 0, from);
    addStop(p, 0.5, mid);
    addStop(p, 1, to);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Rgb inner, Rgb outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStop(p, 0, inner);
    addStop(p, 1, outer);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap: 40 by 20 with r =
    // 15 is drawn with r = 10.
    r = std::min(r, std::min(w, h) / 2);
    // Forgets the current point; otherwise the first arc would be joined by a line to whatever was
    // drawn before. Between the arcs, that same joining draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Walks points * 2 corners, alternating outer and inner radius. Five points give ten corners 36
// degrees apart. Rotation is in radians: 0 puts the first tip to the right, -pi/2 puts it at the
// top.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = rotation + i * M_PI / points;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Draws a unit circle under a scaled matrix. The matrix is restored before anyone strokes the
// path, so the line width stays even instead of being stretched. rx and ry must be non-zero,
// because cairo rejects a matrix it cannot invert.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Two mirrored curves, from the bottom tip up the left side to the notch and back down the right.
// With s = 10 the tip is 9 below cy and the notch 4 above it.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.25, cy + s * 0.05, cx - s * 0.85, cy - s * 1.05, cx, cy - s * 0.4);
    cairo_curve_to(cr, cx + s * 0.85, cy - s * 1.05, cx + s * 1.25, cy + s * 0.05, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void fillStroke(cairo_t* cr, const PathFn& path, Rgb fill, Rgb outline, double width) {
    // Drops any leftover path, which would otherwise be filled along with this one.
    cairo_new_path(cr);
    path(cr);
    setColour(cr, fill);
    if (width > 0) {
        // Keeps the path for the stroke that follows. The stroke is centred on the edge, so half
        // its width covers the fill.
        cairo_fill_preserve(cr);
        setColour(cr, outline);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

// Three box-blur passes over an A8 surface in place (close to a Gaussian of the given radius).
static void blurAlpha(cairo_surface_t* s, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Holds an unblurred copy of the current row or column, since results overwrite the pixels the
    // moving window still has to read.
    std::vector<int> line(std::max(w, h));
    const int span = radius * 2 + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + y * stride;
            for (int x = 0; x < w; ++x) line[x] = row[x];
            int sum = 0;
            // Pixels beyond the edge count as zero, so shapes fade out there. With radius 1, a row
            // 0 0 90 0 0 becomes 0 30 30 30 0.
            for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < w) ? line[x] : 0;
            for (int x = 0; x < w; ++x) {
                row[x] = static_cast<unsigned char>(sum / span);
                // Slides the window one pixel rather than summing it again, so the cost doesn't
                // grow with the radius. With radius 1 at x = 2 the window covers 1 to 3; pixel 4
                // enters and pixel 1 leaves.
                const int add = x + radius + 1, drop = x - radius;
                if (add < w) sum += line[add];
                if (drop >= 0) sum -= line[drop];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) line[y] = data[y * stride + x];
            int sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += (y >= 0 && y < h) ? line[y] : 0;
            for (int y = 0; y < h; ++y) {
                data[y * stride + x] = static_cast<unsigned char>(sum / span);
                const int add = y + radius + 1, drop = y - radius;
                if (add < h) sum += line[add];
                if (drop >= 0) sum -= line[drop];
            }
        }
    }
    // Cairo must be told that the pixels changed behind its back, just as the flush above finished
    // its pending drawing first.
    cairo_surface_mark_dirty(s);
}

static void paintMask(cairo_t* cr, cairo_surface_t* mask, double dx, double dy, int pad, Rgb colour) {
    cairo_save(cr);
    // The mask is already in device pixels, so the caller's transform must not apply again. It
    // also means dx and dy are pixels, whatever the scale of cr.
    cairo_identity_matrix(cr);
    setColour(cr, colour);
    cairo_mask_surface(cr, mask, dx - pad, dy - pad);
    cairo_restore(cr);
}

// Replays the path on a mask the size of the target, which must be an image surface. Blur and
// offset are in device pixels and don't follow the transform of cr.
void softShadow(cairo_t* cr, const PathFn& path, double dx, double dy, double blur, Rgb colour) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Three passes spread the shape by three times the radius, so this margin keeps the blur from
    // being cut off. Blur 4 gives a pad of 14 for a spread of 12.
    const int pad = static_cast<int>(std::ceil(blur)) * 3 + 2;
    const int w = cairo_image_surface_get_width(target) + pad * 2;
    const int h = cairo_image_surface_get_height(target) + pad * 2;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Cairo applies the later transform first: points go through the caller's matrix, then shift
    // by the pad.
    cairo_translate(m, pad, pad);
    cairo_transform(m, &matrix);
    path(m);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    blurAlpha(mask, static_cast<int>(std::lround(blur)));
    paintMask(cr, mask, dx, dy, pad, colour);
    cairo_surface_destroy(mask);
}

// Takes the shadow's shape from the alpha of finished art. The art's top left corner maps to (dx,
// dy) on the target, so these must include the art's position as well as the shadow's offset.
void softShadowOf(cairo_t* cr, cairo_surface_t* art, double dx, double dy, double blur, Rgb colour) {
    const int pad = static_cast<int>(std::ceil(blur)) * 3 + 2;
    const int w = cairo_image_surface_get_width(art) + pad * 2;
    const int h = cairo_image_surface_get_height(art) + pad * 2;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_set_source_surface(m, art, pad, pad);
    cairo_paint(m);
    cairo_destroy(m);
    blurAlpha(mask, static_cast<int>(std::lround(blur)));
    paintMask(cr, mask, dx, dy, pad, colour);
    cairo_surface_destroy(mask);
}

// The face fontconfig picks for a pattern (":lang=ja", "DejaVu Sans:bold").
static cairo_font_face_t* matchedFace(const char* name) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    // Fontconfig needs both substitutions before matching: the configured rules, then defaults for
    // properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t* f = cairo_ft_font_face_create_for_pattern(match ? match : FcPatternCreate());
    if (match) FcPatternDestroy(match);
    return f;
}

// The face for Japanese text, and the bold Latin face English words are drawn in (the game's
// face for English text), each made once.
static cairo_font_face_t* japaneseFace() {
    static cairo_font_face_t* face = matchedFace(":lang=ja");
    return face;
}
static cairo_font_face_t* latinFace() {
    static cairo_font_face_t* face = matchedFace("DejaVu Sans:bold");
    return face;
}

void useFont(cairo_t* cr, double size, bool latin) {
    cairo_set_font_face(cr, latin ? latinFace() : japaneseFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // With hinting off, outlines and advances scale smoothly and advances aren't rounded to whole
    // pixels, so measured widths agree with the drawn text.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Returns the advance, not the inked width, and leaves this font selected on cr.
double textWidth(cairo_t* cr, const std::string& text, double size, bool latin) {
    useFont(cr, size, latin);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// Splits UTF-8 text into its characters (for letter spacing).
static std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0x41 is one byte, 0xE3, which starts kana, is three. The
        // text is assumed to be valid UTF-8.
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Replaces the current path with the glyph outlines. It selects the font itself, so it also works
// on the fresh context softShadow passes in.
static void textPath(cairo_t* cr, const std::string& text, double x, double baseline, const TextStyle& s) {
    useFont(cr, s.size, s.latin);
    cairo_new_path(cr);
    if (s.spacing == 0) {
        cairo_move_to(cr, x, baseline);
        cairo_text_path(cr, text.c_str());
        return;
    }
    double pen = x;
    for (const std::string& ch : characters(text)) {
        cairo_move_to(cr, pen, baseline);
        cairo_text_path(cr, ch.c_str());
        cairo_text_extents_t e;
        cairo_text_extents(cr, ch.c_str(), &e);
        pen += e.x_advance + s.spacing;
    }
}

double styledWidth(cairo_t* cr, const std::string& text, const TextStyle& s) {
    if (s.spacing == 0) return textWidth(cr, text, s.size, s.latin);
    double w = 0;
    const auto chars = characters(text);
    for (const std::string& ch : chars) w += textWidth(cr, ch, s.size, s.latin) + s.spacing;
    // Spacing goes between characters, so the last one's is taken off: three advances of 10 with
    // spacing 2 give 34.
    return w - s.spacing;
}

double drawText(cairo_t* cr, const std::string& text, double x, double baseline, const TextStyle& s) {
    const PathFn path = [&](cairo_t* c) { textPath(c, text, x, baseline, s); };
    if (s.shadow.a > 0) {
        // The shadow has to include the outline, so the mask is stroked as well as filled.
        const PathFn thick = [&](cairo_t* c) {
            path(c);
            if (s.outlineWidth > 0) {
                cairo_set_line_width(c, s.outlineWidth * 2);
                cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke_preserve(c);
            }
        };
        softShadow(cr, thick, s.shadowOffset, s.shadowOffset, s.shadowBlur, s.shadow);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (s.outlineWidth > 0) {
        path(cr);
        setColour(cr, s.outline);
        // Doubled because the fill painted afterwards hides the inner half: an outlineWidth of 3
        // strokes 6 and shows 3 outside the glyph.
        cairo_set_line_width(cr, s.outlineWidth * 2);
        cairo_stroke(cr);
    }
    // The stroke consumed the path, so it is built again.
    path(cr);
    // The gradient spans roughly the height of the letters: size 100 on baseline 200 runs from 115
    // to 210.
    setLinear(cr, 0, baseline - s.size * 0.85, 0, baseline + s.size * 0.1, s.top, s.bottom);
    cairo_fill(cr);
    return styledWidth(cr, text, s);
}

double drawTextCentred(cairo_t* cr, const std::string& text, double cx, double baseline, const TextStyle& s) {
    const double w = styledWidth(cr, text, s);
    return drawText(cr, text, cx - w / 2, baseline, s);
}

// A xorshift step: the same starting state repeats the same sequence. The state must not be zero,
// which would stay zero forever.
unsigned Rng::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Advances the generator once and picks one of a million even steps from lo, with hi itself left
// out. For 2 to 4, a remainder of 250000 gives 2.5.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * (next() % 1000000) / 1000000.0; }

}  // namespace forge::pic
