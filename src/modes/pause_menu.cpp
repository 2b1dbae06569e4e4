/*
 * Moves a cursor over four fixed lines without wrapping and draws them with an arrow; the play
 * screens read and reset the cursor directly.
 */
#include "modes/pause_menu.h"

#include "platform/kit.h"

namespace {
constexpr const char* kLines[4] = {"つづける", "キャラを変える", "ルールを変える", "やめる"};
constexpr int kTop = 250, kPitch = 30, kArrowOffset = 23;
}  // namespace

bool PauseMenu::moveUp() {
    if (cursor <= 0) return false;
    cursor -= 1;
    return true;
}

bool PauseMenu::moveDown() {
    if (cursor >= 3) return false;
    cursor += 1;
    return true;
}

void PauseMenu::draw(int x, int font) const {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    for (int i = 0; i < 4; ++i) kit::drawTextWithFont(x, kTop + kPitch * i, kLines[i], white, font);
    // The arrow uses the lines' own pitch: cursor 2 puts it at 250 + 30 * 2 = 310, beside the
    // third line.
    kit::drawTextWithFont(x - kArrowOffset, kTop + kPitch * cursor, "→", white, font);
}
