// Internal image services of the render module shared with the backends.
#pragma once

#include <SDL.h>

namespace kit::detail {

// The picture of a game file as a 32-bit surface (for the window icon); null when the file is
// missing or not a PNG. The caller frees it with SDL_FreeSurface.
SDL_Surface* loadSurface(const char* path);

// Frees every image handle and texture (part of renderShutdown).
void releaseAllImages();
// Draws one image handle under the draw state (through the screen when it draws pictures
// itself); -1 for an invalid handle.
int drawImageHandle(int x, int y, int handle, bool transparent);

}  // namespace kit::detail
