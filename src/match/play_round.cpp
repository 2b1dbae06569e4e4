/*
 * Adds to the round's rules what a screen needs: loading media, turning input into button bits,
 * sounding events and drawing. The stage and field media are loaded first and startRound resets
 * the round; after that each frame goes from input to buttons, through the inherited advance, and
 * its events on to play and animate. The second field is loaded, animated, presented and drawn
 * just when fieldCount is 2.
 */
#include "match/play_round.h"

#include <algorithm>

#include "data/game_settings.h"
#include "data/music_choice.h"
#include "field/round_buttons.h"
#include "ui/input.h"

namespace {
constexpr int kCountdownY = 160;
}  // namespace

int randomCharacter() { return kit::randomUpTo(kRandomCharacter - 1); }

void PlayRound::loadStage(int bgmNumber, bool withTimeOver, kit::OwnedFont& largeFont) {
    sounds.load(bgmNumber, withTimeOver);
    // Takes the number asked for, not sounds.bgmNumber, which may already hold the track picked
    // from it.
    drawAsMusicPick(bgmNumber, random);
    // The menu shares this handle, so the sounds must be loaded first.
    pauseMenu.sounds.move = sounds.move;
    loadBoard();
    if (!largeFont) largeFont = makeGothicFont(20);
}

void PlayRound::loadBoard() {
    background = makeImage("Material/CG/BG/Back_Sogen.png");
    watch.load();
}

void PlayRound::loadFieldMedia(bool withInterface) {
    field1.loadMedia(withInterface);
    if (fieldCount == 2) field2.loadMedia(withInterface);
}

void PlayRound::startRound() {
    restart();
    pauseMenu.cursor = 0;
}

void PlayRound::play(const RoundEvents& events) const {
    field1.media.playEvents(events.fieldSounds[0]);
    field2.media.playEvents(events.fieldSounds[1]);
    sounds.play(events.sounds);
}

RoundButtons PlayRound::readEndButtons(const InputState& input) {
    RoundButtons buttons{};
    if (input.triggered(ROW_START, 1)) buttons[0] |= BUTTON_PAUSE;
    for (int n = 1; n <= 2; ++n)
        if (input.triggered(ROW_A, n)) buttons[std::size_t(n - 1)] |= BUTTON_LAUNCH;
    if (input.p2KeysOn && sourcePressed(input, ButtonSource::Keys2Only, ROW_A)) buttons[1] |= BUTTON_LAUNCH;
    return buttons;
}

// Launch and Pause are read as presses, so holding the button down does not repeat them; Rise,
// Left and Right are read as held and stay set for as long as the button is down.
std::uint8_t PlayRound::readButtons(const InputState& input, ButtonSource source) {
    std::uint8_t buttons = 0;
    if (sourcePressed(input, source, ROW_A)) buttons |= BUTTON_LAUNCH;
    if (sourceHeld(input, source, ROW_B)) buttons |= BUTTON_RISE;
    if (sourcePressed(input, source, ROW_START)) buttons |= BUTTON_PAUSE;
    if (sourceHeld(input, source, ROW_LEFT)) buttons |= BUTTON_LEFT;
    if (sourceHeld(input, source, ROW_RIGHT)) buttons |= BUTTON_RIGHT;
    return buttons;
}

void PlayRound::raiseMaxChain() const {
    // A shorter chain leaves the stored one alone: with 7 stored, a round whose best is 4 keeps 7.
    gameSettings.maxChain = std::max(gameSettings.maxChain, bestChain());
}

void PlayRound::drawStage() const {
    drawHeldImage(0, 0, background, 0);
    watch.drawBoard();
}

void PlayRound::animate(FieldStep step) {
    field1.animate(step);
    if (fieldCount == 2) field2.animate(step);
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
