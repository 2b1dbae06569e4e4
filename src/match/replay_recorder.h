// Records the round a play screen plays: what it was set up with at load, each frame's buttons
// into a buffer reserved at load, and the replay file written once, at the round's end.
#pragma once

#include <array>
#include <cstdint>

#include "data/replay_file.h"
#include "field/field_rules.h"
#include "field/play_state.h"
#include "match/match_round.h"
#include "platform/kit.h"

struct RoundStanding;

// What a play screen knows of its round once the fields are set up.
struct ReplayRecording {
    RoundSetup setup;
    int earlierFrames = 0;
    int p1WinsBefore = 0, p2WinsBefore = 0;
};

// The round a replay was recorded from, as its file keeps it.
RoundSetup roundSetupOf(const Replay& replay);

// How a finished round of two fields stands, from the fields' HP (what the result screen reads).
ReplayOutcome twoPlayerOutcome(int hp1, int hp2);
// The win counts after a round that began with `before` and ended so.
std::array<int, 2> winsAfter(std::array<int, 2> before, ReplayOutcome outcome);

class ReplayRecorder {
public:
    // Right after the fields' set-up: the match generator's draws are counted from here.
    void begin(const ReplayRecording& recording, const kit::RandomState& matchRandom);
    // At the end of load: the draws the match made since the set-up, and the track that plays.
    void beginPlay(int bgmNumber, const kit::RandomState& matchRandom);
    // One frame of play: each player's buttons (a COM's are not kept).
    void recordFrame(const std::array<std::uint8_t, 2>& buttons);
    // One frame after the end of play, up to and with the frame that confirms it.
    void recordEndedFrame() { replay_.endedFrames += 1; }
    // The frame a round in `phase` is about to play with `buttons`: a frame of play or one after
    // its end (other phases are not kept).
    void record(PlayState phase, const std::array<std::uint8_t, 2>& buttons) {
        if (phase == PLAY_RUNNING) recordFrame(buttons);
        if (phase == PLAY_ENDED) recordEndedFrame();
    }
    // Writes the round's replay (once) to the kept replays; rankList and rankPlace name the
    // ranking entry the round took (rankPlace 0: none).
    void finish(const RoundStanding& standing, ReplayOutcome outcome, int rankList, int rankPlace);

    const Replay& replay() const { return replay_; }

private:
    Replay replay_;
    std::uint32_t drawsAtSetUp_ = 0;
    bool recording_ = false;
    bool full_ = false;
};
