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

// Makes the entries of a folder durable; some file systems cannot sync a folder, and nothing
// waits on it, so a failure is not reported.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

bool isKind(const std::string& path, Kind kind) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (kind == Kind::Folder) return S_ISDIR(st.st_mode);
    if (kind == Kind::File) return S_ISREG(st.st_mode);
    return true;
}

// The entry of `folder` called `name`: as spelled when it exists, else the first one in sorted
// order that equals it ignoring ASCII case. Empty when there is none of the wanted kind.
std::string matchEntry(const std::string& folder, const std::string& name, Kind kind) {
    if (isKind(joinPath(folder, name), kind)) return name;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (!equalIgnoringCase(candidate, name)) continue;
        if (!best.empty() && candidate >= best) continue;
        if (isKind(joinPath(folder, candidate), kind)) best = std::move(candidate);
    }
    ::closedir(dir);
    return best;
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

// Resolves the folder of a save without regard to case, creating what is missing.
bool makeFolder(const SplitPath& split, std::size_t count, std::string& folder) {
    folder = split.absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& part = split.parts[i];
        std::string name = matchEntry(folder, part, Kind::Folder);
        if (name.empty()) {
            name = part;
            std::string created = joinPath(folder, name);
            if (::mkdir(created.c_str(), 0755) != 0) {
                if (!(errno == EEXIST && isKind(created, Kind::Folder))) return false;
            } else {
                syncFolder(folder);  // the new folder's entry is durable before files go in it
            }
        }
        folder = joinPath(folder, name);
    }
    return true;
}

// Follows `target` while it is a symbolic link (a few levels), naming the file it points to.
bool followLinks(std::string& target, std::string& folder, std::string& name) {
    for (int level = 0; level < 8; ++level) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[4096];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
        if (n <= 0) return false;
        link[n] = '\0';
        std::string next = link[0] == '/' ? std::string(link) : joinPath(folder, link);
        const std::size_t slash = next.rfind('/');
        folder = slash == std::string::npos ? "" : slash == 0 ? "/" : next.substr(0, slash);
        name = slash == std::string::npos ? next : next.substr(slash + 1);
        target = std::move(next);
    }
    return false;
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
    if (!path || (!data && size > 0)) return false;
    detail::SplitPath split = detail::splitPath(path);
    if (split.parts.empty()) return false;
    std::string folder;
    if (!detail::makeFolder(split, split.parts.size() - 1, folder)) return false;

    // An existing file under another letter case is the one replaced, keeping its name.
    std::string name = split.parts.back();
    std::string existing = detail::matchEntry(folder, name, detail::Kind::File);
    if (!existing.empty()) name = existing;
    std::string target = detail::joinPath(folder, name);
    // A save kept elsewhere through a link is written where it lives; the link stays a link.
    if (!detail::followLinks(target, folder, name)) return false;
    // A file the player may not write stays as it is, as writing it in place would leave it.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return false;

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u", long(::getpid()), counter++);
        temp = detail::joinPath(folder, "." + name + suffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = detail::writeAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself durable.
    detail::syncFolder(folder);
    return true;
}

void removeLeftoverTemporaries(const char* folderPath) {
    if (!folderPath) return;
    const std::string folder = detail::resolve(folderPath, detail::Kind::Folder);
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir))
        if (detail::isLeftoverTemporary(entry->d_name))
            ::unlink(detail::joinPath(folder, entry->d_name).c_str());
    ::closedir(dir);
}

}  // namespace kit

namespace kit::headless {
void setWriteFault(int errnoValue) { detail::g_writeFault = errnoValue; }
}  // namespace kit::headless
