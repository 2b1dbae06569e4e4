// STUB: replaced by the files module.
#include "platform/detail.h"
#include "platform/kit.h"
#include <cstdio>
namespace kit {
bool fileExists(const char* path) { std::FILE* f = std::fopen(path, "rb"); if (f) std::fclose(f); return f != nullptr; }
bool readFile(const char* path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path, "rb"); if (!f) return false;
  out.clear(); unsigned char buf[4096]; std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f); return true; }
bool writeFileAtomic(const char* path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb"); if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size; return std::fclose(f) == 0 && ok; }
}  // namespace kit
namespace kit::detail {
bool filesInit() { return true; }
std::string resolveExisting(const std::string& path) { return kit::fileExists(path.c_str()) ? path : std::string(); }
static std::vector<std::string> g_missing;
const std::vector<std::string>& missingFiles() { return g_missing; }
void noteMissing(const std::string& path) { g_missing.push_back(path); }
std::unique_ptr<FileStream> openStream(const char*) { return nullptr; }
}  // namespace kit::detail
