#include "pictures/output.h"
namespace forge::pic {
void forgeBackgrounds(Output&) {}
}
