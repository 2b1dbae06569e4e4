/*
 * Lists twelve screens and opens the chosen one by its number. update moves the selection with up
 * and down, and A casts it straight to a SceneId; draw sets the marker beside the same row.
 */
#include "frontend/debug_scene.h"

#include "data/language.h"
#include "platform/kit.h"
#include "ui/auto_repeat.h"
#include "ui/cursor_list.h"
#include "ui/input.h"

namespace {
// Entry n − 1 has to name the scene whose SceneId is n: A on the third row opens SceneId(3).
constexpr const char* kEntries[12] = {
    "ロゴ",     "タイトル", "メニュー",       "キャラ選択", "ストーリー",   "１人プレイ",
    "２人対戦", "結果画面", "ゲームオーバー", "遊び方",     "エンディング", "EXIT",
};
constexpr int kEntryCount = 12;
}  // namespace

void C_Debug::load() {
    held = {};
    selection = 1;
    publishFade(255);
}

bool C_Debug::update() {
    const bool up = input->held(ROW_UP, 1);
    const bool down = input->held(ROW_DOWN, 1);
    // Entries 1..12; a fresh press wraps at the ends, a held one stops.
    if (up)
        selection = 1 + ui::stepIndex(selection - 1, -1, kEntryCount, ui::Ends::Wrap, ui::kDebugRepeat,
                                      ++held.up);
    else if (down)
        selection = 1 + ui::stepIndex(selection - 1, +1, kEntryCount, ui::Ends::Wrap, ui::kDebugRepeat,
                                      ++held.down);
    // A released direction starts its count over, so the next press counts as 1 again.
    if (!up) held.up = 0;
    if (!down) held.down = 0;
    if (pressedA()) {
        *sceneId = SceneId(selection);
        return true;
    }
    return false;
}

void C_Debug::draw() const {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawText(0, 0, tr("デバッグ画面"), white);
    kit::drawText(30, 30, tr("シーン選択"), white);
    for (int n = 1; n <= kEntryCount; ++n) kit::drawText(60, 40 + 20 * n, tr(kEntries[n - 1]), white);
    kit::drawText(30, 40 + 20 * selection, "◇", white);
}
