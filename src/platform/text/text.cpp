// STUB: replaced by the text module.
#include "platform/detail.h"
#include "platform/kit.h"
namespace kit {
int createFont(const char*, int, int, int, int, int, int, int) { return -1; }
void deleteFont(int) {}
int drawText(int, int, const char*, Colour, Colour) { return 0; }
int drawTextFormatted(int, int, Colour, const char*, ...) { return 0; }
int drawTextWithFont(int, int, const char*, Colour, int, Colour, int) { return 0; }
int drawTextFormattedWithFont(int, int, Colour, int, const char*, ...) { return 0; }
int textWidth(const char*, int, int) { return 0; }
int textWidthFormattedWithFont(int, const char*, ...) { return 0; }
int shiftJisToUtf8(const char*, char* out, int outSize) { if (outSize > 0) out[0] = 0; return 0; }
}  // namespace kit
namespace kit::detail {
bool textInit() { return true; }
void textShutdown() {}
int liveFontCount() { return 0; }
}  // namespace kit::detail
