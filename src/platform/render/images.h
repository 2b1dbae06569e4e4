// Internal image services of the render module shared with the backends.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/kit.h"

namespace kit::detail {

class ScreenPicture;

// The picture of a game file as a 32-bit surface (for the window icon); null when the file is
// missing or not a PNG. The caller frees it with SDL_FreeSurface.
SDL_Surface* loadSurface(const char* path);

// Frees every image handle and texture (part of renderShutdown).
void releaseAllImages();
// Draws one image handle under the draw state (through the screen when it draws pictures
// itself); -1 for an invalid handle.
int drawImageHandle(int x, int y, int handle, bool transparent);

// The current screen's own copy of a rendered surface (the pixels a texture made from it gets),
// for a screen that draws pictures itself; null for the others.
std::unique_ptr<ScreenPicture> keepSurface(SDL_Surface* surface);
// A texture of a kept picture's pixels as loaded (blended), for the renderer when it has to draw
// it after all; null when the copy holds none. The caller owns it.
SDL_Texture* textureOfKept(const ScreenPicture& picture);
// Draws a kept picture of width x height whole at (x, y) with its alpha, its channels scaled by
// `colour` and then by the draw state as a texture's are; false when it has to go through the
// renderer.
bool drawKeptPicture(const ScreenPicture& picture, int x, int y, int width, int height, Colour colour);

}  // namespace kit::detail
