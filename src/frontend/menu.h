// The menu: one screen holding every page (main, one player, versus, rule settings, ...), moving
// between them with a fade and never rebuilt while it does. The list pages are data (menu_pages.h);
// the rule page has a step of its own.
#pragma once

#include <array>

#include "app/scene.h"
#include "data/resource_handles.h"
#include "frontend/menu_music.h"
#include "frontend/menu_pages.h"
#include "platform/kit.h"
#include "ui/cursor_list.h"

class C_Menu : public C_Scene {
public:
    C_Menu();
    void load() override;
    bool update() override;
    void draw() override;

    int cursor() const { return list.cursor; }

    int page = menu::PAGE_MAIN;
    bool decided = false;
    bool cancelled = false;
    int eraseState = -1;
    int scrollCounter = 0;
    int newButton = 0;      // the joypad bit caught on the gamepad-button page
    int recordPlace = 0;    // on the records page: 0 while a list is chosen, else the place 1..10
    int recordMessage = 0;  // frames left of the line saying why a place has no replay
    const char* recordMessageText = "";
    MenuMusic music;

private:
    void enterPage(int next);
    void carryOut(const menu::Effect& effect);
    void fadeStep();
    // Counts a held direction of player 1 and tells whether it acts this frame.
    int countHeld(int row, int& counter) const;

    void listPageStep(const menu::ListPage& listPage);
    // A on a place of the records page's list plays its replay; B goes back to the lists.
    void recordPlaceStep();
    void rulePageStep();
    void stepRuleValue(int delta, int heldFrames);
    void optionsPageStep();
    void stepOption(int delta, int heldFrames);
    void eraseTimer();
    void eraseA();
    void eraseB();
    void buttonsPageStep();
    void catchButton(int item);
    void backToOptions(const SoundRef& sound);

    void drawBackground() const;
    void drawItemPicture(int item, menu::Picture picture) const;
    void drawDescription(const char* text, int line) const;
    void drawListPage(const menu::ListPage& listPage) const;
    void drawRulePage() const;
    void drawRecordsPage() const;
    void drawOptionsPage() const;
    void drawOptionValues() const;
    void drawOptionDescription() const;
    void drawEraseDescription() const;
    void drawButtonsDescription() const;
    void drawTwoDigits(int x, int y, int value) const;
    // Two values side by side at y, the chosen one in yellow.
    void drawChoice(int y, const char* first, int firstX, const char* second, int secondX,
                    bool firstChosen) const;

    ui::CursorList list;
    std::array<ImageRef, menu::PIC_COUNT> pictures;
    std::array<std::array<ImageRef, menu::kPreviewColours>, menu::kPreviewPatterns> blockPreview;
    std::array<kit::OwnedImage, 10> digitCells;
    SoundRef explosionSound;
};
