// The language the game speaks: Japanese, its own, or English beside it. Every text a screen
// draws goes through tr() with the Japanese text as the key, so the code reads as the game does
// in Japanese; every picture goes through the kit's picture path, which picks the language's copy.
//
// A new text: draw tr("…") (a format too: its placeholders may be reordered with %1$s in the
// translation; pieces that stand in columns in Japanese are one format split by tabs, drawn with
// ui::drawShadowedColumns), and add its entry to po/en.po, with "#. box: N" when its layout gives
// it more room than the Japanese text takes. A new picture with words: the forge draws its
// English copy as well (saved under Lang/en/, listed in its manifest's kEnglishPictures); the
// screen loads the Japanese path and the kit finds the copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Catalogue;

enum class Language : std::uint8_t { Japanese, English };

// The player's choice on the options page, kept apart from every older file.
inline constexpr char kLanguagePath[] = "SaveData/Language.dat";
// The face English text is set in (fonts-dejavu-core).
inline constexpr char kLatinFace[] = "DejaVu Sans";

// The language of a locale as the C library weighs the variables: the first one set and not
// empty of LC_ALL, LC_MESSAGES, LANG. Japanese locales and the C/POSIX locale (also when none is
// set) give Japanese, every other named locale English.
Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
Language languageOfEnvironment();

// The stored choice; none when the file is missing or holds anything but a choice.
std::optional<Language> loadLanguageChoice();
bool saveLanguageChoice(Language language);

// Switches texts, the Latin face and the pictures at once; pictures loaded before stay as they are.
void useLanguage(Language language);
// At start: the stored choice, else the locale's language.
void startLanguage();
Language currentLanguage();
// The catalogue in use (empty for Japanese), for tests that go through every entry.
const Catalogue& currentCatalogue();

// `japanese` in the current language: the catalogue's text, or `japanese` itself when it has none.
const char* tr(const char* japanese);
// printf into a string, for a translated format whose length is not known (never per frame).
std::string formatted(const char* format, ...);
