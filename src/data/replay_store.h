// The replays kept in SaveData/Replays/: the last rounds played in a ring of numbered files, and
// the replay of every ranking entry for as long as the entry stands.
#pragma once

#include <cstdint>
#include <vector>

#include "data/replay_file.h"

inline constexpr int kKeptRecentReplays = 50;
inline constexpr char kReplayFolder[] = "SaveData/Replays";

// Keeps a finished round's file: the next place of the ring and, when the round took place
// `rankPlace` (1..10) of ranking list `rankList` (0..2), that entry's file, the lower entries'
// files moving down one place with the list. False when the ring file could not be written.
bool storeReplay(const std::vector<std::uint8_t>& file, int rankList, int rankPlace);

// The round stored last, the stored replay of a ranking entry, or any replay file.
ReplayStatus loadLatestReplay(Replay& out);
ReplayStatus loadRankReplay(int rankList, int rankPlace, Replay& out);
ReplayStatus loadReplayFile(const char* path, Replay& out);

// Whether a replay is the one of the ranking entry standing at that place: its keys agree.
bool replayMatchesRankEntry(const Replay& replay, int rankList, int rankPlace);
