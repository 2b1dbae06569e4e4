// A round as the rules play it: one or two fields, the match's generator, the play clock, the
// count-down, the pause and the end confirmation. advance moves it one frame from both players'
// buttons and returns what the frame came to; nothing here draws, plays a sound or reads input,
// so a round runs the same on any machine, shown or not, and a saved round resumes exactly.
#pragma once

#include <array>
#include <cstdint>

#include "field/match_state.h"
#include "field/play_state.h"
#include "field/player_field.h"
#include "platform/kit.h"

// The buttons of both players for one frame of a round (ReplayButton bits). While play runs they
// are the players' controls; after the end, Start of player 1 and A of either player confirm.
using RoundButtons = std::array<std::uint8_t, 2>;

// The screen's own sounds a frame of the round asks for (bits of RoundEvents::sounds).
enum RoundSound : std::uint8_t {
    ROUND_COUNT_TICK = 1,
    ROUND_COUNT_START = 2,
    ROUND_PAUSE = 4,
    ROUND_TIME_OVER = 8,
};

// How the round stands: what the screens hand on as its result.
struct RoundStanding {
    int score = 0, score2 = 0;
    int hp1 = 0, hp2 = 0;
    int frames = 0;
    int bestChain = 0;
};

// What one frame of a round came to, for the screen to play and act on. Nothing here has been
// played yet, so a frame run again (a rollback, a seek) can drop it.
struct RoundEvents {
    std::array<std::uint32_t, 2> fieldSounds{};  // each field's FieldSound bits
    std::uint8_t sounds = 0;                     // RoundSound bits
    FieldStep fieldStep = FieldStep::None;       // the step the fields' rules ran
    int pauser = 0;                              // 1 or 2: that player asked for the pause
    bool ended = false;                          // the rules ended play in this frame
    bool confirmed = false;                      // the end was confirmed: the round is over
    RoundStanding standing;                      // with `confirmed`: the round as it ended
};

// One field's player in a round: the character played (0..10, the random cell already resolved),
// the handicap, and whether a COM plays the field and at which level.
struct RoundPlayer {
    int character = 0;
    int handicap = 0;
    bool isCom = false;
    int comLevel = 0;
};

// Everything a round is set up from. The screen that starts a round fills it once from the game's
// choices; the round, its replay, an online session and the simulations read nothing else.
struct RoundSetup {
    field::FieldRules rules;  // rules.gameMode is the round's mode
    int seed = 0;             // both fields' first rows and NEXT queues
    std::array<RoundPlayer, 2> players{};
    int startScore = 0;  // field 1's score before the round (a survival run carries it on)
};

// Everything a round is at a frame: the match, the phase, the count-down and who paused. Copying
// it saves the round; a round restored from it plays on exactly as it would have.
struct RoundState {
    field::MatchState match;
    int countdown = 0;
    PlayState phase = PLAY_COUNTDOWN;
    int pauser = 0;
};
static_assert(std::is_trivially_copyable_v<RoundState>);

// The match's checksum with the round's own counters.
std::uint32_t checksum(const RoundState& state);

class MatchRound {
public:
    static constexpr int kCountdownFrames = 240;
    static constexpr int kConfirmDelay = 60;         // A confirms the end only after this many frames
    static constexpr int kTimedRoundFrames = 10800;  // three minutes of score attack

    explicit MatchRound(int fieldCount) : fieldCount(fieldCount) {}

    // Sets the fields up for a new round (one or two, as the mode plays; each field's rows drawn
    // from the seed in turn, then the characters) and restarts it; a three-minute round for score
    // attack.
    void setUp(const RoundSetup& setup);
    // A new round: the clock at 0, the count-down full, nobody paused.
    void restart();

    // One frame of the round from both players' buttons: the count-down, play (one field, or two
    // with the attack exchange; a COM field thinks instead of reading its buttons), or the frames
    // after the end up to its confirmation. A paused round stands still (Resume of the pauser
    // plays on from the next frame); a finished one too.
    RoundEvents advance(const RoundButtons& buttons);
    // The paused round plays on.
    void resume();
    // The players left the round from the pause menu.
    void abandon() { phase = PLAY_LEAVING_FROM_PAUSE; }
    RoundStanding standing() const;

    // The title's demonstration: the same round in an order of its own, frame by frame.
    // One frame of its count-down, which runs from the first frame of the fade-in: `aloud` (at
    // full brightness) it ticks and may start play, otherwise it only counts. True in the frame
    // play begins.
    bool demonstrationCountdown(bool aloud, RoundEvents& events);
    // One frame of its play: both fields move, attacks are exchanged, then both COMs think; both
    // fields are asked for a knock-out, so that both explode when both are out in one frame. True
    // when one was.
    bool demonstrationFrame();
    // One frame after the end of play: the fields settle (and still exchange attacks).
    void endedFrame();
    // The fields' sounds of the frame move into the events.
    void collectSounds(RoundEvents& events);

    // The kit's generator goes on from the match's, so that what the screens draw from it (the
    // music pick, the seeds of later rounds, the demonstration's characters) stays the numbers it
    // was while the fields drew from the kit's.
    void shareRandom() const { kit::restoreRandom(random); }
    // After the end: Start of player 1 at once, or A of either player from the 60th frame once
    // no field erased in its last step.
    bool endConfirmed(const RoundButtons& buttons) const;
    int bestChain() const;

    field::MatchState save() const { return field::saveMatch(field1, field2, random, playFrames); }
    void restore(const field::MatchState& state) {
        playFrames = field::restoreMatch(state, field1, field2, random);
        shareRandom();
    }
    RoundState saveRound() const { return {save(), countdown, phase, pauser}; }
    void restoreRound(const RoundState& state) {
        restore(state.match);
        countdown = state.countdown;
        phase = state.phase;
        pauser = state.pauser;
    }

    PlayerField field1, field2;
    kit::RandomState random;  // the match's own generator: the fields draw from nothing else
    int fieldCount;
    int playFrames = 0;
    int countdown = 0;  // down to the start; after the end, up from it
    PlayState phase = PLAY_COUNTDOWN;
    int pauser = 0;      // who paused (or asked for the pause in the frame play ended)
    bool timed = false;  // a three-minute round: the clock ends it, the last ten seconds tick

private:
    // One frame of the count-down: a tick at every whole second, the start at 0; true in the
    // frame play begins.
    bool countDown(RoundEvents& events);
    // One frame of the fields outside play (count-down, after the end).
    void updateStopped(PlayState state);
    // One frame of play for every field, each told whether its opponent is chaining.
    void updateFields();
    void exchangeAttacks();
    // The knock-out test of field 1, then (if field 1 was not knocked out) of field 2.
    bool knockedOut();
    // One frame of a player's buttons on a field: A launches, B pushes up, left and right move
    // the launcher. True when Start asks for the pause.
    bool steer(PlayerField& field, std::uint8_t buttons);
    // The end of every frame of the fields: the HP floor and the kit's generator handed the
    // match's.
    void endFrame();

    struct PlayStep {
        bool ended = false;
        int pauser = 0;
    };
    // One frame of one-player play: the clock, the end test (knock-out, or the time in a timed
    // round), the field, then the player's buttons.
    PlayStep playOneField(std::uint8_t buttons);
    // One frame of two-player play: each player's buttons (a COM field thinks instead), the
    // fields, the attack exchange and the knock-out test.
    PlayStep playTwoFields(const RoundButtons& buttons);
    void playFrame(const RoundButtons& buttons, RoundEvents& events);
    void endedStep(const RoundButtons& buttons, RoundEvents& events);
};
