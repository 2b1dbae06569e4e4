// STUB: replaced by the picture forge.
#include "forge.h"
namespace forge {
bool forgePictures(const std::string&) { return true; }
}  // namespace forge
