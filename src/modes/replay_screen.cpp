/*
 * Plays a stored replay back through a ReplayRunner, which holds the round that is drawn. load()
 * reads the replay the settings name and starts the runner only if the read succeeded; `status`
 * then decides in update() and draw() between playback and a plain message. While watching, a
 * frame of the screen takes the input, seeks if asked, and then advances the round by zero or more
 * steps. Pausing, speed and seeking change just how far the runner moves, while fades and counters
 * keep the screen's pace.
 */
#include "modes/replay_screen.h"

#include <algorithm>

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "modes/one_player_play.h"
#include "modes/two_player_play.h"
#include "ui/auto_repeat.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

namespace {
// Rows of the key table beyond the play buttons: C, Q and W on the keyboard by default.
constexpr int kRowStep = 6, kRowMarkBack = 10, kRowMarkOn = 11;

constexpr int kCountdownX[2] = {103, 520};
constexpr int kStripY = 440;
constexpr int kBarX1 = 300, kBarX2 = 548, kBarY = 466, kBarHeight = 6;  // clear of the FPS counter
constexpr kit::Colour kBarColour = 0x404040, kPlayedColour = 0x7FFFFF, kMarkColour = 0xBFBFBF;
constexpr const char* kHint = "A:一時停止 C:コマ送り ↑↓:速度 ←→:10秒 Q/W:目盛り B:戻る";
}  // namespace

C_Replay::C_Replay() = default;

void C_Replay::load() {
    phase.start(*fade);
    fonts.small = makeGothicFont(16);
    const int choice = gameSettings.replayChoice;
    // 0 is the latest replay; other choices number the ranking places ten to a list. 23 gives list
    // 22 / 10 = 2 and place 22 % 10 + 1 = 3.
    status = choice == 0 ? loadLatestReplay(replay)
                         : loadRankReplay((choice - 1) / 10, (choice - 1) % 10 + 1, replay);
    if (status != ReplayStatus::Ok) {
        // A refused replay leaves the runner unstarted, so the code that plays or presents the
        // round checks `status` first.
        fonts.large = makeGothicFont(20);
        return;
    }
    // The music first: a random pick draws from the generator the fields are then set up on.
    runner.round.loadStage(replay.bgmNumber, false, fonts.large);
    runner.start(replay, true);
    runner.prepareSnapshots();
}

SceneId C_Replay::returnScene() const {
    const int back = gameSettings.replayReturn;
    // Anything but these two screens leads to the menu.
    return back == SCENE_RESULT || back == SCENE_GAME_OVER ? SceneId(back) : SCENE_MENU;
}

bool C_Replay::update() {
    phase.publish(*fade);
    if (phase.leaving()) {
        presentRound();
        return phase.step();
    }
    phase.step();
    if (input->triggered(ROW_B, 1) || (status != ReplayStatus::Ok && pressedA())) {
        phase.leave(*sceneId, returnScene());
        presentRound();
        return false;
    }
    if (status == ReplayStatus::Ok) updateWatching();
    presentRound();
    return false;
}

// Once a frame of the screen, whatever the speed: the counters run at the screen's pace.
void C_Replay::presentRound() {
    if (status == ReplayStatus::Ok) runner.round.present(fieldState());
}

void C_Replay::updateWatching() {
    // The count stops at the limit, so it cannot overflow on a long idle stretch.
    framesSincePress = input->anyNewPress() ? 0 : std::min(framesSincePress + 1, kControlsShownFrames);
    if (pressedA() || pressedStart()) paused = !paused;
    if (input->triggered(ROW_UP, 1)) speed = std::min(kMaxSpeed, speed * 2);
    if (input->triggered(ROW_DOWN, 1)) speed = std::max(1, speed / 2);

    held.count(*input, ButtonSource::Pad1OrKeys);
    const int back = held.left, on = held.right;
    if (back > 0 && ui::repeatFires(back, ui::kSlowRepeat)) seekTo(frame() - kSeekFrames);
    if (on > 0 && ui::repeatFires(on, ui::kSlowRepeat)) seekTo(frame() + kSeekFrames);

    // Q and W step along the marks of the bar (twentieths of the replay), repeating while held.
    const int markBack = ui::countHeld(markBackHeld, input->held(kRowMarkBack, 1));
    const int markOn = ui::countHeld(markOnHeld, input->held(kRowMarkOn, 1));
    if (markBack > 0 && ui::repeatFires(markBack, ui::kQuickRepeat)) {
        // Finds the last mark strictly before the frame shown. With 10000 frames in all the marks
        // lie 500 apart, so frame 1200 goes to 1000, and frame 1000 to 500.
        int m = kTimelineMarks;
        while (m > 0 && markFrame(m) >= frame()) --m;
        seekTo(markFrame(m));
    }
    if (markOn > 0 && ui::repeatFires(markOn, ui::kQuickRepeat)) {
        // The mirror case: the first mark strictly after the frame, so 1000 goes to 1500. At the
        // end it stays on the last mark.
        int m = 0;
        while (m < kTimelineMarks && markFrame(m) <= frame()) ++m;
        seekTo(markFrame(m));
    }

    if (input->triggered(kRowStep, 1)) {
        // Stepping pauses as well, or play would run on at the next frame.
        paused = true;
        runner.step();
    } else if (!paused) {
        for (int i = 0; i < speed; ++i) runner.step();
    }
}

int C_Replay::markFrame(int mark) const {
    // Widened to 64 bits so the product cannot overflow before the division.
    return int(std::int64_t(mark) * runner.totalFrames() / kTimelineMarks);
}

// Callers may pass targets outside the replay: 200 - 600 becomes 0.
void C_Replay::seekTo(int target) { runner.seek(std::clamp(target, 0, runner.totalFrames())); }

PlayState C_Replay::fieldState() const {
    if (runner.inCountdown()) return PLAY_COUNTDOWN;
    // The last frame of play still counts as running; the ended state starts one frame later.
    return runner.frame() > PlayRound::kCountdownFrames + int(replay.playFrames) ? PLAY_ENDED : PLAY_RUNNING;
}

void C_Replay::draw() const {
    const int small = fonts.small.get();
    if (status != ReplayStatus::Ok) {
        const char* message = tr(replayStatusMessage(status));
        const int large = fonts.large.get();
        ui::drawShadowedText(320 - kit::textWidthFormattedWithFont(large, "%s", message) / 2, 210, message,
                             large);
        ui::drawShadowedText(280, 250, tr("B:戻る"), small);
        return;
    }
    const PlayRound& round = runner.round;
    round.drawStage();
    round.drawFields(fieldState());
    // A score attack clock runs down from kTimedRoundFrames, the other clocks run up. Frames / 6
    // gives the tenths of a second the watch takes.
    const bool timed = replay.mode == MODE_SCORE_ATTACK;
    const int played = round.playFrames;
    if (twoFieldMode(replay.mode))
        round.watch.drawTime((replay.earlierFrames + played) / 6, true);
    else
        round.watch.drawTime(timed ? (PlayRound::kTimedRoundFrames - played) / 6 : played / 6, false);
    const int large = fonts.large.get();
    if (twoFieldMode(replay.mode))
        drawTwoPlayerLabels(replay.mode, replay.players[1].comLevel,
                            replay.p1WinsBefore + replay.p2WinsBefore + 1, large);
    else
        drawOnePlayerStats(round.field1.erasedTotal, round.bestChain(), played, large);
    if (runner.inCountdown())
        for (int i = 0; i < round.fieldCount; ++i) round.drawCountdown(kCountdownX[i]);
    if (controlsShown()) drawControls(small);
}

void C_Replay::drawControls(int font) const {
    kit::setBlendMode(1, 160);
    kit::drawBox(0, kStripY, 640, 480, 0x000000, 1);
    kit::setBlendMode(0, 0);
    ui::drawShadowedText(8, kStripY + 3, tr(kHint), font);

    const char* state = tr(paused ? "一時停止" : speed == 1 ? "再生 ×1" : speed == 2 ? "再生 ×2" : "再生 ×4");
    ui::drawShadowedText(8, kStripY + 22, state, font);
    ui::drawPlayTime(96, kStripY + 22, std::max(0, frame() - PlayRound::kCountdownFrames), ui::kWhite, font);
    ui::drawShadowedText(176, kStripY + 22, "/", font);
    ui::drawPlayTime(192, kStripY + 22, runner.totalFrames() - PlayRound::kCountdownFrames, ui::kWhite, font);

    // Keeps the division below from dividing by zero.
    const int total = std::max(1, runner.totalFrames());
    kit::drawBox(kBarX1, kBarY, kBarX2, kBarY + kBarHeight, kBarColour, 1);
    const int playedX = kBarX1 + int(std::int64_t(frame()) * (kBarX2 - kBarX1) / total);
    kit::drawBox(kBarX1, kBarY, playedX, kBarY + kBarHeight, kPlayedColour, 1);
    for (int m = 0; m <= kTimelineMarks; ++m) {
        // The last mark would fall on 548, the bar's right edge, so it is pulled in to 547.
        const int x = std::min(kBarX2 - 1, kBarX1 + m * (kBarX2 - kBarX1) / kTimelineMarks);
        kit::drawBox(x, kBarY - 3, x + 1, kBarY + kBarHeight + 3, kMarkColour, 1);
    }
    kit::drawBox(playedX - 1, kBarY - 5, playedX + 2, kBarY + kBarHeight + 5, ui::kWhite, 1);
}
