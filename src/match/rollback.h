// Plays a round between two machines without waiting for the other's buttons: each frame runs at
// once with the local player's buttons and a prediction of the remote player's (their last known
// held buttons, no new presses). When the remote buttons of a frame arrive and differ from what
// was predicted, the round goes back to the state saved before that frame and plays the frames
// since again with what is now known, without drawing. Sounds of a frame played again sound only
// if they had not sounded for that frame. Everything is fixed in size: no allocation after
// construction.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "match/match_round.h"
#include "match/snapshot_ring.h"

class Rollback {
public:
    // How far back a late remote button can reach; the local side waits rather than predicting
    // further ahead of what it knows.
    static constexpr int kMaxRollback = 15;
    // Frames of buttons kept: the window, the frames ahead a remote side may be, and a margin.
    static constexpr int kHistory = 64;
    // A checksum of the match is taken after every frame that is a multiple of this, less one.
    static constexpr int kChecksumFrames = 60;
    // The rounds of the latest checksums are kept, for a report of where two machines parted.
    static constexpr int kKeptChecksumStates = 8;

    // A frame whose buttons are known from both sides and that has been played with them: what a
    // recording keeps, and every kChecksumFrames frames the checksum of the round after it.
    struct Confirmed {
        int frame = 0;
        PlayState phaseBefore = PLAY_COUNTDOWN;
        RoundButtons buttons{};
        bool hasChecksum = false;
        std::uint32_t checksum = 0;
        bool roundOver = false;  // the end was confirmed in this frame, as `standing` stood
        RoundStanding standing;
    };

    // localSide 0 plays field 1, 1 plays field 2.
    Rollback(MatchRound& round, int localSide);

    // The round has just been set up and restarted: frame 0, nothing known.
    void start();
    // False while the local side is as far ahead of the remote buttons as a rollback can reach.
    bool canAdvance() const { return frame_ - (remoteKnownUpTo_ + 1) < kMaxRollback; }
    // One frame with the local buttons: first the frames to play again if late buttons differed
    // from their prediction, then the new frame. The events are those not played before.
    RoundEvents advance(std::uint8_t localButtons);
    // The remote side's buttons of `frame`. The first value of a frame stands; frames too old or
    // too far ahead are ignored. Taken into the round at the next advance.
    void receive(int frame, std::uint8_t buttons);

    // Hands each newly confirmed frame, in order and once, to `take(const Confirmed&)`. A frame
    // whose late buttons differed from their prediction waits until the next advance has played
    // it again: until then its checksum, phase and end are the prediction's.
    template <class Take>
    void drainConfirmed(Take take) {
        int upTo = std::min(frame_ - 1, remoteKnownUpTo_);
        if (replayFrom_ >= 0) upTo = std::min(upTo, replayFrom_ - 1);
        while (drained_ < upTo) {
            ++drained_;
            take(confirmed(drained_));
        }
    }

    int frame() const { return frame_; }  // frames played so far
    // Late buttons differed from their prediction; the next advance plays their frames again.
    bool replayPending() const { return replayFrom_ >= 0; }
    int remoteKnownUpTo() const { return remoteKnownUpTo_; }
    int remoteNewest() const { return remoteNewest_; }  // the newest remote frame heard of
    // The local buttons of a frame already played (0 outside the history).
    std::uint8_t localButtons(int frame) const;
    // The round as it was after the checksum frame `frame` (the confirmed course once confirmed),
    // or after the nearest one kept when it no longer is (`keptFrame` says which); nullptr before
    // the first checksum.
    const RoundState* checkedState(int frame, int& keptFrame) const {
        return checked_.nearest(frame, keptFrame);
    }

    int rollbacks = 0;    // times the round went back
    int maxRollback = 0;  // the most frames played again at once
    int framesPlayedAgain = 0;

private:
    struct Record {
        int frame = -1;
        std::uint8_t local = 0;
        std::uint8_t remote = 0;  // known, or predicted while not
        bool remoteKnown = false;
        PlayState phaseBefore = PLAY_COUNTDOWN;
        std::array<std::uint32_t, 2> playedFieldSounds{};
        std::uint8_t playedSounds = 0;
        std::uint32_t checksumAfter = 0;  // on frames before a multiple of kChecksumFrames
        bool roundOver = false;
        RoundStanding standing;
    };
    Record& record(int frame) { return history_[std::size_t(frame) % kHistory]; }
    const Record& record(int frame) const { return history_[std::size_t(frame) % kHistory]; }
    // The remote buttons a frame is played with while they are not known.
    std::uint8_t prediction() const;
    void play(int frame, RoundEvents& heard);
    Confirmed confirmed(int frame) const;
    RoundButtons buttonsOf(const Record& r) const;

    MatchRound& round_;
    int localSide_;
    int frame_ = 0;
    int remoteKnownUpTo_ = -1;  // every remote frame up to here is known
    int remoteNewest_ = -1;
    int replayFrom_ = -1;  // the earliest frame played with a wrong prediction, -1 if none
    int drained_ = -1;
    std::array<Record, kHistory> history_{};
    SnapshotRing<RoundState> states_;   // the round before each of the last frames
    SnapshotRing<RoundState> checked_;  // the round after each of the last checksum frames
};
