/*
 * Turns the pauser's buttons into a request or a cursor move; update and draw share the inherited
 * cursor, so the arrow shows the line the next confirmation refers to.
 */
#include "match/pause_menu.h"

#include "data/language.h"
#include "platform/kit.h"
#include "ui/auto_repeat.h"
#include "ui/input.h"

namespace {
constexpr const char* kLines[4] = {"つづける", "キャラを変える", "ルールを変える", "やめる"};
constexpr int kTop = 250, kPitch = 30, kArrowOffset = 23;
constexpr int kFreshPress = 1;  // the menu moves on presses, never on auto-repeat
}  // namespace

PauseMenu::PauseMenu() : ui::CursorList(4, ui::Ends::Stop, ui::kQuickRepeat) {}

PauseInput PauseMenu::update(const InputState& input, ButtonSource source) {
    // Each report returns at once, so a frame with Start or A leaves the cursor where it was.
    if (sourcePressed(input, source, ROW_START)) return PauseInput::Start;
    if (sourcePressed(input, source, ROW_A)) return PauseInput::Confirm;
    if (sourcePressed(input, source, ROW_UP))
        up(kFreshPress);
    else if (sourcePressed(input, source, ROW_DOWN))
        down(kFreshPress);
    return PauseInput::None;
}

void PauseMenu::draw(int x, int font) const {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    for (int i = 0; i < 4; ++i) kit::drawTextWithFont(x, kTop + kPitch * i, tr(kLines[i]), white, font);
    // With the cursor at 2 the arrow's y is 250 + 30 * 2 = 310, level with the third line.
    kit::drawTextWithFont(x - kArrowOffset, kTop + kPitch * cursor, "→", white, font);
}
