// Artwork that several picture families share (blocks appear on the title, faces on the logo...).
#pragma once

#include <cairo.h>

namespace forge::pic {

// Draws the 26 × 26 block of colour 1..5 in block pattern 1..6 with its top-left at (x, y).
void drawBlock(cairo_t* cr, double x, double y, int colour, int pattern, bool star);

// The game's icon, a glossy red star block, filling a `size` × `size` square at the origin; the
// window icon and the desktop icons are this drawing.
void drawIcon(cairo_t* cr, int size);

// Animation state of a face: a small bounce, how far the eyes are closed, and the losing look.
struct FacePose {
    double bounce = 0;  // pixels, positive = up
    double blink = 0;   // 0 open .. 1 closed
    double squash = 0;  // -1..1, body stretch with the bounce
    bool losing = false;
    double sweat = 0;  // 0..1 position of the sweat drop on its way down
    double shake = 0;  // horizontal tremble in pixels
    double look = 0;   // -1..1 pupil offset sideways
};

// Draws character `nn` (01..08, 13, 14, 15) into the 88 × 88 cell at (x, y), looking right.
void drawFace(cairo_t* cr, double x, double y, int nn, const FacePose& pose);

// Draws the 310 × 448 ranking board (ten numbered rows 40 pixels apart) with its top-left at (x, y).
void drawRankingBoard(cairo_t* cr, double x, double y);

}  // namespace forge::pic
