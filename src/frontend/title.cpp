#include "frontend/title.h"

#include "data/game_settings.h"
#include "data/settings_resets.h"
#include "match/play_rules.h"
#include "platform/kit.h"
#include "ui/shadowed_text.h"

namespace {
constexpr char kPressStart[] = "Press Start!!";
constexpr int kPressStartX = 320, kPressStartY = 390;
constexpr int kCountdownX[2] = {103, 520};
// Fading to black while the fade-in of every frame adds 5: a net 5 a frame.
constexpr int kFadeAwayStep = 2 * ui::kFadeStep;
}  // namespace

void C_Title::load() {
    // The demo plays without abilities, with weaker attacks and the first block pictures.
    gameSettings.abilitiesOn = 0;
    gameSettings.attackRate = 80;
    gameSettings.blockPattern = 1;
    screenState = TITLE_SHOWING;

    titleBack = makeImage("Material/CG/BG/BackTitle.png");
    titleLogo = makeImage("Material/CG/Interface/T_Title.png");
    pressStartImage = makeImage("Material/CG/Interface/T_PressStart.png");
    kit::setSoundDataMode(2);
    titleBgm = makeSound("Material/Snd/BGM/MainBgm_14.ogg");
    kit::setSoundLoopStart(kMusicLoopMs, titleBgm->handle);
    kit::setSoundDataMode(0);
    startSound = makeSound("Material/Snd/SE/Rensa1.wav");
    backGround = makeImage("Material/CG/BG/BackGround.png");
    round.loadBoard();
    round.sounds.loadCountdown();
    pressStartWidth = kit::textWidth(kPressStart, sizeof kPressStart - 1);

    titleTimer = 0;
    startDemo();
    phase.start(*fade);
}

void C_Title::startDemo() {
    // The fields were set up once already (at load or by the last demo): their round pictures go
    // before the new set-up loads its own.
    round.field1.releaseRoundImages();
    round.field2.releaseRoundImages();

    demoSeed = kit::randomUpTo(kit::nowMs());
    kit::seedRandom(demoSeed);
    demoIsCom1 = demoIsCom2 = true;
    demoCharacter1 = randomCharacter();
    demoCharacter2 = randomCharacter();
    demoComLevel1 = demoComLevel2 = kDemoComLevel;

    // The fields read the rules of a free COM battle, which the shared settings name below.
    RoundSetup setup;
    setup.rules = fieldRulesFromSettings();
    setup.rules.gameMode = MODE_FREE_COM;
    setup.rules.survivalWins = 0;
    setup.seed = demoSeed;
    setup.players[0] = {demoCharacter1, 0, demoIsCom1, demoComLevel1};
    setup.players[1] = {demoCharacter2, 0, demoIsCom2, demoComLevel2};
    round.setUp(setup);
    round.loadFieldMedia(true);
    round.startRound();
    round.shareRandom();

    gameSettings.p1Character = demoCharacter1;
    gameSettings.p2Character = demoCharacter2;
    gameSettings.mode = MODE_FREE_COM;
}

bool C_Title::update() {
    const bool onTitle = !phase.leaving();
    if (onTitle && isHeldSoundPlaying(titleBgm) != 1) playHeldSound(titleBgm, 3);

    if (onTitle && phase.fullyShown() && (pressedA() || pressedStart())) {
        if (state() == TITLE_SHOWING) {
            stopHeldSound(titleBgm);
            playHeldSound(startSound, 1);
            phase.leave(*sceneId, SCENE_MENU);
            // Leaving for the menu puts back the rules the demo changed.
            resetRulesAfterDemo();
        } else {
            screenState = DEMO_INTERRUPTED;
        }
    }

    if (phase.step()) return true;

    RoundEvents events;
    if (state() == DEMO_COUNTDOWN) countdownStep(events);

    // The picture's wait is over, or a press ends the demo: fade to black, then change over. Not
    // once Start was accepted: a demo set up on the way out would leave its mode to the menu.
    int& level = phase.level;
    const bool waitOver = state() == TITLE_SHOWING && titleTimer >= kDemoWait;
    if (!phase.leaving() && (waitOver || state() == DEMO_INTERRUPTED)) {
        if (level > 0) {
            level -= kFadeAwayStep;
        } else {
            level = 0;
            if (state() == TITLE_SHOWING) {
                screenState = DEMO_COUNTDOWN;
                startDemo();
            } else {
                backToPicture();
            }
        }
    }

    if (state() == DEMO_OVER) {
        round.endedFrame();
        round.animate(FieldStep::Stopped);
    }
    if (state() == DEMO_PLAYING) playStep();
    round.collectSounds(events);
    round.play(events);

    // A demo ends 180 frames after its knock-out, or when the title timer runs out.
    if ((state() == DEMO_PLAYING || state() == DEMO_OVER) && titleTimer >= kDemoEnd) {
        if (level >= 0) level -= kFadeAwayStep;
        if (level < 0) {
            level = 0;
            backToPicture();
        }
    }

    if (state() != TITLE_SHOWING) round.present(PlayState(state()));
    phase.publish(*fade);
    titleTimer += 1;
    return false;
}

// The count-down runs from the first frame of the fade-in; its sounds and the start of play
// wait for full brightness.
void C_Title::countdownStep(RoundEvents& events) {
    if (round.demonstrationCountdown(phase.fullyShown(), events)) screenState = DEMO_PLAYING;
    round.animate(FieldStep::Stopped);
}

void C_Title::playStep() {
    const bool out = round.demonstrationFrame();
    round.animate(FieldStep::Playing);
    if (out) {
        screenState = DEMO_OVER;
        titleTimer = kKnockoutTimer;
    }
}

void C_Title::backToPicture() {
    screenState = TITLE_SHOWING;
    titleTimer = 0;
    round.field1.releaseRoundImages();
    round.field2.releaseRoundImages();
}

void C_Title::draw() const {
    if (state() == TITLE_SHOWING) {
        drawHeldImage(0, 0, backGround, 1);
        drawHeldImage(0, 0, titleBack, 1);
        drawHeldImage(0, 40, titleLogo, 1);
        // A slow blink while waiting, a quick one once Start was accepted.
        const bool shown = !phase.leaving() ? titleTimer % 60 < 30 : titleTimer % 6 < 3;
        if (shown) drawHeldImage(0, 360, pressStartImage, 1);
        return;
    }
    // The demo's opaque background hides the picture.
    round.drawStage();
    round.drawFields(PlayState(state()));
    round.watch.drawTime(round.playFrames / 6, false);
    for (int x : kCountdownX) round.drawCountdown(x);
    if (titleTimer % 60 < 30)
        ui::drawShadowedDefaultText(kPressStartX - pressStartWidth / 2, kPressStartY, kPressStart);
}
