// The drawing state (blend mode, brightness) and the plain drawing operations on the back buffer.
#include <utility>

#include "platform/detail.h"
#include "platform/kit.h"
#include "platform/render/images.h"
#include "platform/render/screen.h"

namespace kit::detail {
namespace {

SDL_Renderer* g_renderer = nullptr;

// Before the renderer draws into the back buffer (`copy`: a texture): the screen's direct
// drawing is finished.
void settleScreen(bool copy) {
    if (Screen* screen = currentScreen()) screen->settleDirect(copy);
}

Uint8 clampByte(int v) { return Uint8(v < 0 ? 0 : v > 255 ? 255 : v); }

// Sets the renderer's draw colour and blend for a solid fill in `colour` under the draw state.
void prepareFill(Colour colour) {
    settleScreen(false);
    const DrawState& s = drawState();
    const Uint8 r = Uint8(((colour >> 16) & 0xFF) * s.r / 255);
    const Uint8 g = Uint8(((colour >> 8) & 0xFF) * s.g / 255);
    const Uint8 b = Uint8((colour & 0xFF) * s.b / 255);
    if (s.blendMode == 1) {
        SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(g_renderer, r, g, b, Uint8(s.blendParam));
    } else {
        SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(g_renderer, r, g, b, 255);
    }
}

}  // namespace

DrawState& drawState() {
    static DrawState state;
    return state;
}

SDL_Renderer* renderer() { return g_renderer; }

void renderInit(SDL_Renderer* r) {
    g_renderer = r;
    drawState() = DrawState{};
}

void renderShutdown() {
    releaseAllImages();
    g_renderer = nullptr;
}

void applyDrawState(SDL_Texture* texture, Uint8 colourR, Uint8 colourG, Uint8 colourB) {
    if (!texture) return;
    settleScreen(true);
    const DrawState& s = drawState();
    SDL_SetTextureColorMod(texture, Uint8(colourR * s.r / 255), Uint8(colourG * s.g / 255),
                           Uint8(colourB * s.b / 255));
    SDL_SetTextureAlphaMod(texture, s.blendMode == 1 ? Uint8(s.blendParam) : 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

}  // namespace kit::detail

namespace kit {

Colour makeColor(int r, int g, int b) {
    return (Colour(r & 255) << 16) | (Colour(g & 255) << 8) | Colour(b & 255);
}

void setBlendMode(int mode, int parameter) {
    auto& s = detail::drawState();
    s.blendMode = mode == 1 ? 1 : 0;
    s.blendParam = mode == 1 ? detail::clampByte(parameter) : 255;
}

void setBrightness(int r, int g, int b) {
    auto& s = detail::drawState();
    s.r = detail::clampByte(r);
    s.g = detail::clampByte(g);
    s.b = detail::clampByte(b);
}

void setDrawTargetBack(int) {}  // the back buffer is the only target

void clearScreen(const Rect* area) {
    SDL_Renderer* r = detail::g_renderer;
    if (!r) return;
    if (detail::Screen* screen = detail::currentScreen(); screen && screen->clearDirect(area)) return;
    detail::settleScreen(false);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    if (!area) {
        SDL_RenderFillRect(r, nullptr);
        return;
    }
    const SDL_Rect rect{area->x1, area->y1, area->x2 - area->x1, area->y2 - area->y1};
    if (rect.w > 0 && rect.h > 0) SDL_RenderFillRect(r, &rect);
}

int drawBox(int x1, int y1, int x2, int y2, Colour colour, int filled) {
    SDL_Renderer* r = detail::g_renderer;
    if (!r) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return 0;
    detail::prepareFill(colour);
    if (filled || w <= 2 || h <= 2) {
        const SDL_Rect rect{x1, y1, w, h};
        SDL_RenderFillRect(r, &rect);
        return 0;
    }
    // Four strips that never overlap, so a blended outline is even at the corners.
    const SDL_Rect strips[4] = {{x1, y1, w, 1},
                                {x1, y2 - 1, w, 1},
                                {x1, y1 + 1, 1, h - 2},
                                {x2 - 1, y1 + 1, 1, h - 2}};
    SDL_RenderFillRects(r, strips, 4);
    return 0;
}

}  // namespace kit
