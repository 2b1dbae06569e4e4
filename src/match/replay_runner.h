// Plays a recorded round again on the round core: the fields set up as the play screen set them
// up, then frame by frame the count-down, play with the recorded buttons and the frames after the
// end, in the order the play screens run them. Snapshots of the whole match taken every few
// seconds let it jump to any frame quickly.
#pragma once

#include "data/replay_file.h"
#include "field/match_state.h"
#include "match/play_round.h"
#include "match/snapshot_ring.h"

class ReplayRunner {
public:
    static constexpr int kSnapshotFrames = 180;  // a snapshot every three seconds of replay

    // Where a replay stands: the whole match, the round's counters and the frame.
    struct Snapshot {
        RoundState round;
        int frame = 0;
        bool playEnded = false;
        int playEndedAt = -1;
        bool resultTaken = false;
        ReplayResult result;
    };

    // Sets the fields up as the play screen did; with media the fields load their pictures and
    // sounds. The replay must outlive the runner's use of it.
    void start(const Replay& replay, bool withMedia);
    // One frame; false once every frame has run.
    bool step();
    // Runs every frame, taking a snapshot every kSnapshotFrames, then goes back to frame 0.
    void prepareSnapshots();
    // Shows frame `target` (clamped to 0..totalFrames()): the nearest snapshot at or before it,
    // then frame by frame.
    void seek(int target);

    // Frames run while muted play no sound (seeking, taking snapshots).
    void setMuted(bool muted);

    Snapshot save() const;
    void restore(const Snapshot& snapshot);

    int frame() const { return frame_; }
    int totalFrames() const { return totalFrames_; }
    // The frame of play in which the rules ended the round, -1 while it goes on.
    int playEndedAt() const { return playEndedAt_; }
    bool inCountdown() const { return frame_ < PlayRound::kCountdownFrames; }
    // The frames already played (countdown excluded), for the watch.
    int playFrames() const { return round.playFrames; }
    // What the round came to, once its last frame has run; before that, where it stands now.
    ReplayResult result() const;
    // The round ended when and as it was recorded: a replay that went another way was made by
    // other rules.
    bool matchesRecording() const;
    const Replay* replay() const { return replay_; }

    PlayRound round{2};

private:
    ReplayResult currentResult() const;
    ReplayResult resultOf(const RoundStanding& standing) const;

    const Replay* replay_ = nullptr;
    bool muted_ = false;
    int totalFrames_ = 0;
    int frame_ = 0;
    bool playEnded_ = false;
    int playEndedAt_ = -1;
    bool resultTaken_ = false;
    ReplayResult result_;
    SnapshotRing<Snapshot> snapshots_;
};
