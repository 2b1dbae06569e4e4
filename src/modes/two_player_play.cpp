/*
 * Runs a round on two fields, for two people or against the COM, and strings survival rounds
 * together without leaving the scene. load() picks the characters, sets the round up and opens the
 * recording. During play update() records the buttons and advances the round by one frame, until a
 * confirmed end goes to finishRound(), which stores the result and names the next scene. After the
 * fade out, updateLeaving() either raises the COM level and calls load() again or lets the scene
 * go. The wins in the settings tell load() whether a survival round is a first or a later one.
 */
#include "modes/two_player_play.h"

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "data/settings_resets.h"
#include "match/play_rules.h"
#include "platform/kit.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

namespace {
constexpr int kLabelY = 380, kLabel1X = 214, kLabel2X = 327;
constexpr int kPauseX[3] = {0, 50, 467};  // by pauser
constexpr int kCountdownX[2] = {103, 520};
}  // namespace

C_2Player_Play::C_2Player_Play() = default;

void C_2Player_Play::load() {
    const int mode = gameSettings.mode;
    // A survival run starts on a fresh screen: wins left over from another game (a road that
    // skipped the character select) must not pass this round off as a later one.
    if (mode == MODE_SURVIVAL && !stageLoaded) gameSettings.p1Wins = gameSettings.p2Wins = 0;
    const bool laterRound = mode == MODE_SURVIVAL && gameSettings.p1Wins >= 1;
    // The generator is seeded before a random character is drawn, and the same seed goes into the
    // setup that the recording is given.
    seed = kit::randomUpTo(kit::nowMs());
    kit::seedRandom(seed);

    com1 = false;
    com2 = mode == MODE_SURVIVAL || mode == MODE_FREE_COM;

    character1 = gameSettings.p1Character;
    character2 = gameSettings.p2Character;
    gameSettings.maxChain = 0;
    if (character1 == kRandomCharacter) {
        // With a win on the board, a random player 1 keeps the character of the round before
        // instead of drawing again.
        if (gameSettings.p1Wins >= 1) {
            character1 = gameSettings.p1CharacterInPlay;
        } else {
            character1 = randomCharacter();
            if (mode == MODE_SURVIVAL) gameSettings.p1CharacterInPlay = character1;
        }
    }
    if (character2 == kRandomCharacter) {
        character2 = randomCharacter();
        // Draws until the opponent differs from the last one, which keeps a random opponent from
        // coming twice in a row. It needs at least two characters to draw from.
        if (mode == MODE_SURVIVAL)
            while (character2 == previousOpponent) character2 = randomCharacter();
    }
    previousOpponent = character2;

    level1 = gameSettings.p1ComLevel;
    level2 = gameSettings.p2ComLevel;
    handicap1 = gameSettings.p1Handicap;
    handicap2 = gameSettings.p2Handicap;
    PlayerField& field1 = round.field1;
    PlayerField& field2 = round.field2;
    RoundSetup setup;
    setup.rules = fieldRulesFromSettings();
    setup.seed = seed;
    setup.players[0] = {character1, handicap1, com1, level1};
    setup.players[1] = {character2, handicap2, com2, level2};
    // The score runs on across the rounds of a survival run.
    if (mode == MODE_SURVIVAL) {
        // finishRound() leaves the running total in resultScore; clearing it at zero wins keeps an
        // older game's score out of a new run.
        if (gameSettings.p1Wins == 0) gameSettings.resultScore = 0;
        setup.startScore = gameSettings.resultScore;
    }
    round.setUp(setup);
    // A survival run keeps the interface pictures and sounds of its first round.
    round.loadFieldMedia(!laterRound);
    gameSettings.p1CharacterInPlay = field1.character;
    gameSettings.p2CharacterInPlay = field2.character;

    ReplayRecording recording;
    recording.setup = setup;
    // `earlierFrames` is cleared further down, so a first round passes 0 here instead of an old
    // sum.
    recording.earlierFrames = mode == MODE_SURVIVAL && laterRound ? earlierFrames : 0;
    recording.p1WinsBefore = gameSettings.p1Wins;
    recording.p2WinsBefore = gameSettings.p2Wins;
    recorder.begin(recording, round.random);

    round.startRound();

    round.shareRandom();
    // Later survival rounds keep the music, sounds, pictures and clock of the run.
    if (!laterRound) {
        round.loadStage(gameSettings.bgmNumber, false, largeFont);
        stageLoaded = true;
        earlierFrames = 0;
        savedComLevel = gameSettings.p2ComLevel;
    }
    // Comes after loadStage(), because the music may be picked at random: the recording needs the
    // number picked and the generator as that left it.
    recorder.beginPlay(round.sounds.bgmNumber, round.random);
    phase.start(*fade);
}

bool C_2Player_Play::update() {
    phase.publish(*fade);
    // The counters run on once a frame of the screen, leaving included.
    const bool done = phase.leaving() ? updateLeaving() : updateScreen();
    round.present(state());
    return done;
}

bool C_2Player_Play::updateScreen() {
    const PlayState before = state();
    if (before == PLAY_COUNTDOWN) phase.step();  // the screen fades in while the count-down runs
    // A paused frame neither records nor advances, so pauses leave no gap in the replay.
    if (before == PLAY_PAUSED) {
        updatePaused();
        return false;
    }
    const RoundButtons buttons = before == PLAY_ENDED ? PlayRound::readEndButtons(*input) : playButtons();
    recorder.record(before, buttons);
    const RoundEvents events = round.advance(buttons);
    round.animate(events.fieldStep);
    round.play(events);
    if (events.confirmed) finishRound(events.standing);
    round.raiseMaxChain();
    return false;
}

ButtonSource C_2Player_Play::source(int playerNo) const {
    const bool isCom = playerNo == 1 ? com1 : com2;
    const bool otherIsHuman = playerNo == 1 ? !com2 : !com1;
    return playerSource(playerNo, kit::joypadCount(), isCom, otherIsHuman, input->p2KeysOn);
}

RoundButtons C_2Player_Play::playButtons() const {
    RoundButtons buttons{};
    for (int n = 1; n <= 2; ++n) {
        const ButtonSource from = source(n);
        if (from != ButtonSource::Com) buttons[std::size_t(n - 1)] = PlayRound::readButtons(*input, from);
    }
    return buttons;
}

void C_2Player_Play::updatePaused() {
    const int pads = kit::joypadCount();
    const bool versus = gameSettings.mode == MODE_VERSUS;
    const int pauser = round.pauser;
    // Player 1's Start puts the cursor back unless one pad is shared out; player 2's Start is
    // silent on the keyboard.
    const bool startResetsCursor = pauser == 1 && pads != 1;
    const bool startPlaysSound = pauser == 1 || pads >= 2;

    switch (round.pauseMenu.update(*input, pauseMenuSource(pauser, pads, versus, input->p2KeysOn))) {
        case PauseInput::None: return;
        case PauseInput::Start:
            round.resume();
            if (startResetsCursor) round.pauseMenu.cursor = 0;
            if (startPlaysSound) playHeldSound(round.sounds.pause, 1);
            return;
        case PauseInput::Confirm: break;
    }
    if (round.pauseMenu.cursor == PAUSE_CONTINUE) {
        round.resume();
        playHeldSound(round.sounds.pause, 1);
        return;
    }
    phase.leave(*sceneId, round.pauseMenu.cursor == PAUSE_CHANGE_CHARACTER ? SCENE_CHARA_SELECT : SCENE_MENU);
    round.abandon();
    // A round given up has no ranking list (-1) and no place (0).
    recorder.finish(round.standing(), ReplayOutcome::Quit, -1, 0);
    playHeldSound(round.sounds.leave, 1);
}

void C_2Player_Play::finishRound(const RoundStanding& standing) {
    gameSettings.resultScore = standing.score;
    gameSettings.resultScore2 = standing.score2;
    const int h1 = standing.hp1, h2 = standing.hp2;
    // 0 on both sides is a draw: both flags end at 0 and neither count rises. 30 against 0 is a
    // win for player 1, 0 against 30 for player 2.
    if (h2 == 0) {
        gameSettings.p1WonLast = h1 != 0;
        gameSettings.p2WonLast = 0;
        if (h1 > 0) gameSettings.p1Wins += 1;
    } else if (h1 == 0) {
        gameSettings.p2Wins += 1;
        gameSettings.p1WonLast = 0;
        gameSettings.p2WonLast = 1;
    }
    gameSettings.resultFrames = standing.frames;
    phase.leave(*sceneId, gameSettings.mode == MODE_SURVIVAL ? SCENE_GAME_OVER : SCENE_RESULT);
    int rankPlace = 0;
    if (gameSettings.mode == MODE_SURVIVAL) {
        // A run lost by both fields at once enters nothing; no older place may be renamed then.
        if (gameSettings.p2Wins > 0) {
            insertResult();
            rankPlace = hiScoreTable.rankEntered;
        } else {
            hiScoreTable.rankEntered = 0;
        }
    }
    recorder.finish(standing, twoPlayerOutcome(h1, h2), gameSettings.mode - 1, rankPlace);
}

bool C_2Player_Play::survivalGoesOn() const {
    // The scene is tested too, because p1WonLast may still be set from the round before when a
    // player quits from the pause menu, which names another scene.
    return gameSettings.mode == MODE_SURVIVAL && gameSettings.p1WonLast && *sceneId == SCENE_GAME_OVER;
}

bool C_2Player_Play::updateLeaving() {
    if (!phase.step()) return false;
    if (survivalGoesOn()) {
        *sceneId = SCENE_TWO_PLAYER;
        round.field1.releaseRoundImages();
        round.field2.releaseRoundImages();
        // The level and the clock have to be brought up to date before load(), which takes level2
        // from the settings and sets the round up anew.
        raiseSurvivalComLevel();
        earlierFrames += round.playFrames;
        load();
        return false;
    }
    if (*sceneId == SCENE_MENU) resetRulesForMenu(100);
    // A survival run never keeps the levels it climbed.
    gameSettings.p2ComLevel = savedComLevel;
    return true;
}

void C_2Player_Play::raiseSurvivalComLevel() {
    const int played = level2;
    const int wins = gameSettings.p1Wins;
    // Below level 10 the level rises once the wins exceed it: at level 3 the fourth win leads to
    // level 4.
    if (wins > played && played < 10) gameSettings.p2ComLevel += 1;
    if (played >= 10 && played < 15) {
        // From 10 to 14 a level takes two wins: at level 10, 11 wins give 21 / 2 = 10 and no rise,
        // while 12 give 11 and a rise.
        if ((wins + 10) / 2 > played) gameSettings.p2ComLevel += 1;
        // Climbing above the unlocked level unlocks one more, up to 15, and saves the options
        // right away.
        if (gameSettings.p2ComLevel > gameSettings.comLevelUnlocked && gameSettings.comLevelUnlocked < 15) {
            gameSettings.comLevelUnlocked += 1;
            saveOptions();
        }
    }
}

void C_2Player_Play::draw() const {
    round.drawStage();
    round.drawFields(state());

    round.watch.drawTime((earlierFrames + round.playFrames) / 6, true);
    if (state() == PLAY_COUNTDOWN)
        for (int x : kCountdownX) round.drawCountdown(x);

    const int font = largeFont.get();
    const int pauser = round.pauser;
    if (state() == PLAY_PAUSED && (pauser == 1 || pauser == 2)) round.pauseMenu.draw(kPauseX[pauser], font);

    int roundNumber = gameSettings.p1Wins + gameSettings.p2Wins;
    // A round that was won is already in the counts once the screen is leaving. Two wins show
    // ROUND 3 during play, and the third win keeps it at 3.
    if (state() != PLAY_LEAVING) roundNumber += 1;
    drawTwoPlayerLabels(gameSettings.mode, gameSettings.p2ComLevel, roundNumber, font);
}

// The replay screen calls this too, with values kept in its replay, so the level and round number
// come in as arguments instead of from the settings.
void drawTwoPlayerLabels(int mode, int comLevel, int roundNumber, int font) {
    ui::drawShadowedText(kLabel1X, kLabelY, "1P", font);
    if (mode == MODE_VERSUS)
        ui::drawShadowedText(kLabel2X, kLabelY, "2P", font);
    else
        ui::drawShadowedLabelledNumber(kLabel2X, kLabelY, tr("COMLv."), comLevel, font);
    if (mode == MODE_SURVIVAL) ui::drawShadowedLabelledNumber(273, 440, tr("ROUND"), roundNumber, font);
}
