#include "frontend/debug_scene.h"

#include "app/input.h"
#include "data/game_settings.h"
#include "field/field_rules.h"
#include "platform/kit.h"
#include "ui/auto_repeat.h"
#include "ui/cursor_list.h"

namespace {
constexpr const char* kEntries[12] = {
    "ロゴ",     "タイトル", "メニュー",       "キャラ選択", "ストーリー",   "１人プレイ",
    "２人対戦", "結果画面", "ゲームオーバー", "遊び方",     "エンディング", "EXIT",
};
// Game modes by number, so that the play screens can be tried from here before the menu exists.
constexpr const char* kModes[6] = {
    "なし", "エンドレスプレイ", "３分スコアアタック", "勝ち抜きサバイバル", "２Pと対戦", "COMと対戦",
};
constexpr char kModeLabel[] = "モード（←→）：";
constexpr int kEntryCount = 12;
constexpr int kModeCount = 6;
}  // namespace

void C_Debug::load() {
    p1UpHeld = p1DownHeld = 0;
    selection = 1;
    publishFade(255);
}

bool C_Debug::update() {
    const bool up = input->held(ROW_UP, 1);
    const bool down = input->held(ROW_DOWN, 1);
    // Entries 1..12; a fresh press wraps at the ends, a held one stops.
    if (up)
        selection = 1 + ui::stepIndex(selection - 1, -1, kEntryCount, ui::Ends::Wrap, ui::kDebugRepeat,
                                      ++p1UpHeld);
    else if (down)
        selection = 1 + ui::stepIndex(selection - 1, +1, kEntryCount, ui::Ends::Wrap, ui::kDebugRepeat,
                                      ++p1DownHeld);
    if (!up) p1UpHeld = 0;
    if (!down) p1DownHeld = 0;
    stepMode();
    if (pressedA()) {
        *sceneId = SceneId(selection);
        return true;
    }
    return false;
}

// Left and right step the game mode 0..5 that the play screens read.
void C_Debug::stepMode() {
    int& mode = gameSettings.mode;
    if (mode < 0 || mode >= kModeCount) mode = MODE_NONE;
    const bool left = input->held(ROW_LEFT, 1);
    const bool right = input->held(ROW_RIGHT, 1);
    if (left)
        mode = ui::stepIndex(mode, -1, kModeCount, ui::Ends::Stop, ui::kDebugRepeat, ++p1LeftHeld);
    else if (right)
        mode = ui::stepIndex(mode, +1, kModeCount, ui::Ends::Stop, ui::kDebugRepeat, ++p1RightHeld);
    if (!left) p1LeftHeld = 0;
    if (!right) p1RightHeld = 0;
}

void C_Debug::draw() {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawText(0, 0, "デバッグ画面", white);
    kit::drawText(30, 30, "シーン選択", white);
    for (int n = 1; n <= kEntryCount; ++n) kit::drawText(60, 40 + 20 * n, kEntries[n - 1], white);
    kit::drawText(30, 40 + 20 * selection, "◇", white);
    const int mode = gameSettings.mode >= 0 && gameSettings.mode < kModeCount ? gameSettings.mode : MODE_NONE;
    kit::drawText(30, 320, kModeLabel, white);
    kit::drawText(30 + kit::textWidth(kModeLabel, sizeof kModeLabel - 1), 320, kModes[mode], white);
}
