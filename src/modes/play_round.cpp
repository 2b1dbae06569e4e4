/*
 * Gathers what a round needs on screen: loading the stage, stepping its fields, reading buttons,
 * judging the end and drawing. With a fieldCount of 1 the updates, end checks and drawing leave
 * field2 alone, while exchangeAttacks() works on both fields. `countdown` serves twice: it times
 * the start after startRound(), and endConfirmed() counts it up once the round is over.
 */
#include "modes/play_round.h"

#include <algorithm>

#include "app/input.h"
#include "data/game_settings.h"
#include "ui/fade.h"

namespace {
constexpr int kCountdownY = 160;
}  // namespace

// kRandomCharacter stands for the random choice itself, so the draw stops one short and cannot
// return it.
int randomCharacter() { return kit::randomUpTo(kRandomCharacter - 1); }

PlayRound::PlayRound(int fieldCount_) : fieldCount(fieldCount_) {}

void PlayRound::loadStage(int bgmNumber, bool withTimeOver, kit::OwnedFont& largeFont) {
    sounds.load(bgmNumber, withTimeOver);
    // The menu shares the round's move sound, so the sounds have to be loaded first.
    pauseMenu.sounds.move = sounds.move;
    loadBoard();
    // The font is made only if the caller's holder is still empty, so loading another stage keeps
    // it.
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

bool PlayRound::countdownFrame(int& fadeLevel) {
    ui::fadeIn(fadeLevel);
    return sounds.stepCountdown(countdown);
}

void PlayRound::updateStopped(PlayState state) {
    if (fieldCount == 1) {
        field1.updateStopped(state, false, 0);
        return;
    }
    field1.updateStopped(state, field2.chain >= 1, int(field2.hp));
    field2.updateStopped(state, field1.chain >= 1, int(field1.hp));
}

void PlayRound::updateFields() {
    if (fieldCount == 1) {
        field1.update(playFrames, false);
        return;
    }
    // Field 1 goes first, so field 2 is told of field 1's chain as this frame has left it, while
    // field 1 saw field 2's from the frame before.
    field1.update(playFrames, field2.chain >= 1);
    field2.update(playFrames, field1.chain >= 1);
}

void PlayRound::exchangeAttacks() { ::exchangeAttacks(field1, field2); }

bool PlayRound::knockedOut() { return field1.checkKnockout() || (fieldCount == 2 && field2.checkKnockout()); }

// Launching takes a fresh press, while the faster rise and the moves act as long as the button is
// held. Start is only reported back: pausing is up to the caller.
bool PlayRound::steer(PlayerField& field, const InputState& input, ButtonSource source) {
    if (sourcePressed(input, source, ROW_A)) field.launch();
    if (sourceHeld(input, source, ROW_B)) field.boostRise();
    const bool pause = sourcePressed(input, source, ROW_START);
    // Letting a direction go clears its count, so the next press starts from nothing.
    if (sourceHeld(input, source, ROW_LEFT))
        field.moveLeft();
    else
        field.leftHeld = 0;
    if (sourceHeld(input, source, ROW_RIGHT))
        field.moveRight();
    else
        field.rightHeld = 0;
    return pause;
}

// Meant for one call a frame after the end, since each call advances the delay. Player 1's Start
// confirms at once; A from either player waits for kConfirmDelay and for a step in which no field
// in play erased blocks.
bool PlayRound::endConfirmed(const InputState& input) {
    countdown += 1;
    const bool pressedAnyA = input.triggered(ROW_A, 1) || input.triggered(ROW_A, 2);
    const bool settled = !field1.erasedThisStep && (fieldCount == 1 || !field2.erasedThisStep);
    return input.triggered(ROW_START, 1) || (pressedAnyA && countdown >= kConfirmDelay && settled);
}

int PlayRound::bestChain() const {
    return fieldCount == 1 ? field1.bestChain : std::max(field1.bestChain, field2.bestChain);
}

// The shared value only grows: with 5 stored, a best chain of 3 leaves it at 5.
void PlayRound::raiseMaxChain() const {
    gameSettings.maxChain = std::max(gameSettings.maxChain, bestChain());
}

void PlayRound::drawStage() const {
    drawHeldImage(0, 0, background, 0);
    watch.drawBoard();
}

// Each field is prepared with the same state just before it is drawn.
void PlayRound::drawFields(PlayState state) {
    field1.prepareDraw(state);
    field1.draw(state);
    if (fieldCount == 1) return;
    field2.prepareDraw(state);
    field2.draw(state);
}

void PlayRound::drawCountdown(int x) const { watch.drawCountdown(x, kCountdownY, countdown); }
