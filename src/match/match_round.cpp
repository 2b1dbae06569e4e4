/*
 * Runs a round one frame at a time as a state machine. setUp prepares the fields and arms the
 * count-down; advance then picks the step for the current phase, and that step moves the fields,
 * changes the phase and notes in RoundEvents what the caller should play or act on. Both fields
 * draw from one generator, so the order of the field calls is part of the result. The
 * demonstration methods step the same fields but leave the phase alone, so their caller tracks the
 * state itself.
 */
#include "match/match_round.h"

#include <algorithm>

#include "field/round_buttons.h"

namespace {
// 10800 - 600 = 10200, so the ticks fall on frames 10200, 10260 and so on to 10740; frame 10800
// ends the round instead.
constexpr int kLastTicksFrom = MatchRound::kTimedRoundFrames - 600;  // the last ten seconds tick
}  // namespace

// The mode replaces the field count given to the constructor. Both fields get the same seed, and
// characters are set only after every field is set up.
void MatchRound::setUp(const RoundSetup& setup) {
    fieldCount = twoFieldMode(setup.rules.gameMode) ? 2 : 1;
    PlayerField* fields[2] = {&field1, &field2};
    for (int i = 0; i < fieldCount; ++i) {
        const RoundPlayer& p = setup.players[std::size_t(i)];
        fields[i]->setUp(random, p.handicap, i + 1, setup.seed, p.isCom, fieldCount == 2, p.comLevel,
                         setup.rules);
    }
    for (int i = 0; i < fieldCount; ++i) fields[i]->setCharacter(setup.players[std::size_t(i)].character);
    field1.score += setup.startScore;
    // Both shown values start at the carried score, so the display has no difference to catch up
    // on.
    field1.shownScore = {field1.score, field1.score};
    timed = setup.rules.gameMode == MODE_SCORE_ATTACK;
    restart();
}

void MatchRound::restart() {
    playFrames = 0;
    countdown = kCountdownFrames;
    phase = PLAY_COUNTDOWN;
    pauser = 0;
}

// The counters are widened into one int32 array so that the hash covers no padding bytes.
std::uint32_t checksum(const RoundState& state) {
    kit::Fnv1a hash;
    const std::uint32_t match = field::checksum(state.match);
    const std::int32_t counters[3] = {state.countdown, std::int32_t(state.phase), state.pauser};
    hash.add(&match, sizeof match);
    hash.add(counters, sizeof counters);
    return hash.value;
}

RoundEvents MatchRound::advance(const RoundButtons& buttons) {
    RoundEvents events;
    switch (phase) {
        case PLAY_COUNTDOWN:
            // The phase changes before the fields step, so they already see PLAY_RUNNING in the
            // last count-down frame; the clock first moves in the next one.
            if (countDown(events)) phase = PLAY_RUNNING;
            updateStopped(phase);
            events.fieldStep = FieldStep::Stopped;
            break;
        case PLAY_RUNNING:
            playFrame(buttons, events);
            events.fieldStep = FieldStep::Playing;
            break;
        case PLAY_ENDED:
            endedStep(buttons, events);
            events.fieldStep = FieldStep::Stopped;
            break;
        case PLAY_PAUSED:
            // The pauser may play on from the buttons; the round moves again from the next frame.
            if ((pauser == 1 || pauser == 2) && (buttons[std::size_t(pauser - 1)] & BUTTON_RESUME)) resume();
            return events;
        default: return events;  // over: nothing moves
    }
    collectSounds(events);
    return events;
}

// Decrements before testing: from 240 the ticks come at 180, 120 and 60, and the 240th call gives
// the start sound.
bool MatchRound::countDown(RoundEvents& events) {
    countdown -= 1;
    if (countdown <= 0) {
        countdown = 0;
        events.sounds |= ROUND_COUNT_START;
        return true;
    }
    if (countdown % 60 == 0) events.sounds |= ROUND_COUNT_TICK;
    return false;
}

void MatchRound::playFrame(const RoundButtons& buttons, RoundEvents& events) {
    const PlayStep step = fieldCount == 1 ? playOneField(buttons[0]) : playTwoFields(buttons);
    if (step.pauser != 0) {
        phase = PLAY_PAUSED;
        pauser = step.pauser;
        events.pauser = step.pauser;
        events.sounds |= ROUND_PAUSE;
    }
    // Handled after the pause so that the end wins when both fall in one frame; pauser stays set
    // even then.
    if (step.ended) {
        phase = PLAY_ENDED;
        events.ended = true;
        if (timed && playFrames >= kTimedRoundFrames) events.sounds |= ROUND_TIME_OVER;
    } else if (timed && playFrames >= kLastTicksFrom && playFrames % 60 == 0) {
        events.sounds |= ROUND_COUNT_TICK;
    }
}

void MatchRound::endedStep(const RoundButtons& buttons, RoundEvents& events) {
    // The count-down reached 0 when play began, so here it counts the frames since the end.
    countdown += 1;
    // The result is taken in the confirming frame, before the fields' last step.
    if (endConfirmed(buttons)) {
        events.confirmed = true;
        events.standing = standing();
        phase = PLAY_LEAVING;
    }
    // Runs in the confirming frame too, and may still change HP through the attack exchange, which
    // the standing already taken does not show.
    endedFrame();
}

void MatchRound::resume() {
    phase = PLAY_RUNNING;
    pauser = 0;
}

RoundStanding MatchRound::standing() const {
    RoundStanding s;
    s.score = field1.score;
    s.score2 = fieldCount == 2 ? field2.score : 0;
    s.hp1 = int(field1.hp);
    s.hp2 = int(field2.hp);
    s.frames = playFrames;
    s.bestChain = bestChain();
    return s;
}

void MatchRound::collectSounds(RoundEvents& events) {
    events.fieldSounds = {field1.soundEvents, field2.soundEvents};
    // Cleared once handed over, so a sound is reported in one frame only.
    field1.soundEvents = field2.soundEvents = 0;
}

void MatchRound::updateStopped(PlayState state) {
    if (fieldCount == 1) {
        field1.updateStopped(random, state, false, 0);
    } else {
        field1.updateStopped(random, state, field2.chain >= 1, int(field2.hp));
        // Field 1 has already stepped, so field 2 sees its chain and HP from this frame, while
        // field 1 saw field 2's from the last.
        field2.updateStopped(random, state, field1.chain >= 1, int(field1.hp));
    }
    endFrame();
}

void MatchRound::updateFields() {
    if (fieldCount == 1) {
        field1.update(random, playFrames, false);
        return;
    }
    field1.update(random, playFrames, field2.chain >= 1);
    field2.update(random, playFrames, field1.chain >= 1);
}

void MatchRound::exchangeAttacks() { ::exchangeAttacks(field1, field2); }

bool MatchRound::knockedOut() {
    // Stops at the first knock-out: field 2 is not asked when field 1 is out.
    return field1.checkKnockout() || (fieldCount == 2 && field2.checkKnockout());
}

bool MatchRound::steer(PlayerField& field, std::uint8_t buttons) {
    if (buttons & BUTTON_LAUNCH) field.launch();
    if (buttons & BUTTON_RISE) field.boostRise();
    // Releasing a direction zeroes its held count, so the next press starts afresh. Left and right
    // are tested separately and both act if held together.
    if (buttons & BUTTON_LEFT)
        field.moveLeft();
    else
        field.leftHeld = 0;
    if (buttons & BUTTON_RIGHT)
        field.moveRight();
    else
        field.rightHeld = 0;
    return (buttons & BUTTON_PAUSE) != 0;
}

MatchRound::PlayStep MatchRound::playOneField(std::uint8_t buttons) {
    playFrames += 1;
    PlayStep step;
    // Tested before the field moves, so a knock-out caused by this frame's move is found in the
    // next frame. A pause asked for in the ending frame is dropped.
    step.ended = knockedOut() || (timed && playFrames >= kTimedRoundFrames);
    updateFields();
    if (steer(field1, buttons) && !step.ended) step.pauser = 1;
    endFrame();
    return step;
}

MatchRound::PlayStep MatchRound::playTwoFields(const RoundButtons& buttons) {
    playFrames += 1;
    PlayStep step;
    PlayerField* fields[2] = {&field1, &field2};
    for (int n = 1; n <= 2; ++n) {
        PlayerField& field = *fields[n - 1];
        if (field.isCom)
            field.comThink(random);
        else if (steer(field, buttons[n - 1]) && step.pauser == 0)
            step.pauser = n;
    }
    updateFields();
    exchangeAttacks();
    step.ended = knockedOut();
    endFrame();
    return step;
}

bool MatchRound::demonstrationCountdown(bool aloud, RoundEvents& events) {
    bool started = false;
    if (aloud)
        started = countDown(events);
    else
        countdown -= 1;
    updateStopped(started ? PLAY_RUNNING : PLAY_COUNTDOWN);
    return started;
}

bool MatchRound::demonstrationFrame() {
    playFrames += 1;
    updateFields();
    exchangeAttacks();
    field1.comThink(random);
    field2.comThink(random);
    // Both results are stored before being combined, because || on the calls would skip field 2.
    const bool out1 = field1.checkKnockout();
    const bool out2 = field2.checkKnockout();
    endFrame();
    return out1 || out2;
}

void MatchRound::endedFrame() {
    updateStopped(PLAY_ENDED);
    if (fieldCount == 2) exchangeAttacks();
}

bool MatchRound::endConfirmed(const RoundButtons& buttons) const {
    const bool pressedAnyA = ((buttons[0] | buttons[1]) & BUTTON_LAUNCH) != 0;
    const bool settled = !field1.erasedThisStep && (fieldCount == 1 || !field2.erasedThisStep);
    // Start of player 1 skips both the delay and the settling. erasedThisStep still describes the
    // previous frame, since endedStep asks before moving the fields.
    return (buttons[0] & BUTTON_PAUSE) != 0 || (pressedAnyA && countdown >= kConfirmDelay && settled);
}

int MatchRound::bestChain() const {
    return fieldCount == 1 ? field1.bestChain : std::max(field1.bestChain, field2.bestChain);
}

// Comes after the frame's random draws, so the kit's generator receives the final state.
void MatchRound::endFrame() {
    field1.floorHp();
    field2.floorHp();
    shareRandom();
}
