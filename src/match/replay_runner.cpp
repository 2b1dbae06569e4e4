/*
 * Re-runs a recorded round by feeding its stored buttons to the same round core the play screen
 * uses, then compares what comes out with the stored result. A frame number, frame_, drives it
 * all: step picks the buttons for that frame, advances the round and notes when play ended and
 * what it came to. start must come first, and prepareSnapshots before seek can jump backward.
 */
#include "match/replay_runner.h"

#include <algorithm>

#include "field/round_buttons.h"
#include "match/replay_recorder.h"

void ReplayRunner::start(const Replay& replay, bool withMedia) {
    replay_ = &replay;
    snapshots_.clear();
    round.setUp(roundSetupOf(replay));
    // A later survival round on the play screen kept the pictures of the first; here each round
    // is shown on its own.
    if (withMedia) round.loadFieldMedia(true);
    // The results are thrown away; the calls only move the generator on by the number of draws the
    // play screen made between set-up and play.
    for (std::uint32_t i = 0; i < replay.drawsAfterSetUp; ++i) round.random.upTo(0);
    round.shareRandom();
    round.startRound();

    totalFrames_ = PlayRound::kCountdownFrames + int(replay.playFrames) + int(replay.endedFrames);
    frame_ = 0;
    playEnded_ = false;
    playEndedAt_ = -1;
    resultTaken_ = false;
    result_ = ReplayResult{};
}

bool ReplayRunner::step() {
    if (frame_ >= totalFrames_) return false;
    const Replay& replay = *replay_;
    const int playStart = PlayRound::kCountdownFrames;
    const int endStart = playStart + int(replay.playFrames);
    // Buttons stay at 0 through the count-down, for a player whose buttons were not kept, and in
    // the frames after the end except the last.
    RoundButtons buttons{};
    if (frame_ >= playStart && frame_ < endStart) {
        const std::size_t at = std::size_t(frame_ - playStart);
        for (std::size_t i = 0; i < 2; ++i)
            if (!replay.buttons[i].empty()) buttons[i] = replay.buttons[i][at];
    } else if (frame_ == totalFrames_ - 1 && frame_ >= endStart) {
        buttons[0] = BUTTON_PAUSE;  // the recorded round was confirmed in its last frame
    }
    const RoundEvents events = round.advance(buttons);
    round.animate(events.fieldStep);
    // A replay leaves out the frames its round stood paused.
    if (round.phase == PLAY_PAUSED) round.resume();
    if (!muted_) round.play(events);
    // Only the first end counts. playEndedAt_ is numbered from the first frame of play, like the
    // button buffers.
    if (events.ended && !playEnded_) {
        playEnded_ = true;
        playEndedAt_ = frame_ - playStart;
    }
    if (events.confirmed) {
        result_ = resultOf(events.standing);
        resultTaken_ = true;
    }
    frame_ += 1;
    // A recording that runs out without a confirmed end, such as one that was quit, takes its
    // result from where the round stands.
    if (frame_ == totalFrames_ && !resultTaken_) {
        result_ = currentResult();
        resultTaken_ = true;
    }
    return true;
}

ReplayResult ReplayRunner::currentResult() const { return resultOf(round.standing()); }

ReplayResult ReplayRunner::resultOf(const RoundStanding& standing) const {
    const Replay& replay = *replay_;
    ReplayResult r;
    r.score = standing.score;
    r.score2 = standing.score2;
    r.frames = standing.frames;
    r.bestChain = standing.bestChain;
    // Quit means the rules never ended the round. A one-field round is TimeUp only in score attack
    // with the full time played; otherwise it was KnockedOut.
    if (!playEnded_)
        r.outcome = ReplayOutcome::Quit;
    else if (round.fieldCount == 2)
        r.outcome = twoPlayerOutcome(standing.hp1, standing.hp2);
    else
        r.outcome = replay.mode == MODE_SCORE_ATTACK && standing.frames >= PlayRound::kTimedRoundFrames
                        ? ReplayOutcome::TimeUp
                        : ReplayOutcome::KnockedOut;
    const auto wins = winsAfter({replay.p1WinsBefore, replay.p2WinsBefore}, r.outcome);
    r.p1Wins = wins[0];
    r.p2Wins = wins[1];
    return r;
}

ReplayResult ReplayRunner::result() const { return resultTaken_ ? result_ : currentResult(); }

bool ReplayRunner::matchesRecording() const {
    const Replay& replay = *replay_;
    const bool quit = replay.result.outcome == ReplayOutcome::Quit;
    // The end must fall in the last recorded frame of play: with 1000 play frames, playEndedAt_
    // has to be 999. A quit recording must not have ended at all.
    const bool endedInPlace = quit ? !playEnded_ : playEndedAt_ == int(replay.playFrames) - 1;
    return endedInPlace && resultTaken_ && result_ == replay.result;
}

ReplayRunner::Snapshot ReplayRunner::save() const {
    return {round.saveRound(), frame_, playEnded_, playEndedAt_, resultTaken_, result_};
}

void ReplayRunner::restore(const Snapshot& s) {
    round.restoreRound(s.round);
    frame_ = s.frame;
    playEnded_ = s.playEnded;
    playEndedAt_ = s.playEndedAt;
    resultTaken_ = s.resultTaken;
    result_ = s.result;
}

// The flag silences the screen's sounds in step, while the fields hold their own and need setting
// too.
void ReplayRunner::setMuted(bool muted) {
    muted_ = muted;
    round.field1.media.muted = round.field2.media.muted = muted;
}

void ReplayRunner::prepareSnapshots() {
    const bool wasMuted = muted_;
    setMuted(true);
    // Room for every snapshot, so the one at frame 0 is still there for the restore below: 400
    // frames need 400 / 180 + 1 = 3, at 0, 180 and 360.
    snapshots_ = SnapshotRing<Snapshot>(std::size_t(totalFrames_ / kSnapshotFrames + 1));
    do {
        // Saved before stepping, so a snapshot holds the round as it stood before that frame ran.
        if (frame_ % kSnapshotFrames == 0) snapshots_.save(frame_, save());
    } while (step());
    restore(*snapshots_.latestAtOrBefore(0));
    setMuted(wasMuted);
}

void ReplayRunner::seek(int target) {
    target = std::clamp(target, 0, totalFrames_);
    const bool wasMuted = muted_;
    setMuted(true);
    // Forward within reach is played on; anything else starts from the nearest snapshot.
    if (target < frame_ || target - frame_ > kSnapshotFrames) {
        // From frame 100 to 400, this restores the snapshot at 360 and leaves 40 frames to step.
        if (const Snapshot* nearest = snapshots_.latestAtOrBefore(target)) restore(*nearest);
    }
    while (frame_ < target && step()) {
    }
    setMuted(wasMuted);
}
