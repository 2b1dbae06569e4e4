// The picture forge's small drawing toolkit on top of Cairo: colours, shapes, soft shadows and
// Japanese text in the game's gothic face.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace forge::pic {

// A colour with straight alpha, channels 0..1.
struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

constexpr Rgb hex(unsigned v, double a = 1.0) {
    return Rgb{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb lighter(Rgb c, double t) { return mix(c, Rgb{1, 1, 1, c.a}, t); }
inline Rgb darker(Rgb c, double t) { return mix(c, Rgb{0, 0, 0, c.a}, t); }
inline Rgb withAlpha(Rgb c, double a) { return Rgb{c.r, c.g, c.b, a}; }

// An ARGB picture being drawn; `cr` is ready to use and the surface is cleared to transparent.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }
    cairo_t* cr;

private:
    int width_, height_;
    cairo_surface_t* surface_;
};

using PathFn = std::function<void(cairo_t*)>;

void setColour(cairo_t* cr, Rgb c);
// Linear gradient source from (x0, y0) to (x1, y1).
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb from, Rgb to);
void setLinear3(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb from, Rgb mid, Rgb to);
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Rgb inner, Rgb outer);

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5,
              double rotation = -1.5707963267948966);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Fills `path` with `fill` and strokes it with `outline` of `width` (no stroke when width is 0).
void fillStroke(cairo_t* cr, const PathFn& path, Rgb fill, Rgb outline, double width);
// A blurred copy of the path's silhouette, offset by (dx, dy), painted in `colour`.
void softShadow(cairo_t* cr, const PathFn& path, double dx, double dy, double blur, Rgb colour);
// Same, from an already drawn picture's alpha (for shadows under composite artwork).
void softShadowOf(cairo_t* cr, cairo_surface_t* art, double dx, double dy, double blur, Rgb colour);

// Text in the Japanese gothic face that fontconfig gives for ":lang=ja" (the in-game font), or in
// the bold Latin face the game sets English in.
void useFont(cairo_t* cr, double size, bool latin = false);
double textWidth(cairo_t* cr, const std::string& text, double size, bool latin = false);

// How a label is painted: a vertical gradient fill, an outer outline and an optional drop shadow.
struct TextStyle {
    double size = 20;
    Rgb top = hex(0xFFFFFF), bottom = hex(0xFFFFFF);
    Rgb outline = hex(0x000000, 0);
    double outlineWidth = 0;
    Rgb shadow = hex(0x000000, 0);
    double shadowOffset = 0, shadowBlur = 0;
    double spacing = 0;  // extra pixels between characters
    bool latin = false;  // the Latin face, for the English copies of pictures with words
};
// Draws `text` with its left end at x and its baseline at y; returns the drawn width.
double drawText(cairo_t* cr, const std::string& text, double x, double baseline, const TextStyle& style);
// Width `text` takes when drawn with `style`.
double styledWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
// Centred on cx; returns the drawn width.
double drawTextCentred(cairo_t* cr, const std::string& text, double cx, double baseline,
                       const TextStyle& style);

// Deterministic pseudo-random numbers (fixed seeds, same bytes every run).
class Rng {
public:
    explicit Rng(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    unsigned next();
    double uniform(double lo, double hi);

private:
    unsigned state_;
};

}  // namespace forge::pic
