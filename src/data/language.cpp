/*
 * Settles whether the game speaks Japanese or English and translates its texts to match. At start
 * the stored choice wins over the locale variables, and useLanguage then sets the language, the
 * catalogue, the Latin face and the picture language together. tr looks texts up in that shared
 * catalogue, so its answers follow the last useLanguage call.
 */
#include "data/language.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/catalogue.h"
#include "platform/kit.h"

namespace {

constexpr char kDomain[] = "runepo";
// Indexed by the value of Language, so the order must match the enum: saving turns the enum into
// an index, loading an index into the enum.
constexpr std::string_view kChoiceNames[] = {"ja", "en"};

Language g_language = Language::Japanese;
Catalogue g_catalogue;

}  // namespace

Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string_view locale;
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    // "ja_JP.UTF-8", "ja@..." and "ja" name Japanese; "C", "C.UTF-8" and "POSIX" are the C locale.
    const std::string_view name = locale.substr(0, locale.find_first_of("_.@"));
    if (name.empty() || name == "C" || name == "POSIX" || name == "ja") return Language::Japanese;
    return Language::English;
}

Language languageOfEnvironment() {
    return languageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::optional<Language> loadLanguageChoice() {
    std::vector<unsigned char> bytes;
    constexpr std::size_t kLimit = 8;
    // No file is no choice, not a missing file.
    if (!kit::fileExists(kLanguagePath)) return std::nullopt;
    // Asking for one byte over the limit tells a file that is too long from one of exactly eight
    // bytes.
    if (!kit::readFile(kLanguagePath, bytes, kLimit + 1) || bytes.size() > kLimit) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Saving adds one newline and only one is dropped here: "en\n" matches, "en\r\n" does not.
    if (text.ends_with('\n')) text.remove_suffix(1);
    for (std::size_t n = 0; n < std::size(kChoiceNames); ++n)
        if (text == kChoiceNames[n]) return Language(n);
    return std::nullopt;
}

bool saveLanguageChoice(Language language) {
    const std::string text = std::string(kChoiceNames[std::size_t(language)]) + "\n";
    return kit::writeFileAtomic(kLanguagePath, text.data(), text.size());
}

void useLanguage(Language language) {
    g_language = language;
    const bool english = language == Language::English;
    std::vector<unsigned char> bytes;
    // Japanese reads no catalogue. If the English one fails to load, the empty one takes its
    // place: tr then returns the Japanese text although g_language is English.
    if (!english || !kit::readCatalogue(kDomain, "en", bytes) || !g_catalogue.read(std::move(bytes)))
        g_catalogue = Catalogue{};
    kit::setLatinTextFace(english ? kLatinFace : nullptr);
    kit::setPictureLanguage(english ? "en" : nullptr);
}

void startLanguage() { useLanguage(loadLanguageChoice().value_or(languageOfEnvironment())); }

Language currentLanguage() { return g_language; }

const Catalogue& currentCatalogue() { return g_catalogue; }

const char* tr(const char* japanese) {
    if (japanese == nullptr || g_catalogue.empty()) return japanese;
    const char* text = g_catalogue.find(japanese);
    return text != nullptr ? text : japanese;
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // This pass only measures, but it uses up args, so the second pass needs its own copy.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(std::size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
    }
    va_end(again);
    return text;
}
