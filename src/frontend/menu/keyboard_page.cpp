/*
 * Lets both players' keys be changed from one table: two columns of ten keys, with a switch for
 * player 2's keys below. act() runs one phase a frame: choose() moves the cursor or starts a wait,
 * catchKey() hands the next key pressed to InputState and keeps the result, and A or B then leads
 * back to choosing. The phase also picks the text that draw() puts under the table. The cursor
 * stays put from the wait to the end of the message, so catching, saving and wording all speak of
 * the same cell.
 */
#include "frontend/menu/keyboard_page.h"

#include <iterator>

#include "data/language.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "frontend/menu/options_page.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

// The page's rows: what each key does, and the line that says so.
struct KeyRowText {
    const char* name;
    const char* use;
};
// Matched by index with kKeyboardRows, so both must keep one order; the assertion below compares
// only their lengths. The texts stand untranslated here and are translated as they are drawn.
constexpr KeyRowText kRowTexts[] = {
    {"上", "メニューやキャラ選択で、カーソルを上に動かします。"},
    {"右", "ランチャーやカーソルを右に動かします。"},
    {"下", "メニューやキャラ選択で、カーソルを下に動かします。"},
    {"左", "ランチャーやカーソルを左に動かします。"},
    {"Ａボタン", "決定と、ブロックの発射です。"},
    {"Ｂボタン", "キャンセルと、せり上げです。"},
    {"Ｃボタン", "リプレイを見る時と、リプレイのコマ送りに使います。"},
    {"Ｑボタン", "リプレイで、前の目盛りに戻ります。"},
    {"Ｗボタン", "リプレイで、次の目盛りに進みます。"},
    {"スタート", "ポーズです。"},
};
static_assert(std::size(kRowTexts) == std::size(kKeyboardRows));
constexpr int kKeyRowCount = int(std::size(kKeyboardRows));
// One past the last key row, so it must not be used to index kRowTexts or kKeyboardRows.
constexpr int kSwitchRow = kKeyRowCount;  // player 2's keys on or off

constexpr const char* kPlayerNames[2] = {"１Ｐ", "２Ｐ"};
constexpr kit::Colour kPlayerColours[2] = {kPink, 0xBFBFFF};
constexpr kit::Colour kPlayerShadows[2] = {kPinkShadow, 0x5F5F7F};
constexpr kit::Colour kUnusedColour = 0x9F9F9F, kUnusedShadow = 0x3F3F3F;

// The table over the menu's background, above the description board.
constexpr int kPanelX1 = 20, kPanelY1 = 8, kPanelX2 = 620, kPanelY2 = 352, kPanelOpacity = 160;
constexpr int kNameX = 50, kColumnX[2] = {250, 440}, kHeadY = 16, kFirstRowY = 46, kRowPitch = 26;
// 46 + 26 * 10 + 8 = 314: the switch stands 34 below the last key row at 280, a little apart from
// the keys.
constexpr int kSwitchY = kFirstRowY + kRowPitch * kKeyRowCount + 8;
constexpr int kArrowDX = -24;
constexpr int kSwitchGap = 20;  // between the switch's two states

int rowY(int row) { return row == kSwitchRow ? kSwitchY : kFirstRowY + kRowPitch * row; }
const char* shownName(int code) { return code == 0 ? "―" : kit::keyName(code); }

// The first key down with none down in the previous frame: a key held as waiting began is
// never taken, it has to be let go first.
int freshKey(const InputState& input) {
    for (int k = 0; k < 256; ++k)
        if (input.prevKey[k]) return 0;
    // Starts at 1, as 0 is the answer for no key; of two keys pressed in the same frame the lower
    // code wins.
    for (int k = 1; k < 256; ++k)
        if (input.key[k]) return k;
    return 0;
}

}  // namespace

// Cells are numbered row by row, two to a row: cursor 7 is row 3, player 2. The switch row counts
// as a full row of two cells.
KeyboardPage::KeyboardPage() : cells(2, kKeyRowCount + 1, ui::Ends::Wrap, ui::kQuickRepeat) {}

// Gives the length of the options page's list, not of this table, whose cursor is in cells. B goes
// back through showPage(), which sets no count, so the menu's list has to fit the options page
// already.
int KeyboardPage::rowCount() const { return OPTION_ITEM_COUNT; }

// Page objects live as long as the menu, so what the last visit left is cleared here.
void KeyboardPage::enter(C_Menu&) {
    cells.cursor = 0;
    phase_ = KeyPhase::Choosing;
    caughtKey = 0;
    binding = KeyBinding::Unchanged;
}

void KeyboardPage::act(C_Menu& menu) {
    switch (phase_) {
        case KeyPhase::Choosing: return choose(menu);
        case KeyPhase::Waiting: return catchKey(menu);
        case KeyPhase::Outcome:
            if (menu.aPressed()) {
                phase_ = KeyPhase::Choosing;
                menu.list.playConfirm();
            } else if (menu.bPressed()) {
                phase_ = KeyPhase::Choosing;
                menu.list.playCancel();
            }
            return;
    }
}

void KeyboardPage::choose(C_Menu& menu) {
    InputState& input = menu.inputState();
    if (menu.aPressed()) {
        if (row() == kSwitchRow) {
            input.p2KeysOn = !input.p2KeysOn;
            input.saveP2Keys();
            // The two-player item's picture depends on whether player 2 can play, which this
            // switch may just have changed; otherwise it is picked only when the pictures are
            // loaded.
            menu.refreshVersusPicture();
        } else {
            // Only key rows lead here, so catchKey() can index kKeyboardRows with row(). Player
            // 2's cells can be chosen even while those keys are off.
            phase_ = KeyPhase::Waiting;
        }
        menu.list.playConfirm();
        return;
    }
    if (menu.bPressed()) {
        menu.showPage(PAGE_OPTIONS);
        menu.list.playCancel();
        return;
    }
    bool moved = cells.up(menu.heldFrames(ROW_UP));
    moved |= cells.down(menu.heldFrames(ROW_DOWN));
    // Checked after the move, so a cursor arriving in player 1's column, at cell 20, is set to 21
    // in the same frame and the arrow is drawn beside the switch's states.
    if (row() == kSwitchRow) {
        // One switch, in player 2's column: left and right have nowhere to go.
        cells.cursor = kSwitchRow * 2 + 1;
    } else {
        moved |= cells.left(menu.heldFrames(ROW_LEFT));
        moved |= cells.right(menu.heldFrames(ROW_RIGHT));
    }
    if (moved) playHeldSound(menu.list.sounds.move, 1);
}

// The key goes to the row at once and is saved in its player's own file. The exit key cannot be
// given to a row: it cancels the wait.
void KeyboardPage::catchKey(C_Menu& menu) {
    InputState& input = menu.inputState();
    // Looked at before freshKey(), which would pass the exit key on to bindKey() like another key.
    if (input.triggered(ROW_EXIT, 1)) {
        phase_ = KeyPhase::Choosing;
        menu.list.playCancel();
        return;
    }
    const int code = freshKey(input);
    if (code == 0) return;
    caughtKey = code;
    binding = input.bindKey(player(), kKeyboardRows[row()], code);
    phase_ = KeyPhase::Outcome;
    menu.list.playConfirm();
    // Only a new or swapped key is written to file; the other results just go to the message.
    if (binding != KeyBinding::Bound && binding != KeyBinding::Swapped) return;
    if (player() == 1)
        input.saveKeyConfig();
    else
        input.saveP2Keys();
}

// ---- drawing -----------------------------------------------------------------------------------

void KeyboardPage::draw(const C_Menu& menu) const {
    drawTable(menu);
    menu.drawTextBoard();
    switch (phase_) {
        case KeyPhase::Choosing: return drawChoosing(menu);
        case KeyPhase::Waiting: {
            const int p = player() - 1;
            const char* name = tr(kPlayerNames[p]);
            ui::drawShadowedText(kDescriptionX, kDescriptionY, name, menu.font(), kPlayerColours[p],
                                 kPlayerShadows[p]);
            // The line goes on straight after the player's name.
            ui::drawShadowedFormat(kDescriptionX + kit::textWidthFormattedWithFont(menu.font(), "%s", name),
                                   kDescriptionY, menu.font(), ui::kWhite,
                                   tr("の「%s」に使うキーを押してください。"), tr(kRowTexts[row()].name));
            menu.drawDescription("他のボタンとかぶった場合は、位置が入れ替わります。", 1);
            menu.drawDescription("Ｅｓｃキーで取り消します。", 2);
            return;
        }
        case KeyPhase::Outcome: return drawOutcome(menu);
    }
}

void KeyboardPage::drawTable(const C_Menu& menu) const {
    kit::setBlendMode(1, kPanelOpacity);
    kit::drawBox(kPanelX1, kPanelY1, kPanelX2, kPanelY2, 0x000000, 1);
    kit::setBlendMode(0, 0);
    const InputState& input = menu.inputState();
    const int font = menu.font();
    for (int p = 0; p < 2; ++p)
        ui::drawShadowedText(kColumnX[p], kHeadY, tr(kPlayerNames[p]), font, kPlayerColours[p],
                             kPlayerShadows[p]);
    for (int r = 0; r < kKeyRowCount; ++r) {
        ui::drawShadowedText(kNameX, rowY(r), tr(kRowTexts[r].name), font);
        for (int p = 0; p < 2; ++p) {
            // While the cursor is on the switch no key cell matches: the last one is 19, the
            // switch 21. The cursor's colour goes before the grey of unused keys, so it stays
            // visible among player 2's keys when they are off.
            const bool chosen = cells.cursor == r * 2 + p;
            const bool unused = p == 1 && !input.p2KeysOn;
            ui::drawShadowedText(kColumnX[p], rowY(r), shownName(input.keyOf(p + 1, kKeyboardRows[r])), font,
                                 chosen   ? kChosenColour
                                 : unused ? kUnusedColour
                                          : ui::kWhite,
                                 chosen   ? kChosenShadow
                                 : unused ? kUnusedShadow
                                          : ui::kShadowGrey);
        }
    }
    // Player 2's switch stands in player 2's column, its two states side by side.
    ui::drawShadowedText(kNameX, kSwitchY, tr("２Ｐのキー"), font);
    int x = kColumnX[1];
    for (const bool on : {true, false}) {
        const char* text = tr(on ? "使う" : "使わない");
        const bool current = input.p2KeysOn == on;
        ui::drawShadowedText(x, kSwitchY, text, font, current ? kChosenColour : kUnusedColour,
                             current ? kChosenShadow : kUnusedShadow);
        // The second state begins where the first ends, whatever its width in the current
        // language.
        x += kit::textWidthFormattedWithFont(font, "%s", text) + kSwitchGap;
    }
    ui::drawShadowedText(kColumnX[player() - 1] + kArrowDX, rowY(row()), "▶", font);
}

void KeyboardPage::drawChoosing(const C_Menu& menu) const {
    if (row() == kSwitchRow) {
        menu.drawDescription("２Ｐがキーボードで遊ぶかどうかを、Ａボタンで切り替えます。", 0);
        menu.drawDescription("使わない時は、２Ｐにはゲームパッドが必要です。", 1);
    } else {
        menu.drawDescription("変更するキーを選んでＡボタンを押してください。", 0);
        menu.drawDescription(kRowTexts[row()].use, 1);
    }
    menu.drawDescription("Ｅｓｃキーはゲーム終了のキーです。変更できません。", 2);
    menu.drawDescription("Ｂボタンで戻る", 3);
}

void KeyboardPage::drawOutcome(const C_Menu& menu) const {
    const int font = menu.font();
    const char* key = kit::keyName(caughtKey);
    const char* player = tr(kPlayerNames[this->player() - 1]);
    const char* button = tr(kRowTexts[row()].name);
    switch (binding) {
        case KeyBinding::Bound:
        case KeyBinding::Unchanged:
        case KeyBinding::Swapped:
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY, font, ui::kWhite,
                                   tr("%sの「%s」を %s キーにしました。"), player, button, key);
            if (binding == KeyBinding::Swapped)
                menu.drawDescription("他のボタンとかぶったので、位置を入れ替えました。", 1);
            break;
        case KeyBinding::OtherPlayers:
            // 2 - player() is the other player's index: 2 - 1 = 1 for player 1, 2 - 2 = 0 for
            // player 2.
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY, font, kPink,
                                   tr("%s キーは%sが使っています。"), key,
                                   tr(kPlayerNames[2 - this->player()]));
            menu.drawDescription("他のキーを選んでください。", 1);
            break;
        case KeyBinding::ExitKey:
        case KeyBinding::NoKey:
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY, font, kPink, tr("%s キーは設定できません。"),
                                   key);
            break;
    }
    // Names player 1's keys whichever column was changed, since bPressed() reads player 1's B.
    // They are looked up at drawing, so an A or B just moved is named by its new key.
    const InputState& input = menu.inputState();
    ui::drawShadowedFormat(kDescriptionX, kDescriptionY + 3 * kDescriptionPitch, font, ui::kWhite,
                           tr("Ａボタン(%s)かＢボタン(%s)で戻る"), shownName(input.keyOf(1, ROW_A)),
                           shownName(input.keyOf(1, ROW_B)));
}

}  // namespace menu
