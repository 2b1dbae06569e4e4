// runepo: the game.
#include <cstdio>
#include <exception>
#include <string>

#include "app/entry.h"
#include "build_config.h"
#include "platform/kit.h"

namespace {

// Started away from its game folder the game has nothing to show: say where it looked and how it
// is meant to be started, on the terminal and in a box for a start from a desktop menu. The box
// is in English only: the system's message box draws with the X server's own fonts, which often
// have no Japanese.
void reportMissingMaterial(const std::string& searched) {
    std::fprintf(stderr,
                 "runepo: ゲームの画像と音が見つかりません。ソースのフォルダで ./play を実行するか、"
                 "インストールした runepo を起動してください。\n"
                 "runepo: cannot find the game's pictures and sounds (a Material folder or "
                 "Material.k32).\nLooked in:\n%s"
                 "Start the game with ./play in its source folder, or run the installed runepo.\n",
                 searched.c_str());
    const std::string text =
        "The game's pictures and sounds are missing (no Material folder, no Material.k32).\n"
        "Start the game with ./play in its source folder, or run the installed runepo.\n\n"
        "Looked in:\n" +
        searched;
    kit::messageBox("Runepo", text.c_str());
}

constexpr char kUsage[] =
    "usage: runepo [--verbose | --help | --version]\n"
    "Starts the game. An installed copy keeps each player's files in $XDG_DATA_HOME/runepo\n"
    "(~/.local/share/runepo); any other copy works in the folder it is started in. See runepo(6).\n"
    "--verbose also says at start how the window presents its frames, and why.\n";

// The game itself takes no arguments but --verbose; these two answer and end.
int commandLine(const std::string& argument) {
    if (argument == "--help" || argument == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argument == "--version") {
        std::printf("runepo %s\n", build_config::kVersion);
        return 0;
    }
    std::fprintf(stderr, "runepo: unknown argument '%s'\n%s", argument.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "runepo: one argument at most\n%s", kUsage);
        return 2;
    }
    const bool verbose = argc == 2 && std::string(argv[1]) == "--verbose";
    if (argc == 2 && !verbose) return commandLine(argv[1]);
    kit::setVerbose(verbose ? 1 : 0);
    try {
        if (!kit::settleWorkingFolder()) return 1;
        if (std::string searched; !kit::gameMaterialFound(&searched)) {
            reportMissingMaterial(searched);
            return 1;
        }
        return runGame();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runepo: %s\n", e.what());
        return 1;
    }
}
