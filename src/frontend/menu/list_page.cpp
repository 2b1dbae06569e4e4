#include "frontend/menu/list_page.h"

#include "frontend/menu/menu.h"
#include "ui/input.h"

namespace menu {

void ListPage::moveCursor(C_Menu& menu) const {
    menu.list.up(menu.heldFrames(ROW_UP));
    menu.list.down(menu.heldFrames(ROW_DOWN));
}

void ListPage::act(C_Menu& menu) {
    if (data.movesFirst) moveCursor(menu);
    if (menu.aPressed()) {
        const Item& item = data.items[menu.cursor()];
        if (menu.cursor() == data.backItem) {
            menu.goBack();
        } else if ((!item.needsJoypad || kit::joypadCount() >= 1) && leadsSomewhere(item.effect)) {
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
    if (item.needsJoypad && kit::joypadCount() < 1) {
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
    if (item.needsJoypad && kit::joypadCount() == 0) menu.drawDescription(kNeedsJoypadLine, 1);
}

}  // namespace menu
