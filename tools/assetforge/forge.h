// The asset forge: every picture and sound of the game, made from code, deterministically.
#pragma once

#include <string>

namespace forge {

// Each writes its files under `materialDir` (the Material folder); false on a failure to write.
bool forgePictures(const std::string& materialDir);
bool forgeAudio(const std::string& materialDir);

}  // namespace forge
