// A page that is a list of items (main, one player, versus, records): A chooses, B goes back, and
// the chosen item's effect is carried out once the page has faded out.
#pragma once

#include "frontend/menu/menu_data.h"
#include "frontend/menu/page.h"

namespace menu {

class ListPage : public Page {
public:
    explicit ListPage(const ListData& data) : data(data) {}

    int rowCount() const override { return int(data.items.size()); }
    void act(C_Menu& menu) override;
    void leave(C_Menu& menu) override;
    void draw(const C_Menu& menu) const override;

protected:
    // A on an item that leads nowhere; true when the page took it.
    virtual bool openItem(C_Menu&) { return false; }
    void drawItems(const C_Menu& menu) const;

    const ListData& data;

private:
    void moveCursor(C_Menu& menu) const;
};

}  // namespace menu
