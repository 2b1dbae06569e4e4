// The folders that hold the player's saves, opened so that nobody else can steer a save: a folder
// on the way to the data folder belongs to the player or to the system and only its owner may
// change its entries (a sticky folder such as /tmp excepted); the game's own folders belong to the
// player, are writable by nobody else and are never reached through a link.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/detail.h"

namespace kit::detail {
namespace {

// Whether the folder's group holds the player alone (the player's own group, as a umask of 002
// expects), so that its write bit gives nobody else a way in.
bool groupIsThePlayers(gid_t gid) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || user->pw_gid != gid) return false;
    const std::string name = user->pw_name;
    const group* g = ::getgrgid(gid);
    if (!g) return false;
    for (char** member = g->gr_mem; member && *member; ++member)
        if (name != *member) return false;
    return true;
}

bool othersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !groupIsThePlayers(st.st_gid);
}

// Why a folder may not be on the way to a save ("" when it may).
std::string folderFault(const struct stat& st, FolderRole role) {
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    const uid_t me = ::geteuid();
    if (role == FolderRole::GameOwn) {
        if (st.st_uid != me) return "belongs to another user";
        if (othersMayWrite(st)) return "may be written by other users";
        return {};
    }
    if (st.st_uid != me && st.st_uid != 0) return "belongs to another user";
    // In a sticky folder only the owner of an entry may rename or remove it.
    if (othersMayWrite(st) && !(st.st_mode & S_ISVTX)) return "may be written by other users";
    return {};
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

int openCheckedFolder(int parentFd, const std::string& name, FolderRole role, int createMode,
                      FolderError& error) {
    error = {};
    int fd = ::openat(parentFd, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && createMode != 0) {
        // The new folder's entry is made durable before files go in it. A folder that could not
        // be made says why (no right to write, a read-only disk), not that it is missing; one
        // made meanwhile by another start is opened as it is.
        if (::mkdirat(parentFd, name.c_str(), mode_t(createMode)) == 0) {
            ::fsync(parentFd);
        } else if (errno != EEXIST) {
            const int why = errno;
            error = {faultOfErrno(why), "cannot be made: " + std::string(std::strerror(why))};
            return -1;
        }
        fd = ::openat(parentFd, name.c_str(), kFolderFlags | O_NOFOLLOW);
    }
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        struct stat link;
        if (::fstatat(parentFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
            // A link on the way is followed only when the player or the system made it; the
            // game's own folders are never links.
            if (role == FolderRole::GameOwn || (link.st_uid != ::geteuid() && link.st_uid != 0)) {
                error = {FileFault::ForeignFolder, "is a link"};
                return -1;
            }
            fd = ::openat(parentFd, name.c_str(), kFolderFlags);
        }
    }
    if (fd < 0) {
        const int why = errno;
        error.fault = why == ENOTDIR || why == EEXIST ? FileFault::NotAFolder : faultOfErrno(why);
        error.why = why == ENOTDIR || why == EEXIST ? "is not a folder" : std::strerror(why);
        error.missing = why == ENOENT;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = {faultOfErrno(errno), std::strerror(errno)};
        ::close(fd);
        return -1;
    }
    error.why = folderFault(st, role);
    if (!error.why.empty()) {
        error.fault = S_ISDIR(st.st_mode) ? FileFault::ForeignFolder : FileFault::NotAFolder;
        ::close(fd);
        return -1;
    }
    return fd;
}

FileFault faultOfErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return FileFault::NoPermission;
        case ENOSPC:
        case EDQUOT: return FileFault::NoSpace;
        case EROFS: return FileFault::ReadOnly;
        case ENOTDIR: return FileFault::NotAFolder;
        case EISDIR: return FileFault::NotAFile;
        default: return FileFault::Other;
    }
}

int openDataFolder(const std::string& folder, std::string* error) {
    auto fail = [&](const std::string& path, const std::string& why) {
        if (error) *error = path + " " + why;
        return -1;
    };
    if (folder.empty() || folder[0] != '/') return fail(folder, "is not an absolute path");
    std::vector<std::string> parts;
    for (std::size_t start = 1; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        std::string part = folder.substr(start, end - start);
        if (part == "..") return fail(folder, "goes up a folder");
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    int fd = ::open("/", kFolderFlags);
    if (fd < 0) return fail("/", std::strerror(errno));
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        // The game's folder itself is the player's alone; the folders above it are the player's
        // or the system's.
        const FolderRole role = i + 1 == parts.size() ? FolderRole::GameOwn : FolderRole::OnTheWay;
        FolderError why;
        const int next = openCheckedFolder(fd, parts[i], role, 0700, why);
        ::close(fd);
        if (next < 0) return fail(path, why.why);
        fd = next;
    }
    if (parts.empty()) {
        ::close(fd);
        return fail(folder, "is the root folder");
    }
    return fd;
}

}  // namespace kit::detail
