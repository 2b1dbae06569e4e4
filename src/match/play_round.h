// The core of a round shared by the play screens and the title demonstration: one or two fields,
// the play clock and the count-down, the stage (background, watch, music, font), the attack
// exchange, the knock-out test, the end confirmation, the players' controls and the pause menu.
// Each screen composes these steps in the order its own rules give.
#pragma once

#include <array>
#include <cstdint>

#include "data/resource_handles.h"
#include "field/match_state.h"
#include "field/player_field.h"
#include "match/pause_menu.h"
#include "match/play_sounds.h"
#include "match/play_watch.h"
#include "platform/kit.h"
#include "ui/input_routing.h"

struct InputState;

// A random character is one of 0..10 (the grid's random cell is kRandomCharacter).
using field::kRandomCharacter;
int randomCharacter();

class PlayRound {
public:
    static constexpr int kCountdownFrames = 240;
    static constexpr int kConfirmDelay = 60;         // A confirms the end only after this many frames
    static constexpr int kTimedRoundFrames = 10800;  // three minutes of score attack

    explicit PlayRound(int fieldCount);

    // The play music, the screen's sounds, the background and the watch; the screen's 20-pixel
    // font when it has none yet. The match's generator draws as for a pick without user tracks.
    void loadStage(int bgmNumber, bool withTimeOver, kit::OwnedFont& largeFont);
    // The background and the watch alone, for a round shown without music, pause or font.
    void loadBoard();
    // A new round: the clock at 0, the count-down full, the pause menu on its first line.
    void startRound();
    // One frame of the count-down with its sounds (the screen fades in meanwhile); true in the
    // frame play begins.
    bool countdownFrame();

    // One frame of the fields outside play (count-down, after the end).
    void updateStopped(PlayState state);
    // One frame of play for every field, each told whether its opponent is chaining.
    void updateFields();
    void exchangeAttacks();
    // The knock-out test of field 1, then (if field 1 was not knocked out) of field 2.
    bool knockedOut();
    // A player's buttons this frame as the round reads them (ReplayButton bits).
    static std::uint8_t readButtons(const InputState& input, ButtonSource source);
    // One frame of a player's buttons on a field: A launches, B pushes up, left and right move
    // the launcher. True when Start asks for the pause.
    bool steer(PlayerField& field, std::uint8_t buttons);

    // What one frame of play came to: the round ended in it, or player 1 or 2 asked for the pause.
    struct PlayStep {
        bool ended = false;
        int pauser = 0;
    };
    // One frame of one-player play: the clock, the end test (knock-out, or the time in a timed
    // round), the field, then the player's buttons.
    PlayStep playOnePlayer(std::uint8_t buttons, bool timed);
    // One frame of two-player play: each player's buttons (a COM field thinks instead), the
    // fields, the attack exchange and the knock-out test.
    PlayStep playTwoPlayer(const std::array<std::uint8_t, 2>& buttons);
    // One frame after the end of play: the fields settle (and still exchange attacks).
    void endedFrame();
    // The end of every frame of the fields: the HP floor, the fields' sounds played (a muted
    // field drops them) and the kit's generator handed the match's.
    void endFrame();
    // The kit's generator goes on from the match's, so that what the screens draw from it (the
    // music pick, the seeds of later rounds, the demonstration's characters) stays the numbers it
    // was while the fields drew from the kit's.
    void shareRandom() const { kit::restoreRandom(random); }
    // One frame of what the fields show (counters running on, the face), every frame the screen
    // shows, drawn or not.
    void present(PlayState state);
    // After the end: Start of player 1 at once, or A of either joypad from the 60th frame once
    // no field erased in its last step.
    bool endConfirmed(const InputState& input);
    int bestChain() const;
    // The shared settings' longest chain of the game rises with the fields'.
    void raiseMaxChain() const;

    // The background and the watch board.
    void drawStage() const;
    void drawFields(PlayState state) const;
    // The big 3, 2, 1 over a field at x.
    void drawCountdown(int x) const;

    field::MatchState save() const { return field::saveMatch(field1, field2, random, playFrames); }
    void restore(const field::MatchState& state) {
        playFrames = field::restoreMatch(state, field1, field2, random);
        shareRandom();
    }

    PlayerField field1, field2;
    kit::RandomState random;  // the match's own generator: the fields draw from nothing else
    int fieldCount;
    int playFrames = 0;
    int countdown = 0;
    PauseMenu pauseMenu;
    PlaySounds sounds;
    ImageRef background;
    PlayWatch watch;
};
