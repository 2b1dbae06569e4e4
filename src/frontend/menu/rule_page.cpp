/*
 * Lets the player set the rules of a game and then start it or go back. The rows come from
 * kRuleRows, and the value_row functions move the cursor, change the values and draw them, working
 * straight on gameSettings. act only adds what A and B do; leave then tells start from back by
 * menu.cancelled.
 */
#include "frontend/menu/rule_page.h"

#include "data/game_settings.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "ui/input.h"

namespace menu {

namespace {

// clang-format off
constexpr const char* kBlockPreviewFiles[RulePage::kPreviewPatterns][RulePage::kPreviewColours] = {
    {"Material/CG/InterFace/HoshiBlock_B1.png", "Material/CG/InterFace/Block_R1.png", "Material/CG/InterFace/Block_W1.png", "Material/CG/InterFace/Block_G1.png", "Material/CG/InterFace/Block_Y1.png"},
    {"Material/CG/InterFace/Block_B2.png", "Material/CG/InterFace/HoshiBlock_R1.png", "Material/CG/InterFace/Block_W2.png", "Material/CG/InterFace/Block_G2.png", "Material/CG/InterFace/Block_Y2.png"},
    {"Material/CG/InterFace/Block_B3.png", "Material/CG/InterFace/Block_R3.png", "Material/CG/InterFace/HoshiBlock_W1.png", "Material/CG/InterFace/Block_G3.png", "Material/CG/InterFace/Block_Y3.png"},
    {"Material/CG/InterFace/Block_B4.png", "Material/CG/InterFace/Block_R4.png", "Material/CG/InterFace/Block_W4.png", "Material/CG/InterFace/HoshiBlock_G4.png", "Material/CG/InterFace/Block_Y4.png"},
    {"Material/CG/InterFace/Block_B5.png", "Material/CG/InterFace/Block_R5.png", "Material/CG/InterFace/Block_W5.png", "Material/CG/InterFace/Block_G5.png", "Material/CG/InterFace/HoshiBlock_Y5.png"},
    {"Material/CG/InterFace/HoshiBlock_B6.png", "Material/CG/InterFace/Block_R6.png", "Material/CG/InterFace/Block_W6.png", "Material/CG/InterFace/Block_G6.png", "Material/CG/InterFace/Block_Y6.png"},
};
// clang-format on
constexpr int kPreviewX = 480, kPreviewPitch = 28, kPreviewY = kItemY + 8;

}  // namespace

void RulePage::loadPictures() {
    // The images are made pattern by pattern, five colours each. Keep this order, since handles
    // are numbered as they are loaded.
    for (int p = 0; p < kPreviewPatterns; ++p)
        for (int c = 0; c < kPreviewColours; ++c) blockPreview[p][c] = makeImage(kBlockPreviewFiles[p][c]);
}

void RulePage::act(C_Menu& menu) {
    if (menu.aPressed()) {
        switch (menu.cursor()) {
            case RULE_MUSIC:
                // A plays the number as it is set now; stepping to another number plays nothing
                // until A is pressed again.
                menu.music.play(gameSettings.bgmNumber, MenuMusic::Use::RulePreview);
                menu.list.playConfirm();
                break;
            case RULE_START: menu.choose(); break;
            case RULE_BACK: menu.goBack(); break;
            default:  // A on a value goes on to the start item
                menu.list.cursor = RULE_START;
                playHeldSound(menu.list.sounds.move, 1);
        }
    }
    // The cursor moves before the value steps, so a direction pressed together with up or down
    // changes the row just reached, not the one left. moveOverRows also passes over the two versus
    // rows in the other modes, so stepValue does not get a hidden row.
    moveOverRows(menu, kRuleRows);
    if (const int held = menu.heldFrames(ROW_RIGHT)) stepValue(menu, kRuleRows[menu.cursor()], +1, held);
    if (const int held = menu.heldFrames(ROW_LEFT)) stepValue(menu, kRuleRows[menu.cursor()], -1, held);
    if (menu.bPressed()) {
        // The cursor is put on the back row first, so that B looks the same as choosing back by
        // hand.
        menu.list.cursor = RULE_BACK;
        menu.goBack();
    }
}

void RulePage::leave(C_Menu& menu) {
    if (!menu.cancelled) {
        menu.leaveFor(SCENE_CHARA_SELECT);
        menu.decided = false;
        return;
    }
    // The page to return to is worked out from the game mode, as this page is shared by the versus
    // and the one-player pages.
    menu.enterPage(versusMode(gameSettings.mode) ? PAGE_VERSUS : PAGE_ONE_PLAYER);
    menu.music.restoreMenuTrack();
}

void RulePage::draw(const C_Menu& menu) const {
    drawRowPictures(menu, kRuleRows);
    drawRowDescription(menu, kRuleRows[menu.cursor()]);
    for (int k = 0; k < RULE_ITEM_COUNT; ++k) {
        drawValue(menu, kRuleRows[k], k);
        const int pattern = gameSettings.blockPattern;
        // Pattern 0 is random and has no blocks to show. The pictures are stored from index 0, so
        // pattern 3 takes row 2 and pattern 6 the last row, 5. The five blocks stand at x 480,
        // 508, 536, 564 and 592.
        if (k == RULE_PATTERN && pattern >= 1 && pattern < rules::kPatternCount)
            for (int c = 0; c < kPreviewColours; ++c)
                drawHeldImage(kPreviewX + kPreviewPitch * c, kPreviewY, blockPreview[pattern - 1][c], 1);
    }
}

}  // namespace menu
