// assetforge MATERIAL_DIR: writes the whole Material tree (pictures, sound effects, music).
// assetforge --icons THEME_DIR: writes the desktop icons of an installed game into an icon theme.
#include <cstdio>
#include <cstring>
#include <string>

#include "forge.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        if (forge::forgeDesktopIcons(argv[2])) return 0;
        std::fprintf(stderr, "assetforge: could not write the icons under %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetforge MATERIAL_DIR | assetforge --icons THEME_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool pictures = forge::forgePictures(dir);
    const bool audio = forge::forgeAudio(dir);
    if (!pictures || !audio) {
        std::fprintf(stderr, "assetforge: could not write the Material tree under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
