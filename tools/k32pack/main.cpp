// k32pack: packs a folder of game files into a .k32 archive the game can read in its place.
//   k32pack [--key KEY] FOLDER OUT.k32
// Exit status 0 on success, 1 when a file cannot be read or written, 2 on bad arguments.

#include <cstdio>
#include <cstring>
#include <string>

#include "build_config.h"
#include "platform/files/archive.h"

namespace {

int usage(const char* message) {
    std::fprintf(stderr, "k32pack: %s\nusage: k32pack [--key KEY] FOLDER OUT.k32\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string key = build_config::kArchiveKey;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--key") == 0) {
            if (i + 1 >= argc) return usage("--key needs a value");
            key = argv[++i];
        } else if (std::strncmp(arg, "--key=", 6) == 0) {
            key = arg + 6;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage((std::string("unknown option ") + arg).c_str());
        } else if (pathCount < 2) {
            paths[pathCount++] = arg;
        } else {
            return usage("too many arguments");
        }
    }
    if (pathCount != 2) return usage("FOLDER and OUT.k32 are required");

    std::string error;
    if (!kit::detail::packArchive(paths[0], paths[1], key, &error)) {
        std::fprintf(stderr, "k32pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
