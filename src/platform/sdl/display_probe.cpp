#include "platform/sdl/display_probe.h"

#include <SDL_syswm.h>
#include <dirent.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace kit::detail {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The few Xlib calls asked of the X server, taken from the library SDL's X11 driver has already
// loaded: the game links no X library of its own.
class Xlib {
public:
    Xlib() : library_(SDL_LoadObject("libX11.so.6")) {
        if (!library_) return;
        load(queryExtension, "XQueryExtension");
        load(internAtom, "XInternAtom");
        load(getProperty, "XGetWindowProperty");
        load(release, "XFree");
        load(rootWindow, "XDefaultRootWindow");
        load(setErrorHandler, "XSetErrorHandler");
        load(sync, "XSync");
    }
    ~Xlib() {
        if (library_) SDL_UnloadObject(library_);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;

    bool usable() const {
        return queryExtension && internAtom && getProperty && release && rootWindow && setErrorHandler &&
               sync;
    }

    // The 32-bit items of a property of `window` (windows or atoms), at most `limit`; 0 when it
    // is missing, of another type, or the window is gone.
    int items(Display* display, Window window, const char* name, Atom type, unsigned long* out, int limit) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = internAtom(display, name, False);
        // A window that has just gone away answers with an error, which must not end the game.
        sync(display, False);
        const auto previous = setErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const int status = getProperty(display, window, property, 0, limit, False, type, &actualType, &format,
                                       &count, &after, &data);
        sync(display, False);
        setErrorHandler(previous);
        int n = 0;
        if (status == Success && data && actualType == type && format == 32) {
            // 32-bit items arrive as longs.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            n = int(std::min<unsigned long>(count, unsigned(limit)));
            std::copy(values, values + n, out);
        }
        if (data) release(data);
        return n;
    }

    Bool (*queryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                       unsigned long*, unsigned char**) = nullptr;
    int (*release)(void*) = nullptr;
    Window (*rootWindow)(Display*) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;

private:
    template <class Function>
    void load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(SDL_LoadFunction(library_, name));
    }

    void* library_;
};

// The X display of a window; null when the window is not on X11.
Display* x11Display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}
#endif

}  // namespace

PresentChoice choosePresentPath(const DisplayFacts& facts) {
    if (facts.rendererNamed) return {PresentPath::Renderer, "SDL_RENDER_DRIVER names a renderer"};
    if (!facts.renderNode)
        return {PresentPath::WindowSurface, "no GPU render device (no render node in /dev/dri)"};
    if (facts.direct == DirectRendering::Absent)
        return {PresentPath::WindowSurface,
                "the display offers no direct rendering (no DRI3, DRI2 or GPU GLX)"};
    return {PresentPath::Renderer, "a GPU render device the display offers"};
}

bool hasRenderNode(const char* folder) {
    DIR* dir = folder ? opendir(folder) : nullptr;
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

DirectRendering displayDirectRendering(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = x11Display(window);
    if (!display) return DirectRendering::Unknown;
    Xlib x;
    if (!x.usable()) return DirectRendering::Unknown;
    int opcode = 0, event = 0, error = 0;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
        if (x.queryExtension(display, extension, &opcode, &event, &error)) return DirectRendering::Offered;
    return DirectRendering::Absent;
#else
    (void)window;
    return DirectRendering::Unknown;
#endif
}

bool windowManagerDoesFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = x11Display(window);
    if (!display) return true;
    Xlib x;
    if (!x.usable()) return true;
    // The window manager names its check window on the root and on that window itself; a name
    // left behind by one that has ended names a window that is gone or says otherwise.
    const Window root = x.rootWindow(display);
    unsigned long check = 0, again = 0;
    if (x.items(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1) != 1 ||
        x.items(display, Window(check), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &again, 1) != 1 ||
        again != check)
        return false;
    constexpr int kMostAtoms = 1024;
    std::array<unsigned long, kMostAtoms> supported{};
    const int n = x.items(display, root, "_NET_SUPPORTED", XA_ATOM, supported.data(), kMostAtoms);
    const Atom fullScreen = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    return std::find(supported.begin(), supported.begin() + n, fullScreen) != supported.begin() + n;
#else
    (void)window;
    return true;
#endif
}

}  // namespace kit::detail
