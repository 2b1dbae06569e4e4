// The studio logo shown at start-up: fades in, holds until A or the 200th frame, fades out to the title.
#pragma once

#include "app/scene.h"
#include "platform/kit.h"

class C_Logo : public C_Scene {
public:
    void load() override;
    bool update() override;
    void draw() override;

    kit::OwnedImage logoImage;
    kit::OwnedSound logoSound;
    int logoFrames = 0;
};
