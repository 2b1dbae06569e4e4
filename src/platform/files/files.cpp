// Opening game files: paths matched without regard to letter case, the fall-back from plain files
// to .k32 archives, streams for the sound module, atomic saves and the list of missing files.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "build_config.h"
#include "platform/detail.h"
#include "platform/files/archive.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace kit::detail {
namespace {

// A game path cut into its components ("" and "." dropped).
struct SplitPath {
    bool absolute = false;
    std::vector<std::string> parts;
};

SplitPath splitPath(const std::string& path) {
    SplitPath split;
    split.absolute = !path.empty() && path[0] == '/';
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") split.parts.push_back(std::move(part));
        start = end + 1;
    }
    return split;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return true;
}

enum class Kind { Any, Folder, File };

bool isKindStat(const struct stat& st, Kind kind) {
    if (kind == Kind::Folder) return S_ISDIR(st.st_mode);
    if (kind == Kind::File) return S_ISREG(st.st_mode);
    return true;
}

bool isKind(const std::string& path, Kind kind) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && isKindStat(st, kind);
}

bool isKindAt(int folderFd, const std::string& name, Kind kind) {
    struct stat st;
    return ::fstatat(folderFd, name.c_str(), &st, 0) == 0 && isKindStat(st, kind);
}

// The names in the open folder `folderFd`, "." and ".." left out; none when it cannot be read.
std::vector<std::string> entriesOf(int folderFd) {
    std::vector<std::string> names;
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return names;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The entry of the open folder `folderFd` called `name`: as spelled when it exists, else the
// first one in sorted order that equals it ignoring ASCII case. Empty when there is none of the
// wanted kind.
std::string matchEntryAt(int folderFd, const std::string& name, Kind kind) {
    if (isKindAt(folderFd, name, kind)) return name;
    std::string best;
    for (std::string& candidate : entriesOf(folderFd)) {
        if (!equalIgnoringCase(candidate, name)) continue;
        if (!best.empty() && candidate >= best) continue;
        if (isKindAt(folderFd, candidate, kind)) best = std::move(candidate);
    }
    return best;
}

std::string matchEntry(const std::string& folder, const std::string& name, Kind kind) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string match = matchEntryAt(fd, name, kind);
    ::close(fd);
    return match;
}

// Resolves every component of `path`, folders first and the last one of kind `last`.
std::string resolve(const std::string& path, Kind last) {
    SplitPath split = splitPath(path);
    if (split.parts.empty()) return {};
    if (isKind(path, last)) {
        std::string spelled = split.absolute ? "/" : "";
        for (const std::string& part : split.parts) spelled = joinPath(spelled, part);
        return spelled;
    }
    std::string current = split.absolute ? "/" : "";
    for (std::size_t i = 0; i < split.parts.size(); ++i) {
        bool isLast = i + 1 == split.parts.size();
        std::string name = matchEntry(current, split.parts[i], isLast ? last : Kind::Folder);
        if (name.empty()) return {};
        current = joinPath(current, name);
    }
    return current;
}

std::string archiveKey() {
    const std::string& key = settings().archiveKey;
    return key.empty() ? std::string(build_config::kArchiveKey) : key;
}

// Looks for a split relative path inside the archives of its leading folders under `root` ("" =
// the working folder): "A/B/C.png" is tried as "B/C.png" in "A.<ext>", then as "C.png" in "A/B.<ext>".
bool readFromArchivesUnder(const std::string& root, const SplitPath& split, std::vector<unsigned char>* out) {
    const std::string key = archiveKey();
    std::string folder = root;
    for (std::size_t i = 0; i + 1 < split.parts.size(); ++i) {
        folder = joinPath(folder, split.parts[i]);
        std::string archive = resolve(folder + "." + settings().archiveExtension, Kind::File);
        if (archive.empty()) continue;
        std::string inner;
        for (std::size_t j = i + 1; j < split.parts.size(); ++j) inner = joinPath(inner, split.parts[j]);
        if (readArchiveEntry(archive, inner, key, out)) return true;
    }
    return false;
}

// Archives in the working folder come first, then those of the archive folder (an installed copy's).
bool readFromArchives(const std::string& path, std::vector<unsigned char>* out) {
    const Settings& s = settings();
    if (!s.useArchives) return false;
    SplitPath split = splitPath(path);
    if (split.absolute) return false;
    if (readFromArchivesUnder("", split, out)) return true;
    return !s.archiveFolder.empty() && readFromArchivesUnder(s.archiveFolder, split, out);
}

std::mutex g_missingMutex;
std::vector<std::string> g_missing;
std::set<std::string> g_missingSeen;

// Reads at most `maxBytes`: a stored file that has grown huge costs no more than its useful part.
bool readPlainFile(const std::string& path, std::vector<unsigned char>& out, std::size_t maxBytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    struct stat st;
    if (::fstat(fileno(f), &st) == 0 && st.st_size > 0)
        out.reserve(std::min(std::size_t(st.st_size), maxBytes));
    unsigned char buffer[65536];
    std::size_t n;
    while (out.size() < maxBytes &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, maxBytes - out.size()), f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// A plain file read from disk as the caller goes.
class PlainStream final : public FileStream {
public:
    PlainStream(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}
    ~PlainStream() override { std::fclose(file_); }
    std::size_t read(void* buffer, std::size_t bytes) override { return std::fread(buffer, 1, bytes, file_); }
    bool seek(std::int64_t offset, int whence) override {
        return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
    }
    std::int64_t tell() override { return ftello(file_); }
    std::int64_t size() override { return size_; }

private:
    std::FILE* file_;
    std::int64_t size_;
};

// An archive entry held in memory.
class MemoryStream final : public FileStream {
public:
    explicit MemoryStream(std::vector<unsigned char> data) : data_(std::move(data)) {}
    std::size_t read(void* buffer, std::size_t bytes) override {
        std::size_t n = std::min<std::size_t>(bytes, data_.size() - position_);
        if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    bool seek(std::int64_t offset, int whence) override {
        std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? std::int64_t(position_)
                            : whence == SEEK_END ? std::int64_t(data_.size())
                                                 : -1;
        if (base < 0) return false;
        std::int64_t target = base + offset;
        if (target < 0 || target > std::int64_t(data_.size())) return false;
        position_ = std::size_t(target);
        return true;
    }
    std::int64_t tell() override { return std::int64_t(position_); }
    std::int64_t size() override { return std::int64_t(data_.size()); }

private:
    std::vector<unsigned char> data_;
    std::size_t position_ = 0;
};

// Writes all of `data` to `fd`, retrying short writes.
// A write error that tests make every save run into (0: none).
int g_writeFault = 0;

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    if (g_writeFault != 0) {
        // Part of the data reaches the temporary file before the fault, as on a full disk.
        if (size > 1 && ::write(fd, data, size / 2) < 0) return false;
        errno = g_writeFault;
        return false;
    }
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

FileFailure g_lastFailure;

bool failFile(FileFault fault, std::string where) {
    g_lastFailure = {fault, std::move(where)};
    return false;
}

// An open folder that closes itself.
class OpenFolder {
public:
    explicit OpenFolder(int fd = -1) : fd_(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { reset(); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

int openFolderAsTold(int parentFd, const std::string& name, bool create, FolderError& error) {
    if (create) {
        if (::mkdirat(parentFd, name.c_str(), 0755) == 0) {
            ::fsync(parentFd);
        } else if (errno != EEXIST) {
            // The reason it could not be made, not the missing folder that follows from it.
            error = {faultOfErrno(errno), std::strerror(errno)};
            return -1;
        }
    }
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) error = {faultOfErrno(errno), std::strerror(errno), errno == ENOENT};
    return fd;
}

// Opens the folder of a save: the first `count` components of `split` under the working folder,
// each matched without regard to case, checked as a folder of the game's own and made where
// missing when `create`. Fails (noted) when one may not hold saves; `spelled` names the folder.
bool openSaveFolder(const SplitPath& split, std::size_t count, bool create, OpenFolder& folder,
                    std::string& spelled, FolderError* why = nullptr) {
    spelled.assign(split.absolute ? 1 : 0, '/');
    folder.reset(::open(split.absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return failFile(faultOfErrno(errno), ".");
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = matchEntryAt(folder.get(), split.parts[i], Kind::Folder);
        if (name.empty()) name = split.parts[i];
        spelled = joinPath(spelled, name);
        FolderError error;
        // An absolute path is a tool's (the packer's), written where it was told; the folders of
        // the game's saves are all under the working folder.
        const int next = split.absolute ? openFolderAsTold(folder.get(), name, create, error)
                                        : openCheckedFolder(folder.get(), name, FolderRole::GameOwn,
                                                            create ? 0755 : 0, error);
        if (next < 0) {
            if (why) *why = error;
            return failFile(error.fault, spelled);
        }
        folder.reset(next);
    }
    return true;
}

// The regular file a link in a folder of saves finally names, as its folder and name, when that
// file is the player's and lies inside the working folder (through folders of the game's own).
bool linkedSave(int folderFd, const std::string& name, OpenFolder& targetFolder, std::string& targetName) {
    const std::string link = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    char* target = ::realpath(link.c_str(), nullptr);
    char* root = ::realpath(".", nullptr);
    const std::string t = target ? target : "", r = root ? root : "";
    std::free(target);
    std::free(root);
    if (t.empty() || r.empty()) return false;
    const std::string prefix = r == "/" ? r : r + "/";
    if (t.size() <= prefix.size() || t.compare(0, prefix.size(), prefix) != 0) return false;
    const SplitPath inside = splitPath(t.substr(prefix.size()));
    std::string spelled;
    if (inside.parts.empty() ||
        !openSaveFolder(inside, inside.parts.size() - 1, false, targetFolder, spelled))
        return false;
    targetName = inside.parts.back();
    struct stat st;
    return ::fstatat(targetFolder.get(), targetName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// A temporary save file left by a run that ended between writing and renaming: ".NAME.tmpPID.N".
bool isLeftoverTemporary(const char* entry) {
    if (entry[0] != '.') return false;
    const char* tmp = std::strstr(entry, ".tmp");
    if (!tmp || tmp == entry) return false;
    const char* p = tmp + 4;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p++ != '.' || !std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return *p == '\0';
}

}  // namespace

bool filesInit() {
    clearArchiveCache();
    return true;
}

std::string resolveExisting(const std::string& path) { return resolve(path, Kind::File); }

bool saveFolderUsable(const char* path, std::string* why) {
    const SplitPath split = splitPath(path);
    OpenFolder folder;
    std::string spelled;
    FolderError error;
    if (openSaveFolder(split, split.parts.size(), false, folder, spelled, &error) || error.missing)
        return true;
    if (why) *why = spelled + ": it " + error.why;
    return false;
}

const std::vector<std::string>& missingFiles() { return g_missing; }

void noteMissing(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_missingMutex);
    if (g_missingSeen.insert(path).second) g_missing.push_back(path);
}

std::unique_ptr<FileStream> openStream(const char* path) {
    if (!path) return nullptr;
    std::string resolved = resolveExisting(path);
    if (!resolved.empty()) {
        if (std::FILE* f = std::fopen(resolved.c_str(), "rb")) {
            struct stat st;
            std::int64_t size = ::fstat(fileno(f), &st) == 0 ? st.st_size : 0;
            return std::make_unique<PlainStream>(f, size);
        }
    }
    std::vector<unsigned char> data;
    if (readFromArchives(path, &data)) return std::make_unique<MemoryStream>(std::move(data));
    noteMissing(path);
    return nullptr;
}

}  // namespace kit::detail

namespace kit {

bool gameMaterialFound(std::string* searched) {
    const detail::Settings& s = detail::settings();
    const std::string archive = "Material." + s.archiveExtension;
    std::vector<std::string> roots{""};
    if (!s.archiveFolder.empty()) roots.push_back(s.archiveFolder);
    std::string looked;
    for (const std::string& root : roots) {
        if (!detail::resolve(detail::joinPath(root, "Material"), detail::Kind::Folder).empty() ||
            !detail::resolve(detail::joinPath(root, archive), detail::Kind::File).empty())
            return true;
        std::error_code error;
        const std::filesystem::path where = root.empty() ? std::filesystem::current_path(error)
                                                         : std::filesystem::absolute(root, error);
        looked += (error ? root : where.lexically_normal().string()) + "\n";
    }
    if (searched) *searched = looked;
    return false;
}

bool fileExists(const char* path) {
    if (!path) return false;
    return !detail::resolveExisting(path).empty() || detail::readFromArchives(path, nullptr);
}

void setPictureLanguage(const char* tag) { detail::settings().pictureLanguage = tag != nullptr ? tag : ""; }

std::string picturePath(const char* path) {
    if (path == nullptr) return {};
    const std::string& language = detail::settings().pictureLanguage;
    if (language.empty()) return path;
    std::string_view rest = path;
    while (rest.starts_with("./")) rest.remove_prefix(2);
    constexpr std::string_view kMaterial = "Material/";
    if (rest.size() < kMaterial.size() ||
        !std::equal(kMaterial.begin(), kMaterial.end(), rest.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
        return path;
    std::string translated = std::string(rest.substr(0, kMaterial.size())) + "Lang/" + language + "/" +
                             std::string(rest.substr(kMaterial.size()));
    return fileExists(translated.c_str()) ? translated : std::string(path);
}

bool readCatalogue(const char* domain, const char* language, std::vector<unsigned char>& out) {
    out.clear();
    if (domain == nullptr || language == nullptr) return false;
    constexpr std::size_t kCatalogueLimit = 4u << 20;
    const std::string inLocale = std::string("locale/") + language + "/LC_MESSAGES/" + domain + ".mo";
    const std::string here = detail::resolveExisting(inLocale.c_str());
    if (!here.empty() && detail::readPlainFile(here, out, kCatalogueLimit)) return true;
    // An installed copy keeps its catalogues where the system's are, beside its data folder.
    const std::string& installed = detail::settings().archiveFolder;
    if (!installed.empty() && detail::readPlainFile(installed + "/../" + inLocale, out, kCatalogueLimit))
        return true;
    out.clear();
    return false;
}

bool readFile(const char* path, std::vector<unsigned char>& out, std::size_t maxBytes) {
    out.clear();
    if (!path) return false;
    std::string resolved = detail::resolveExisting(path);
    if (!resolved.empty() && detail::readPlainFile(resolved, out, maxBytes)) return true;
    if (detail::readFromArchives(path, &out)) {
        if (out.size() > maxBytes) out.resize(maxBytes);
        return true;
    }
    out.clear();
    detail::noteMissing(path);
    return false;
}

bool writeFileAtomic(const char* path, const void* data, std::size_t size) {
    detail::g_lastFailure = {};
    if (!path || (!data && size > 0)) return detail::failFile(FileFault::Other, path ? path : "");
    detail::SplitPath split = detail::splitPath(path);
    if (split.parts.empty()) return detail::failFile(FileFault::NotAFile, path);
    detail::OpenFolder folder;
    std::string spelled;
    if (!detail::openSaveFolder(split, split.parts.size() - 1, true, folder, spelled)) return false;

    // An existing file under another letter case is the one replaced, keeping its name.
    std::string name = detail::matchEntryAt(folder.get(), split.parts.back(), detail::Kind::File);
    if (name.empty()) name = split.parts.back();
    const std::string where = detail::joinPath(spelled, name);
    struct stat st;
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A save kept elsewhere in the working folder through a link is written where it
            // lives, and the link stays a link; a link to anything else is left as it is.
            detail::OpenFolder targetFolder;
            std::string targetName;
            if (!detail::linkedSave(folder.get(), name, targetFolder, targetName))
                return detail::failFile(FileFault::NotAFile, where);
            folder.reset(::dup(targetFolder.get()));
            name = targetName;
            if (folder.get() < 0 || ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return detail::failFile(FileFault::NotAFile, where);
        }
        // A folder, a device or a FIFO is never replaced.
        if (!S_ISREG(st.st_mode)) return detail::failFile(FileFault::NotAFile, where);
        // A file the player may not write stays as it is, as writing it in place would leave it.
        if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
            return detail::failFile(FileFault::NoPermission, where);
    } else if (errno != ENOENT) {
        return detail::failFile(detail::faultOfErrno(errno), where);
    }

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u", long(::getpid()), counter++);
        temp = "." + name + suffix;
        fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return detail::failFile(detail::faultOfErrno(errno), where);
    }
    if (fd < 0) return detail::failFile(FileFault::Other, where);

    bool ok = detail::writeAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        return detail::failFile(detail::faultOfErrno(error ? error : errno), where);
    }
    // Makes the rename itself durable; some file systems cannot sync a folder, and nothing waits on it.
    ::fsync(folder.get());
    return true;
}

FileFailure lastFileFailure() { return detail::g_lastFailure; }

std::vector<std::string> listFolder(const char* folderPath) {
    std::vector<std::string> names;
    if (!folderPath) return names;
    detail::OpenFolder folder;
    std::string spelled;
    const detail::SplitPath split = detail::splitPath(folderPath);
    if (!detail::openSaveFolder(split, split.parts.size(), false, folder, spelled)) return names;
    names = detail::entriesOf(folder.get());
    std::sort(names.begin(), names.end());
    return names;
}

bool removeFile(const char* path) {
    detail::g_lastFailure = {};
    if (!path) return false;
    const detail::SplitPath split = detail::splitPath(path);
    if (split.parts.empty()) return false;
    detail::OpenFolder folder;
    std::string spelled;
    if (!detail::openSaveFolder(split, split.parts.size() - 1, false, folder, spelled)) return false;
    std::string name = detail::matchEntryAt(folder.get(), split.parts.back(), detail::Kind::File);
    if (name.empty()) name = split.parts.back();
    struct stat st;
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return detail::failFile(FileFault::NotAFile, detail::joinPath(spelled, name));
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0)
        return detail::failFile(detail::faultOfErrno(errno), detail::joinPath(spelled, name));
    ::fsync(folder.get());
    return true;
}

void removeLeftoverTemporaries(const char* folderPath) {
    if (!folderPath) return;
    detail::OpenFolder folder;
    std::string spelled;
    const detail::SplitPath split = detail::splitPath(folderPath);
    if (!detail::openSaveFolder(split, split.parts.size(), false, folder, spelled)) return;
    for (const std::string& name : detail::entriesOf(folder.get()))
        if (detail::isLeftoverTemporary(name.c_str())) ::unlinkat(folder.get(), name.c_str(), 0);
}

}  // namespace kit

namespace kit::headless {
void setWriteFault(int errnoValue) { detail::g_writeFault = errnoValue; }
}  // namespace kit::headless
