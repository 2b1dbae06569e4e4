#include "match/play_round.h"

#include <algorithm>

#include "data/game_settings.h"
#include "data/music_choice.h"
#include "data/replay_file.h"
#include "ui/input.h"

namespace {
constexpr int kCountdownY = 160;
}  // namespace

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
    pauseMenu.cursor = 0;
}

bool PlayRound::countdownFrame() { return sounds.stepCountdown(countdown); }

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

PlayRound::PlayStep PlayRound::playOnePlayer(std::uint8_t buttons, bool timed) {
    playFrames += 1;
    PlayStep step;
    step.ended = knockedOut() || (timed && playFrames >= kTimedRoundFrames);
    updateFields();
    if (steer(field1, buttons) && !step.ended) step.pauser = 1;
    endFrame();
    return step;
}

PlayRound::PlayStep PlayRound::playTwoPlayer(const std::array<std::uint8_t, 2>& buttons) {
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

bool PlayRound::endConfirmed(const InputState& input) {
    countdown += 1;
    const bool pressedAnyA = input.triggered(ROW_A, 1) || input.triggered(ROW_A, 2) ||
                             (input.p2KeysOn && sourcePressed(input, ButtonSource::Keys2Only, ROW_A));
    const bool settled = !field1.erasedThisStep && (fieldCount == 1 || !field2.erasedThisStep);
    return input.triggered(ROW_START, 1) || (pressedAnyA && countdown >= kConfirmDelay && settled);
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
        field->media.playEvents(field->soundEvents);
        field->soundEvents = 0;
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
