// A round on a play screen, the replay screen or the title demonstration: the round the rules
// play (MatchRound) with its stage around it: the background, the watch, the music and the
// screen's sounds, the fields' pictures, the players' controls read from input and the pause
// menu. A play screen reads the buttons, advances the round and plays the events it returns; the
// title composes the smaller steps in its own order.
#pragma once

#include <array>
#include <cstdint>

#include "data/resource_handles.h"
#include "match/match_round.h"
#include "match/pause_menu.h"
#include "match/play_sounds.h"
#include "match/play_watch.h"
#include "platform/kit.h"
#include "ui/input_routing.h"

struct InputState;

// A random character is one of 0..10 (the grid's random cell is kRandomCharacter).
using field::kRandomCharacter;
int randomCharacter();

class PlayRound : public MatchRound {
public:
    explicit PlayRound(int fieldCount) : MatchRound(fieldCount) {}

    // The play music, the screen's sounds, the background and the watch; the screen's 20-pixel
    // font when it has none yet. The match's generator draws as for a pick without user tracks.
    void loadStage(int bgmNumber, bool withTimeOver, kit::OwnedFont& largeFont);
    // The background and the watch alone, for a round shown without music, pause or font.
    void loadBoard();
    // The pictures and sounds of the round's fields, once set up with their characters.
    void loadFieldMedia(bool withInterface);
    // A new round: the clock at 0, the count-down full, the pause menu on its first line.
    void startRound();

    // Plays a frame's events: the fields' sounds and the screen's.
    void play(const RoundEvents& events) const;
    // A player's buttons this frame as the round reads them (ReplayButton bits).
    static std::uint8_t readButtons(const InputState& input, ButtonSource source);
    // After the end, the presses that confirm it: Start of joypad 1 (or the keyboard) as Pause of
    // player 1, A of joypad 1 or 2 (or of player 2's keys while they are on) as Launch of that
    // player.
    static RoundButtons readEndButtons(const InputState& input);
    // The fields' faces move on by the step of a frame the round newly played.
    void animate(FieldStep step);
    // One frame of what the fields show (counters running on, the face), every frame the screen
    // shows, drawn or not.
    void present(PlayState state);
    // The shared settings' longest chain of the game rises with the fields'.
    void raiseMaxChain() const;

    // The background and the watch board.
    void drawStage() const;
    void drawFields(PlayState state) const;
    // The big 3, 2, 1 over a field at x.
    void drawCountdown(int x) const;

    PauseMenu pauseMenu;
    PlaySounds sounds;
    ImageRef background;
    PlayWatch watch;
};
