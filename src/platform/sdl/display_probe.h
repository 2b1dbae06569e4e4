// What the system and the display offer the window: a graphics processor to present with, and a
// window manager that carries out full screen. Asked at start
// and when full screen is asked for, never per frame; nothing here loads a graphics driver.
#pragma once

#include <SDL.h>

namespace kit::detail {

// How finished frames reach the display: written into the window's own pixels, or uploaded to a
// texture that SDL's renderer (a GPU driver, with vsync) scales and presents.
enum class PresentPath { WindowSurface, Renderer };

// Whether the display itself offers direct rendering on a graphics processor.
enum class DirectRendering { Unknown, Offered, Absent };

// What the choice of path rests on.
struct DisplayFacts {
    bool rendererNamed = false;  // SDL_RENDER_DRIVER names a renderer: the player asked for one
    bool renderNode = false;     // the system has a GPU render device (a DRM render node)
    DirectRendering direct = DirectRendering::Unknown;
};

struct PresentChoice {
    PresentPath path;
    const char* reason;  // one line for the player who asked for it
};

// Without a GPU render device, or on a display that offers it none, a renderer would only load a
// GL driver that rasterises on the processor: the window's own pixels serve better and cost no
// driver. A renderer named by the player is always tried.
PresentChoice choosePresentPath(const DisplayFacts& facts);

// Whether `folder` (normally /dev/dri) holds a DRM render node (renderD*).
bool hasRenderNode(const char* folder);
// What the window's display offers: on X11 the DRI3 or DRI2 extension or the GLX of NVIDIA's own
// driver; Unknown on other video drivers.
DirectRendering displayDirectRendering(SDL_Window* window);
// Whether a window manager runs that carries out SDL's full-screen request. On X11 an EWMH window
// manager says so on the root window; other video drivers always have a compositor that does.
bool windowManagerDoesFullScreen(SDL_Window* window);

}  // namespace kit::detail
