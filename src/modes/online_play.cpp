/*
 * Plays a two-field round through the net session. load() builds the round from the session's
 * set-up, and each update() then steps a fade out, plays one tick or handles the session's end.
 * Local buttons go into session.tick(), but the recorder and the end of the round rely only on
 * what drainConfirmed() hands back, since predicted frames may still change. Once a round is under
 * way, each way out finishes the recorder before phase.leave() names the next screen.
 */
#include "modes/online_play.h"

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "field/round_buttons.h"
#include "modes/online_notices.h"
#include "modes/two_player_play.h"
#include "net/online_game.h"
#include "platform/kit.h"
#include "ui/input.h"
#include "ui/name_boxes.h"
#include "ui/notice_box.h"
#include "ui/shadowed_text.h"

namespace {
constexpr int kPauseX[2] = {50, 467};  // by field
constexpr int kCountdownX[2] = {103, 520};
// The names stand in the two columns under the portraits, each no wider than its column.
constexpr int kNameY = 383, kNameX[2] = {214, 327}, kPingX = 262, kPingY = 440;
constexpr int kNoticeY = 220, kScreenCentre = 320;
constexpr int kFieldCentre[2] = {110, 530};
}  // namespace

void C_OnlinePlay::load() {
    fonts.load();
    net::Session* session = online->session();
    // Without a session there is no set-up to build a round from, so the scene changes at once and
    // no recording is begun.
    if (session == nullptr) {
        *sceneId = SCENE_MENU;
        return;
    }
    const net::MatchSetup setup = session->setup();
    // The stage first: its music pick draws from the round's generator, which the set-up then
    // seeds afresh, so the round starts as the other machine's does whatever this one loads.
    round.loadStage(net::roundMusic(setup), false, fonts.large);
    const RoundSetup roundSetup = net::roundSetupOf(setup);
    round.setUp(roundSetup);
    round.loadFieldMedia(true);
    // The match is copied over the shared settings. The characters in play are read back from the
    // fields, so this has to follow setUp().
    gameSettings.mode = MODE_VERSUS;
    gameSettings.p1Character = setup.characters[0];
    gameSettings.p2Character = setup.characters[1];
    gameSettings.p1CharacterInPlay = round.field1.character;
    gameSettings.p2CharacterInPlay = round.field2.character;
    gameSettings.p1Handicap = setup.handicaps[0];
    gameSettings.p2Handicap = setup.handicaps[1];
    gameSettings.maxChain = 0;

    ReplayRecording recording;
    recording.setup = roundSetup;
    // The wins as they stand before this round; finishRound() adds to the shared counts later.
    recording.p1WinsBefore = gameSettings.p1Wins;
    recording.p2WinsBefore = gameSettings.p2Wins;
    recorder.begin(recording, round.random);
    recorder.beginPlay(round.sounds.bgmNumber, round.random);
    round.pauseMenu.cursor = 0;
    // The session takes the round over only when it is fully set up and the recorder has taken the
    // generator it starts from.
    session->startRound(round);
    noticeFrames = 0;
    resumeAsked = false;
    phase.start(*fade);
}

bool C_OnlinePlay::update() {
    phase.publish(*fade);
    net::Session* session = online->session();
    // While leaving, the session is no longer ticked, as it may already be closed; the round is
    // only presented until the fade is done.
    if (phase.leaving()) {
        round.present(round.phase);
        return phase.step();
    }
    if (round.phase == PLAY_COUNTDOWN) phase.step();  // the screen fades in while the count-down runs
    // A session in a phase other than Ended or Playing passes both branches, so the round stands
    // still but is still presented.
    if (session == nullptr || session->phase() == net::Session::Phase::Ended) {
        sessionEnded();
    } else if (session->phase() == net::Session::Phase::Playing) {
        playTick(*session);
    }
    round.present(round.phase);
    return false;
}

void C_OnlinePlay::playTick(net::Session& session) {
    // pauser counts fields from 1 and localSide() from 0, hence the + 1. Only the side that paused
    // works the menu.
    if (round.phase == PLAY_PAUSED && round.pauser == session.localSide() + 1) updatePaused(session);
    // Leaving through the pause menu has closed the session, so nothing below may use it.
    if (phase.leaving()) return;
    std::uint8_t buttons = PlayRound::readButtons(*input, ButtonSource::Pad1OrKeys);
    if (round.phase == PLAY_PAUSED) buttons = 0;  // the pause menu reads the buttons meanwhile
    // The request to resume travels as a button bit, so it passes through the session and the
    // recording like the others. It is added after the buttons were cleared for the pause, which
    // would wipe it, and lasts one tick.
    if (resumeAsked) {
        buttons |= BUTTON_RESUME;
        resumeAsked = false;
    }
    RoundEvents events;
    session.tick(buttons, events);
    // Pictures and sounds follow this tick's events at once, without waiting for the frames to be
    // confirmed.
    round.animate(events.fieldStep);
    round.play(events);
    bool over = false;
    RoundStanding standing;
    // One tick may confirm several frames or none. Each is recorded in the order it is handed
    // over, and the standing comes from the frame that ended the round; finishRound() waits until
    // the drain is complete.
    session.drainConfirmed([&](const Rollback::Confirmed& c) {
        recorder.record(c.phaseBefore, c.buttons);
        if (c.roundOver) {
            over = true;
            standing = c.standing;
        }
    });
    round.raiseMaxChain();
    if (over) finishRound(standing);
}

void C_OnlinePlay::updatePaused(net::Session& session) {
    switch (round.pauseMenu.update(*input, ButtonSource::Pad1OrKeys)) {
        case PauseInput::None: return;
        case PauseInput::Start:
            // The round is not resumed here: the flag waits for playTick() to send it with the
            // buttons, so that the session carries the change.
            resumeAsked = true;
            round.pauseMenu.cursor = 0;
            playHeldSound(round.sounds.pause, 1);
            return;
        case PauseInput::Confirm: break;
    }
    if (round.pauseMenu.cursor == PAUSE_CONTINUE) {
        resumeAsked = true;
        playHeldSound(round.sounds.pause, 1);
        return;
    }
    // Any other line leaves the session, for both sides.
    recorder.finish(round.standing(), ReplayOutcome::Quit, -1, 0);
    session.leave();
    online->close();
    playHeldSound(round.sounds.leave, 1);
    phase.leave(*sceneId, SCENE_MENU);
}

void C_OnlinePlay::finishRound(const RoundStanding& standing) {
    gameSettings.resultScore = standing.score;
    gameSettings.resultScore2 = standing.score2;
    const int h1 = standing.hp1, h2 = standing.hp2;
    // A win needs the other side at 0 and one's own side above it. With 35 against 0 player 1
    // wins; with 0 against 0 neither flag is set and neither count grows.
    gameSettings.p1WonLast = h2 == 0 && h1 != 0;
    gameSettings.p2WonLast = h1 == 0 && h2 != 0;
    if (gameSettings.p1WonLast) gameSettings.p1Wins += 1;
    if (gameSettings.p2WonLast) gameSettings.p2Wins += 1;
    gameSettings.resultFrames = standing.frames;
    // Online rounds are kept like any other, and never ranked.
    recorder.finish(standing, twoPlayerOutcome(h1, h2), -1, 0);
    phase.leave(*sceneId, SCENE_RESULT);
}

void C_OnlinePlay::sessionEnded() {
    // This runs every frame while the notice shows. A count of 0 marks the first of them, so the
    // recording is finished and the report written only once.
    if (noticeFrames == 0) {
        recorder.finish(round.standing(), ReplayOutcome::Disconnected, -1, 0);
        const net::Session* session = online->session();
        if (session != nullptr && session->end() == net::SessionEnd::Desync) writeDesyncReport(*session);
    }
    // The call that brings the count to kEndNoticeFrames closes the session and leaves; until then
    // draw() can still show the names.
    if (++noticeFrames < net::OnlineGame::kEndNoticeFrames) return;
    online->close();
    phase.leave(*sceneId, SCENE_MENU);
}

void C_OnlinePlay::writeDesyncReport(const net::Session& session) const {
    // Beside the round's replay: where the two machines parted and both matches there.
    const std::string text = net::reportText(session.disagreement(), session.localSide());
    char path[64];
    // The millisecond clock in the file name helps to keep the reports of different rounds apart.
    std::snprintf(path, sizeof path, "%s/Desync_%u.txt", kReplayFolder, unsigned(kit::nowMs()));
    kit::writeFileAtomic(path, text.data(), text.size());
}

void C_OnlinePlay::draw() const {
    round.drawStage();
    round.drawFields(round.phase);
    round.watch.drawTime(round.playFrames / 6, true);
    if (round.phase == PLAY_COUNTDOWN)
        for (int x : kCountdownX) round.drawCountdown(x);

    const int font = fonts.large.get(), small = fonts.small.get();
    // The pause menu and the end of the notice close the session before the fade out, while this
    // screen is still drawn, so it is tested before use.
    const net::Session* session = online->session();
    if (session != nullptr) {
        const int local = session->localSide();
        // The names are put in field order: when localSide() is 1 the remote name comes first.
        // This local array hides the member of the same name, which holds the fitted text and is
        // reached through this->.
        const net::PlayerName* names[2] = {local == 0 ? &session->localName() : &session->remoteName(),
                                           local == 0 ? &session->remoteName() : &session->localName()};
        for (int i = 0; i < 2; ++i)
            ui::drawShadowedText(kNameX[i], kNameY,
                                 this->names[i].fit(names[i]->view(), small, ui::name_boxes::kPlayColumn),
                                 small);
        ui::drawShadowedFormat(kPingX, kPingY, small, ui::kWhite, "ping %u ms", unsigned(session->pingMs()));
        // pauser has to be 1 or 2 here, because pauser - 1 indexes the two-entry arrays below.
        if (round.phase == PLAY_PAUSED && (round.pauser == 1 || round.pauser == 2)) {
            if (round.pauser == local + 1) {
                round.pauseMenu.draw(kPauseX[local], font);
            } else {
                const int side = round.pauser - 1;
                char line[160];
                std::snprintf(line, sizeof line, tr("%s が一時停止中"),
                              pauserName.fit(names[side]->view(), font, ui::name_boxes::kPauseLine));
                ui::drawNoticeBox(kFieldCentre[side], 250, line, font);
            }
        }
        // Once the session has ended, the box at this same place is left to the online notice
        // below.
        if (session->waiting() && session->phase() != net::Session::Phase::Ended)
            drawWaitingNotice(*session, kScreenCentre, kNoticeY, font);
    }
    if (!online->notice().empty()) ui::drawNoticeBox(kScreenCentre, kNoticeY, online->notice().c_str(), font);
}
