/*
 * Runs a menu page that is a list of items taken from a ListData table. act() turns a press into a
 * decision and a sound; nothing is carried out until the menu has faded the page to black and
 * calls leave(), which finds the chosen item by the cursor. Whether player 2 can play is checked
 * in both, as it may change during the fade.
 */
#include "frontend/menu/list_page.h"

#include "data/language.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

void ListPage::moveCursor(C_Menu& menu) const {
    menu.list.up(menu.heldFrames(ROW_UP));
    menu.list.down(menu.heldFrames(ROW_DOWN));
}

void ListPage::act(C_Menu& menu) {
    if (data.movesFirst) moveCursor(menu);
    if (menu.aPressed()) {
        const Item& item = data.items[menu.cursor()];
        // The back item goes the way B does, with the cancel sound and data.back. With backItem at
        // -1 no cursor matches.
        if (menu.cursor() == data.backItem) {
            menu.goBack();
        } else if ((!item.needsSecondPlayer || menu.secondPlayerReady()) && leadsSomewhere(item.effect)) {
            menu.choose();
        } else if (openItem(menu)) {
            return;
        }
    }
    if (menu.bPressed()) {
        if (data.backItem >= 0) menu.list.cursor = data.backItem;
        menu.goBack();
    }
    if (!data.movesFirst) moveCursor(menu);
}

void ListPage::leave(C_Menu& menu) {
    if (menu.cancelled) return menu.carryOut(data.back);
    const Item& item = data.items[menu.cursor()];
    // The last joypad went while the page faded out: a two-player game cannot start, so the page
    // comes back, its description saying why.
    if (item.needsSecondPlayer && !menu.secondPlayerReady()) {
        // With decided off the menu fades the same page in again; cancelled is already false on
        // this path.
        menu.decided = false;
        return;
    }
    menu.carryOut(item.effect);
}

void ListPage::drawItems(const C_Menu& menu) const {
    for (int k = 0; k < int(data.items.size()); ++k) menu.drawRow(k, data.items[k].picture);
}

void ListPage::draw(const C_Menu& menu) const {
    drawItems(menu);
    menu.drawTextBoard();
    const Item& item = data.items[menu.cursor()];
    menu.drawDescription(item.lines);
    if (!item.needsSecondPlayer) return;
    const InputState& input = menu.inputState();
    if (input.p2KeysOn) {
        menu.drawDescription(kOneKeyboardLine, 1);
        const auto key = [&input](int row) { return kit::keyName(input.p2Keys[row]); };
        ui::drawShadowedFormat(kDescriptionX, kDescriptionY + 2 * kDescriptionPitch, menu.font(), ui::kWhite,
                               tr(kSecondKeysFormat), key(ROW_UP), key(ROW_RIGHT), key(ROW_DOWN),
                               key(ROW_LEFT), key(ROW_A), key(ROW_B), key(ROW_START));
    } else if (!menu.secondPlayerReady()) {
        menu.drawDescription(kNeedsJoypadLine, 1);
    }
}

}  // namespace menu
