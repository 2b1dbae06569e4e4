// The second language: the locale's choice, the stored choice, the catalogue reader, the lookup,
// pictures by language, the Latin face beside the Japanese one, and every English text in its box.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/language.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace {

// A .mo file of `entries` (sorted by key, as msgfmt writes them) in either byte order.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false) {
    std::string out;
    const auto word = [&out, bigEndian](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * (bigEndian ? 3 - i : i))));
    };
    const std::uint32_t n = std::uint32_t(entries.size());
    const std::uint32_t keys = 28, texts = keys + 8 * n, strings = texts + 8 * n;
    word(0x950412DE);
    word(0);
    word(n);
    word(keys);
    word(texts);
    word(0);
    word(strings);
    std::string pool;
    std::vector<std::uint32_t> keyAt, textAt;
    for (const auto& [key, text] : entries) {
        keyAt.push_back(strings + std::uint32_t(pool.size()));
        pool += key + '\0';
    }
    for (const auto& [key, text] : entries) {
        textAt.push_back(strings + std::uint32_t(pool.size()));
        pool += text + '\0';
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        word(std::uint32_t(entries[i].first.size()));
        word(keyAt[i]);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        word(std::uint32_t(entries[i].second.size()));
        word(textAt[i]);
    }
    return out + pool;
}

std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

const std::vector<std::pair<std::string, std::string>> kSmallCatalogue = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"はい", "Yes"},
    {"やめる", "Quit"},
    {"未訳", ""},
};

}  // namespace

TEST(LocaleLanguage, JapaneseAndTheCLocaleKeepJapaneseEveryOtherNamedLocaleIsEnglish) {
    struct Case {
        const char *all, *messages, *lang;
        Language want;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::Japanese},
        {"C", nullptr, nullptr, Language::Japanese},
        {"POSIX", nullptr, nullptr, Language::Japanese},
        {nullptr, nullptr, "C.UTF-8", Language::Japanese},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {"ja", nullptr, nullptr, Language::Japanese},
        {nullptr, nullptr, "ja_JP.eucJP@euro", Language::Japanese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, "de_DE", Language::English},
        {nullptr, nullptr, "jam", Language::English},
        // The first variable set and not empty decides.
        {"", "en_GB.UTF-8", "ja_JP.UTF-8", Language::English},
        {"ja_JP.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", Language::Japanese},
        {nullptr, "C", "en_US.UTF-8", Language::Japanese},
        {"", "", "fr_FR", Language::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageOfLocale(c.all, c.messages, c.lang), c.want)
            << (c.all ? c.all : "-") << " / " << (c.messages ? c.messages : "-") << " / "
            << (c.lang ? c.lang : "-");
}

TEST(CatalogueFile, ReadsEntriesInBothByteOrdersAndLeavesTheHeaderAndEmptyTextsOut) {
    for (bool bigEndian : {false, true}) {
        Catalogue catalogue;
        ASSERT_TRUE(catalogue.read(bytesOf(moFile(kSmallCatalogue, bigEndian))));
        EXPECT_STREQ(catalogue.find("はい"), "Yes");
        EXPECT_STREQ(catalogue.find("やめる"), "Quit");
        EXPECT_EQ(catalogue.find("未訳"), nullptr);
        EXPECT_EQ(catalogue.find(""), nullptr);
        EXPECT_EQ(catalogue.find("はいはい"), nullptr);
        EXPECT_EQ(catalogue.entries().size(), 2u);
    }
}

TEST(CatalogueFile, RefusesDamagedFilesWholeWithoutReadingOutside) {
    const std::string good = moFile(kSmallCatalogue);
    // Every shortened file, and every single damaged byte, is read without a fault; a file that
    // is refused leaves the catalogue empty.
    for (std::size_t length = 0; length < good.size(); ++length) {
        Catalogue catalogue;
        EXPECT_FALSE(catalogue.read(bytesOf(good.substr(0, length)))) << length;
        EXPECT_TRUE(catalogue.empty());
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        bad[at] = char(0xFF);
        Catalogue catalogue;
        if (!catalogue.read(bytesOf(bad))) {
            EXPECT_TRUE(catalogue.empty()) << at;
        }
    }
    // A text without its closing zero is refused.
    std::string unterminated = good;
    unterminated.back() = 'x';
    EXPECT_FALSE(Catalogue{}.read(bytesOf(unterminated)));
    // Plural forms lie after a zero: a key is its singular, and a text whose first form is empty
    // is no text.
    Catalogue plural;
    ASSERT_TRUE(plural.read(
        bytesOf(moFile({{std::string("個\0個々", 10), "item"}, {"空", std::string("\0forms", 6)}}))));
    EXPECT_STREQ(plural.find("個"), "item");
    EXPECT_EQ(plural.find("空"), nullptr);
    EXPECT_EQ(plural.entries().size(), 1u);
    // A file read after a good one replaces it.
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.read(bytesOf(good)));
    EXPECT_FALSE(catalogue.read(bytesOf("not a catalogue at all, but long enough")));
    EXPECT_EQ(catalogue.find("はい"), nullptr);
}

TEST(LanguageChoice, OnlyAWellFormedFileIsAChoice) {
    const struct {
        std::optional<std::string> file;
        std::optional<Language> want;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"en\n", Language::English},
        {"ja\n", Language::Japanese},
        {"en", Language::English},
        {"", std::nullopt},
        {"fr\n", std::nullopt},
        {"en\n\n", std::nullopt},
        {"EN\n", std::nullopt},
        {std::string("en\0", 3), std::nullopt},
        {std::string(1 << 20, 'e'), std::nullopt},
    };
    for (const auto& c : cases) {
        TempWorkdir dir;
        if (c.file) dir.write(kLanguagePath, *c.file);
        EXPECT_EQ(loadLanguageChoice(), c.want) << (c.file ? *c.file : "(none)").substr(0, 8);
    }
    TempWorkdir dir;
    ASSERT_TRUE(saveLanguageChoice(Language::English));
    EXPECT_EQ(dir.read(kLanguagePath), "en\n");
    EXPECT_EQ(loadLanguageChoice(), Language::English);
}

TEST(LanguageLookup, TextsComeFromTheCatalogueOnlyWhileEnglishIsOn) {
    TempWorkdir dir;
    dir.write("locale/en/LC_MESSAGES/runepo.mo", moFile(kSmallCatalogue));
    const char* key = "はい";
    useLanguage(Language::English);
    EXPECT_STREQ(tr(key), "Yes");
    EXPECT_EQ(tr("辞書にない"), std::string("辞書にない"));
    EXPECT_EQ(tr(nullptr), nullptr);
    useLanguage(Language::Japanese);
    EXPECT_EQ(tr(key), key);
    EXPECT_TRUE(currentCatalogue().empty());
    // Without a catalogue English shows the game's own texts rather than nothing.
    dir.write("locale/en/LC_MESSAGES/runepo.mo", "garbage");
    useLanguage(Language::English);
    EXPECT_EQ(tr(key), key);
    useLanguage(Language::Japanese);
}

TEST(LanguageStart, TheStoredChoiceWinsOverTheLocale) {
    TempWorkdir dir;
    const char* saved = std::getenv("LC_ALL");
    const std::string before = saved ? saved : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    startLanguage();
    EXPECT_EQ(currentLanguage(), Language::English);
    dir.write(kLanguagePath, "ja\n");
    startLanguage();
    EXPECT_EQ(currentLanguage(), Language::Japanese);
    setenv("LC_ALL", "C", 1);
    dir.write(kLanguagePath, "en\n");
    startLanguage();
    EXPECT_EQ(currentLanguage(), Language::English);
    useLanguage(Language::Japanese);
    if (saved)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(PicturePath, TheLanguagesCopyWhenThereIsOneElseThePictureItself) {
    TempWorkdir dir;
    dir.write("Material/CG/Menu/Item.png", "x");
    dir.write("Material/Lang/en/CG/Menu/Item.png", "x");
    dir.write("Material/CG/BG/Tile.png", "x");
    kit::setPictureLanguage(nullptr);
    EXPECT_EQ(kit::picturePath("Material/CG/Menu/Item.png"), "Material/CG/Menu/Item.png");
    kit::setPictureLanguage("en");
    EXPECT_EQ(kit::picturePath("Material/CG/Menu/Item.png"), "Material/Lang/en/CG/Menu/Item.png");
    EXPECT_EQ(kit::picturePath("./Material/CG/Menu/Item.png"), "Material/Lang/en/CG/Menu/Item.png");
    EXPECT_EQ(kit::picturePath("Material/CG/BG/Tile.png"), "Material/CG/BG/Tile.png");
    EXPECT_EQ(kit::picturePath("SaveData/Other.png"), "SaveData/Other.png");
    kit::setPictureLanguage(nullptr);
}

// ---- text on the headless kit -------------------------------------------------------------------

class LanguageText : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
        font = kit::createFont("ＭＳ ゴシック", 20, 0, 18);
        ASSERT_GE(font, 0);
    }
    void TearDown() override {
        kit::setLatinTextFace(nullptr);
        kit::deleteFont(font);
        kit::shutdownKit();
    }
    int width(const char* text) { return kit::textWidthFormattedWithFont(font, "%s", text); }
    int font = -1;
};

TEST_F(LanguageText, LatinTextTakesTheLatinFaceJapaneseAndRankingNamesKeepTheirs) {
    const int latinBefore = width("Score"), japaneseBefore = width("スコア");
    const char name[] = "\xB6\xC0\xB6\xC5";  // half-width katakana, as a ranking stores it
    const int nameBefore = kit::shiftJisTextWidthWithFont(font, name);
    kit::setLatinTextFace(kLatinFace);
    EXPECT_NE(width("Score"), latinBefore);
    EXPECT_EQ(width("スコア"), japaneseBefore);
    EXPECT_EQ(kit::shiftJisTextWidthWithFont(font, name), nameBefore);
    EXPECT_EQ(kit::headless::untranslatedTexts(), std::vector<std::string>{"スコア"});
    kit::setLatinTextFace(nullptr);
    EXPECT_EQ(width("Score"), latinBefore);
}

// Every English text fits its box: the width its Japanese text takes in the Parts' layout, or
// the wider box the catalogue names for it ("#. box: N" above the entry, in pixels of the
// 20-pixel face; "#. size: 16" for a text set in the small face).
TEST_F(LanguageText, EveryEnglishTextFitsItsBox) {
    std::ifstream po(RUNEPO_SOURCE "/po/en.po");
    ASSERT_TRUE(po) << "po/en.po";
    const auto unquote = [](const std::string& line, std::size_t from) {
        std::string out;
        for (std::size_t i = line.find('"', from) + 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] != '\\') {
                out += line[i];
                continue;
            }
            const char c = line[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    };
    const int small = kit::createFont("ＭＳ ゴシック", 16, 0, 18);
    kit::setLatinTextFace(kLatinFace);
    int box = 0, size = 20, checked = 0;
    std::string key, line;
    std::vector<std::string> overflowing;
    while (std::getline(po, line)) {
        if (line.rfind("#. box: ", 0) == 0) box = std::stoi(line.substr(8));
        if (line.rfind("#. size: ", 0) == 0) size = std::stoi(line.substr(9));
        if (line.rfind("msgid ", 0) == 0) key = unquote(line, 6);
        if (line.rfind("msgstr ", 0) != 0) continue;
        const std::string text = unquote(line, 7);
        const int f = size == 16 ? small : font;
        // Each line of a text, and each column of a text drawn in columns, on its own.
        const auto widest = [f](const std::string& s) {
            int w = 0;
            std::stringstream lines(s);
            for (std::string piece; std::getline(lines, piece);)
                w = std::max(w, kit::textWidthFormattedWithFont(f, "%s", piece.c_str()));
            return w;
        };
        if (!key.empty()) {
            const int allowed = std::max(box, widest(key.substr(0, key.find('\t'))));
            const int used = widest(text.substr(0, text.find('\t')));
            if (used > allowed)
                overflowing.push_back(key + " -> " + text + ": " + std::to_string(used) + " > " +
                                      std::to_string(allowed));
            ++checked;
        }
        box = 0;
        size = 20;
    }
    kit::deleteFont(small);
    EXPECT_GT(checked, 200);
    for (const std::string& o : overflowing) ADD_FAILURE() << o;
}
