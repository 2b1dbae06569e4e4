#include "platform/render/screen.h"
namespace kit::detail {
std::unique_ptr<Screen> makeWindowScreen() { return nullptr; }
}
