// Where the game works. A copy run from the build tree (or any game folder) works in the folder it
// was started in; an installed copy works in the player's own data folder, so that every user of
// the machine keeps their own saves, and reads its pictures and sounds from the installed archives.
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

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

bool makePrivateFolders(const std::string& folder) {
    if (folder.empty()) return false;
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && part.back() != '/' && !isFolder(part)) {
            if (::mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && isFolder(part))) return false;
        }
        if (end == std::string::npos) return true;
    }
}

bool settleWorkingFolderFor(const std::string& exePath, const char* xdgDataHome, const char* home,
                            std::string* error) {
    const std::string assets = installedAssetFolder(exePath);
    if (assets.empty()) return true;
    const std::string data = playerDataFolder(xdgDataHome, home);
    std::string why;
    if (data.empty()) {
        why = "no home folder to keep the saves in";
    } else if (!makePrivateFolders(data)) {
        why = "cannot make the folder " + data + ": " + std::strerror(errno);
    } else if (::chdir(data.c_str()) != 0) {
        why = "cannot enter the folder " + data + ": " + std::strerror(errno);
    }
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    settings().archiveFolder = assets;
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
