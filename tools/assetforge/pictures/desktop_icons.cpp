// The desktop icons of an installed game: the window icon's drawing at the sizes desktops ask the
// hicolor theme for.
#include <cstdio>
#include <filesystem>
#include <string>

#include "forge.h"
#include "pictures/art.h"
#include "pictures/draw.h"

namespace forge {

bool forgeDesktopIcons(const std::string& themeDir) {
    bool ok = true;
    for (int size : kDesktopIconSizes) {
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(themeDir) / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        pic::Canvas cv(size, size);
        pic::drawIcon(cv.cr, size);
        cairo_surface_flush(cv.surface());
        const std::filesystem::path file = folder / "runepo.png";
        if (cairo_surface_write_to_png(cv.surface(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "assetforge: cannot write %s\n", file.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace forge
