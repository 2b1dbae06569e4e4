// Internal image services of the render module shared with the backends.
#pragma once

#include <SDL.h>

namespace kit::detail {

// The picture of a game file as a 32-bit surface (for the window icon); null when the file is
// missing or not a PNG. The caller frees it with SDL_FreeSurface.
SDL_Surface* loadSurface(const char* path);

// Frees every image handle and texture (part of renderShutdown).
void releaseAllImages();
// Draws one image handle under the draw state; -1 for an invalid handle.
int drawImageHandle(int x, int y, int handle, bool transparent);

// The surface the (software) renderer draws into, or null. While one is set, pictures loaded keep
// their pixels, and draws without colour or opacity modulation write straight into it with the
// renderer's exact arithmetic, skipping SDL's per-pixel blitter. Set by the headless backend
// before the render module starts, cleared after it stops.
void setDirectTarget(SDL_Surface* surface);
// Switches direct drawing off (tests and benchmarks compare it with the renderer's path).
void setDirectDrawing(bool enabled);
// The direct target while direct drawing is on, else null.
SDL_Surface* directTarget();

}  // namespace kit::detail
