// Turns a face name into a font file through the system's font configuration.
#pragma once

#include <string>

namespace kit::detail {

// A font file (and the face inside it, for collections) chosen for a face name.
struct ResolvedFont {
    std::string path;  // empty when nothing matched
    int faceIndex = 0;
    bool coversJapanese = false;  // has kana and kanji glyphs
};

// Matches `faceName`; when the match cannot show Japanese, matches again for a Japanese gothic
// face, because the game's own face names a Japanese font that Linux systems do not have.
ResolvedFont resolveFont(const char* faceName);
// Matches `faceName` as it is, for text that needs no Japanese (the Latin face of another language).
ResolvedFont resolveFontAsNamed(const char* faceName);

}  // namespace kit::detail
