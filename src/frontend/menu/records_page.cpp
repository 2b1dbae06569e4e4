/*
 * Adds a second stage to a list page: ListPage runs the choice of a ranking until openItem sets
 * choosingPlace, and from then on act, leave and draw serve a second cursor over that ranking's
 * ten places. choosePlace tries to load the replay of the place under the cursor. If that works,
 * its number goes into gameSettings and the menu leaves for the replay scene; if not, a line tells
 * why for 120 frames. B clears choosingPlace, which hands control back to ListPage.
 */
#include "frontend/menu/records_page.h"

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "frontend/menu/menu.h"
#include "modes/ranking_list.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

constexpr int kPlaces = 10;
constexpr int kMessageFrames = 120;
// The frame around the chosen place of a list, and the lines beside the lists.
constexpr int kMarkX1 = 326, kMarkX2 = 636, kMarkFirstY = 86, kMarkPitch = 40, kMarkHeight = 32;
constexpr kit::Colour kMarkColour = 0xFFFF00;
constexpr int kHintX = 20, kHintY = 290;

}  // namespace

RecordsPage::RecordsPage() : ListPage(kRecordsList), places(kPlaces, ui::Ends::Wrap, ui::kQuickRepeat) {}

bool RecordsPage::openItem(C_Menu& menu) {
    choosingPlace = true;
    places.cursor = 0;
    messageFrames = 0;
    menu.list.playConfirm();
    return true;
}

void RecordsPage::act(C_Menu& menu) {
    if (!choosingPlace) return ListPage::act(menu);
    // Once a choice is made the place cursor stands still, so it keeps matching the stored replay
    // number.
    if (!menu.decided) choosePlace(menu);
}

// A on a place plays its replay, or says why it has none; B goes back to the lists.
void RecordsPage::choosePlace(C_Menu& menu) {
    if (messageFrames > 0) messageFrames -= 1;
    const int before = places.cursor;
    places.up(menu.heldFrames(ROW_UP));
    places.down(menu.heldFrames(ROW_DOWN));
    if (places.cursor != before) playHeldSound(menu.list.sounds.move, 1);
    if (menu.aPressed()) {
        const int list = menu.cursor();
        Replay replay;
        // Only the status counts here: the loaded replay is dropped with the local, and the number
        // stored below is what the replay scene gets.
        const ReplayStatus status = loadRankReplay(list, place(), replay);
        if (status == ReplayStatus::Ok) {
            // Numbers run from 1 through all lists in turn: list 2 with the cursor at 3 gives 1 +
            // 20 + 3 = 24.
            gameSettings.replayChoice = 1 + list * kPlaces + places.cursor;
            gameSettings.replayReturn = SCENE_MENU;
            menu.choose();
        } else {
            message = replayStatusMessage(status);
            messageFrames = kMessageFrames;
            menu.list.playCancel();
        }
    } else if (menu.bPressed()) {
        choosingPlace = false;
        menu.list.playCancel();
    }
}

void RecordsPage::leave(C_Menu& menu) {
    // B leaves choosingPlace false, so if it is still set here a replay was picked.
    if (!choosingPlace) return ListPage::leave(menu);
    menu.leaveFor(SCENE_REPLAY);
}

void RecordsPage::draw(const C_Menu& menu) const {
    drawHeldImage(320, 30, menu.picture(PIC_RANKING_BOARD), 1);
    drawItems(menu);
    const int list = menu.cursor();
    if (list == data.backItem) return;
    drawRankingTitle(list, menu.smallFont());
    drawRankingList(list, 0, menu.smallFont(), menu.font());
    if (!choosingPlace) return;
    const int y = kMarkFirstY + kMarkPitch * places.cursor;
    kit::drawBox(kMarkX1, y, kMarkX2, y + kMarkHeight, kMarkColour, 0);
    // A second box one pixel further in makes the frame two pixels thick.
    kit::drawBox(kMarkX1 + 1, y + 1, kMarkX2 - 1, y + kMarkHeight - 1, kMarkColour, 0);
    ui::drawShadowedText(kHintX, kHintY, tr("Ａ：リプレイを見る"), menu.font());
    ui::drawShadowedText(kHintX, kHintY + 28, tr("Ｂ：記録の選択に戻る"), menu.font());
    if (messageFrames > 0)
        ui::drawShadowedText(kHintX, kHintY + 64, tr(message), menu.font(), 0xFFFF00, 0x7F7F00);
}

}  // namespace menu
