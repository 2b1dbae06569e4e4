// runepo: the game.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "build_config.h"
#include "data/game_settings.h"
#include "net/online_game.h"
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
    "usage: runepo [--verbose] [--help | --version | --host [PORT] [CODE] | --join ADDRESS[:PORT] CODE]\n"
    "Starts the game. An installed copy keeps each player's files in $XDG_DATA_HOME/runepo\n"
    "(~/.local/share/runepo); any other copy works in the folder it is started in. See runepo(6).\n"
    "  --verbose                   also says at start how the window presents its frames, and why\n"
    "  --host [PORT] [CODE]        waits for an online opponent who brings the join code (a fresh\n"
    "                              one, printed, unless given), on the online page's port unless\n"
    "                              given (7360 until another is saved there)\n"
    "  --join ADDRESS[:PORT] CODE  plays online against the game hosted there, with its code (on the\n"
    "                              same port unless given)\n";

// How an online game given on the command line starts: hosting on a port or joining an address.
// A port not given (0) is the one saved on the online page, read once the save folder is known.
struct OnlineStart {
    int hostPort = -1;
    std::optional<net::JoinAddress> join;
    std::optional<net::JoinCode> code;
};

// --host [PORT] or --join ADDRESS[:PORT] in `args`; nothing, with a message, when they are not
// well formed.
std::optional<OnlineStart> onlineArguments(const std::vector<std::string>& args) {
    OnlineStart start;
    if (args[0] == "--host") {
        start.hostPort = 0;
        std::size_t next = 1;
        if (args.size() > next && !args[next].empty() &&
            args[next].find_first_not_of("0123456789") == std::string::npos) {
            char* end = nullptr;
            const long port = std::strtol(args[next].c_str(), &end, 10);
            if (*end != '\0' || port < 1 || port > 65535) {
                std::fprintf(stderr, "runepo: --host takes a port from 1 to 65535\n%s", kUsage);
                return std::nullopt;
            }
            start.hostPort = int(port);
            next += 1;
        }
        if (args.size() > next && !(start.code = net::parseJoinCode(args[next]))) {
            std::fprintf(stderr, "runepo: '%s' is no join code (%zu of %s)\n%s", args[next].c_str(),
                         net::kJoinCodeLength, net::kJoinCodeAlphabet.data(), kUsage);
            return std::nullopt;
        }
        if (args.size() > next + 1) {
            std::fprintf(stderr, "runepo: unexpected argument '%s'\n%s", args[next + 1].c_str(), kUsage);
            return std::nullopt;
        }
        return start;
    }
    if (args.size() < 2 || !(start.join = net::parseJoinAddress(args[1], 0))) {
        std::fprintf(stderr, "runepo: --join takes an address, with a port if not the saved one\n%s", kUsage);
        return std::nullopt;
    }
    if (args.size() != 3 || !(start.code = net::parseJoinCode(args[2]))) {
        std::fprintf(stderr, "runepo: --join takes the host's join code after the address\n%s", kUsage);
        return std::nullopt;
    }
    return start;
}

// The game itself takes no other arguments; these two answer and end.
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
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool verbose = !args.empty() && args[0] == "--verbose";
    if (verbose) args.erase(args.begin());
    std::optional<OnlineStart> online;
    if (!args.empty()) {
        if (args[0] != "--host" && args[0] != "--join") {
            if (args.size() > 1) {
                std::fprintf(stderr, "runepo: unexpected argument '%s'\n%s", args[1].c_str(), kUsage);
                return 2;
            }
            return commandLine(args[0]);
        }
        online = onlineArguments(args);
        if (!online) return 2;
    }
    kit::setVerbose(verbose ? 1 : 0);
    try {
        if (!kit::settleWorkingFolder()) return 1;
        if (std::string searched; !kit::gameMaterialFound(&searched)) {
            reportMissingMaterial(searched);
            return 1;
        }
        // The program's one online game, which its screens share.
        net::OnlineGame game;
        EntryHooks hooks;
        if (online) {
            // Straight into the online game: its character select waits for the other side.
            hooks.firstScene = SCENE_CHARA_SELECT;
            hooks.afterSettingsLoaded = [&] {
                gameSettings.mode = MODE_VERSUS;
                const std::uint16_t savedPort = net::loadOnlineSettings().port;
                if (online->join && online->join->port == 0) online->join->port = savedPort;
                const int hostPort = online->hostPort > 0 ? online->hostPort : savedPort;
                if (online->join)
                    game.join(*online->join, *online->code);
                else if (!game.host(std::uint16_t(hostPort), online->code))
                    std::fprintf(stderr, "runepo: %s\n", game.notice().c_str());
                else
                    std::printf("runepo: waiting on port %d; the join code is %.*s\n", hostPort,
                                int(game.code().size), game.code().bytes.data());
                std::fflush(stdout);
            };
        }
        // A game that could not open its window has said why; it ends as one that cannot start.
        const int status = runGame(game, hooks);
        return status < 0 ? 1 : status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runepo: %s\n", e.what());
        return 1;
    }
}
