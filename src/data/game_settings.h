// The settings, rule choices, character choices and results that screens share, and the option
// file that keeps the display options and the unlocked COM level between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct GameSettings {
    int fullScreen = 0;
    int showFps = 1;
    int comLevelUnlocked = 9;
    int mode = 0;  // 0 menu, 1 endless, 2 score attack, 3 survival, 4 versus, 5 free COM battle
    std::uint8_t abilitiesOn = 1;
    int blockPattern = 0;
    int bgmNumber = 0;
    int attackRate = 100;
    int p1Character = 0;
    int p2Character = 1;
    int p1ComLevel = 0;
    int p2ComLevel = 0;
    int p1Handicap = 0;
    int p2Handicap = 0;
    int resultScore = 0;
    int resultScore2 = 0;
    int p1Wins = 0;
    int p2Wins = 0;
    int p1CharacterInPlay = 0;
    int p2CharacterInPlay = 0;
    std::uint8_t p1WonLast = 1;
    std::uint8_t p2WonLast = 0;
    int resultFrames = 0;
    int maxChain = 0;
    int replayChoice = 0;  // the replay screen shows 0: the round played last, else 1 + list × 10 + place - 1
    int replayReturn = 0;  // the screen the replay screen goes back to
    int windowScale = 0;   // the window's multiple 1..3; 0 = the largest that fits the desktop
    int endingReturn = 0;  // the menu page the staff roll goes back to; 0 = the menu's first page
};

extern GameSettings gameSettings;

// One field of GameSettings by name, for tools that read or write the record as text.
struct GameSettingsField {
    const char* name;
    int GameSettings::*intMember;
    std::uint8_t GameSettings::*byteMember;

    int get(const GameSettings& s) const { return intMember ? s.*intMember : s.*byteMember; }
    void set(GameSettings& s, int v) const {
        if (intMember)
            s.*intMember = v;
        else
            s.*byteMember = static_cast<std::uint8_t>(v);
    }
};
std::span<const GameSettingsField> gameSettingsFields();
const GameSettingsField* findGameSettingsField(const char* name);

// Exclusive-or mask of the option file's check value; it only detects edits by hand.
inline constexpr int kOptionCheckMask = 0x3A5C;
inline constexpr char kOptionFilePath[] = "SaveData/OptionData.dat";

void loadOptions();
void saveOptions();

// The window's multiple is kept in a file of its own, so that the option file keeps its format.
inline constexpr char kWindowScaleFilePath[] = "SaveData/WindowScale.dat";
// Reads the multiple; a missing or bad file, or a number other than 0..3, gives 0.
void loadWindowScale();
// Writes it; a file that cannot be written is passed over (the multiple stays for this run).
void saveWindowScale();
