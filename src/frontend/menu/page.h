// One page of the menu. The menu (the shell) fades, draws the background and switches pages; a
// page reads the player while it is fully shown, carries out its choice once the shell has faded
// it out, and draws itself.
#pragma once

class C_Menu;

namespace menu {

class Page {
public:
    virtual ~Page() = default;
    // The page's own pictures and sounds, loaded once with the menu (at fixed points of its loading,
    // so every handle keeps its number).
    virtual void loadPictures() {}
    virtual void loadSounds() {}
    // Rows of the shell's cursor list while the page is open.
    virtual int rowCount() const = 0;
    // The page was entered through a fade (the cursor is on its first row).
    virtual void enter(C_Menu&) {}
    // One frame with the page fully shown.
    virtual void act(C_Menu& menu) = 0;
    // Faded out with a choice made: carries it out (enters another page or names a screen).
    virtual void leave(C_Menu& menu) = 0;
    virtual void draw(const C_Menu& menu) const = 0;
    // The page reads the exit key itself now (see C_Scene::takesExitKey).
    virtual bool takesExitKey() const { return false; }
};

}  // namespace menu
