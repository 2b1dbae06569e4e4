#include "match/play_round.h"

#include <algorithm>

#include "data/game_settings.h"
#include "data/music_choice.h"
#include "data/replay_file.h"
#include "ui/input.h"

namespace {
constexpr int kCountdownY = 160;
constexpr int kLastTicksFrom = PlayRound::kTimedRoundFrames - 600;  // the last ten seconds tick
}  // namespace

std::uint32_t checksum(const RoundState& state) {
    kit::Fnv1a hash;
    const std::uint32_t match = field::checksum(state.match);
    const std::int32_t counters[3] = {state.countdown, std::int32_t(state.phase), state.pauser};
    hash.add(&match, sizeof match);
    hash.add(counters, sizeof counters);
    return hash.value;
}

int randomCharacter() { return kit::randomUpTo(kRandomCharacter - 1); }

PlayRound::PlayRound(int fieldCount_) : fieldCount(fieldCount_) {}

void PlayRound::loadStage(int bgmNumber, bool withTimeOver, kit::OwnedFont& largeFont) {
    sounds.load(bgmNumber, withTimeOver);
    drawAsMusicPick(bgmNumber, random);
    pauseMenu.sounds.move = sounds.move;
    loadBoard();
    if (!largeFont) largeFont = makeGothicFont(20);
}

void PlayRound::loadBoard() {
    background = makeImage("Material/CG/BG/Back_Sogen.png");
    watch.load();
}

void PlayRound::startRound() {
    playFrames = 0;
    countdown = kCountdownFrames;
    phase = PLAY_COUNTDOWN;
    pauser = 0;
    pauseMenu.cursor = 0;
}

RoundEvents PlayRound::advance(const RoundButtons& buttons) {
    RoundEvents events;
    switch (phase) {
        case PLAY_COUNTDOWN:
            if (countDown(events)) phase = PLAY_RUNNING;
            updateStopped(phase);
            break;
        case PLAY_RUNNING: playFrame(buttons, events); break;
        case PLAY_ENDED: endedStep(buttons, events); break;
        default: return events;  // paused or over: nothing moves
    }
    collectSounds(events);
    return events;
}

bool PlayRound::countDown(RoundEvents& events) {
    countdown -= 1;
    if (countdown <= 0) {
        countdown = 0;
        events.sounds |= ROUND_COUNT_START;
        return true;
    }
    if (countdown % 60 == 0) events.sounds |= ROUND_COUNT_TICK;
    return false;
}

void PlayRound::playFrame(const RoundButtons& buttons, RoundEvents& events) {
    const PlayStep step = fieldCount == 1 ? playOneField(buttons[0]) : playTwoFields(buttons);
    if (step.pauser != 0) {
        phase = PLAY_PAUSED;
        pauser = step.pauser;
        events.pauser = step.pauser;
        events.sounds |= ROUND_PAUSE;
    }
    if (step.ended) {
        phase = PLAY_ENDED;
        events.ended = true;
        if (timed && playFrames >= kTimedRoundFrames) events.sounds |= ROUND_TIME_OVER;
    } else if (timed && playFrames >= kLastTicksFrom && playFrames % 60 == 0) {
        events.sounds |= ROUND_COUNT_TICK;
    }
}

void PlayRound::endedStep(const RoundButtons& buttons, RoundEvents& events) {
    countdown += 1;
    // The result is taken in the confirming frame, before the fields' last step.
    if (endConfirmed(buttons)) {
        events.confirmed = true;
        events.standing = standing();
        phase = PLAY_LEAVING;
    }
    endedFrame();
}

void PlayRound::resume() {
    phase = PLAY_RUNNING;
    pauser = 0;
}

RoundStanding PlayRound::standing() const {
    RoundStanding s;
    s.score = field1.score;
    s.score2 = fieldCount == 2 ? field2.score : 0;
    s.hp1 = int(field1.hp);
    s.hp2 = int(field2.hp);
    s.frames = playFrames;
    s.bestChain = bestChain();
    return s;
}

void PlayRound::collectSounds(RoundEvents& events) {
    events.fieldSounds = {field1.soundEvents, field2.soundEvents};
    field1.soundEvents = field2.soundEvents = 0;
}

void PlayRound::play(const RoundEvents& events) const {
    field1.media.playEvents(events.fieldSounds[0]);
    field2.media.playEvents(events.fieldSounds[1]);
    sounds.play(events.sounds);
}

void PlayRound::updateStopped(PlayState state) {
    if (fieldCount == 1) {
        field1.updateStopped(random, state, false, 0);
    } else {
        field1.updateStopped(random, state, field2.chain >= 1, int(field2.hp));
        field2.updateStopped(random, state, field1.chain >= 1, int(field1.hp));
    }
    endFrame();
}

void PlayRound::updateFields() {
    if (fieldCount == 1) {
        field1.update(random, playFrames, false);
        return;
    }
    field1.update(random, playFrames, field2.chain >= 1);
    field2.update(random, playFrames, field1.chain >= 1);
}

void PlayRound::exchangeAttacks() { ::exchangeAttacks(field1, field2); }

bool PlayRound::knockedOut() { return field1.checkKnockout() || (fieldCount == 2 && field2.checkKnockout()); }

RoundButtons PlayRound::readEndButtons(const InputState& input) {
    RoundButtons buttons{};
    if (input.triggered(ROW_START, 1)) buttons[0] |= BUTTON_PAUSE;
    for (int n = 1; n <= 2; ++n)
        if (input.triggered(ROW_A, n)) buttons[std::size_t(n - 1)] |= BUTTON_LAUNCH;
    return buttons;
}

std::uint8_t PlayRound::readButtons(const InputState& input, ButtonSource source) {
    std::uint8_t buttons = 0;
    if (sourcePressed(input, source, ROW_A)) buttons |= BUTTON_LAUNCH;
    if (sourceHeld(input, source, ROW_B)) buttons |= BUTTON_RISE;
    if (sourcePressed(input, source, ROW_START)) buttons |= BUTTON_PAUSE;
    if (sourceHeld(input, source, ROW_LEFT)) buttons |= BUTTON_LEFT;
    if (sourceHeld(input, source, ROW_RIGHT)) buttons |= BUTTON_RIGHT;
    return buttons;
}

bool PlayRound::steer(PlayerField& field, std::uint8_t buttons) {
    if (buttons & BUTTON_LAUNCH) field.launch();
    if (buttons & BUTTON_RISE) field.boostRise();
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

PlayRound::PlayStep PlayRound::playOneField(std::uint8_t buttons) {
    playFrames += 1;
    PlayStep step;
    step.ended = knockedOut() || (timed && playFrames >= kTimedRoundFrames);
    updateFields();
    if (steer(field1, buttons) && !step.ended) step.pauser = 1;
    endFrame();
    return step;
}

PlayRound::PlayStep PlayRound::playTwoFields(const RoundButtons& buttons) {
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

void PlayRound::endedFrame() {
    updateStopped(PLAY_ENDED);
    if (fieldCount == 2) exchangeAttacks();
}

bool PlayRound::endConfirmed(const RoundButtons& buttons) const {
    const bool pressedAnyA = ((buttons[0] | buttons[1]) & BUTTON_LAUNCH) != 0;
    const bool settled = !field1.erasedThisStep && (fieldCount == 1 || !field2.erasedThisStep);
    return (buttons[0] & BUTTON_PAUSE) != 0 || (pressedAnyA && countdown >= kConfirmDelay && settled);
}

int PlayRound::bestChain() const {
    return fieldCount == 1 ? field1.bestChain : std::max(field1.bestChain, field2.bestChain);
}

void PlayRound::raiseMaxChain() const {
    gameSettings.maxChain = std::max(gameSettings.maxChain, bestChain());
}

void PlayRound::drawStage() const {
    drawHeldImage(0, 0, background, 0);
    watch.drawBoard();
}

void PlayRound::endFrame() {
    for (PlayerField* field : {&field1, &field2}) {
        field->floorHp();
    }
    shareRandom();
}

void PlayRound::present(PlayState state) {
    field1.present(state);
    if (fieldCount == 2) field2.present(state);
}

void PlayRound::drawFields(PlayState state) const {
    field1.draw(state);
    if (fieldCount == 1) return;
    field2.draw(state);
}

void PlayRound::drawCountdown(int x) const { watch.drawCountdown(x, kCountdownY, countdown); }
