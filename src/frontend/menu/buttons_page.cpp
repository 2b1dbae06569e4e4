/*
 * Moves the A, B and Start buttons of either player to other joypad buttons. act goes through
 * three phases: choosing an entry, waiting for a button on that player's joypad, and showing the
 * outcome until A or B returns to the choice. A caught button goes straight into the input's
 * keyConfig, which is then saved, while caughtBit keeps it for the outcome text. Entries 0 to 2
 * belong to 1P and 3 to 5 to 2P, and both steps and drawing work out player and button from that
 * one number.
 */
#include "frontend/menu/buttons_page.h"

#include <bit>
#include <cstdio>
#include <iterator>

#include "data/language.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "frontend/menu/options_page.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

// A button a player can move: its row of the key table, how the page lists it and names it.
struct ButtonRow {
    int inputRow;
    const char* entry;
    int entryX;
    const char* name;
};
// The order here is the order of the entries on screen. Each row has to lie between ROW_A and
// ROW_START, the range catchButton searches for a button to swap.
constexpr ButtonRow kButtonRows[] = {
    {ROW_A, "Ａ(%d)", 100, "Ａボタン"},
    {ROW_B, "Ｂ(%d)", 240, "Ｂボタン"},
    {ROW_START, "スタート(%d)", 380, "スタートボタン"},
};
constexpr int kRowsPerPlayer = int(std::size(kButtonRows));
constexpr const char* kPlayerNames[2] = {"１Ｐ", "２Ｐ"};
constexpr int kFirstAssignableBit = 16;  // bits below are directions
// The connected joypads by name, beside the erase and back items (free of values on this page).
constexpr int kPadNamesX = 340, kPadNamesY = 252, kPadNamePitch = 18, kNamedPads = 4;

// Item 4 gives 4 / 3 = 1, the second player, and 4 % 3 = 1, the B button.
int playerOf(int item) { return item / kRowsPerPlayer; }
int columnOf(int item) { return playerOf(item) == 0 ? COL_P1_PAD : COL_P2_PAD; }
// A joypad bit 2^b as the player numbers its buttons: b − 3 (bit 16 is button 1).
int buttonNumber(int bit) { return bit > 0 ? std::countr_zero(unsigned(bit)) - 3 : 0; }

}  // namespace

int ButtonsPage::rowCount() const { return 2 * kRowsPerPlayer; }

void ButtonsPage::enter(C_Menu&) {
    state = {};
    caughtBit = 0;
}

// confirmed picks the sound and nothing else: catchButton has already saved any change, so leaving
// has nothing to keep or undo.
void ButtonsPage::backToOptions(C_Menu& menu, bool confirmed) const {
    menu.showPage(PAGE_OPTIONS);
    if (confirmed)
        menu.list.playConfirm();
    else
        menu.list.playCancel();
}

void ButtonsPage::act(C_Menu& menu) {
    switch (state.phase) {
        case ButtonPhase::Choosing: return choose(menu);
        case ButtonPhase::Waiting: return catchButton(menu);
        // state.item is left alone, so the choice resumes on the entry just changed.
        case ButtonPhase::Outcome:
            if (menu.aPressed()) {
                state.phase = ButtonPhase::Choosing;
                menu.list.playConfirm();
            } else if (menu.bPressed()) {
                state.phase = ButtonPhase::Choosing;
                menu.list.playCancel();
            }
            return;
    }
}

// Left and right move along the player's row, up and down between the players with two joypads.
void ButtonsPage::choose(C_Menu& menu) {
    const int pads = kit::joypadCount();
    const InputState& input = menu.inputState();
    if (menu.aPressed()) {
        // Items of 1P need one joypad and those of 2P need two. Without it there is nothing to
        // wait on, so A leaves the page as B does, but with the confirm sound.
        if (pads >= playerOf(state.item) + 1) {
            state.phase = ButtonPhase::Waiting;
            menu.list.playConfirm();
        } else {
            backToOptions(menu, true);
        }
        return;
    }
    if (menu.bPressed()) return backToOptions(menu, false);
    // Moves stay inside the player's three entries: right from item 2 gives (2 + 1) % 3 = 0, and
    // left from 0 gives (0 + 3 − 1) % 3 = 2. If both come in one frame, right wins.
    const int rowStart = playerOf(state.item) * kRowsPerPlayer, inRow = state.item % kRowsPerPlayer;
    int next = state.item;
    if (pads >= 1 && input.triggered(ROW_LEFT, 1))
        next = rowStart + (inRow + kRowsPerPlayer - 1) % kRowsPerPlayer;
    if (pads >= 1 && input.triggered(ROW_RIGHT, 1)) next = rowStart + (inRow + 1) % kRowsPerPlayer;
    // With two players up and down are the same move, the other row in the same column: 1 becomes
    // 4, and 4 becomes (4 + 3) % 6 = 1. It starts from next, so a sideways move in the same frame
    // counts too.
    if (pads >= 2 && (input.triggered(ROW_DOWN, 1) || input.triggered(ROW_UP, 1)))
        next = (next + kRowsPerPlayer) % (2 * kRowsPerPlayer);
    // With no move there is no sound, as when a joypad is missing.
    if (next == state.item) return;
    state.item = next;
    playHeldSound(menu.list.sounds.move, 1);
}

// Waits on the player's own joypad for a fresh button with every button released before it; a
// button taken from another row of the player's column swaps places with the old one. Escape
// cancels the wait.
void ButtonsPage::catchButton(C_Menu& menu) {
    InputState& input = menu.inputState();
    // Looked at before the joypad, so the wait can be left even if that joypad has been unplugged.
    if (input.triggered(ROW_EXIT, 1)) {
        state.phase = ButtonPhase::Choosing;
        menu.list.playCancel();
        return;
    }
    const int pad = playerOf(state.item) + 1;
    // If the wait was opened with this joypad's own button, prevPad ignores that press until it is
    // released. The arrays count joypads from 0, newPadButton from 1.
    if (input.prevPad[pad - 1] != 0 || input.pad[pad - 1] == 0) return;
    caughtBit = input.newPadButton(pad);
    state.phase = ButtonPhase::Outcome;
    menu.list.playConfirm();
    // A direction leaves the table as it was, but the outcome phase still follows, to say why.
    if (caughtBit >= kFirstAssignableBit) {
        const int col = columnOf(state.item), target = kButtonRows[state.item % kRowsPerPlayer].inputRow;
        // The old button is read before it is overwritten, for the swap. With A on 16 and B on 32,
        // catching 32 for A leaves A on 32 and B on 16; a button that no other row uses simply
        // replaces the old one.
        const int old = input.keyConfig[target][col];
        input.keyConfig[target][col] = caughtBit;
        for (int row = ROW_A; row <= ROW_START; ++row)
            if (row != target && input.keyConfig[row][col] == caughtBit) input.keyConfig[row][col] = old;
    }
    input.saveKeyConfig();
}

// ---- drawing -----------------------------------------------------------------------------------

void ButtonsPage::draw(const C_Menu& menu) const {
    // The options rows stay visible behind this page's text. The cast relies on the object held
    // for PAGE_OPTIONS being an OptionsPage.
    static_cast<const OptionsPage&>(menu.pageObject(PAGE_OPTIONS)).drawRows(menu, true);
    drawPadNames(menu);
    switch (state.phase) {
        case ButtonPhase::Choosing: return drawChoosing(menu);
        case ButtonPhase::Waiting: {
            // The player's name, and the line straight after it.
            const char* name = tr(kPlayerNames[playerOf(state.item) == 0 ? 0 : 1]);
            if (playerOf(state.item) == 0)
                ui::drawShadowedText(20, 380, name, menu.font(), kPink, kPinkShadow);
            else
                ui::drawShadowedText(20, 380, name, menu.font(), 0xBFBFFF, 0x5F5F7F);
            ui::drawShadowedText(20 + kit::textWidthFormattedWithFont(menu.font(), "%s", name), 380,
                                 tr("のゲームパッドで変更後のボタンを押してください。"), menu.font());
            menu.drawDescription("Ｅｓｃキーで取り消します。", 2);
            return;
        }
        case ButtonPhase::Outcome: return drawOutcome(menu);
    }
}

// Each connected joypad's name, so that a player with several knows which is 1P and which 2P.
void ButtonsPage::drawPadNames(const C_Menu& menu) const {
    const int pads = kit::joypadCount();
    if (pads == 0) return;
    const int font = menu.smallFont();
    ui::drawShadowedText(kPadNamesX, kPadNamesY, tr("接続中のゲームパッド"), font);
    for (int n = 1; n <= pads && n <= kNamedPads; ++n) {
        const int y = kPadNamesY + kPadNamePitch * n;
        // The last line gives way to a count only when there are more joypads than lines: four are
        // all named, while six give three names and 6 − 4 + 1 = 3 others.
        if (n == kNamedPads && pads > kNamedPads) {
            ui::drawShadowedFormat(kPadNamesX, y, font, ui::kWhite, tr("ほか %d 台"), pads - kNamedPads + 1);
            break;
        }
        const char* name = kit::joypadName(n);
        ui::drawShadowedFormat(kPadNamesX, y, font, ui::kWhite, tr("%d：%s"), n,
                               name[0] ? name : tr("（名前なし）"));
    }
}

void ButtonsPage::drawChoosing(const C_Menu& menu) const {
    const int pads = kit::joypadCount();
    if (pads == 0) {
        menu.drawDescription("ボタン設定はゲームパッドがある場合のみ行えます。", 0);
        menu.drawDescription("Ｂボタンで戻る", 1);
        return;
    }
    const auto& keys = menu.inputState().keyConfig;
    menu.drawDescription("変更するボタンを選んでＡボタンを押してください。", 0);
    // The row of 2P appears only with a second joypad, the same condition under which choose lets
    // up and down reach it.
    for (int player = 0; player < (pads >= 2 ? 2 : 1); ++player) {
        const int y = 400 + 20 * player;
        ui::drawShadowedFormat(20, y, menu.font(), ui::kWhite, tr("%s："), tr(kPlayerNames[player]));
        for (int k = 0; k < kRowsPerPlayer; ++k) {
            const int item = player * kRowsPerPlayer + k;
            const bool chosen = item == state.item;
            char entry[32];
            // The number is put in after translation, so a translated entry has to keep its %d.
            // Text too long for the buffer is cut short.
            std::snprintf(entry, sizeof entry, tr(kButtonRows[k].entry),
                          buttonNumber(keys[kButtonRows[k].inputRow][columnOf(item)]));
            ui::drawShadowedText(kButtonRows[k].entryX, y, entry, menu.font(),
                                 chosen ? kChosenColour : ui::kWhite,
                                 chosen ? kChosenShadow : ui::kShadowGrey);
        }
    }
    menu.drawDescription("Ｂボタンで戻る", 3);
}

void ButtonsPage::drawOutcome(const C_Menu& menu) const {
    const int font = menu.font();
    const auto& keys = menu.inputState().keyConfig;
    // Tests the same limit as catchButton, so the text reports a change just when one was stored.
    if (caughtBit < kFirstAssignableBit) {
        menu.drawDescription("矢印ボタンに設定することはできません。", 0);
    } else {
        ui::drawShadowedFormat(20, 380, font, ui::kWhite, tr("%sの%sの位置を( %d )に変更しました。"),
                               tr(kPlayerNames[playerOf(state.item)]),
                               tr(kButtonRows[state.item % kRowsPerPlayer].name), buttonNumber(caughtBit));
        menu.drawDescription("他のボタンとかぶった場合は、位置が入れ替わります。", 1);
        menu.drawDescription("ご注意下さい。", 2);
    }
    // Read from the table after the change, so if 1P has just moved A or B, the new numbers are
    // shown.
    ui::drawShadowedFormat(20, 440, font, ui::kWhite, tr("Ａボタン(%d)かＢボタン(%d)で戻る"),
                           buttonNumber(keys[ROW_A][COL_P1_PAD]), buttonNumber(keys[ROW_B][COL_P1_PAD]));
}

}  // namespace menu
