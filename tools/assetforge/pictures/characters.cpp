#include "pictures/output.h"
namespace forge::pic {
void forgeCharacters(Output&) {}
}
