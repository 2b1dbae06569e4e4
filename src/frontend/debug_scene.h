// Scene select for testing: opens any screen by its number.
#pragma once

#include "ui/held_directions.h"
#include "ui/scene.h"

class C_Debug : public C_Scene {
public:
    void load() override;
    bool update() override;
    void draw() const override;

    int selection = 1;
    ui::HeldDirections held;
};
