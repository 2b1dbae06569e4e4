/*
 * Holds the one settings record that screens share, and moves parts of it to and from two small
 * text files. Only the display options, the unlocked COM level and the window multiple are stored;
 * the other fields last for the run. A separate table pairs field names with member pointers, so
 * that tools can reach a field by its name.
 */
#include "data/game_settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/number_reader.h"
#include "platform/kit.h"

GameSettings gameSettings;

namespace {
// Every field by its name, for tools; laid out by hand.
// clang-format off
#define INT_FIELD(f) GameSettingsField{#f, &GameSettings::f, nullptr}
// Exactly one of the two member pointers is set in each entry; get and set test the int one first
// and otherwise use the byte one.
#define BYTE_FIELD(f) GameSettingsField{#f, nullptr, &GameSettings::f}
constexpr GameSettingsField kFields[] = {
    INT_FIELD(fullScreen),        INT_FIELD(showFps),      INT_FIELD(comLevelUnlocked),
    INT_FIELD(mode),              BYTE_FIELD(abilitiesOn), INT_FIELD(blockPattern),
    INT_FIELD(bgmNumber),         INT_FIELD(attackRate),   INT_FIELD(p1Character),
    INT_FIELD(p2Character),       INT_FIELD(p1ComLevel),   INT_FIELD(p2ComLevel),
    INT_FIELD(p1Handicap),        INT_FIELD(p2Handicap),   INT_FIELD(resultScore),
    INT_FIELD(resultScore2),      INT_FIELD(p1Wins),       INT_FIELD(p2Wins),
    INT_FIELD(p1CharacterInPlay), INT_FIELD(p2CharacterInPlay), BYTE_FIELD(p1WonLast),
    BYTE_FIELD(p2WonLast),        INT_FIELD(resultFrames), INT_FIELD(maxChain),
    INT_FIELD(replayChoice),      INT_FIELD(replayReturn), INT_FIELD(windowScale),
    INT_FIELD(endingReturn),
};
// clang-format on
#undef INT_FIELD
#undef BYTE_FIELD
}  // namespace

std::span<const GameSettingsField> gameSettingsFields() { return kFields; }

// Matches the exact spelling, case included, and gives null for an unknown name. The entry found
// lives as long as the program.
const GameSettingsField* findGameSettingsField(const char* name) {
    for (const GameSettingsField& f : kFields)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

void loadOptions() {
    std::vector<unsigned char> bytes;
    if (!kit::readFile(kOptionFilePath, bytes, kNumberFileLimit)) {
        gameSettings.fullScreen = 0;
        gameSettings.showFps = 1;
        gameSettings.comLevelUnlocked = 9;  // no check value to match
        return;
    }
    // The numbers are read in the order saveOptions writes them, so both must change together.
    NumberReader reader(bytes);
    reader.read(gameSettings.fullScreen);
    reader.read(gameSettings.showFps);
    reader.read(gameSettings.comLevelUnlocked);
    int check = 0;
    const bool haveCheck = reader.read(check);
    const int level = gameSettings.comLevelUnlocked;
    // Level 12 is stored with check 14928 (12 ^ 0x3A5C), which turns back into 12 here. Changing
    // only the level to 15 no longer matches and gives 9. The display options just read are kept
    // either way.
    if (!haveCheck || level < 9 || level > 15 || level != (check ^ kOptionCheckMask))
        gameSettings.comLevelUnlocked = 9;
}

void saveOptions() {
    char line[64];
    // Four ints of up to 11 characters, four spaces and the newline make 49 at most, so the line
    // is never cut and n is its true length.
    const int n = std::snprintf(line, sizeof line, "%d %d %d %d \n", gameSettings.fullScreen,
                                gameSettings.showFps, gameSettings.comLevelUnlocked,
                                gameSettings.comLevelUnlocked ^ kOptionCheckMask);
    // A failed write also resets the display options in memory, but leaves the unlocked level as
    // it is.
    if (!kit::writeFileAtomic(kOptionFilePath, line, static_cast<std::size_t>(n))) {
        gameSettings.fullScreen = 0;
        gameSettings.showFps = 1;
    }
}

void loadWindowScale() {
    std::vector<unsigned char> bytes;
    int scale = 0;
    // Most players never choose a multiple: no file is the ordinary case, not a missing one.
    if (kit::fileExists(kWindowScaleFilePath) && kit::readFile(kWindowScaleFilePath, bytes, kNumberFileLimit))
        NumberReader(bytes).read(scale);
    gameSettings.windowScale = scale >= 0 && scale <= 3 ? scale : 0;
}

void saveWindowScale() {
    char line[16];
    const int n = std::snprintf(line, sizeof line, "%d\n", gameSettings.windowScale);
    kit::writeFileAtomic(kWindowScaleFilePath, line, static_cast<std::size_t>(n));
}
