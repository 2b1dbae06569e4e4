// The menu as data: its pages by number, the pictures it loads, and for each list page its items
// with their pictures and descriptions and what choosing them does once the page has faded out.
#pragma once

#include <array>
#include <span>

#include "field/field_rules.h"
#include "ui/scene.h"

namespace menu {

enum PageId : int {
    PAGE_MAIN = 1,
    PAGE_ONE_PLAYER = 2,
    PAGE_VERSUS = 3,
    PAGE_RULES = 4,
    PAGE_RECORDS = 5,
    PAGE_OPTIONS = 6,
    PAGE_BUTTONS = 7,
    PAGE_KEYBOARD = 8,
    PAGE_ONLINE = 9,
};
inline constexpr int kPageCount = 10;  // page numbers are 1..9

// The item pictures and boards, in the order the menu loads them.
enum Picture : int {
    PIC_ONE_PLAYER,
    PIC_TWO_PLAYER,
    PIC_OPTIONS,
    PIC_RECORDS,
    PIC_BACK_YELLOW,
    PIC_BACK_BLUE,
    PIC_BACK_RED,
    PIC_EXIT,
    PIC_ENDLESS,
    PIC_SCORE_ATTACK,
    PIC_SURVIVAL,
    PIC_VS_COM,
    PIC_RANKING_BOARD,
    PIC_VS_2P,  // the "not" picture when no joypad is connected at load
    PIC_SOUND_TEST,
    PIC_SCREEN_SIZE,
    PIC_BUTTONS,
    PIC_FRAME_RATE,
    PIC_ERASE,
    PIC_ABILITY_RULE,
    PIC_BGM_RULE,
    PIC_ATTACK_RULE,
    PIC_BLOCK_RULE,
    PIC_PLAY_START,
    PIC_TEXT_BOARD,
    PIC_BACK_TILE_1,
    PIC_BACK_TILE_2,
    PIC_KEYBOARD,  // from here on after the others, so that they keep their handles
    PIC_ONLINE,
    PIC_LANGUAGE,
    PIC_CREDITS,
    PIC_COUNT,
};

inline constexpr std::array<const char*, PIC_COUNT> kPictureFiles = {
    "Material/CG/Menu/Menu_1PPlay.png",    "Material/CG/Menu/Menu_2PPlay.png",
    "Material/CG/Menu/Menu_Option.png",    "Material/CG/Menu/Menu_Record.png",
    "Material/CG/Menu/Menu_Back_Y.png",    "Material/CG/Menu/Menu_Back_B.png",
    "Material/CG/Menu/Menu_Back_R.png",    "Material/CG/Menu/Menu_Exit.png",
    "Material/CG/Menu/Menu_Endress.png",   "Material/CG/Menu/Menu_ScoreAttack.png",
    "Material/CG/Menu/Menu_Survival.png",  "Material/CG/Menu/Menu_VSCom.png",
    "Material/CG/BG/RankingBoard.png",     "Material/CG/Menu/Menu_VS2P.png",
    "Material/CG/Menu/Menu_SoundTest.png", "Material/CG/Menu/Menu_Size.png",
    "Material/CG/Menu/Menu_Button.png",    "Material/CG/Menu/Menu_Frame.png",
    "Material/CG/Menu/Menu_Delete.png",    "Material/CG/Menu/Menu_AdvRule.png",
    "Material/CG/Menu/Menu_BGM.png",       "Material/CG/Menu/Menu_Ojama.png",
    "Material/CG/Menu/Menu_Block.png",     "Material/CG/Menu/Menu_Play.png",
    "Material/CG/Menu/TextBoard.png",      "Material/CG/BG/Back_Menu01.png",
    "Material/CG/BG/Back_Menu02.png",      "Material/CG/Menu/Menu_Keyboard.png",
    "Material/CG/Menu/Menu_Online.png",    "Material/CG/Menu/Menu_Language.png",
    "Material/CG/Menu/Menu_Credits.png",
};
inline constexpr char kVs2pWithoutPadFile[] = "Material/CG/Menu/Menu_VS2P_not.png";

// What a choice does once the page has faded out; -1 (or 0 for page and scene) leaves a value alone.
// Entering a page also runs that page's own start (the options page's, for one).
struct Effect {
    int page = 0;   // the page to enter
    int scene = 0;  // the screen to leave for
    int mode = -1;  // the game mode
    int abilitiesOn = -1;
    int attackRate = -1;
    bool clearWins = false;  // both win counts to 0
};

// The lines of a description in the box under the items.
inline constexpr int kMaxLines = 3;
using Lines = std::array<const char*, kMaxLines>;

struct Item {
    Picture picture;
    Lines lines;
    Effect effect;
    // A does nothing while player 2 has no way to play: no joypad, and player 2's keys off.
    bool needsSecondPlayer = false;
};

// A list page: its items, and what B does.
struct ListData {
    std::span<const Item> items;
    int backItem;             // B moves the cursor here; -1: the page has none and keeps the cursor
    Effect back;              // what B (or A on the back item) does
    bool movesFirst = false;  // up and down before A and B (else A, B, up, down)
};

// Said under the two-player item while no joypad is connected and player 2's keys are off.
inline constexpr char kNeedsJoypadLine[] = "ゲームパッドが１つ以上接続されていないと選択できません。";
// Said under it while player 2's keys are on: how two play at one keyboard, with player 2's keys
// (up, right, down, left, A, B, start).
inline constexpr char kOneKeyboardLine[] = "ゲームパッドがなくても、キーボード１つで２人で遊べます。";
inline constexpr char kSecondKeysFormat[] = "２Ｐ　移動：%s %s %s %s　Ａ：%s　Ｂ：%s　スタート：%s";
inline constexpr char kBackLine[] = "前の画面に戻ります。";

inline constexpr Item kMainItems[] = {
    {PIC_ONE_PLAYER,
     {"１人でプレイするモードです。", "普通のＣＯＭ対戦をプレイする方は下の対戦プレイモードを選んで",
      "ください。"},
     {.page = PAGE_ONE_PLAYER}},
    {PIC_TWO_PLAYER, {"２人で対戦するモードです。"}, {.page = PAGE_VERSUS}},
    {PIC_OPTIONS, {"ゲームの設定を変えることができます。"}, {.page = PAGE_OPTIONS}},
    {PIC_RECORDS, {"プレイした記録を見ることができます。"}, {.page = PAGE_RECORDS}},
    {PIC_EXIT, {"ゲームを終了します。"}, {.scene = SCENE_EXIT}},
};

inline constexpr Item kOnePlayerItems[] = {
    {PIC_ENDLESS,
     {"ゲームオーバーになるまでプレイし続けるモードです。",
      "連鎖で得点を稼ぎながら、できるだけ長く生き残れ！"},
     {.page = PAGE_RULES, .mode = MODE_ENDLESS, .abilitiesOn = 0}},
    {PIC_SCORE_ATTACK,
     {"３分間という限られた時間の中でできるだけ多く連鎖し高得点を目", "指すモードです。"},
     {.page = PAGE_RULES, .mode = MODE_SCORE_ATTACK, .abilitiesOn = 0}},
    {PIC_SURVIVAL,
     {"負けるまでＣＯＭと戦い続け、勝利数を競うモードです。", "ＣＯＭは勝つごとに強くなっていきます。"},
     {.page = PAGE_RULES, .mode = MODE_SURVIVAL, .abilitiesOn = 1, .attackRate = 100, .clearWins = true}},
    {PIC_BACK_BLUE, {kBackLine}, {.page = PAGE_MAIN, .abilitiesOn = 1}},
};

inline constexpr Item kVersusItems[] = {
    {PIC_VS_COM,
     {"ＣＯＭと対戦するモードです。", "相手の強さを自由に変えて対戦できます。"},
     {.page = PAGE_RULES, .mode = MODE_FREE_COM}},
    {PIC_VS_2P, {"２人のプレイヤーが対決するモードです。"}, {.page = PAGE_RULES, .mode = MODE_VERSUS}, true},
    {PIC_ONLINE,
     {"ネットワークの向こうのプレイヤーと対戦するモードです。",
      "ゲームを開いて待つか、相手のゲームに参加します。",
      "ルールは、ゲームを開いた側のルール設定で遊びます。"},
     {.page = PAGE_ONLINE}},
    {PIC_BACK_RED, {kBackLine}, {.page = PAGE_MAIN, .abilitiesOn = 1}},
};

inline constexpr Item kRecordsItems[] = {
    {PIC_ENDLESS, {}, {}},
    {PIC_SCORE_ATTACK, {}, {}},
    {PIC_SURVIVAL, {}, {}},
    {PIC_BACK_BLUE, {}, {.page = PAGE_MAIN, .abilitiesOn = 1}},
};

inline constexpr ListData kMainList = {kMainItems, -1, {.scene = SCENE_TITLE}};
inline constexpr ListData kOnePlayerList = {kOnePlayerItems, 3, kOnePlayerItems[3].effect};
inline constexpr ListData kVersusList = {kVersusItems, 3, kVersusItems[3].effect};
inline constexpr ListData kRecordsList = {kRecordsItems, 3, kRecordsItems[3].effect, true};

// A choice with nothing to carry out (the records page's lists) ignores A.
constexpr bool leadsSomewhere(const Effect& effect) { return effect.scene != 0 || effect.page != 0; }

}  // namespace menu
