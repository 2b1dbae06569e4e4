// The records page: a list of the three rankings (endless, score attack, survival) beside the
// chosen one; A on a list picks one of its ten places, whose replay A then plays.
#pragma once

#include "frontend/menu/list_page.h"
#include "ui/cursor_list.h"

namespace menu {

class RecordsPage : public ListPage {
public:
    RecordsPage();

    void act(C_Menu& menu) override;
    void leave(C_Menu& menu) override;
    void draw(const C_Menu& menu) const override;

    // 0 while a list is chosen, else the place 1..10.
    int place() const { return choosingPlace ? places.cursor + 1 : 0; }

private:
    bool openItem(C_Menu& menu) override;
    void choosePlace(C_Menu& menu);

    bool choosingPlace = false;
    ui::CursorList places;  // the place on the chosen list, 0..9
    int messageFrames = 0;  // frames left of the line saying why a place has no replay
    const char* message = "";
};

}  // namespace menu
