// The menu: a shell that fades, scrolls the background and switches between its pages (main, one
// player, versus, rule settings, records, options, gamepad buttons, keyboard, online), never
// rebuilt while it does.
// The pages are objects (page.h) built from data (menu_data.h, value_row.h); the shell holds what
// they share: the cursor list, the music, the item pictures and the digits.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "data/resource_handles.h"
#include "frontend/menu/menu_data.h"
#include "frontend/menu/menu_music.h"
#include "frontend/menu/page.h"
#include "platform/kit.h"
#include "ui/cursor_list.h"
#include "ui/fade.h"
#include "ui/held_directions.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

class C_Menu : public C_Scene {
public:
    C_Menu();
    ~C_Menu() override;
    void load() override;
    bool update() override;
    void draw() const override;
    // While a page that acts this frame captures text or a key.
    bool takesExitKey() const override;

    int cursor() const { return list.cursor; }
    menu::Page& pageObject(int id) const { return *pages[id]; }

    // ---- for the pages --------------------------------------------------------------------------
    bool shown() const;
    // Counts a held direction of player 1 and tells for how many frames it has been held.
    int heldFrames(int row);
    bool aPressed() const { return pressedA(); }
    bool bPressed() const;
    InputState& inputState() const { return *input; }
    // Player 2 can play: a joypad is connected, or player 2's keys are on.
    bool secondPlayerReady() const;
    // Loads every picture again, after the language changed.
    void loadPictures();
    // Loads the two-player item's picture for whether player 2 can play now.
    void refreshVersusPicture();
    // A choice made (confirm sound) or a way back taken (cancel sound): the page fades out and its
    // leave carries it out.
    void choose();
    void goBack();
    // Enters a page through the fade just run, its cursor on the first row.
    void enterPage(int next);
    // Shows a page at once, without a fade, the cursor left as it is.
    void showPage(int next) { page = next; }
    void carryOut(const menu::Effect& effect);
    void leaveFor(SceneId next) { *sceneId = next; }

    // An item picture on a row, moved out when selected; column 1 stands beside the item column.
    void drawRow(int row, menu::Picture picture, bool selected, int column = 0) const;
    void drawRow(int row, menu::Picture picture) const { drawRow(row, picture, row == list.cursor); }
    void drawTextBoard() const;
    void drawDescription(const char* text, int line) const;
    void drawDescription(const menu::Lines& lines) const;
    void drawDigit(int x, int y, int digit) const;
    void drawTwoDigits(int x, int y, int value) const;
    const ImageRef& picture(menu::Picture which) const { return pictures[which]; }
    int font() const { return fonts.large.get(); }
    int smallFont() const { return fonts.small.get(); }

    int page = menu::PAGE_MAIN;
    bool decided = false;
    bool cancelled = false;
    int scrollCounter = 0;
    ui::CursorList list;
    MenuMusic music;
    // Fades out to a page or screen and in again; the menu never leaves by its return value alone.
    ui::ScreenPhase phase;
    // Why the last online game ended: shown over the page, which waits, until A or B.
    std::string notice;

private:
    void openPage(int next);
    void fadeStep();
    void drawBackground() const;

    std::array<std::unique_ptr<menu::Page>, menu::kPageCount> pages;
    std::array<ImageRef, menu::PIC_COUNT> pictures;
    std::array<kit::OwnedImage, 10> digitCells;
    ui::HeldDirections held;  // player 1's, counted as the pages ask
    ui::ScreenFonts fonts;
};
