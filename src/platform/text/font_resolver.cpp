#include "platform/text/font_resolver.h"

#include <fontconfig/fontconfig.h>

namespace kit::detail {
namespace {

// Characters a face must have to show the game's texts: hiragana, katakana and a kanji.
constexpr FcChar32 kJapaneseProbe[] = {0x3042, 0x30B2, 0x6F22};

// Asks fontconfig for the best font for `pattern` (consumed) and describes it.
ResolvedFont matchPattern(FcPattern* pattern) {
    ResolvedFont resolved;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return resolved;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        resolved.path = reinterpret_cast<const char*>(file);
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) resolved.faceIndex = index;
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch && charset != nullptr) {
        resolved.coversJapanese = true;
        for (FcChar32 c : kJapaneseProbe) {
            if (!FcCharSetHasChar(charset, c)) resolved.coversJapanese = false;
        }
    }
    FcPatternDestroy(match);
    return resolved;
}

}  // namespace

ResolvedFont resolveFont(const char* faceName) {
    if (!FcInit()) return {};
    const char* face = (faceName != nullptr && faceName[0] != '\0') ? faceName : "IPAGothic";

    // The name is added as a plain family rather than parsed, so ':' or '-' in it mean nothing.
    FcPattern* byName = FcPatternCreate();
    FcPatternAddString(byName, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    ResolvedFont resolved = matchPattern(byName);
    if (resolved.coversJapanese) return resolved;

    FcPattern* japanese = FcPatternCreate();
    FcPatternAddString(japanese, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(japanese, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAGothic"));
    FcPatternAddString(japanese, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    ResolvedFont fallback = matchPattern(japanese);
    return fallback.path.empty() ? resolved : fallback;
}

ResolvedFont resolveFontAsNamed(const char* faceName) {
    if (faceName == nullptr || faceName[0] == '\0' || !FcInit()) return {};
    FcPattern* byName = FcPatternCreate();
    FcPatternAddString(byName, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    return matchPattern(byName);
}

}  // namespace kit::detail
