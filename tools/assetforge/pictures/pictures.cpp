// The picture half of the asset forge: runs every picture family and checks the manifest is complete.
#include <cstdio>
#include <filesystem>

#include "forge.h"
#include "pictures/manifest.h"
#include "pictures/output.h"

namespace forge {

namespace pic {

bool Output::save(const Canvas& canvas, const std::string& path) {
    const PictureEntry* entry = findPicture(path);
    // The null test must come first, since the size tests read the entry. A path counts as written
    // only after a successful save, so a second save of it is refused and the first file stays.
    if (!entry || entry->width != canvas.width() || entry->height != canvas.height() ||
        written_.count(path)) {
        std::fprintf(stderr, "assetforge: picture %s is not in the manifest at %dx%d (or made twice)\n",
                     path.c_str(), canvas.width(), canvas.height());
        failed_ = true;
        return false;
    }
    const std::filesystem::path file = std::filesystem::path(dir_) / path;
    std::error_code ec;
    // With an error code this call does not throw; if the folder could not be made, the PNG write
    // below fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    cairo_surface_flush(canvas.surface());
    if (cairo_surface_write_to_png(canvas.surface(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetforge: cannot write %s\n", file.c_str());
        failed_ = true;
        return false;
    }
    written_.insert(path);
    return true;
}

bool Output::complete() const {
    // Starts from the remembered failures, so one refused save fails the run even if the lists are
    // complete. Both loops run to the end to name each missing picture.
    bool ok = !failed_;
    for (const PictureEntry& p : kPictures) {
        if (!written_.count(p.path)) {
            std::fprintf(stderr, "assetforge: picture %s was not made\n", p.path);
            ok = false;
        }
    }
    // This list holds the plain paths; the folder prefix is added just as inLanguage does when
    // saving.
    for (const char* p : kEnglishPictures) {
        if (!written_.count(std::string(kEnglishFolder) + p)) {
            std::fprintf(stderr, "assetforge: the English copy of %s was not made\n", p);
            ok = false;
        }
    }
    return ok;
}

}  // namespace pic

bool forgePictures(const std::string& materialDir) {
    // One Output serves all families, so a path made by two of them is caught.
    pic::Output out(materialDir);
    pic::forgeBlocks(out);
    pic::forgeInterface(out);
    pic::forgeCharacters(out);
    pic::forgeMenus(out);
    pic::forgeBackgrounds(out);
    return out.complete();
}

}  // namespace forge
