/*
 * Starts the select music and runs a wrapping list of next steps, which a screen feeds with input
 * once a frame and reads through cursor() after A is pressed. Leaving out the rules line shortens
 * the list, so list.cursor counts visible lines and can differ from the NextStep value.
 */
#include "modes/next_step_menu.h"

#include <algorithm>

#include "data/language.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace {
constexpr const char* kChoices[4] = {"もう１回する", "キャラを変える", "ルールを変える", "やめる"};
constexpr int kChoiceX = 150, kChoiceY = 331, kChoicePitch = 28, kArrowX = 100;
}  // namespace

SoundRef startSelectMusic() {
    // The mode applies to sounds loaded after it, so it is set before the load and put back to 0
    // for those that follow.
    kit::setSoundDataMode(2);
    SoundRef music = makeSound("./Material/Snd/BGM/SelectBgm.ogg");
    kit::setSoundDataMode(0);
    playHeldSound(music, 3);
    return music;
}

NextStepMenu::NextStepMenu() : list(4, ui::Ends::Wrap, ui::kSlowRepeat) {}

void NextStepMenu::setSounds(const SoundRef& move, const SoundRef& confirm) {
    list.sounds.move = move;
    list.sounds.confirm = confirm;
}

bool NextStepMenu::update(const InputState& input, ui::HeldDirections& held) {
    held.countUpDown(input, ButtonSource::Pad1OrKeys);
    list.up(held.up);
    list.down(held.down);
    if (!input.triggered(ROW_A, 1)) return false;
    list.playConfirm();
    return true;
}

void NextStepMenu::leaveOutRules() {
    withRules_ = false;
    list.count = 3;
    list.cursor = std::min(list.cursor, list.count - 1);
}

void NextStepMenu::draw(int font) const {
    for (int i = 0, line = 0; i < 4; ++i) {
        // `line` advances only for drawn entries, so without the rules the last one moves up to
        // 331 + 28 * 2 = 387, level with the arrow at list.cursor 2.
        if (i == NEXT_CHANGE_RULES && !withRules_) continue;
        ui::drawShadowedText(kChoiceX, kChoiceY + kChoicePitch * line++, tr(kChoices[i]), font);
    }
    ui::drawShadowedText(kArrowX, kChoiceY + kChoicePitch * list.cursor, "→", font);
}
