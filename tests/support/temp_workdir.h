// A fresh temporary working folder for a test; the previous folder is restored afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Construction makes a uniquely named folder and switches the process into it, so relative paths
// opened afterwards land there; destruction switches back first and then deletes the tree with
// whatever was written. The working folder is process-wide state, so nested instances have to end
// in reverse order of creation.
class TempWorkdir {
public:
    TempWorkdir() {
        char pattern[] = "/tmp/runepo-test-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempWorkdir() {
        std::filesystem::current_path(previous_);
        // With an error_code, a failed delete is reported here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& relative, const std::string& bytes) const {
        const auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(path_ / relative); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
