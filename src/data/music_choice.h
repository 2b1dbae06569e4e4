// The choice of play music: the built-in and user tracks with their loop starts, the user-music
// configuration file, the random pick and the start of a play screen's looping track.
#pragma once

#include <array>

#include "data/resource_handles.h"
#include "platform/kit.h"

inline constexpr int kUserTrackCount = 5;
inline constexpr int kFirstUserTrack = 11;  // numbers 11..15 are the user's tracks 1..5
inline constexpr int kRandomTrack = 0;
inline constexpr int kNoMusicTrack = 16;
inline constexpr int kTrackNumberCount = 17;  // 0 random, 1..15 tracks, 16 none
inline constexpr int kUnavailable = -1;       // user value of a track the user does not supply

inline constexpr char kUserMusicConfigPath[] = "OreBgm/OreBgmConfig.dat";
// What the game writes when the configuration is missing: every user track unavailable.
inline constexpr char kDefaultUserMusicConfig[] = "-1\n-1\n-1\n-1\n-1";

// The user values of tracks 1..5: a loop start in milliseconds (0 = from the beginning) or -1.
using UserMusicValues = std::array<int, kUserTrackCount>;

// A track's file and where it loops back to when it ends. A loop start of -1 marks a user track
// whose start comes from the configuration.
struct MusicTrack {
    const char* path;
    int loopStartMs;
};

// Tracks of the play screens by number; 0 (random) has no file of its own and other numbers play as 1.
inline constexpr std::array<MusicTrack, kTrackNumberCount> kPlayTracks = {{
    {"", 0},
    {"Material/Snd/BGM/mainbgm_01.ogg", 34050},
    {"Material/Snd/BGM/mainbgm_02.ogg", 13333},
    {"Material/Snd/BGM/mainbgm_03.ogg", 3075},
    {"Material/Snd/BGM/mainbgm_04.ogg", 2770},
    {"Material/Snd/BGM/mainbgm_05.ogg", 4350},
    {"Material/Snd/BGM/mainbgm_06.ogg", 5045},
    {"Material/Snd/BGM/mainbgm_07.ogg", 24757},
    {"Material/Snd/BGM/mainbgm_12.ogg", 14140},
    {"Material/Snd/BGM/mainbgm_14.ogg", 9580},
    {"Material/Snd/BGM/mainbgm_13.ogg", 37300},
    {"OreBgm/OreBgm_1.ogg", -1},
    {"OreBgm/OreBgm_2.ogg", -1},
    {"OreBgm/OreBgm_3.ogg", -1},
    {"OreBgm/OreBgm_4.ogg", -1},
    {"OreBgm/OreBgm_5.ogg", -1},
    {"", 0},
}};

// The menu's sound test and rule preview: 8 loops from 14150 and 16 is the select music. The user
// tracks are spelled with a small b; the files module reaches them without regard to letter case.
inline constexpr std::array<MusicTrack, kTrackNumberCount> kMenuTracks = {{
    {"", 0},
    {"Material/Snd/BGM/mainbgm_01.ogg", 34050},
    {"Material/Snd/BGM/mainbgm_02.ogg", 13333},
    {"Material/Snd/BGM/mainbgm_03.ogg", 3075},
    {"Material/Snd/BGM/mainbgm_04.ogg", 2770},
    {"Material/Snd/BGM/mainbgm_05.ogg", 4350},
    {"Material/Snd/BGM/mainbgm_06.ogg", 5045},
    {"Material/Snd/BGM/mainbgm_07.ogg", 24757},
    {"Material/Snd/BGM/mainbgm_12.ogg", 14150},
    {"Material/Snd/BGM/mainbgm_14.ogg", 9580},
    {"Material/Snd/BGM/mainbgm_13.ogg", 37300},
    {"OreBgm/Orebgm_1.ogg", -1},
    {"OreBgm/Orebgm_2.ogg", -1},
    {"OreBgm/Orebgm_3.ogg", -1},
    {"OreBgm/Orebgm_4.ogg", -1},
    {"OreBgm/Orebgm_5.ogg", -1},
    {"Material/Snd/BGM/SelectBgm.ogg", 0},
}};

// Reads the five user values; a missing file is written anew with every track unavailable.
// Values that are missing or unreadable count as unavailable.
UserMusicValues readUserMusicConfig();

// True for the numbers 11..15 whose user track the configuration marks as unavailable.
bool isUnavailableUserTrack(int number, const UserMusicValues& user);

// The play track of `number` with the user's loop start filled in; numbers outside 1..16 give track 1.
MusicTrack playTrack(int number, const UserMusicValues& user);

// Resolves the random entry and unavailable user tracks by random picks among 1..15 (never 16),
// drawing from `random`.
int pickPlayTrackNumber(int bgmNumber, const UserMusicValues& user, kit::RandomState& random);

// The draws a match's generator makes for the music pick before play: those of a pick with no user
// tracks at all, whatever the player's own configuration says, so that every machine starts the
// same match from the same state. (The track itself is picked from the kit's generator.)
void drawAsMusicPick(int bgmNumber, kit::RandomState& random);

// The music a play screen keeps: the number actually chosen and the track, already looping.
struct PlayMusic {
    int number = 1;
    SoundRef sound;
};

// Chooses the track for `bgmNumber`, loads it compressed (effects loaded afterwards are decoded in
// full again) and plays it looped from the start.
PlayMusic startPlayMusic(int bgmNumber);
