// The three ranking lists of the one-player modes (endless, score attack, survival) and their
// 576-byte file, kept in memory in the file's own layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct HiScoreTable {
    std::int32_t scores[3][10];
    std::int32_t extras[3][10];  // endless play frames, score-attack longest chain, survival wins
    char names[3][10][11];       // 10 single-byte Shift-JIS characters padded with blanks, then 0
    std::uint8_t padding[2];
    std::int32_t rankEntered;  // place 1..10 the last result took, 0 if none
};
static_assert(offsetof(HiScoreTable, scores) == 0);
static_assert(offsetof(HiScoreTable, extras) == 120);
static_assert(offsetof(HiScoreTable, names) == 240);
static_assert(offsetof(HiScoreTable, padding) == 570);
static_assert(offsetof(HiScoreTable, rankEntered) == 572);
static_assert(sizeof(HiScoreTable) == 576);

extern HiScoreTable hiScoreTable;

inline constexpr std::size_t kHiScoreFileSize = 576;
inline constexpr char kNoName[] = "NO-NAME   ";

// The file image of the table: little-endian whatever the host.
std::array<unsigned char, kHiScoreFileSize> hiScoreBytes(const HiScoreTable& table);
// Overlays the first `size` bytes of a file image onto the table; the rest keep their values.
void applyHiScoreBytes(HiScoreTable& table, const unsigned char* bytes, std::size_t size);

void loadHiScores();
// The ranking file existed but could not be read this run (it is then never replaced).
bool hiScoresUnreadable();
// Saves the ranking, then drops the kept replays of entries it no longer holds.
void saveHiScores();
void resetHiScores();
void insertResult();
void setEntryName(const char name[11]);
