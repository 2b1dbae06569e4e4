#include "frontend/debug_scene.h"

#include "app/input.h"
#include "platform/kit.h"

namespace {
constexpr const char* kEntries[12] = {
    "ロゴ", "タイトル", "メニュー", "キャラ選択", "ストーリー", "１人プレイ",
    "２人対戦", "結果画面", "ゲームオーバー", "遊び方", "エンディング", "EXIT",
};
// Auto-repeat: act on the first frame and every third frame past the threshold.
bool repeats(int heldFrames) { return heldFrames == 1 || (heldFrames > 19 && heldFrames % 3 == 0); }
}  // namespace

void C_Debug::load() {
    p1UpHeld = p1DownHeld = 0;
    selection = 1;
    publishFade(255);
}

bool C_Debug::update() {
    if (input->held(ROW_UP, 1)) {
        p1UpHeld += 1;
        if (repeats(p1UpHeld)) {
            if (selection > 1) selection -= 1;
            else if (p1UpHeld == 1) selection = 12;
        }
    } else if (input->held(ROW_DOWN, 1)) {
        p1DownHeld += 1;
        if (repeats(p1DownHeld)) {
            if (selection < 12) selection += 1;
            else if (p1DownHeld == 1) selection = 1;
        }
    }
    if (!input->held(ROW_UP, 1)) p1UpHeld = 0;
    if (!input->held(ROW_DOWN, 1)) p1DownHeld = 0;
    if (pressedA()) {
        *sceneId = selection;
        return true;
    }
    return false;
}

void C_Debug::draw() {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawText(0, 0, "デバッグ画面", white);
    kit::drawText(30, 30, "シーン選択", white);
    for (int n = 1; n <= 12; ++n) kit::drawText(60, 40 + 20 * n, kEntries[n - 1], white);
    kit::drawText(30, 40 + 20 * selection, "◇", white);
}
