#include "modes/one_player_play.h"

#include <algorithm>

#include "app/game_system.h"
#include "app/input.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "modes/play_rules.h"
#include "platform/kit.h"

namespace {
constexpr int kFadeStep = 5;
constexpr int kLastTicksFrom = 10200;  // the last ten seconds of score attack tick
constexpr int kConfirmDelay = 60;      // A confirms the end only after this many frames
constexpr int kFrameLevelPitch = 500;  // the shown speed level: play frames / 500
constexpr int kStatsLabelX = 360, kStatsRight = 600;
constexpr int kStatsY[3] = {330, 360, 390};
constexpr const char* kStatsLabels[3] = {"消去ブロック数", "最高連鎖数", "スピードレベル"};
}  // namespace

C_1Player_Play::C_1Player_Play() = default;

C_1Player_Play::~C_1Player_Play() {
    kit::deleteFont(largeFont);
}

void C_1Player_Play::load() {
    // Character abilities never act in one-player play.
    gameSettings.abilitiesOn = 0;
    erasedShown = 0;
    fadeLevel = 0;
    screenState = STATE_COUNTDOWN;
    timed = gameSettings.mode == 2;

    character = gameSettings.p1Character;
    if (character == 11) character = kit::randomUpTo(10);

    seed = kit::randomUpTo(kit::nowMs());
    kit::seedRandom(seed);
    field.setUp(0, 1, seed, false, false, 16, 0, fieldRulesFromSettings());
    field.setCharacter(character);
    gameSettings.p1CharacterInPlay = field.character;

    playFrames = 0;
    countdown = kCountdownFrames;
    pauseMenu.cursor = 0;
    gameSettings.maxChain = 0;

    sounds.load(gameSettings.bgmNumber, true);
    background = makeImage("Material/CG/BG/Back_Sogen.png");
    watch.load();
    timeUpText = makeImage("Material/CG/InterFace/Text_TimeUp.png");
    gameOverText = makeImage("Material/CG/InterFace/Text_GameOver.png");
    if (largeFont < 0) largeFont = kit::createFont("ＭＳ ゴシック", 20, 0, 18, -1, -1, 0, -1);
    publishFade(0);
}

void C_1Player_Play::raiseMaxChain() const {
    gameSettings.maxChain = std::max(gameSettings.maxChain, field.bestChain);
}

bool C_1Player_Play::update() {
    publishFade(fadeLevel);
    switch (screenState) {
        case STATE_COUNTDOWN:
            fadeLevel = std::min(255, fadeLevel + kFadeStep);
            if (sounds.stepCountdown(countdown)) screenState = STATE_PLAYING;
            field.updateStopped(screenState, false, 0);
            raiseMaxChain();
            break;
        case STATE_PLAYING:
            updatePlaying();
            break;
        case STATE_PAUSED:
            updatePaused();
            break;
        case STATE_ENDED:
            updateEnded();
            break;
        default:
            fadeLevel -= kFadeStep;
            if (fadeLevel <= 0) {
                fadeLevel = 0;
                return true;
            }
            break;
    }
    return false;
}

void C_1Player_Play::updatePlaying() {
    playFrames += 1;
    const bool timeUp = timed && playFrames >= kScoreAttackFrames;
    if (field.checkKnockout() || timeUp) {
        screenState = STATE_ENDED;
        if (playFrames >= kScoreAttackFrames && gameSettings.mode == 2) playHeldSound(sounds.timeOver, 1);
    } else if (timed && playFrames >= kLastTicksFrom && playFrames % 60 == 0) {
        playHeldSound(sounds.countTick, 1);
    }
    field.update(playFrames, false);
    raiseMaxChain();
    controls();
    if (erasedShown < field.erasedTotal) erasedShown += 1;
}

void C_1Player_Play::controls() {
    if (input->triggered(ROW_A, 1)) field.launch();
    if (input->held(ROW_B, 1)) field.boostRise();
    if (input->triggered(ROW_START, 1) && screenState == STATE_PLAYING) {
        screenState = STATE_PAUSED;
        playHeldSound(sounds.pause, 1);
    }
    if (input->held(ROW_LEFT, 1))
        field.moveLeft();
    else
        field.leftHeld = 0;
    if (input->held(ROW_RIGHT, 1))
        field.moveRight();
    else
        field.rightHeld = 0;
}

void C_1Player_Play::updatePaused() {
    if (input->triggered(ROW_START, 1)) {
        playHeldSound(sounds.pause, 1);
        screenState = STATE_PLAYING;
        pauseMenu.cursor = 0;
    } else if (input->triggered(ROW_A, 1)) {
        switch (pauseMenu.cursor) {
            case PAUSE_CONTINUE:
                screenState = STATE_PLAYING;
                playHeldSound(sounds.pause, 1);
                return;
            case PAUSE_CHANGE_CHARACTER:
                *sceneId = SCENE_CHARA_SELECT;
                break;
            case PAUSE_CHANGE_RULES:
                *sceneId = SCENE_MENU;
                break;
            default:
                *sceneId = SCENE_MENU;
                resetRulesForMenu(80);
                break;
        }
        screenState = STATE_LEAVING_FROM_PAUSE;
        gameSettings.abilitiesOn = 1;
        playHeldSound(sounds.leave, 1);
    } else if (input->triggered(ROW_UP, 1)) {
        if (pauseMenu.moveUp()) playHeldSound(sounds.move, 1);
    } else if (input->triggered(ROW_DOWN, 1)) {
        if (pauseMenu.moveDown()) playHeldSound(sounds.move, 1);
    }
}

void C_1Player_Play::updateEnded() {
    countdown += 1;
    const bool pressedAnyA = input->triggered(ROW_A, 1) || input->triggered(ROW_A, 2);
    if (input->triggered(ROW_START, 1) ||
        (pressedAnyA && countdown >= kConfirmDelay && !field.erasedThisStep)) {
        gameSettings.resultScore = field.score;
        gameSettings.resultFrames = playFrames;
        insertResult();
        *sceneId = SCENE_GAME_OVER;
        screenState = STATE_LEAVING_TO_GAME_OVER;
    }
    field.updateStopped(screenState, false, 0);
    raiseMaxChain();
    if (erasedShown < field.erasedTotal) erasedShown += 1;
}

void C_1Player_Play::draw() {
    drawHeldImage(0, 0, background, 0);
    watch.drawBoard();
    field.draw(screenState);

    const bool over = screenState == STATE_ENDED || screenState == STATE_LEAVING_TO_GAME_OVER;
    if (gameSettings.mode == 2 && over)
        drawHeldImage(20, 150, playFrames < kScoreAttackFrames ? gameOverText : timeUpText, 1);

    if (screenState == STATE_PAUSED) pauseMenu.draw(50, largeFont);

    const kit::Colour grey = kit::makeColor(127, 127, 127);
    const kit::Colour white = kit::makeColor(255, 255, 255);
    const int values[3] = {erasedShown, gameSettings.maxChain, playFrames / kFrameLevelPitch};
    for (int i = 0; i < 3; ++i) {
        kit::drawTextWithFont(kStatsLabelX + 1, kStatsY[i] + 1, kStatsLabels[i], grey, largeFont);
        kit::drawTextWithFont(kStatsLabelX, kStatsY[i], kStatsLabels[i], white, largeFont);
        const int x = kStatsRight - kit::textWidthFormattedWithFont(largeFont, "%d", values[i]);
        kit::drawTextFormattedWithFont(x + 1, kStatsY[i] + 1, grey, largeFont, "%d", values[i]);
        kit::drawTextFormattedWithFont(x, kStatsY[i], white, largeFont, "%d", values[i]);
    }

    const int tenths = timed ? (kScoreAttackFrames - playFrames) / 6 : playFrames / 6;
    watch.drawTime(tenths, false);
    if (screenState == STATE_COUNTDOWN) watch.drawCountdown(103, 160, countdown);
}
