#include "modes/two_player_play.h"

#include <algorithm>

#include "app/game_system.h"
#include "app/input.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "modes/play_rules.h"
#include "platform/kit.h"

namespace {
constexpr int kFadeStep = 5;
constexpr int kConfirmDelay = 60;
constexpr int kSurvival = 3, kVersus = 4;
constexpr int kLabelY = 380, kLabel1X = 214, kLabel2X = 327;
constexpr int kPauseX[3] = {0, 50, 467};  // by pauser
constexpr int kCountdownX[2] = {103, 520};
}  // namespace

C_2Player_Play::C_2Player_Play() = default;

C_2Player_Play::~C_2Player_Play() {
    kit::deleteFont(largeFont);
}

void C_2Player_Play::load() {
    const int mode = gameSettings.mode;
    const bool laterRound = mode == kSurvival && gameSettings.p1Wins >= 1;
    fadeLevel = 0;
    screenState = STATE_COUNTDOWN;
    seed = kit::randomUpTo(kit::nowMs());
    kit::seedRandom(seed);

    com1 = false;
    com2 = mode == kSurvival || mode == 5;

    character1 = gameSettings.p1Character;
    character2 = gameSettings.p2Character;
    gameSettings.maxChain = 0;
    if (character1 == 11) {
        if (gameSettings.p1Wins >= 1) {
            character1 = gameSettings.p1CharacterInPlay;
        } else {
            character1 = kit::randomUpTo(10);
            if (mode == kSurvival) gameSettings.p1CharacterInPlay = character1;
        }
    }
    if (character2 == 11) {
        character2 = kit::randomUpTo(10);
        if (mode == kSurvival)
            while (character2 == previousOpponent) character2 = kit::randomUpTo(10);
    }
    previousOpponent = character2;

    level1 = gameSettings.p1ComLevel;
    level2 = gameSettings.p2ComLevel;
    handicap1 = gameSettings.p1Handicap;
    handicap2 = gameSettings.p2Handicap;
    const field::FieldRules rules = fieldRulesFromSettings();
    field1.setUp(handicap1, 1, seed, com1, true, level1, mode, rules);
    field2.setUp(handicap2, 2, seed, com2, true, level2, mode, rules);
    field1.setCharacter(character1);
    field2.setCharacter(character2);
    gameSettings.p1CharacterInPlay = field1.character;
    gameSettings.p2CharacterInPlay = field2.character;

    // The score runs on across the rounds of a survival run.
    if (mode == kSurvival) {
        if (gameSettings.p1Wins == 0) gameSettings.resultScore = 0;
        field1.score += gameSettings.resultScore;
        field1.shownScore = {field1.score, field1.score};
    }

    playFrames = 0;
    countdown = kCountdownFrames;
    pauser = 0;
    pauseMenu.cursor = 0;

    // Later survival rounds keep the music, sounds, pictures and clock of the run.
    if (!laterRound) {
        sounds.load(gameSettings.bgmNumber, false);
        earlierFrames = 0;
        savedComLevel = gameSettings.p2ComLevel;
        background = makeImage("Material/CG/BG/Back_Sogen.png");
        watch.load();
        if (largeFont < 0) largeFont = kit::createFont("ＭＳ ゴシック", 20, 0, 18, -1, -1, 0, -1);
    }
    publishFade(0);
}

void C_2Player_Play::raiseMaxChain() const {
    gameSettings.maxChain = std::max({gameSettings.maxChain, field1.bestChain, field2.bestChain});
}

bool C_2Player_Play::update() {
    publishFade(fadeLevel);
    switch (screenState) {
        case STATE_COUNTDOWN:
            fadeLevel = std::min(255, fadeLevel + kFadeStep);
            if (sounds.stepCountdown(countdown)) screenState = STATE_PLAYING;
            updateStopped();
            return false;
        case STATE_PLAYING:
            updatePlaying();
            return false;
        case STATE_PAUSED:
            updatePaused();
            return false;
        case STATE_ENDED:
            updateEnded();
            return false;
        default:
            return updateLeaving();
    }
}

void C_2Player_Play::updateStopped() {
    field1.updateStopped(screenState, field2.chain >= 1, int(field2.hp));
    field2.updateStopped(screenState, field1.chain >= 1, int(field1.hp));
    raiseMaxChain();
}

ButtonSource C_2Player_Play::playerSource(int playerNo) const {
    const int pads = kit::joypadCount();
    if (playerNo == 1) return pads == 1 && !com2 ? ButtonSource::Pad1Only : ButtonSource::Pad1OrKeys;
    if (pads >= 2) return ButtonSource::Pad2Only;
    return pads == 1 ? ButtonSource::KeysOnly : ButtonSource::None;
}

void C_2Player_Play::controls(PlayerField& field, ButtonSource source, int playerNo) {
    if (sourcePressed(*input, source, ROW_A)) field.launch();
    if (sourceHeld(*input, source, ROW_B)) field.boostRise();
    if (sourcePressed(*input, source, ROW_START) && screenState == STATE_PLAYING) {
        screenState = STATE_PAUSED;
        pauser = playerNo;
        playHeldSound(sounds.pause, 1);
    }
    if (sourceHeld(*input, source, ROW_LEFT))
        field.moveLeft();
    else
        field.leftHeld = 0;
    if (sourceHeld(*input, source, ROW_RIGHT))
        field.moveRight();
    else
        field.rightHeld = 0;
}

void C_2Player_Play::updatePlaying() {
    playFrames += 1;
    if (com1)
        field1.comThink();
    else
        controls(field1, playerSource(1), 1);
    if (com2)
        field2.comThink();
    else
        controls(field2, playerSource(2), 2);

    field1.update(playFrames, field2.chain >= 1);
    field2.update(playFrames, field1.chain >= 1);
    raiseMaxChain();
    exchangeAttacks(field1, field2);
    if (field1.checkKnockout() || field2.checkKnockout()) screenState = STATE_ENDED;
}

void C_2Player_Play::updatePaused() {
    const int pads = kit::joypadCount();
    const int mode = gameSettings.mode;
    ButtonSource source = ButtonSource::Pad1OrKeys;
    bool startResetsCursor = true;
    bool startPlaysSound = true;
    if (pauser == 1) {
        if (pads == 1) {
            source = mode == kVersus ? ButtonSource::Pad1Only : ButtonSource::Pad1OrKeys;
            startResetsCursor = false;
        }
    } else {
        startResetsCursor = false;
        source = pads >= 2 ? ButtonSource::Pad2Only : ButtonSource::KeysOnly;
        startPlaysSound = pads >= 2;
    }

    if (sourcePressed(*input, source, ROW_START)) {
        screenState = STATE_PLAYING;
        pauser = 0;
        if (startResetsCursor) pauseMenu.cursor = 0;
        if (startPlaysSound) playHeldSound(sounds.pause, 1);
    } else if (sourcePressed(*input, source, ROW_A)) {
        if (pauseMenu.cursor == PAUSE_CONTINUE) {
            screenState = STATE_PLAYING;
            pauser = 0;
            playHeldSound(sounds.pause, 1);
            return;
        }
        *sceneId = pauseMenu.cursor == PAUSE_CHANGE_CHARACTER ? SCENE_CHARA_SELECT : SCENE_MENU;
        screenState = STATE_LEAVING_FROM_PAUSE;
        playHeldSound(sounds.leave, 1);
    } else if (sourcePressed(*input, source, ROW_UP)) {
        if (pauseMenu.moveUp()) playHeldSound(sounds.move, 1);
    } else if (sourcePressed(*input, source, ROW_DOWN)) {
        if (pauseMenu.moveDown()) playHeldSound(sounds.move, 1);
    }
}

void C_2Player_Play::updateEnded() {
    countdown += 1;
    const bool pressedAnyA = input->triggered(ROW_A, 1) || input->triggered(ROW_A, 2);
    const bool settled = !field1.erasedThisStep && !field2.erasedThisStep;
    if (pressedStart() || (pressedAnyA && countdown >= kConfirmDelay && settled)) {
        gameSettings.resultScore = field1.score;
        gameSettings.resultScore2 = field2.score;
        const int h1 = int(field1.hp), h2 = int(field2.hp);
        if (h2 == 0) {
            gameSettings.p1WonLast = h1 != 0;
            gameSettings.p2WonLast = 0;
            if (h1 > 0) gameSettings.p1Wins += 1;
        } else if (h1 == 0) {
            gameSettings.p2Wins += 1;
            gameSettings.p1WonLast = 0;
            gameSettings.p2WonLast = 1;
        }
        gameSettings.resultFrames = playFrames;
        *sceneId = gameSettings.mode == kSurvival ? SCENE_GAME_OVER : SCENE_RESULT;
        if (gameSettings.mode == kSurvival && gameSettings.p2Wins > 0) insertResult();
        screenState = STATE_LEAVING_AFTER_ROUND;
    }
    updateStopped();
    exchangeAttacks(field1, field2);
}

bool C_2Player_Play::survivalGoesOn() const {
    return gameSettings.mode == kSurvival && gameSettings.p1WonLast && *sceneId == SCENE_GAME_OVER;
}

bool C_2Player_Play::updateLeaving() {
    fadeLevel -= kFadeStep;
    if (fadeLevel > 0) return false;
    fadeLevel = 0;
    if (survivalGoesOn()) {
        *sceneId = SCENE_TWO_PLAYER;
        field1.releaseRoundImages();
        field2.releaseRoundImages();
        raiseSurvivalComLevel();
        earlierFrames += playFrames;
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
    if (wins > played && played < 10) gameSettings.p2ComLevel += 1;
    if (played >= 10 && played < 15) {
        if ((wins + 10) / 2 > played) gameSettings.p2ComLevel += 1;
        if (gameSettings.p2ComLevel > gameSettings.comLevelUnlocked && gameSettings.comLevelUnlocked < 15) {
            gameSettings.comLevelUnlocked += 1;
            saveOptions();
        }
    }
}

void C_2Player_Play::draw() {
    drawHeldImage(0, 0, background, 0);
    watch.drawBoard();
    field1.draw(screenState);
    field2.draw(screenState);

    watch.drawTime((earlierFrames + playFrames) / 6, true);
    if (screenState == STATE_COUNTDOWN)
        for (int x : kCountdownX) watch.drawCountdown(x, 160, countdown);

    if (screenState == STATE_PAUSED && (pauser == 1 || pauser == 2))
        pauseMenu.draw(kPauseX[pauser], largeFont);

    const kit::Colour grey = kit::makeColor(127, 127, 127);
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawTextWithFont(kLabel1X + 1, kLabelY + 1, "1P", grey, largeFont);
    kit::drawTextWithFont(kLabel1X, kLabelY, "1P", white, largeFont);
    if (gameSettings.mode == kVersus) {
        kit::drawTextWithFont(kLabel2X + 1, kLabelY + 1, "2P", grey, largeFont);
        kit::drawTextWithFont(kLabel2X, kLabelY, "2P", white, largeFont);
    } else {
        const int level = gameSettings.p2ComLevel;
        const char* format = level < 10 ? "COMLv.　%d" : "COMLv. %d";
        kit::drawTextFormattedWithFont(kLabel2X + 1, kLabelY + 1, grey, largeFont, format, level);
        kit::drawTextFormattedWithFont(kLabel2X, kLabelY, white, largeFont, format, level);
    }

    if (gameSettings.mode == kSurvival) {
        int round = gameSettings.p1Wins + gameSettings.p2Wins;
        if (screenState != STATE_LEAVING_AFTER_ROUND) round += 1;
        const char* format = round < 10 ? "ROUND　%d" : "ROUND %d";
        kit::drawTextFormattedWithFont(274, 441, grey, largeFont, format, round);
        kit::drawTextFormattedWithFont(273, 440, white, largeFont, format, round);
    }
}
