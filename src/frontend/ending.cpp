#include "frontend/ending.h"

#include <array>

#include "data/language.h"
#include "platform/kit.h"
#include "ui/input.h"

namespace {

constexpr CreditLine kBlank{CreditLine::PLAIN, ""};
constexpr CreditLine role(const char* text) { return {CreditLine::ROLE, text}; }
constexpr CreditLine name(const char* text) { return {CreditLine::PLAIN, text}; }

// The producer, who also gets the last word.
constexpr char kProducer[] = "ケルビノ";
constexpr char kTeam[] = "TEAM RUNEPO";
constexpr char kSpecialThanks[] = "　　　（スペシャルサンクス）";

// clang-format off
constexpr std::array<CreditLine, 97> kRoll = {{
    {CreditLine::TITLE, "★ルネポ　制作スタッフ★"}, kBlank, kBlank, kBlank,
    role("★プロデューサー"), kBlank, name(kProducer), kBlank, kBlank, kBlank,
    role("★キャラクターデザイン"), kBlank, name("マイちゃん"), kBlank, name("ハミング"), kBlank, name(kProducer),
    kBlank, kBlank, kBlank,
    role("★インターフェースデザイン"), kBlank, name(kProducer), kBlank, name("シャノワール　　（スペシャルサンクス）"),
    kBlank, name("がめちゅう"), name(kSpecialThanks), kBlank, kBlank,
    role("★ＢＧＭ"), kBlank, name("マーチ"), kBlank, name("とら・べる"), kBlank, name(kProducer), kBlank, kBlank, kBlank,
    role("★効果音"), kBlank, name("リン"), kBlank, name(kProducer), kBlank, name("ホラーク"), name(kSpecialThanks),
    kBlank, kBlank,
    role("★基本ルール考案"), kBlank, name(kProducer), kBlank, kBlank, kBlank,
    role("★プログラミング"), kBlank, name("タツマキ兄弟"), kBlank, name(kProducer), kBlank, kBlank, kBlank,
    role("★協力"), kBlank, name("ルネポ研究会"), name("  　　　　　　企画のみなさん"), kBlank, name(kTeam),
    name("　　　　　　　　　のみなさん"), kBlank, kBlank, kBlank,
    role("★制作著作"), kBlank, name(kTeam), kBlank, {CreditLine::KANA, "チーム・ルネポ"}, kBlank, kBlank, kBlank, kBlank, kBlank,
    {CreditLine::TITLE, "★THANK YOU FOR PLAYING!!★"}, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank,
    kBlank,
    name("・・・それにしても、"), name("  ケルビノは何でも"), name("　　やりすぎな気がする・・・"),
}};
// clang-format on

// Fixed colours of the roll: role headings cyan, title lines yellow, everything else white.
constexpr kit::Colour kLineColour[4] = {0xFFFFFF, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
constexpr int kLineX = 40, kFirstLineY = 250, kLinePitch = 25;
constexpr int kScreenHeight = 480;

}  // namespace

C_Ending::C_Ending() : creditLines(kRoll) {}

void C_Ending::load() {
    publishFade(255);
    // Kept compressed in memory: decoding the whole track would stall the switch of screens.
    kit::setSoundDataMode(2);
    endingBgm = makeSound("Material/Snd/BGM/mainbgm_14.ogg");
    kit::setSoundDataMode(0);
    kit::setSoundLoopStart(9580, endingBgm->handle);
    playHeldSound(endingBgm, 1);
    lineHeight = kit::textLineHeight();
}

bool C_Ending::update() {
    if (pressedA()) {
        *sceneId = SCENE_MENU;
        return true;
    }
    if (elapsedFrames <= kLastFrame) {
        scrollY -= 1;
        elapsedFrames += 1;
        return false;
    }
    *sceneId = SCENE_MENU;
    return true;
}

void C_Ending::draw() const {
    // The roll rises one pixel every second frame; the division truncates toward zero, so it
    // holds still for three frames around 0.
    const int top = kFirstLineY + scrollY / 2;
    for (int i = 0; i < int(creditLines.size()); ++i) {
        const int y = top + kLinePitch * i;
        if (y + lineHeight <= 0 || y >= kScreenHeight) continue;  // no ink of it in the picture
        if (creditLines[i].kind == CreditLine::KANA && currentLanguage() == Language::English) continue;
        kit::drawText(kLineX, y, tr(creditLines[i].text), kLineColour[creditLines[i].kind]);
    }
}
