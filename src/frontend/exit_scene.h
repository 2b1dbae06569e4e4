// The end-of-program screen; the loop stops in the frame that names it, so it is never updated.
#pragma once

#include "ui/scene.h"

class C_Exit : public C_Scene {
public:
    void load() override;
    bool update() override;
    void draw() const override {}
};
