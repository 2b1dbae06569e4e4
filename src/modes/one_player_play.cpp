/*
 * Runs a one-field round from set-up to hand-over. load() settles the character and the seed and
 * starts the recorder; each unpaused frame then records its buttons and advances the round with
 * them. A confirmed end or a leaving line of the pause menu finishes the recording and starts the
 * fade out. round.phase picks the path through a frame, while gameSettings brings the choices in
 * and carries the result to the next screen.
 */
#include "modes/one_player_play.h"

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "data/settings_resets.h"
#include "match/play_rules.h"
#include "platform/kit.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace {
constexpr int kFrameLevelPitch = 500;  // the shown speed level: play frames / 500
constexpr int kStatsLabelX = 360, kStatsRight = 600;
constexpr int kStatsY[3] = {330, 360, 390};
constexpr const char* kStatsLabels[3] = {"消去ブロック数", "最高連鎖数", "スピードレベル"};
constexpr int kCountdownX = 103;
}  // namespace

void drawOnePlayerStats(int erased, int maxChain, int playFrames, int font) {
    const int values[3] = {erased, maxChain, playFrames / kFrameLevelPitch};
    for (int i = 0; i < 3; ++i) {
        ui::drawShadowedText(kStatsLabelX, kStatsY[i], tr(kStatsLabels[i]), font);
        // The width of the formatted number is taken off first, so the values end at x = 600
        // however many digits they have.
        const int x = kStatsRight - kit::textWidthFormattedWithFont(font, "%d", values[i]);
        ui::drawShadowedFormat(x, kStatsY[i], font, ui::kWhite, "%d", values[i]);
    }
}

C_1Player_Play::C_1Player_Play() = default;

void C_1Player_Play::load() {
    // Character abilities never act in one-player play.
    gameSettings.abilitiesOn = 0;
    erasedShown = 0;
    timed = gameSettings.mode == MODE_SCORE_ATTACK;

    character = gameSettings.p1Character;
    // A random pick is settled here, so the set-up and the recording hold a real character. The
    // draw comes before seedRandom() and takes nothing from the seeded sequence.
    if (character == kRandomCharacter) character = randomCharacter();

    // One seed feeds both the general generator and the round's set-up, and through the set-up it
    // reaches the recording.
    seed = kit::randomUpTo(kit::nowMs());
    kit::seedRandom(seed);
    RoundSetup setup;
    setup.rules = fieldRulesFromSettings();
    setup.seed = seed;
    setup.players[0] = {character, 0, false, 16};
    round.setUp(setup);
    round.loadFieldMedia(true);
    gameSettings.p1CharacterInPlay = round.field1.character;

    ReplayRecording recording;
    recording.setup = setup;
    recorder.begin(recording, round.random);

    round.startRound();
    gameSettings.maxChain = 0;

    round.shareRandom();
    round.loadStage(gameSettings.bgmNumber, true, largeFont);
    // Loading the stage may draw from the round's generator to pick the music, so the recorder
    // takes the generator again here, together with the track that was chosen.
    recorder.beginPlay(round.sounds.bgmNumber, round.random);
    timeUpText = makeImage("Material/CG/InterFace/Text_TimeUp.png");
    gameOverText = makeImage("Material/CG/InterFace/Text_GameOver.png");
    phase.start(*fade);
}

bool C_1Player_Play::update() {
    phase.publish(*fade);
    // The counters run on once a frame of the screen, leaving included.
    const bool done = phase.leaving() ? phase.step() : updateScreen();
    // state() is read again because the update above may have moved the round to another phase.
    round.present(state());
    return done;
}

bool C_1Player_Play::updateScreen() {
    // Taken before the round advances, so that the recorder stores the buttons with the phase they
    // were read in.
    const PlayState before = state();
    if (before == PLAY_COUNTDOWN) phase.step();  // the screen fades in while the count-down runs
    if (before == PLAY_PAUSED) {
        updatePaused();
        return false;
    }
    // An ended round reads its own set of buttons. Otherwise player 1's pad or keys fill the first
    // entry, and the second stays 0 because there is no second field.
    const RoundButtons buttons = before == PLAY_ENDED
                                     ? PlayRound::readEndButtons(*input)
                                     : RoundButtons{PlayRound::readButtons(*input, ButtonSource::Pad1OrKeys),
                                                    0};
    recorder.record(before, buttons);
    const RoundEvents events = round.advance(buttons);
    round.animate(events.fieldStep);
    round.play(events);
    if (events.confirmed) finishRound(events.standing);
    round.raiseMaxChain();
    // The shown count climbs by one a frame, so 12 blocks erased at once take 12 frames to appear.
    // It stands still during the count-down and while paused.
    if (before != PLAY_COUNTDOWN && erasedShown < round.field1.erasedTotal) erasedShown += 1;
    return false;
}

void C_1Player_Play::updatePaused() {
    // Start resumes whichever line the arrow is on and puts it back on the first; only Confirm
    // goes on to the second switch.
    switch (round.pauseMenu.update(*input, ButtonSource::Pad1OrKeys)) {
        case PauseInput::Start:
            playHeldSound(round.sounds.pause, 1);
            round.resume();
            round.pauseMenu.cursor = 0;
            return;
        case PauseInput::None: return;
        case PauseInput::Confirm: break;
    }
    switch (round.pauseMenu.cursor) {
        case PAUSE_CONTINUE:
            round.resume();
            playHeldSound(round.sounds.pause, 1);
            return;
        case PAUSE_CHANGE_CHARACTER: phase.leave(*sceneId, SCENE_CHARA_SELECT); break;
        case PAUSE_CHANGE_RULES: phase.leave(*sceneId, SCENE_MENU); break;
        default:
            phase.leave(*sceneId, SCENE_MENU);
            resetRulesForMenu(80);
            break;
    }
    // Reached only by the three lines that leave. The recording closes as a quit with the standing
    // so far, and with -1 and 0 where a finished round gives its table and rank.
    round.abandon();
    recorder.finish(round.standing(), ReplayOutcome::Quit, -1, 0);
    // load() switched the abilities off for this mode, so they are switched on again on the way
    // out.
    gameSettings.abilitiesOn = 1;
    playHeldSound(round.sounds.leave, 1);
}

void C_1Player_Play::finishRound(const RoundStanding& standing) {
    gameSettings.resultScore = standing.score;
    gameSettings.resultFrames = standing.frames;
    // insertResult() takes no arguments, so the score and frames are stored in gameSettings before
    // it; rankEntered is read only after it.
    insertResult();
    // The frame limit counts only in score attack: an endless round that lasts as long still ends
    // as a knockout.
    const bool timeUp = standing.frames >= kScoreAttackFrames && timed;
    recorder.finish(standing, timeUp ? ReplayOutcome::TimeUp : ReplayOutcome::KnockedOut,
                    gameSettings.mode - 1, hiScoreTable.rankEntered);
    phase.leave(*sceneId, SCENE_GAME_OVER);
}

void C_1Player_Play::draw() const {
    round.drawStage();
    round.drawFields(state());

    const int played = round.playFrames;
    // A score attack that ended short of the frame limit was a knockout and gets the game-over
    // text. Endless play draws neither picture.
    if (gameSettings.mode == MODE_SCORE_ATTACK && roundOver(state()))
        drawHeldImage(20, 150, played < kScoreAttackFrames ? gameOverText : timeUpText, 1);

    const int font = largeFont.get();
    if (state() == PLAY_PAUSED) round.pauseMenu.draw(50, font);

    drawOnePlayerStats(erasedShown, gameSettings.maxChain, played, font);

    // Six play frames make a tenth of a second, rounded down: 605 frames give 100 tenths, or ten
    // seconds. Score attack shows the time left, the other mode the time played.
    const int tenths = timed ? (kScoreAttackFrames - played) / 6 : played / 6;
    round.watch.drawTime(tenths, false);
    if (state() == PLAY_COUNTDOWN) round.drawCountdown(kCountdownX);
}
