// Where the picture families put their finished pictures.
#pragma once

#include <set>
#include <string>

#include "pictures/draw.h"
#include "pictures/manifest.h"

namespace forge::pic {

// Writes pictures under the Material folder, only those of the manifest and at their listed size.
class Output {
public:
    explicit Output(std::string materialDir) : dir_(std::move(materialDir)) {}
    // Saves `canvas` as `path` (relative to Material); false and a message on any mismatch or failure.
    bool save(const Canvas& canvas, const std::string& path);
    // True when every manifest picture was saved without a failure.
    bool complete() const;

private:
    std::string dir_;
    std::set<std::string> written_;
    bool failed_ = false;
};

// Where a picture with words is saved: its own path, or its English copy's.
inline std::string inLanguage(const std::string& path, bool english) {
    return english ? std::string(kEnglishFolder) + path : path;
}

// The picture families; each saves its pictures through `out`.
void forgeBlocks(Output& out);
void forgeInterface(Output& out);
void forgeCharacters(Output& out);
void forgeMenus(Output& out);
void forgeBackgrounds(Output& out);

}  // namespace forge::pic
