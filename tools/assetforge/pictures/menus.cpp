#include "pictures/output.h"
namespace forge::pic {
void forgeMenus(Output&) {}
}
