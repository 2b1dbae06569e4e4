#include "frontend/menu/options_page.h"

#include <iterator>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

constexpr int kFuseFramesPerMark = 5;
// The fuse loses one mark every 5 frames.
constexpr const char* kFuse[] = {
    "●～～～～～～～～～*", "●～～～～～～～～*", "●～～～～～～～*", "●～～～～～～*", "●～～～～～*",
    "●～～～～*",           "●～～～*",           "●～～*",           "●～*",           "●*",
};
static_assert(std::size(kFuse) * kFuseFramesPerMark == EraseDialogue::kErased - EraseDialogue::kFuseLit);

// Back (A on its row, or B) saves the options and returns to the main page.
constexpr Effect kBack = {.page = PAGE_MAIN, .abilitiesOn = 1};

}  // namespace

// ---- the erase dialogue ------------------------------------------------------------------------

void EraseDialogue::load() { explosion = makeSound("Material/Snd/SE/Explosion.wav"); }

// The fuse burns for 50 frames, then the records are erased and the explosion shows for 60.
void EraseDialogue::burn() {
    if (state < kFuseLit || state >= kDone) return;
    state += 1;
    if (state == kErased) {
        playHeldSound(explosion, 1);
        resetHiScores();
        // Erased on disk as well the moment the dialogue says so: a quit or crash before the next
        // save must not bring the records back.
        saveHiScores();
    }
}

bool EraseDialogue::pressA() {
    if (state == kIdle)
        state = kAsking;
    else if (state == kAsking)
        state = kFuseLit;
    else if (state == kDone)
        state = kIdle;
    else
        return false;
    return true;
}

// B cancels the question and closes the done text; once the fuse is lit it cannot be stopped.
bool EraseDialogue::pressB() {
    if (state >= kFuseLit && state < kDone) return false;
    state = kIdle;
    return true;
}

void EraseDialogue::draw(const C_Menu& menu) const {
    const auto pink = [&menu](int y, const char* text) {
        ui::drawShadowedText(kDescriptionX, y, tr(text), menu.font(), kPink, kPinkShadow);
    };
    if (state == kIdle) {
        menu.drawDescription("全ての記録を消去します。", 0);
        menu.drawDescription("消してしまうと復元は不可能なので注意。", 1);
    } else if (state < kFuseLit) {
        pink(380, "本当に消してもいいですか！？");
        pink(400, "跡形もなく、消してしまうぞ～？");
        pink(440, "Ａボタン：消す　Ｂボタン：やっぱりやめる");
    } else if (state < kErased) {
        pink(380, kFuse[(state - kFuseLit) / kFuseFramesPerMark]);
    } else if (state < kDone) {
        pink(380, "≪どか～ん≫");
    } else {
        menu.drawDescription("跡形もなく、消しました。", 0);
        menu.drawDescription("ＡボタンかＢボタンでもどる", 3);
    }
}

// ---- the page ----------------------------------------------------------------------------------

void OptionsPage::enter(C_Menu&) {
    erase.close();
    languageSwitched = false;
    creditsChosen = false;
    gameSettings.bgmNumber = 0;
}

void OptionsPage::leaveSaving(C_Menu& menu) {
    menu.decided = true;
    saveOptions();
    saveWindowScale();
    if (languageSwitched) saveLanguageChoice(currentLanguage());
    languageSwitched = false;
}

void OptionsPage::leaveBack(C_Menu& menu) {
    leaveSaving(menu);
    menu.list.playCancel();
}

void OptionsPage::leaveForCredits(C_Menu& menu) {
    leaveSaving(menu);
    creditsChosen = true;
    menu.list.playConfirm();
}

// Left steps the screen towards full screen and picks the frame-rate display, right steps it
// through the window multiples and hides the display; both step the sound test's number. A plays
// the sound test's number.
void OptionsPage::act(C_Menu& menu) {
    erase.burn();
    if (const int held = menu.heldFrames(ROW_LEFT)) {
        stepValue(menu, kOptionRows[menu.cursor()], -1, held);
        if (erase.idle()) moveBeside(menu, kOptionRows, -1, held);
    }
    if (const int held = menu.heldFrames(ROW_RIGHT)) {
        stepValue(menu, kOptionRows[menu.cursor()], +1, held);
        if (erase.idle()) moveBeside(menu, kOptionRows, +1, held);
    }
    if (menu.aPressed()) {
        switch (menu.cursor()) {
            case OPTION_BUTTONS:
            case OPTION_KEYBOARD: {
                // The gamepad-button and keyboard pages open at once, without a fade.
                const PageId next = menu.cursor() == OPTION_BUTTONS ? PAGE_BUTTONS : PAGE_KEYBOARD;
                menu.showPage(next);
                menu.pageObject(next).enter(menu);
                menu.list.playConfirm();
                return;
            }
            case OPTION_SOUND_TEST:
                menu.music.play(gameSettings.bgmNumber, MenuMusic::Use::SoundTest);
                menu.list.playConfirm();
                break;
            case OPTION_ERASE:
                if (erase.pressA()) menu.list.playConfirm();
                break;
            case OPTION_BACK: leaveBack(menu); break;
            case OPTION_LANGUAGE: switchLanguage(menu); break;
            case OPTION_CREDITS: leaveForCredits(menu); break;
            default: break;
        }
    }
    if (menu.bPressed()) {
        if (erase.idle()) {
            menu.list.cursor = OPTION_BACK;
            leaveBack(menu);
        } else if (erase.pressB()) {
            menu.list.playCancel();
        }
    }
    // The erase dialogue holds the cursor on its row.
    if (erase.idle()) moveOverRows(menu, kOptionRows);
}

void OptionsPage::leave(C_Menu& menu) {
    if (creditsChosen) {
        // The staff roll comes back to this page, its cursor on the item.
        creditsChosen = false;
        gameSettings.endingReturn = PAGE_OPTIONS;
        return menu.leaveFor(SCENE_ENDING);
    }
    menu.carryOut(kBack);
    menu.music.restoreMenuTrack();
}

void OptionsPage::switchLanguage(C_Menu& menu) {
    useLanguage(currentLanguage() == Language::Japanese ? Language::English : Language::Japanese);
    menu.loadPictures();
    languageSwitched = true;
    menu.list.playConfirm();
}

// Each language by its own name, the one in use in the chosen colour.
void OptionsPage::drawLanguages(const C_Menu& menu) const {
    constexpr struct {
        Language language;
        const char* name;
        int x;
    } kNames[] = {{Language::Japanese, "日本語", kDescriptionX},
                  {Language::English, "English", kDescriptionX + 120}};
    for (const auto& each : kNames) {
        const bool chosen = each.language == currentLanguage();
        ui::drawShadowedText(each.x, kDescriptionY + 2 * kDescriptionPitch, each.name, menu.font(),
                             chosen ? kChosenColour : ui::kWhite, chosen ? kChosenShadow : ui::kShadowGrey);
    }
}

void OptionsPage::drawRows(const C_Menu& menu, bool underPage) const {
    static_assert(OPTION_LANGUAGE == OPTION_ITEM_COUNT - 2 && OPTION_CREDITS == OPTION_ITEM_COUNT - 1);
    // Under the gamepad-button page the joypads' names stand where the language item would; the
    // items beside the erase and back rows are left out there.
    const std::span<const ValueRow> rows = underPage ? std::span(kOptionRows).first(OPTION_LANGUAGE)
                                                     : std::span(kOptionRows);
    drawRowPictures(menu, rows);
    for (int k = 0; k < int(rows.size()); ++k) drawValue(menu, rows[k], k, underPage);
}

void OptionsPage::draw(const C_Menu& menu) const {
    drawRows(menu, false);
    if (menu.cursor() == OPTION_ERASE)
        erase.draw(menu);
    else
        drawRowDescription(menu, kOptionRows[menu.cursor()]);
    if (menu.cursor() == OPTION_LANGUAGE) drawLanguages(menu);
}

}  // namespace menu
