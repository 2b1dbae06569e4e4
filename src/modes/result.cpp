/*
 * Shows the outcome of a two-player round from the global settings and turns the next step chosen
 * into a scene change. The constructor loads the pictures and sounds for the stored result, load()
 * starts the fade and looks for a replay, and update() then takes the offline or the online path.
 * Offline, the replay key or the menu starts the fade out directly; online, the choice goes to the
 * session, whose phase decides the next scene. The win counts stay in the settings for a further
 * round and are cleared on the way to the menu.
 */
#include "modes/result.h"

#include "data/game_settings.h"
#include "data/language.h"
#include "data/settings_resets.h"
#include "field/field_rules.h"
#include "modes/character_display.h"
#include "modes/online_notices.h"
#include "net/online_game.h"
#include "ui/checkerboard.h"
#include "ui/input.h"
#include "ui/name_boxes.h"
#include "ui/notice_box.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

namespace {
constexpr kit::Colour kScoreColour = 0xFFFF7F, kCyan = 0x7FFFFF;

// Where each player's numbers stand.
struct Side {
    // scoreRight is a right edge that the score ends at. The units digit of the wins stands 16 to
    // the right of tensX.
    int faceX, labelX, scoreRight, tensX, winLabelX, handicapX;
};
constexpr Side kSides[2] = {{26, 145, 287, 134, 170, 227}, {346, 465, 607, 454, 490, 547}};
// Online: each player's name beside the panel's 1P or 2P, as wide as the panel leaves; the notices
// clear of the menu box.
constexpr int kNameX[2] = {64, 384}, kNameY = 110;
constexpr int kWaitingX = 510, kWaitingY = 384, kEndNoticeY = 246, kScreenCentre = 320;
}  // namespace

C_Result::C_Result() {
    const GameSettings& s = gameSettings;
    character1 = characterShown(s.p1Character, s.p1CharacterInPlay);
    character2 = characterShown(s.p2Character, s.p2CharacterInPlay);
    // After a draw neither flag is set, so both players get their losing face.
    face1 = loadFace(character1, s.p1WonLast ? "Normal1" : "Lose1");
    face2 = loadFace(character2, s.p2WonLast ? "Normal2" : "Lose2");
    frame = makeImage("./Material/CG/BG/Result2P.png");
    kit::loadImageCells("Material/CG/InterFace/Num_Y.png", 10, 1, 16, 22, digits);
    cursorSound = makeSound("./Material/Snd/SE/CharaSelect.wav");
    confirmSound = makeSound("./Material/Snd/SE/Rensa1.wav");
    music = startSelectMusic();
    tileEven = makeImage("./Material/CG/BG/Back_Menu05.png");
    tileOdd = makeImage("./Material/CG/BG/Back_Menu06.png");
    choices.setSounds(cursorSound, confirmSound);
}

void C_Result::load() {
    phase.start(*fade);
    fonts.load();
    replayOffer.check();
    // updateOnline() can send just a rematch, a character change or a quit, so the rules entry
    // would have no choice of its own.
    if (online->active()) choices.leaveOutRules();
}

bool C_Result::update() {
    scroll = (scroll + 1) % 256;
    // The replay key is tried before the menu, so it wins when both are pressed in one frame.
    // taken() has already named the scene, which leaves just the fade to start.
    const bool done = phase.run([this] {
        if (online->active()) {
            updateOnline();
        } else if (replayOffer.taken(*input, *sceneId, SCENE_RESULT))
            phase.fadeOut();
        else if (choices.update(*input, held))
            chooseNextStep();
    });
    // The win counts run on until the players go back to the menu.
    if (done && *sceneId == SCENE_MENU) {
        clearSeries();
        // The scene alone cannot tell a quit from the other entry that leads to the menu, so the
        // cursor is asked.
        if (choices.cursor() == NEXT_QUIT) gameSettings.mode = MODE_NONE;
    }
    phase.publish(*fade);
    return done;
}

void C_Result::updateOnline() {
    net::Session* session = online->session();
    // Either side's choice moves both: a rematch once both chose it, a character change or a
    // quit as soon as one side chose it.
    switch (session->phase()) {
        case net::Session::Phase::Results:
            // Once a choice is made the menu no longer reacts, so the choice is sent once and then
            // stands.
            if (!session->localChoice() && choices.update(*input, held)) {
                const int step = choices.cursor();
                session->choose(step == NEXT_PLAY_AGAIN         ? net::NextChoice::Rematch
                                : step == NEXT_CHANGE_CHARACTER ? net::NextChoice::ChangeCharacter
                                                                : net::NextChoice::Quit);
            }
            return;
        case net::Session::Phase::Selecting: {
            // Both sides already having chosen marks a rematch, which skips the character select.
            const bool rematch = session->localSelect().chosen && session->remoteSelect().chosen;
            phase.leave(*sceneId, rematch ? SCENE_ONLINE_PLAY : SCENE_CHARA_SELECT);
            return;
        }
        case net::Session::Phase::Ended:
            // Counts the frames spent in this phase, so the end notice can be read before the
            // session is closed.
            if (++endedFrames < net::OnlineGame::kEndNoticeFrames) return;
            online->close();
            clearSeries();
            phase.leave(*sceneId, SCENE_MENU);
            return;
        default: return;
    }
}

void C_Result::chooseNextStep() {
    // Indexed by the menu cursor. Two entries share the menu as target; quitting also resets
    // characters and rules.
    constexpr SceneId kNext[4] = {SCENE_TWO_PLAYER, SCENE_CHARA_SELECT, SCENE_MENU, SCENE_MENU};
    phase.leave(*sceneId, kNext[choices.cursor()]);
    if (choices.cursor() == NEXT_QUIT) resetCharactersAndRules();
}

void C_Result::draw() const {
    const GameSettings& s = gameSettings;
    const int small = fonts.small.get(), large = fonts.large.get();
    ui::drawScrolledCheckerboard(tileEven->handle, tileOdd->handle, scroll);
    drawHeldImage(0, 0, frame, 1);

    const net::Session* session = online->session();
    if (session != nullptr) {
        drawOnline(small, large);
    } else if (s.p1WonLast || s.p2WonLast) {
        constexpr int kWinnerColumns[] = {30, 60, 190};
        ui::drawShadowedColumns(kWinnerColumns, 28, large, ui::kWhite, tr("%s\t%s\tの勝利！"),
                                s.p1WonLast ? "1P" : "2P",
                                tr(kCharacterNames[s.p1WonLast ? character1 : character2]));
    } else {
        ui::drawShadowedText(30, 28, tr("引き分け"), large);
    }

    const int faces[2] = {face1.get(), face2.get()};
    const int scores[2] = {s.resultScore, s.resultScore2};
    const int wins[2] = {s.p1Wins, s.p2Wins};
    const int handicaps[2] = {s.p1Handicap, s.p2Handicap};
    for (int p = 0; p < 2; ++p) {
        const Side& side = kSides[p];
        kit::drawImage(side.faceX, 144, faces[p], 1);
        kit::drawTextWithFont(side.labelX, 188, tr("スコア"), ui::kWhite, small);
        // Measured first so that scores of different lengths end at the same right edge.
        const int x = side.scoreRight - kit::textWidthFormattedWithFont(large, "%d", scores[p]);
        kit::drawTextFormattedWithFont(x, 185, kScoreColour, large, "%d", scores[p]);
        // Just two digits are drawn: 7 shows as 07 and 123 as 23.
        const int shown = wins[p] % 100;
        kit::drawImage(side.tensX, 142, digits[shown / 10].get(), 1);
        kit::drawImage(side.tensX + 16, 142, digits[shown % 10].get(), 1);
        kit::drawTextWithFont(side.winLabelX, 148, tr("勝"), ui::kWhite, small);
        ui::drawHandicap(side.handicapX, 212, handicaps[p], small);
    }
    if (s.mode == MODE_FREE_COM) ui::drawComLevel(465, 212, s.p2ComLevel, small);
    kit::drawTextWithFont(220, 280, tr("対戦時間"), ui::kWhite, large);
    ui::drawPlayTime(338, 280, s.resultFrames, kCyan, large);
    choices.draw(large);
    if (session != nullptr) {
        // At most one notice stands in this spot: waiting() goes first, and an ended session shows
        // neither.
        if (session->waiting() && session->phase() != net::Session::Phase::Ended)
            drawWaitingNotice(*session, kWaitingX, kWaitingY, small);
        else if (session->localChoice() && session->phase() == net::Session::Phase::Results)
            ui::drawNoticeBox(kWaitingX, kWaitingY, tr("相手の選択を待っています…"), small);
        if (!online->notice().empty())
            ui::drawNoticeBox(kScreenCentre, kEndNoticeY, online->notice().c_str(), small);
        // Returns before the replay hint, in step with updateOnline(), which does not look at the
        // replay key.
        return;
    }
    replayOffer.draw(440, 432, small);
}

void C_Result::drawOnline(int small, int large) const {
    const GameSettings& s = gameSettings;
    const net::Session& session = *online->session();
    const int local = session.localSide();
    // The stored flags belong to 1P and 2P. Side 0 is 1P; for the other side the two flags swap
    // roles.
    const bool localWon = local == 0 ? s.p1WonLast : s.p2WonLast;
    const bool remoteWon = local == 0 ? s.p2WonLast : s.p1WonLast;
    ui::drawShadowedText(30, 28,
                         tr(localWon    ? "あなたの勝ち！"
                            : remoteWon ? "あなたの負け…"
                                        : "引き分け"),
                         large);
    for (int p = 0; p < 2; ++p) {
        if (p != local) {
            ui::drawShadowedText(kNameX[p], kNameY,
                                 names_[p].fit(session.remoteName().view(), small,
                                               ui::name_boxes::kResultPanel),
                                 small);
            continue;
        }
        // This player's own name, marked as theirs.
        const char* you = tr("（あなた）");
        const int youWidth = kit::textWidthFormattedWithFont(small, "%s", you);
        // The player's own name gives up the width of the marker, so that name and marker together
        // stay within the panel.
        const char* name = names_[p].fit(session.localName().view(), small,
                                         ui::name_boxes::kResultPanel - youWidth);
        ui::drawShadowedText(kNameX[p], kNameY, name, small, kScoreColour);
        ui::drawShadowedText(kNameX[p] + kit::textWidthFormattedWithFont(small, "%s", name), kNameY, you,
                             small, kScoreColour);
    }
}
