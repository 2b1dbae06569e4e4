// Where the game works. A copy run from the build tree (or any game folder) works in the folder it
// was started in; an installed copy works in the player's own data folder, so that every user of
// the machine keeps their own saves, and reads its pictures and sounds from the installed archives.
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "build_config.h"
#include "platform/detail.h"
#include "platform/kit.h"

namespace kit::detail {
namespace {

// The archive whose presence beside an executable marks it as installed.
constexpr char kInstalledArchive[] = "Material.k32";
// The game's folder inside the player's data folder.
constexpr char kDataFolderName[] = "runepo";

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// The folders that hold saves, checked at start wherever the game works.
constexpr const char* kSaveFolders[] = {"SaveData", "SaveData/Replays"};

// Drops trailing slashes, keeping a lone "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// $HOME when it is absolute, else the home folder the password database gives the user.
const char* homeFolder() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_dir : nullptr;
}

}  // namespace

std::string installedAssetFolder(const std::string& exePath) {
    const std::filesystem::path exe(exePath);
    if (!exe.is_absolute()) return {};
    const std::string folder = withoutTrailingSlash(
        (exe.parent_path() / build_config::kInstalledAssetsFromBin).lexically_normal().string());
    struct stat st;
    if (::stat((folder + "/" + kInstalledArchive).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return folder;
}

std::string playerDataFolder(const char* xdgDataHome, const char* home) {
    // Relative values are ignored, as the base-directory rules ask.
    std::string base;
    if (isAbsolute(xdgDataHome)) {
        base = xdgDataHome;
    } else if (isAbsolute(home)) {
        base = withoutTrailingSlash(home) + "/.local/share";
    } else {
        return {};
    }
    base = withoutTrailingSlash(base);
    return (base == "/" ? "" : base) + "/" + kDataFolderName;
}

bool settleWorkingFolderFor(const std::string& exePath, const char* xdgDataHome, const char* home,
                            std::string* error) {
    const std::string assets = installedAssetFolder(exePath);
    // A start refused after entering the data folder leaves the process where it was.
    const int started = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string why;
    if (!assets.empty()) {
        const std::string data = playerDataFolder(xdgDataHome, home);
        if (data.empty()) {
            why = "no home folder to keep the saves in";
        } else {
            const int fd = openDataFolder(data, &why);
            if (fd >= 0) {
                // The folder checked is the one entered, whatever its path may name later.
                if (::fchdir(fd) != 0) why = "cannot enter the folder " + data + ": " + std::strerror(errno);
                ::close(fd);
            } else {
                why = "will not keep saves in " + data + ": " + why;
            }
        }
    }
    // The folders of saves in the working folder are the player's alone, whichever copy runs.
    for (const char* saves : kSaveFolders)
        if (why.empty() && !saveFolderUsable(saves, &why)) why = "will not keep saves in " + why;
    if (!why.empty() && started >= 0 && ::fchdir(started) != 0)
        why += " (and cannot go back: " + std::string(std::strerror(errno)) + ")";
    if (started >= 0) ::close(started);
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    if (!assets.empty()) settings().archiveFolder = assets;
    return true;
}

}  // namespace kit::detail

namespace kit {

bool settleWorkingFolder() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // Without its own path the program cannot be an installed copy as far as it can tell.
    if (n <= 0) return true;
    exe[n] = '\0';
    std::string error;
    if (detail::settleWorkingFolderFor(exe, std::getenv("XDG_DATA_HOME"), detail::homeFolder(), &error))
        return true;
    std::fprintf(stderr, "runepo: %s\n", error.c_str());
    return false;
}

}  // namespace kit
