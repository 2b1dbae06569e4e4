#include "frontend/menu/menu.h"

#include <algorithm>
#include <cstdint>

#include "data/game_settings.h"
#include "data/language.h"
#include "frontend/menu/buttons_page.h"
#include "frontend/menu/keyboard_page.h"
#include "frontend/menu/list_page.h"
#include "frontend/menu/menu_layout.h"
#include "frontend/menu/online_page.h"
#include "frontend/menu/options_page.h"
#include "frontend/menu/records_page.h"
#include "frontend/menu/rule_page.h"
#include "net/online_game.h"
#include "ui/checkerboard.h"
#include "ui/fade.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

using namespace menu;

namespace {

template <const ListData& data>
std::unique_ptr<Page> makeListPage() {
    return std::make_unique<ListPage>(data);
}
template <class P>
std::unique_ptr<Page> makePage() {
    return std::make_unique<P>();
}

// Every page by number, and how it is made.
struct PageRow {
    PageId id;
    std::unique_ptr<Page> (*make)();
};
constexpr PageRow kPageTable[] = {
    {PAGE_MAIN, makeListPage<kMainList>},     {PAGE_ONE_PLAYER, makeListPage<kOnePlayerList>},
    {PAGE_VERSUS, makeListPage<kVersusList>}, {PAGE_RULES, makePage<RulePage>},
    {PAGE_RECORDS, makePage<RecordsPage>},    {PAGE_OPTIONS, makePage<OptionsPage>},
    {PAGE_BUTTONS, makePage<ButtonsPage>},    {PAGE_KEYBOARD, makePage<KeyboardPage>},
    {PAGE_ONLINE, makePage<OnlinePage>},
};

}  // namespace

C_Menu::C_Menu() : list(1, ui::Ends::Wrap, ui::kQuickRepeat) {
    // Every visit to the menu starts the character choice afresh.
    gameSettings.p1Character = 0;
    gameSettings.p2Character = 1;
    for (const PageRow& row : kPageTable) pages[row.id] = row.make();
}

C_Menu::~C_Menu() = default;

void C_Menu::load() {
    scrollCounter = 0;
    phase.level = 0;

    music.readUserTracks();
    loadPictures();
    music.loadBank();
    fonts.load();
    kit::loadImageCells("Material/CG/InterFace/Num_Y.png", 10, 1, 16, 22, digitCells);
    // Kept compressed in memory like the other looping tracks: decoding it whole would stall the
    // switch of screens.
    kit::setSoundDataMode(2);
    music.menuBgm = makeSound("Material/Snd/BGM/menubgm.ogg");
    kit::setSoundDataMode(0);
    list.sounds.confirm = makeSound("Material/Snd/SE/Rensa1.wav");
    list.sounds.move = makeSound("Material/Snd/SE/Move.wav");
    for (const auto& each : pages)
        if (each) each->loadSounds();
    list.sounds.cancel = makeSound("Material/Snd/SE/Decision.wav");
    playHeldSound(music.menuBgm, 3);

    openPage(gameSettings.mode != MODE_NONE ? PAGE_RULES : PAGE_MAIN);
    // Back from a replay chosen on the records page: that page again, on the list it came from.
    // The flag is used once, whichever page the menu opens on.
    const bool backFromRecordsReplay = gameSettings.replayReturn == SCENE_MENU &&
                                       gameSettings.replayChoice >= 1;
    gameSettings.replayReturn = 0;
    if (backFromRecordsReplay) {
        enterPage(PAGE_RECORDS);
        list.cursor = std::min(2, (gameSettings.replayChoice - 1) / 10);
    }
    // Back from the staff roll chosen on the options page: that page again, on its item.
    const bool backFromCredits = gameSettings.endingReturn == PAGE_OPTIONS;
    gameSettings.endingReturn = 0;
    if (backFromCredits) {
        enterPage(PAGE_OPTIONS);
        list.cursor = OPTION_CREDITS;
    }
    // An online session that ended comes back to the page it began on, never to a local game's.
    if (online->takeReturnToPage()) enterPage(PAGE_ONLINE);
    decided = cancelled = false;
    if (gameSettings.mode == MODE_NONE) gameSettings.abilitiesOn = 1;
    // Why the last online game ended, said once.
    notice = online->notice();
    online->clearNotice();
    publishFade(0);
}

bool C_Menu::update() {
    scrollCounter = (scrollCounter + 1) % kScrollPeriod;
    Page& current = *pages[page];
    if (shown() && !notice.empty()) {
        if (aPressed() || bPressed()) {
            notice.clear();
            list.playConfirm();
        }
    } else if (shown()) {
        current.act(*this);
    }
    if (phase.level == 0 && decided) current.leave(*this);
    fadeStep();
    if (*sceneId != SCENE_MENU) return true;
    // A direction's count stands while the page does not ask for it and ends once it is released.
    if (!input->held(ROW_UP, 1)) held.up = 0;
    if (!input->held(ROW_DOWN, 1)) held.down = 0;
    if (!input->held(ROW_LEFT, 1)) held.left = 0;
    if (!input->held(ROW_RIGHT, 1)) held.right = 0;
    return false;
}

// Out towards black while a choice is being carried out, in again otherwise.
void C_Menu::fadeStep() {
    if (decided)
        phase.fadeOut();
    else
        phase.fadeIn();
    phase.step();
    phase.publish(*fade);
}

bool C_Menu::takesExitKey() const { return shown() && notice.empty() && pages[page]->takesExitKey(); }

bool C_Menu::shown() const { return phase.fullyShown(); }

int C_Menu::heldFrames(int row) {
    int& counter = row == ROW_UP     ? held.up
                   : row == ROW_DOWN ? held.down
                   : row == ROW_LEFT ? held.left
                                     : held.right;
    return input->held(row, 1) ? ++counter : 0;
}

bool C_Menu::bPressed() const { return input->triggered(ROW_B, 1); }

bool C_Menu::secondPlayerReady() const { return kit::joypadCount() >= 1 || input->p2KeysOn; }

void C_Menu::loadPictures() {
    for (int i = 0; i < PIC_COUNT; ++i) {
        if (i == PIC_VS_2P)
            refreshVersusPicture();
        else
            pictures[i] = makeImage(kPictureFiles[i]);
    }
    for (const auto& each : pages)
        if (each) each->loadPictures();
}

void C_Menu::refreshVersusPicture() {
    pictures[PIC_VS_2P] = makeImage(secondPlayerReady() ? kPictureFiles[PIC_VS_2P] : kVs2pWithoutPadFile);
}

void C_Menu::choose() {
    decided = true;
    list.playConfirm();
}

void C_Menu::goBack() {
    decided = cancelled = true;
    list.playCancel();
}

void C_Menu::openPage(int next) {
    page = next;
    list.count = pages[next]->rowCount();
    list.cursor = 0;
}

void C_Menu::enterPage(int next) {
    openPage(next);
    decided = cancelled = false;
    pages[next]->enter(*this);
}

void C_Menu::carryOut(const Effect& effect) {
    if (effect.mode >= 0) gameSettings.mode = effect.mode;
    if (effect.abilitiesOn >= 0) gameSettings.abilitiesOn = std::uint8_t(effect.abilitiesOn);
    if (effect.attackRate >= 0) gameSettings.attackRate = effect.attackRate;
    if (effect.clearWins) gameSettings.p1Wins = gameSettings.p2Wins = 0;
    if (effect.scene != 0) *sceneId = SceneId(effect.scene);
    if (effect.page != 0) enterPage(effect.page);
}

// ---- drawing -----------------------------------------------------------------------------------

void C_Menu::draw() const {
    drawBackground();
    pages[page]->draw(*this);
    if (notice.empty()) return;
    // The notice stands alone: the page's own lines are covered inside the board's frame.
    kit::drawBox(kNoticeBoxX1, kNoticeBoxY1, kNoticeBoxX2, kNoticeBoxY2, kNoticeBoxColour, 1);
    drawTextBoard();
    ui::drawShadowedText(kDescriptionX, kDescriptionY, notice.c_str(), fonts.large.get(), kPink, kPinkShadow);
    drawDescription("Ａボタンで閉じる", 3);
}

void C_Menu::drawBackground() const {
    ui::drawCheckerboard(pictures[PIC_BACK_TILE_1] ? pictures[PIC_BACK_TILE_1]->handle : -1,
                         pictures[PIC_BACK_TILE_2] ? pictures[PIC_BACK_TILE_2]->handle : -1, -scrollCounter,
                         scrollCounter - ui::kCheckerTile, kBoardColumns, kBoardRows);
}

void C_Menu::drawRow(int row, Picture which, bool selected, int column) const {
    drawHeldImage((selected ? kSelectedItemX : kItemX) + kBesideColumnX * column, kItemY + kItemPitch * row,
                  pictures[which], 1);
}

void C_Menu::drawTextBoard() const { drawHeldImage(0, kTextBoardY, pictures[PIC_TEXT_BOARD], 1); }

void C_Menu::drawDescription(const char* text, int line) const {
    ui::drawShadowedText(kDescriptionX, kDescriptionY + kDescriptionPitch * line, tr(text),
                         fonts.large.get());
}

void C_Menu::drawDescription(const Lines& lines) const {
    for (int line = 0; line < kMaxLines; ++line)
        if (lines[line]) drawDescription(lines[line], line);
}

void C_Menu::drawDigit(int x, int y, int digit) const { kit::drawImage(x, y, digitCells[digit].get(), 1); }

void C_Menu::drawTwoDigits(int x, int y, int value) const {
    drawDigit(x, y, value / 10 % 10);
    drawDigit(x + 16, y, value % 10);
}
