// assetforge MATERIAL_DIR: writes the whole Material tree (pictures, sound effects, music).
#include <cstdio>
#include <string>

#include "forge.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetforge MATERIAL_DIR\n");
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
