// The studio logo shown at start-up: fades in, holds until A or the 200th frame, fades out to the title.
#pragma once

#include "app/scene.h"

class C_Logo : public C_Scene {
public:
    ~C_Logo() override;
    void load() override;
    bool update() override;
    void draw() override;

    int logoImage = -1;
    int logoSound = -1;
    int logoFrames = 0;
};
