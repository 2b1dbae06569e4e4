// The options page: screen mode, gamepad buttons, frame-rate display, the sound test, the erase
// dialogue for every record, the staff roll, and back (which saves the options).
#pragma once

#include <array>

#include "data/music_choice.h"
#include "data/resource_handles.h"
#include "frontend/menu/page.h"
#include "frontend/menu/rule_settings.h"
#include "frontend/menu/value_row.h"

namespace menu {

enum OptionItem : int {
    OPTION_SCREEN,
    OPTION_BUTTONS,
    OPTION_FRAME_RATE,
    OPTION_SOUND_TEST,
    OPTION_ERASE,
    OPTION_BACK,
    OPTION_KEYBOARD,  // beside the gamepad buttons
    OPTION_LANGUAGE,  // beside the erase row
    OPTION_CREDITS,   // beside the back row: the staff roll
    OPTION_ITEM_COUNT
};

// The sound test names its numbers as the rule page does, but for the two it plays differently.
inline constexpr auto kSoundTestNames = [] {
    std::array<const char*, kTrackNumberCount> names{};
    for (int n = 0; n < kTrackNumberCount; ++n) names[n] = rules::kMusicNames[n];
    names[kRandomTrack] = "メニュー画面";
    names[kNoMusicTrack] = "キャラ選択";
    return names;
}();

inline constexpr ValueRow kOptionRows[OPTION_ITEM_COUNT] = {
    {.picture = PIC_SCREEN_SIZE,
     .lines = {"ゲーム画面をフルスクリーンにするか、ウィンドウにするかを設定",
               "します。ウィンドウは１倍～３倍の大きさから選べます。",
               "画面に入らない大きさは灰色で、選べません。"},
     .kind = RowKind::Screen,
     .setting = Setting::Screen,
     .names = {"フルスクリーン", "１倍", "２倍", "３倍"},
     .nameX = {330, 490, 540, 590}},
    {.picture = PIC_BUTTONS, .lines = {"ゲームパッドのボタン位置を変更します。"}},
    {.picture = PIC_FRAME_RATE,
     .lines = {"画面右下に１秒間あたりのフレーム数（ＦＰＳ）を表示するかどう", "かの設定をします。"},
     .kind = RowKind::Choice,
     .setting = Setting::ShowFps,
     .names = {"表示する", "表示しない"},
     .nameX = {330, 500},
     .firstValue = 1},
    {.picture = PIC_SOUND_TEST,
     .lines = {"ゲーム中に流れるＢＧＭがきけます。"},
     .kind = RowKind::Number,
     .setting = Setting::MusicNumber,
     .step = NumberStep::Music,
     .look = NumberLook::TrackNumber,
     .caption = "ＢＧＭナンバー",
     .valueNames = kSoundTestNames.data(),
     .captionNameX = 220},
    {.picture = PIC_ERASE},
    {.picture = PIC_BACK_YELLOW, .lines = {kBackLine}},
    {.picture = PIC_KEYBOARD,
     .lines = {"キーボードのキー配置を変更します。", "１Ｐと２Ｐのキーを、それぞれ自由に決められます。"},
     .besideOf = OPTION_BUTTONS},
    {.picture = PIC_LANGUAGE, .lines = {"言語を切り替えます。"}, .besideOf = OPTION_ERASE},
    {.picture = PIC_CREDITS,
     .lines = {"スタッフロールを見ます。", "途中でＡボタンを押すと戻ります。"},
     .besideOf = OPTION_BACK},
};

// Erasing every record: asked, then a fuse that cannot be stopped, the explosion, and done.
class EraseDialogue {
public:
    // Loaded with the menu.
    void load();
    bool idle() const { return state == kIdle; }
    int frame() const { return state; }
    void close() { state = kIdle; }
    // One frame of the fuse; the records go when it has burnt down.
    void burn();
    // A and B on the erase row; true when they did something.
    bool pressA();
    bool pressB();
    void draw(const C_Menu& menu) const;

    // Idle, asking, the fuse lit, erased with the explosion shown, done.
    static constexpr int kIdle = -1, kAsking = 4, kFuseLit = 10, kErased = 60, kDone = 120;

private:
    int state = kIdle;
    SoundRef explosion;
};

class OptionsPage : public Page {
public:
    void loadSounds() override { erase.load(); }
    int rowCount() const override { return OPTION_ITEM_COUNT; }
    // Entered from the main page: the dialogue idle and the music number back to random.
    void enter(C_Menu& menu) override;
    void act(C_Menu& menu) override;
    void leave(C_Menu& menu) override;
    void draw(const C_Menu& menu) const override;

    // The rows and values with the chosen row moved out, under this page or the gamepad-button page.
    void drawRows(const C_Menu& menu, bool underPage) const;

    EraseDialogue erase;

private:
    // The options saved, the page fades out; back (cancel sound) or to the staff roll (confirm).
    void leaveSaving(C_Menu& menu);
    void leaveBack(C_Menu& menu);
    void leaveForCredits(C_Menu& menu);
    // A switches between Japanese and English at once; the choice is kept when the page is left.
    void switchLanguage(C_Menu& menu);
    void drawLanguages(const C_Menu& menu) const;

    bool languageSwitched = false;
    bool creditsChosen = false;
};

}  // namespace menu
