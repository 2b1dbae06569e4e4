// The asset forge: every picture and sound of the game, made from code, deterministically.
#pragma once

#include <string>

namespace forge {

// Each writes its files under `materialDir` (the Material folder); false on a failure to write.
bool forgePictures(const std::string& materialDir);
bool forgeAudio(const std::string& materialDir);

// The icon sizes an installed game offers the desktop.
inline constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Writes the icon as `themeDir`/NxN/apps/runepo.png at every size (`themeDir` is an icon theme's
// folder, such as hicolor); false on a failure to write.
bool forgeDesktopIcons(const std::string& themeDir);

}  // namespace forge
