// A recorded round and the file that keeps it: the rules and settings it was played with, both
// players as they played, the seed, each human player's buttons for every frame of play and what
// the round came to. The reader refuses anything it cannot play exactly and says why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/round_buttons.h"

// Raised whenever a change to the field's rules would make an older replay play differently.
inline constexpr int kRulesVersion = 1;
inline constexpr int kReplayFormatVersion = 1;
// The reader never takes in more than this (a ten-hour endless game is far below it).
inline constexpr std::size_t kMaxReplayBytes = 4u << 20;
// A recording holds at most this many frames of play (about 4.8 hours).
inline constexpr std::uint32_t kMaxReplayFrames = 1u << 20;

// What the game itself can record. A file whose fields lie outside these was damaged or made by
// hand and is refused, so that nothing that plays or draws a replay meets a value the game never
// produces: the ranges of the rule and character screens, and counts of wins, points and frames
// far beyond any run yet far below where adding to them could overflow.
inline constexpr std::int32_t kMinReplayAttackRate = 1, kMaxReplayAttackRate = 500;
inline constexpr std::int32_t kReplayPatternCount = 7;  // 0 random, 1..6
inline constexpr std::int32_t kMaxReplayHandicap = 9;
inline constexpr std::int32_t kReplayComLevelCount = 17;   // 0..16, the hidden level included
inline constexpr std::int32_t kReplayCharacterCount = 11;  // 0..10, never the random cell
inline constexpr std::int32_t kReplayTrackCount = 17;      // 0 random, 1..15, 16 none
inline constexpr std::int32_t kMaxReplayWins = 999999;
inline constexpr std::int32_t kMaxReplayScore = 999999999;
inline constexpr std::int32_t kMaxReplayChain = 999;
inline constexpr std::int32_t kMaxReplayEarlierFrames = 1 << 30;
// The screens draw a few numbers between the fields' set-up and play; never thousands.
inline constexpr std::uint32_t kMaxReplayDrawsAfterSetUp = 4096;

// The round's buttons a replay keeps for each frame of play: all but the resume.
inline constexpr std::uint8_t kAllReplayButtons = BUTTON_LAUNCH | BUTTON_RISE | BUTTON_PAUSE | BUTTON_LEFT |
                                                  BUTTON_RIGHT;
static_assert(kAllReplayButtons == 31, "the replay format keeps these five bits");

// How a recorded round ended.
enum class ReplayOutcome : std::uint8_t {
    Quit = 0,  // left from the pause menu
    KnockedOut = 1,
    TimeUp = 2,
    Player1Won = 3,
    Player2Won = 4,
    BothOut = 5,
    Disconnected = 6,  // an online round whose session ended before the round did
};
inline constexpr int kReplayOutcomeCount = 7;

// One side of the round as it was set up.
struct ReplayPlayer {
    std::int32_t handicap = 0;
    std::uint8_t isCom = 0;
    std::int32_t comLevel = 0;
    std::int32_t character = 0;  // the character played (never the random cell)

    bool operator==(const ReplayPlayer&) const = default;
};

// What the round came to: what the result screens and the ranking were given.
struct ReplayResult {
    std::int32_t score = 0, score2 = 0;
    std::int32_t frames = 0;     // play frames of the round
    std::int32_t bestChain = 0;  // longest chain of either field
    ReplayOutcome outcome = ReplayOutcome::Quit;
    std::int32_t p1Wins = 0, p2Wins = 0;  // after the round

    bool operator==(const ReplayResult&) const = default;
};

struct Replay {
    std::int32_t mode = 0;  // GameMode 1..5
    std::uint8_t abilitiesOn = 1;
    std::int32_t attackRate = 100;
    std::int32_t blockPattern = 0;
    std::int32_t survivalWins = 0;
    std::int32_t seed = 0;
    std::uint32_t drawsAfterSetUp = 0;  // random numbers the screen drew after the fields' set-up
    std::array<ReplayPlayer, 2> players{};
    std::int32_t startScore = 0;     // score a survival run carried into this round
    std::int32_t earlierFrames = 0;  // play time of a survival run's earlier rounds
    std::int32_t p1WinsBefore = 0, p2WinsBefore = 0;
    std::int32_t bgmNumber = 0;  // the track that played
    std::uint32_t playFrames = 0;
    std::uint32_t endedFrames = 0;  // frames from the end of play to its confirmation
    ReplayResult result;
    // Each human player's buttons, one byte a frame of play; empty for a COM or an absent field.
    std::array<std::vector<std::uint8_t>, 2> buttons;

    bool operator==(const Replay&) const = default;
};

// Whether a player's buttons are kept: a human on a field the mode plays.
bool replayKeepsButtons(const Replay& replay, int playerIndex);

// The file image: a 20-byte header (magic, format and rules versions, body size, checksum of the
// body), then the body with the buttons run-length coded. Little-endian throughout.
std::vector<std::uint8_t> encodeReplay(const Replay& replay);

enum class ReplayStatus { Ok, Missing, NotAReplay, WrongFormat, WrongRules, Truncated, Corrupt };

ReplayStatus decodeReplay(const std::uint8_t* data, std::size_t size, Replay& out);
// A short name for reports ("ok", "truncated", ...) and the line shown on screen.
const char* replayStatusName(ReplayStatus status);
const char* replayStatusMessage(ReplayStatus status);
const char* replayOutcomeName(ReplayOutcome outcome);
