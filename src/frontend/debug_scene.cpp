#include "frontend/debug_scene.h"

#include "app/input.h"
#include "data/game_settings.h"
#include "platform/kit.h"

namespace {
constexpr const char* kEntries[12] = {
    "ロゴ", "タイトル", "メニュー", "キャラ選択", "ストーリー", "１人プレイ",
    "２人対戦", "結果画面", "ゲームオーバー", "遊び方", "エンディング", "EXIT",
};
// Game modes by number, so that the play screens can be tried from here before the menu exists.
constexpr const char* kModes[6] = {
    "なし", "エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル", "２Pと対戦", "COMと対戦",
};
constexpr char kModeLabel[] = "モード（←→）：";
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
    stepMode();
    if (pressedA()) {
        *sceneId = selection;
        return true;
    }
    return false;
}

// Left and right step the game mode 0..5 that the play screens read.
void C_Debug::stepMode() {
    int& mode = gameSettings.mode;
    if (mode < 0 || mode > 5) mode = 0;
    if (input->held(ROW_LEFT, 1)) {
        if (repeats(++p1LeftHeld) && mode > 0) mode -= 1;
    } else if (input->held(ROW_RIGHT, 1)) {
        if (repeats(++p1RightHeld) && mode < 5) mode += 1;
    }
    if (!input->held(ROW_LEFT, 1)) p1LeftHeld = 0;
    if (!input->held(ROW_RIGHT, 1)) p1RightHeld = 0;
}

void C_Debug::draw() {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawText(0, 0, "デバッグ画面", white);
    kit::drawText(30, 30, "シーン選択", white);
    for (int n = 1; n <= 12; ++n) kit::drawText(60, 40 + 20 * n, kEntries[n - 1], white);
    kit::drawText(30, 40 + 20 * selection, "◇", white);
    const int mode = gameSettings.mode >= 0 && gameSettings.mode <= 5 ? gameSettings.mode : 0;
    kit::drawText(30, 320, kModeLabel, white);
    kit::drawText(30 + kit::textWidth(kModeLabel, sizeof kModeLabel - 1), 320, kModes[mode], white);
}
