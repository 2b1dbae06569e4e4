// STUB: replaced by the audio forge.
#include "forge.h"
namespace forge {
bool forgeAudio(const std::string&) { return true; }
}  // namespace forge
