// Drawing pictures straight into the composer's back buffer with SDL's software renderer's bytes.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit.h"
#include "platform/render/screen.h"

namespace kit::detail {

struct DecodedImage;

// Draws into the surface SDL's software renderer draws into, with the exact colour arithmetic of
// the renderer's blitters, skipping their per-pixel work; the surface's alpha stays opaque.
// Pictures are kept in a form made for it.
class DirectBlitter {
public:
    // A run of pixels in one row of a picture. Solid ones land the same over anything (alpha 255,
    // and 254, whose blend keeps nothing of the target) and are copied; the others are laid over
    // the target pixel by pixel, as each alpha asks.
    struct Span {
        std::uint16_t x = 0, length = 0;
        bool solid = false;
    };

    // A picture's pixels and, per row, the runs that show.
    struct Picture final : ScreenPicture {
        int width = 0;
        std::vector<std::uint32_t> pixels;
        // The pixels as a draw at full opacity and brightness lays them: opaque ones as they are,
        // translucent ones premultiplied by their alpha, transparent ones marked. Empty for a
        // fully opaque picture, whose `pixels` serve.
        std::vector<std::uint32_t> shownPixels;
        std::vector<Span> spans;
        std::vector<std::uint32_t> rowSpans;  // first span of each row, then the end: height + 1
        // Fully opaque: no span list is needed, every row is one copy.
        bool opaque = false;

        // The pixels as a translucent or tinted draw lays them (generic arithmetic, premultiplied),
        // for two draw states that came back (text is drawn in the same colours every frame);
        // the blitter keeps them as it draws.
        struct Tinted {
            std::uint32_t state = 0;  // colour modulation and opacity, one byte each; 0 for none
            std::vector<std::uint32_t> pixels;
        };
        mutable std::array<Tinted, 2> tinted;
        mutable std::array<std::uint32_t, 2> missed{};  // the last two states drawn without
        mutable int nextTinted = 0;

        const std::uint32_t* shown() const {
            return shownPixels.empty() ? pixels.data() : shownPixels.data();
        }
        const std::uint32_t* loadedPixels(int& w, int& h) const override {
            w = width;
            h = width > 0 ? int(pixels.size()) / width : 0;
            return pixels.data();
        }
    };

    // Tests: the levels of drawing loops this processor runs, and the one every blitter draws
    // with: 0 runs everywhere, the last (the default) is the widest. All give the same bytes.
    static int loopLevels();
    static void useLoops(int level);

    // Draws into `surface` when it is 32-bit ARGB and needs no locking; otherwise (or for null)
    // the blitter has no target.
    void setTarget(SDL_Surface* surface);
    SDL_Surface* target() const { return target_; }

    // The picture kept for drawing; null without a target.
    std::unique_ptr<Picture> keep(const DecodedImage& picture) const;
    // Draws `rect` of a picture with its top-left at (x, y) under the draw state and the colour
    // modulation `tint` (0xRRGGBB), clipped to the target: with the alpha honoured (transparent)
    // only the runs that show are touched; otherwise every pixel counts, and as opaque when
    // blending. Needs a target.
    void draw(const Picture& picture, const SDL_Rect& rect, int x, int y, bool transparent,
              std::uint32_t tint = 0xFFFFFF);
    // Fills `area` (everything when null) with opaque black, as the renderer clears. A whole
    // screen is only marked: each row is blackened when something first draws onto it, except
    // where a draw covers it. Needs a target.
    void clear(const Rect* area);
    // The target's pixels were swapped for others, and it is to look as `frame` (rows of the
    // target's width, packed) does: each row is copied from it when something first draws onto
    // it, in the same way. `frame` must stay as it is until the next clear, settle or swap.
    void showLater(const std::uint32_t* frame);
    // Nothing has been drawn or cleared since showLater: the target still looks as that frame.
    bool showsFrameUntouched() const {
        return pendingFrame_ && pendingRows_ == int(pending_.size()) && !touched_;
    }
    // Writes what is still pending, before anything else reads or draws into the target.
    void settle() {
        if (pendingRows_ > 0) settleAll();
    }

private:
    // Columns of a target row whose clear is still pending.
    struct Pending {
        int from = 0, to = 0;
    };

    // Settles what is pending in columns [from, to) of target row y; `covered` when the draw is
    // about to write every one of them without reading them.
    void settleRow(int y, int from, int to, bool covered);
    void settleAll();
    // Writes pending columns [from, to) of target row y.
    void writePending(int y, int from, int to) const;

    SDL_Surface* target_ = nullptr;
    std::vector<Pending> pending_;                 // one per target row
    int pendingRows_ = 0;                          // rows with some pending
    const std::uint32_t* pendingFrame_ = nullptr;  // where pending pixels come from; null: black
    bool touched_ = false;                         // some pending row was drawn onto
};

}  // namespace kit::detail
