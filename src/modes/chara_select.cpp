/*
 * Runs the screen where characters, a COM level and handicaps are picked, with each side walking
 * through its own steps up to STEP_DONE. load() fills the two sides from the shared settings and
 * sets the chooser. Each frame update() steers the sides the chooser names, lets decide() and
 * cancel() move their steps, and then asks completed() whether play can start. The choices reach
 * the shared settings only in completed(), so leaving with B stores none of them. Online,
 * mirrorOnline() hands the local side to the session and copies the remote side from it.
 */
#include "modes/chara_select.h"

#include <algorithm>

#include "data/language.h"
#include "data/replay_file.h"

#include "data/game_settings.h"
#include "data/settings_resets.h"
#include "field/character_table.h"
#include "field/field_rules.h"
#include "match/play_round.h"
#include "modes/character_display.h"
#include "modes/hidden_command.h"
#include "modes/online_notices.h"
#include "net/online_game.h"
#include "ui/checkerboard.h"
#include "ui/input.h"
#include "ui/name_boxes.h"
#include "ui/shadowed_text.h"
#include "ui/value_text.h"

// A replay keeps every handicap the select can give.
static_assert(kMaxReplayHandicap == C_CharaSelect::kMaxHandicap);

namespace {

// Cell i lies at column i % 6 and row i / 6: cell 7 has its face at x 26 + 100 = 126, y 61 + 100 =
// 161, and its cursor 4 pixels up and left of that.
constexpr int kFaceX = 26, kFaceY = 61, kCellPitch = 100, kCursorOffset = 4;
constexpr int kChosenX[2] = {16, 336}, kChosenY = 351;
constexpr int kNameY = 442;
// The online game's state, in the band between the grid and the chosen sides (clear of the title).
constexpr int kOnlineStatusX = 20, kOnlineStatusY = 300, kOnlinePingX = 500;
constexpr int kScreenCentre = 320;
constexpr int kDescriptionX[2] = {125, 445}, kDescriptionY = 360, kDescriptionPitch = 20;
constexpr int kLevelX[2] = {130, 450}, kHandicapX[2] = {215, 535}, kValueY = 442;
// A blink counter shows its item for frames 0..14 of each 30 and hides it for 15..29, so setting a
// counter to 0 makes the item visible at once.
constexpr int kBlinkPeriod = 30, kBlinkShown = 15;
constexpr int kScrollStep = 2, kScrollWrap = 256;
constexpr kit::Colour kHiddenColour = 0xFF7F7F, kHiddenShadow = 0x7F3F3F;

// The modes in which both sides have a character and a handicap; the others are chosen on side 0
// alone.
bool twoSided(int mode) { return mode == MODE_VERSUS || mode == MODE_FREE_COM; }
bool shown(int blink) { return blink % kBlinkPeriod < kBlinkShown; }

}  // namespace

// Reads the settings after capping the hidden level, so a side never starts with it. The chooser
// comes last because it depends on the mode, which an active online game overrides.
void C_CharaSelect::load() {
    held = {};
    hiddenLevel = false;
    // A hidden level of the last visit does not outlive it.
    if (gameSettings.p2ComLevel > gameSettings.comLevelUnlocked)
        gameSettings.p2ComLevel = gameSettings.comLevelUnlocked;

    char path[64];
    for (int i = 0; i < kCells; ++i) {
        characterPicturePath(path, sizeof path, i, i == kRandomCharacter ? "Rand" : "Normal1");
        portraits[i].reset(kit::loadImage(path));
        faces[i] = cutFace(portraits[i].get());
        names[i] = loadCharacterName(i);
    }
    background.reset(kit::loadImage("./Material/CG/BG/CharaSelect.png"));
    cursor1.reset(kit::loadImage("./Material/CG/InterFace/Cursor1P.png"));
    cursor2.reset(kit::loadImage("./Material/CG/InterFace/Cursor2P.png"));
    tileEven.reset(kit::loadImage("./Material/CG/BG/Back_Menu03.png"));
    tileOdd.reset(kit::loadImage("./Material/CG/BG/Back_Menu04.png"));
    // The sound data mode stays set for later loads, so it is changed for the music alone and put
    // back to 0 before the effects are made.
    kit::setSoundDataMode(2);
    music.reset(kit::loadSound("./Material/Snd/BGM/SelectBgm.ogg"));
    kit::setSoundDataMode(0);
    kit::playSound(music.get(), 3);
    moveSound = makeSound("./Material/Snd/SE/CharaSelect.wav");
    decideSound = makeSound("./Material/Snd/SE/Rensa1.wav");
    cancelSound = makeSound("./Material/Snd/SE/Decision.wav");
    fonts.load();

    const int characters[2] = {gameSettings.p1Character, gameSettings.p2Character};
    const int handicaps[2] = {gameSettings.p1Handicap, gameSettings.p2Handicap};
    const int levels[2] = {gameSettings.p1ComLevel, gameSettings.p2ComLevel};
    for (int n = 0; n < 2; ++n) {
        Side& side = sides[n];
        // A character outside the grid starts on the first cell rather than reading past the faces.
        side.grid.cursor = characters[n] >= 0 && characters[n] < kCells ? characters[n] : 0;
        side.grid.sounds = {moveSound, decideSound, cancelSound};
        // A handicap from the settings is brought into the range steer() works in: 12 would become
        // 9, and -12 would become -9.
        side.handicap = std::clamp(handicaps[n], -kMaxHandicap, kMaxHandicap);
        side.comLevel = levels[n];
        side.step = STEP_CHARACTER;
        side.blink = 0;
    }
    // Free COM also starts with player 1 alone; completed() passes the chooser on to the opponent
    // once side 0 is done.
    chooser = gameSettings.mode == MODE_VERSUS ? CHOOSER_BOTH : CHOOSER_P1;
    if (online->active()) {
        chooser = CHOOSER_ONLINE;
        // With the mode set to versus, decide(), cancel() and the drawing take their versus
        // branches online too: character, handicap, done on either side.
        gameSettings.mode = MODE_VERSUS;
    }
    scroll = 0;
    phase.start(*fade);
}

// The controls run before completed(), so the decision that finishes the last side starts the fade
// in the same frame.
bool C_CharaSelect::update() {
    scroll = (scroll + kScrollStep) % kScrollWrap;
    for (Side& side : sides) side.blink += 1;
    phase.publish(*fade);
    return phase.run([this] {
        updateControls();
        if (completed()) phase.fadeOut();
    });
}

// Steers one side or both, as the chooser says. Whenever one player drives alone, the counters of
// held[0] are used whichever side is steered, so they belong to the player and not to the side.
void C_CharaSelect::updateControls() {
    ui::HeldDirections& p1Held = held[0];
    ui::HeldDirections& p2Held = held[1];
    // Who drives which side is fixed for the frame, before any decision changes the chooser.
    if (chooser == CHOOSER_ONLINE) {
        if (const net::Session* session = online->session())
            steer(session->localSide(), ButtonSource::Pad1OrKeys, p1Held);
        // Comes after steer(), so a move or decision of this frame is handed to the session in
        // this frame. It runs without a session too and returns by itself then.
        mirrorOnline();
    } else if (chooser == CHOOSER_P1) {
        steer(0, ButtonSource::Pad1OrKeys, p1Held);
    } else if (chooser == CHOOSER_P1_FOR_P2) {
        steer(1, ButtonSource::Pad1OrKeys, p1Held);
    } else {
        // Both at once. Without a joypad player 1 keeps the keyboard, so the screen can be left.
        const int pads = kit::joypadCount();
        const ButtonSource source1 = playerSource(1, pads, false, true, input->p2KeysOn);
        const ButtonSource source2 = playerSource(2, pads, false, true, input->p2KeysOn);
        steer(0, source1, p1Held);
        steer(1, source2, p2Held);
    }
}

// Takes the directions first and the buttons after, so a value changed in this frame is the one
// decided.
void C_CharaSelect::steer(int sideNo, ButtonSource source, ui::HeldDirections& directions) {
    Side& side = sides[sideNo];
    directions.count(*input, source);
    const int up = directions.up, down = directions.down, left = directions.left, right = directions.right;

    bool moved = false;
    if (side.step == STEP_CHARACTER) {
        // The |= evaluates its right side even when `moved` is already true, so all four
        // directions reach the grid each frame; || would skip the later ones.
        moved |= side.grid.left(left);
        moved |= side.grid.right(right);
        moved |= side.grid.up(up);
        moved |= side.grid.down(down);
    } else if (side.step == STEP_COM_LEVEL || side.step == STEP_HANDICAP) {
        // Levels 0..comLevelUnlocked, handicaps -9..+9, stopping at both ends.
        const bool level = side.step == STEP_COM_LEVEL;
        // A reference, so the stepping below writes straight into the side's level or handicap.
        int& value = level ? side.comLevel : side.handicap;
        const int low = level ? 0 : -kMaxHandicap;
        // stepIndex works on 0..count-1, so the value is shifted by `low` and back. For handicaps
        // count is 9 - (-9) + 1 = 19, and handicap 3 is index 12; one step up gives 13, which is
        // handicap 4. With levels up to 5 unlocked, count is 6.
        const int count = (level ? gameSettings.comLevelUnlocked : kMaxHandicap) - low + 1;
        const int before = value;
        value = low + ui::stepIndex(value - low, +1, count, ui::Ends::Stop, ui::kCharaRepeat, up);
        value = low + ui::stepIndex(value - low, -1, count, ui::Ends::Stop, ui::kCharaRepeat, down);
        // At either end the value stays as it was, so there is no sound and the blink runs on.
        if (value != before) {
            playHeldSound(moveSound, 1);
            moved = true;
        }
    }
    // Restarts the blink so that the new choice is visible at once instead of falling in the
    // hidden half.
    if (moved) side.blink = 0;

    // A is asked first: with A and B pressed in the same frame the side decides and does not
    // cancel.
    if (sourcePressed(*input, source, ROW_A))
        decide(sideNo);
    else if (sourcePressed(*input, source, ROW_B))
        cancel(sideNo);
}

void C_CharaSelect::setStep(int sideNo, int step) {
    sides[sideNo].step = step;
    sides[sideNo].blink = 0;
}

// Moves a side to its next step, by side and mode. Side 0 goes character, handicap, done in versus
// and free COM; character, COM level, done in survival; and straight from character to done
// otherwise. Side 1 has the COM level before its handicap in free COM only.
void C_CharaSelect::decide(int sideNo) {
    const int mode = gameSettings.mode;
    Side& side = sides[sideNo];
    int next = side.step;
    if (sideNo == 0) {
        switch (side.step) {
            case STEP_CHARACTER:
                next = twoSided(mode) ? STEP_HANDICAP : mode == MODE_SURVIVAL ? STEP_COM_LEVEL : STEP_DONE;
                break;
            case STEP_COM_LEVEL: next = mode == MODE_SURVIVAL ? STEP_DONE : STEP_HANDICAP; break;
            case STEP_HANDICAP: next = STEP_DONE; break;
            default: break;
        }
    } else {
        switch (side.step) {
            case STEP_CHARACTER: next = mode == MODE_FREE_COM ? STEP_COM_LEVEL : STEP_HANDICAP; break;
            case STEP_COM_LEVEL:
                // The hidden command: the asked level decided with the digit key held.
                if (side.comLevel == kHiddenLevelAsked && input->key[kHiddenDigitKey] != 0) {
                    // The flag is kept beside the level so that draw() can show the message and
                    // cancel() knows to take the level back.
                    side.comLevel = kHiddenLevel;
                    hiddenLevel = true;
                }
                next = STEP_HANDICAP;
                break;
            case STEP_HANDICAP: next = STEP_DONE; break;
            default: break;
        }
    }
    // A side at STEP_DONE has no next step, so a further A neither restarts the blink nor plays a
    // sound.
    if (next == side.step) return;
    setStep(sideNo, next);
    playHeldSound(decideSound, 1);
}

// The way back through the steps of decide(). Online, only the handicap step gets past the first
// block, and it goes back to the character as in versus.
void C_CharaSelect::cancel(int sideNo) {
    const int mode = gameSettings.mode;
    Side& side = sides[sideNo];
    if (chooser == CHOOSER_ONLINE) {
        // A choice sent stands; B before any choice leaves the online game.
        if (side.step == STEP_DONE) return;
        if (side.step == STEP_CHARACTER) {
            // This path plays its own sound and returns, so that the steps below do not handle the
            // same press again.
            online->close();
            clearPlayersAndWins();
            phase.leave(*sceneId, SCENE_MENU);
            playHeldSound(cancelSound, 1);
            return;
        }
    }
    if (sideNo == 0) {
        switch (side.step) {
            case STEP_CHARACTER: {
                clearPlayersAndWins();
                phase.leave(*sceneId, SCENE_MENU);
                break;
            }
            case STEP_COM_LEVEL:
            case STEP_HANDICAP: setStep(0, STEP_CHARACTER); break;
            // A side already done goes back to its handicap, as when player 1 in versus changes
            // their mind while player 2 is still choosing.
            default: setStep(0, STEP_HANDICAP); break;
        }
    } else {
        switch (side.step) {
            case STEP_CHARACTER:
                if (mode != MODE_FREE_COM) return;  // versus: player 2 cannot leave the screen
                chooser = CHOOSER_P1;
                // Side 0 must leave STEP_DONE along with the chooser: completed() runs later in
                // the same frame and would pass the choosing straight back to the opponent.
                setStep(0, STEP_HANDICAP);
                break;
            case STEP_COM_LEVEL: setStep(1, STEP_CHARACTER); break;
            case STEP_HANDICAP:
                if (mode == MODE_FREE_COM) {
                    setStep(1, STEP_COM_LEVEL);
                    // Going back from the handicap undoes the hidden level. The highest unlocked
                    // level takes its place, which is the top of the range steer() allows, and the
                    // message disappears with the flag.
                    if (hiddenLevel) {
                        hiddenLevel = false;
                        side.comLevel = gameSettings.comLevelUnlocked;
                    }
                } else {
                    setStep(1, STEP_CHARACTER);
                }
                break;
            default: setStep(1, STEP_HANDICAP); break;
        }
    }
    playHeldSound(cancelSound, 1);
}

// Hands over the local side each frame, but takes the remote side only while the session is
// selecting; in other phases the side keeps what it last showed.
void C_CharaSelect::mirrorOnline() {
    net::Session* session = online->session();
    if (session == nullptr) return;
    const int local = session->localSide();
    const Side& mine = sides[local];
    session->select(mine.grid.cursor, mine.handicap, mine.step == STEP_DONE);
    Side& theirs = sides[1 - local];
    const net::Select& remote = session->remoteSelect();
    if (session->phase() != net::Session::Phase::Selecting) return;
    // A number past the grid falls back to cell 0, since the faces and names are indexed by the
    // cursor when drawn.
    theirs.grid.cursor = remote.character < kCells ? remote.character : 0;
    theirs.handicap = remote.handicap;
    // The remote side shows two steps only, choosing or done; its handicap is copied without a
    // step of its own.
    const int step = remote.chosen ? STEP_DONE : STEP_CHARACTER;
    // Only a change calls setStep(), because it also clears the blink: called each frame, it would
    // keep the face from blinking while the other player chooses.
    if (step != theirs.step) setStep(1 - local, step);
}

// Tells whether the screen is finished and, if so, sets the next scene and stores the choices. It
// is also where free COM moves from player 1 to the opponent, so it has to run each frame even
// while nobody is done.
bool C_CharaSelect::completed() {
    GameSettings& s = gameSettings;
    const Side& p1 = sides[0];
    const Side& p2 = sides[1];
    if (chooser == CHOOSER_ONLINE) {
        const net::Session* session = online->session();
        // A session that is gone or has ended counts as finished too, with the menu as the next
        // scene.
        if (session == nullptr || session->phase() == net::Session::Phase::Ended) {
            *sceneId = SCENE_MENU;
            return true;
        }
        // Both choices are read from the session and not from the sides, so play starts on what
        // the session holds for each player.
        if (session->phase() != net::Session::Phase::Selecting || !session->localSelect().chosen ||
            !session->remoteSelect().chosen)
            return false;
        *sceneId = SCENE_ONLINE_PLAY;
        return true;
    }
    switch (s.mode) {
        case MODE_ENDLESS:
        case MODE_SCORE_ATTACK:
            if (p1.step != STEP_DONE) return false;
            s.p1Character = p1.grid.cursor;
            // These modes have no handicap step, and the side may still carry one loaded from the
            // settings, so 0 is stored instead.
            s.p1Handicap = 0;
            s.p1ComLevel = p1.comLevel;
            *sceneId = SCENE_ONE_PLAYER;
            return true;
        case MODE_SURVIVAL:
            if (p1.step != STEP_DONE) return false;
            // A new run: a random opponent each round, no win or score carried over from
            // another mode, and no handicap on either side.
            s.p1Character = p1.grid.cursor;
            s.p2Character = kRandomCharacter;
            // Survival asks for the level on side 0, but it is the opponent's, so it goes to
            // player 2.
            s.p2ComLevel = p1.comLevel;
            s.resultScore = 0;
            s.p1Wins = s.p2Wins = 0;
            s.p1Handicap = s.p2Handicap = 0;
            *sceneId = SCENE_TWO_PLAYER;
            return true;
        case MODE_FREE_COM:
            // Turns to the opponent once. Side 1 is then still before STEP_DONE, so the next test
            // returns false and the screen goes on.
            if (chooser == CHOOSER_P1 && p1.step == STEP_DONE) {
                chooser = CHOOSER_P1_FOR_P2;
                sides[1].blink = 0;
            }
            if (p2.step != STEP_DONE) return false;
            break;
        case MODE_VERSUS:
            if (p1.step != STEP_DONE || p2.step != STEP_DONE) return false;
            break;
        default: return false;
    }
    s.p1Character = p1.grid.cursor;
    s.p2Character = p2.grid.cursor;
    s.p1Handicap = p1.handicap;
    s.p2Handicap = p2.handicap;
    s.p1ComLevel = p1.comLevel;
    s.p2ComLevel = p2.comLevel;
    *sceneId = SCENE_TWO_PLAYER;
    return true;
}

void C_CharaSelect::draw() const {
    ui::drawScrolledCheckerboard(tileEven.get(), tileOdd.get(), scroll);
    kit::drawImage(0, 0, background.get(), 1);
    for (int i = 0; i < kCells; ++i)
        kit::drawImage(kFaceX + kCellPitch * (i % 6), kFaceY + kCellPitch * (i / 6), faces[i].get(), 1);

    const int mode = gameSettings.mode;
    const bool both = twoSided(mode);
    drawSide(0, true, true);
    // While player 1 chooses in free COM, side 1 shows its name and description without a face. In
    // the one-sided modes it is left out altogether.
    if (both || chooser != CHOOSER_P1) drawSide(1, chooser != CHOOSER_P1, both);

    // The cursors take turns lying on top: player 1's under player 2's while it shows.
    const auto drawCursor = [](const Side& side, int image) {
        kit::drawImage(kCellPitch * side.grid.column() + kFaceX - kCursorOffset,
                       kCellPitch * side.grid.row() + kFaceY - kCursorOffset, image, 1);
    };
    // Exactly one of the two tests draws player 1's cursor, before or after player 2's. With both
    // on one cell they alternate every 15 frames, so neither hides the other for good.
    const bool p1Under = shown(sides[0].blink);
    if (p1Under) drawCursor(sides[0], cursor1.get());
    if (both) drawCursor(sides[1], cursor2.get());
    if (!p1Under) drawCursor(sides[0], cursor1.get());

    drawValues();
    if (chooser == CHOOSER_ONLINE) drawOnline();
    if (hiddenLevel)
        ui::drawShadowedText(20, 290, tr("その隠しコマンドを知っているだと！？"), fonts.large.get(),
                             kHiddenColour, kHiddenShadow);
}

void C_CharaSelect::drawSide(int sideNo, bool withFace, bool withName) const {
    const Side& side = sides[sideNo];
    const int cell = side.grid.cursor;
    // The face blinks only while the character is being chosen; from the next step on it stays.
    if (withFace && (side.step != STEP_CHARACTER || shown(side.blink)))
        kit::drawImage(kChosenX[sideNo], kChosenY, faces[cell].get(), 1);
    if (!withName) return;
    drawHeldImage(kChosenX[sideNo], kNameY, names[cell], 1);
    const DescriptionLines& lines = characterDescription(cell, gameSettings.abilitiesOn != 0);
    // Stops at the first null or after four lines, the most a description has.
    for (int l = 0; l < 4 && lines[l]; ++l)
        kit::drawTextWithFont(kDescriptionX[sideNo], kDescriptionY + kDescriptionPitch * l, tr(lines[l]),
                              ui::kWhite, fonts.small.get());
}

// Draws the COM level on the side where it was asked, side 0 in survival and side 1 in free COM,
// and both handicaps in the two-sided modes. A value blinks while its step is current.
void C_CharaSelect::drawValues() const {
    const int mode = gameSettings.mode;
    const int font = fonts.large.get();
    const auto drawLevel = [font](int sideNo, const Side& side) {
        if (side.step == STEP_COM_LEVEL && !shown(side.blink)) return;
        ui::drawComLevel(kLevelX[sideNo], kValueY, side.comLevel, font);
    };
    if (mode == MODE_SURVIVAL) drawLevel(0, sides[0]);
    if (mode == MODE_FREE_COM) drawLevel(1, sides[1]);
    if (!twoSided(mode)) return;
    for (int n = 0; n < 2; ++n) {
        const Side& side = sides[n];
        // Skips this side alone; the other side's handicap is still drawn.
        if (side.step == STEP_HANDICAP && !shown(side.blink)) continue;
        ui::drawHandicap(kHandicapX[n], kValueY, side.handicap, font);
    }
}

// Shows one status line while connecting and returns, leaving names and ping for the phases after
// it.
void C_CharaSelect::drawOnline() const {
    const net::Session* session = online->session();
    const int font = fonts.small.get();
    if (session == nullptr) return;
    if (session->phase() == net::Session::Phase::Connecting) {
        if (session->role() == net::Role::Host)
            ui::drawShadowedFormat(kOnlineStatusX, kOnlineStatusY, font, ui::kWhite,
                                   tr("相手を待っています（ポート %u、参加コード %.*s）"),
                                   unsigned(online->port()), int(online->code().size),
                                   online->code().bytes.data());
        else
            ui::drawShadowedText(kOnlineStatusX, kOnlineStatusY, tr("相手に接続しています…"), font);
        return;
    }
    const int local = session->localSide();
    // Ordered by side and not by machine: when the local player has side 1, names[0] is the remote
    // name, so each name stands over its own character.
    const net::PlayerName* names[2] = {local == 0 ? &session->localName() : &session->remoteName(),
                                       local == 0 ? &session->remoteName() : &session->localName()};
    for (int i = 0; i < 2; ++i)
        ui::drawShadowedText(kChosenX[i], 330,
                             nameFits[i].fit(names[i]->view(), font, ui::name_boxes::kSelectPanel), font);
    ui::drawShadowedFormat(kOnlinePingX, kOnlineStatusY, font, ui::kWhite, "ping %u ms",
                           unsigned(session->pingMs()));
    if (session->waiting() && session->phase() != net::Session::Phase::Ended)
        drawWaitingNotice(*session, kScreenCentre, kOnlineStatusY - 4, font);
}
