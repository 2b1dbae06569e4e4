#include "match/rollback.h"

#include "field/round_buttons.h"

namespace {
// Presses are not predicted: a launch or a pause the remote player did not make would have to be
// taken back; held buttons go on as they were.
constexpr std::uint8_t kHeldButtons = BUTTON_RISE | BUTTON_LEFT | BUTTON_RIGHT;
}  // namespace

Rollback::Rollback(MatchRound& round, int localSide)
    : round_(round), localSide_(localSide), states_(std::size_t(kMaxRollback) + 2),
      checked_(std::size_t(kKeptChecksumStates)) {}

void Rollback::start() {
    frame_ = 0;
    remoteKnownUpTo_ = remoteNewest_ = -1;
    replayFrom_ = -1;
    drained_ = -1;
    history_.fill(Record{});
    states_.clear();
    checked_.clear();
    rollbacks = maxRollback = framesPlayedAgain = 0;
}

std::uint8_t Rollback::localButtons(int frame) const {
    const Record& r = record(frame);
    return r.frame == frame && frame < frame_ ? r.local : 0;
}

std::uint8_t Rollback::prediction() const {
    return remoteKnownUpTo_ < 0 ? 0 : std::uint8_t(record(remoteKnownUpTo_).remote & kHeldButtons);
}

RoundButtons Rollback::buttonsOf(const Record& r) const {
    RoundButtons buttons{};
    buttons[std::size_t(localSide_)] = r.local;
    buttons[std::size_t(1 - localSide_)] = r.remote;
    return buttons;
}

void Rollback::receive(int frame, std::uint8_t buttons) {
    // Only frames inside the history and not yet known: older ones were known long ago, and a
    // side may run ahead by no more than the window.
    if (frame <= remoteKnownUpTo_ || frame < frame_ - kMaxRollback ||
        frame >= frame_ + kHistory - kMaxRollback - 2)
        return;
    Record& r = record(frame);
    if (r.frame == frame && r.remoteKnown) return;
    if (r.frame != frame) {
        r = Record{};
        r.frame = frame;
    }
    if (frame < frame_ && r.remote != buttons)
        replayFrom_ = replayFrom_ < 0 ? frame : std::min(replayFrom_, frame);
    r.remote = buttons;
    r.remoteKnown = true;
    remoteNewest_ = std::max(remoteNewest_, frame);
    while (record(remoteKnownUpTo_ + 1).frame == remoteKnownUpTo_ + 1 &&
           record(remoteKnownUpTo_ + 1).remoteKnown)
        ++remoteKnownUpTo_;
}

void Rollback::play(int frame, RoundEvents& heard) {
    Record& r = record(frame);
    states_.save(frame, round_.saveRound());
    r.phaseBefore = round_.phase;
    if (!r.remoteKnown) r.remote = prediction();
    const RoundEvents e = round_.advance(buttonsOf(r));
    if ((frame + 1) % kChecksumFrames == 0) {
        const RoundState after = round_.saveRound();
        r.checksumAfter = checksum(after);
        checked_.save(frame, after);
    }
    r.roundOver = e.confirmed;
    r.standing = e.standing;
    // What this frame already sounded is not sounded again.
    for (std::size_t i = 0; i < 2; ++i) {
        heard.fieldSounds[i] |= e.fieldSounds[i] & ~r.playedFieldSounds[i];
        r.playedFieldSounds[i] |= e.fieldSounds[i];
    }
    heard.sounds |= std::uint8_t(e.sounds & ~r.playedSounds);
    r.playedSounds |= e.sounds;
    if (e.pauser != 0) heard.pauser = e.pauser;
    heard.fieldStep = e.fieldStep;  // the new frame is played last: its step is the one shown
    heard.ended = heard.ended || e.ended;
    if (e.confirmed) {
        heard.confirmed = true;
        heard.standing = e.standing;
    }
}

RoundEvents Rollback::advance(std::uint8_t localButtons) {
    RoundEvents heard;
    // The states of the window's frames are all kept, and no late button reaches further back.
    const RoundState* before = replayFrom_ >= 0 ? states_.latestAtOrBefore(replayFrom_) : nullptr;
    if (before != nullptr) {
        round_.restoreRound(*before);
        const int again = frame_ - replayFrom_;
        for (int f = replayFrom_; f < frame_; ++f) play(f, heard);
        rollbacks += 1;
        framesPlayedAgain += again;
        maxRollback = std::max(maxRollback, again);
    }
    replayFrom_ = -1;
    Record& r = record(frame_);
    if (r.frame != frame_) {
        r = Record{};
        r.frame = frame_;
    }
    r.local = localButtons;
    play(frame_, heard);
    frame_ += 1;
    return heard;
}

Rollback::Confirmed Rollback::confirmed(int frame) const {
    const Record& r = record(frame);
    Confirmed c;
    c.frame = frame;
    c.phaseBefore = r.phaseBefore;
    c.buttons = buttonsOf(r);
    c.hasChecksum = (frame + 1) % kChecksumFrames == 0;
    c.checksum = r.checksumAfter;
    c.roundOver = r.roundOver;
    c.standing = r.standing;
    return c;
}
