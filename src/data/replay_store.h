// The replays kept in SaveData/Replays/: the last rounds played, and the replay of every ranking
// entry for as long as the entry stands.
//
// Every kept file is named after what it is, so that no index or place can disagree with it after
// a crash: a round is "Recent_NNNNNNNNNN.rpl" with the round's number (the store counts rounds
// itself: one above the highest number present), and the replay of a ranking entry is
// "Rank<list>_<score>_<extra>_<round>.rpl", the keys of the entry it belongs to. An entry finds its
// replay by its keys (entries of equal keys take the files of equal keys oldest first), so
// nothing moves when the ranking changes; a file that no entry of the saved ranking holds is
// dropped after the ranking is saved and at start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/replay_file.h"

inline constexpr int kKeptRecentReplays = 50;
inline constexpr char kReplayFolder[] = "SaveData/Replays";

// Keeps a finished round's file as the newest round and, when the round took place `rankPlace`
// (1..10) of ranking list `rankList` (0..2) of the ranking in memory, as that entry's replay.
// False when it could not be kept; the player is then told why (once for the same fault).
bool storeReplay(const std::vector<std::uint8_t>& file, int rankList, int rankPlace);

// The round stored last, the stored replay of a ranking entry, or any replay file.
ReplayStatus loadLatestReplay(Replay& out);
// The path of the newest of the last rounds kept; empty when none is.
std::string latestReplayPath();
ReplayStatus loadRankReplay(int rankList, int rankPlace, Replay& out);
ReplayStatus loadReplayFile(const char* path, Replay& out);

// Whether a replay is the one of the ranking entry standing at that place: its keys agree.
bool replayMatchesRankEntry(const Replay& replay, int rankList, int rankPlace);

// Drops the ranking replays that no entry of the ranking in memory holds (call it once that
// ranking is saved: after a result's name is entered, or the records are erased).
void dropUnrankedReplays();

// At start, after the ranking is loaded: brings the kept files of an older layout over, keeps the
// newest rounds only and drops ranking replays that no entry holds (not when the ranking could not
// be read).
void repairReplayStore();
