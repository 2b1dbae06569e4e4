// Placeholder screens for the story and the how-to-play pages: a heading and a way back.
#pragma once

#include "ui/scene.h"

// Shared by the placeholders: A goes back to the debug scene select.
class C_Placeholder : public C_Scene {
public:
    explicit C_Placeholder(const char* heading) : heading_(heading) {}
    void load() override;
    bool update() override;
    void draw() const override;

private:
    const char* heading_;
};

class C_Story : public C_Placeholder {
public:
    C_Story() : C_Placeholder("ストーリー画面") {}
};

class C_Tutorial : public C_Placeholder {
public:
    C_Tutorial() : C_Placeholder("遊び方せつめい画面") {}
};
