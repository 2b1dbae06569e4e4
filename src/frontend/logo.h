// The studio logo shown at start-up: fades in, holds until A or the 200th frame, fades out to the title.
#pragma once

#include "platform/kit.h"
#include "ui/fade.h"
#include "ui/scene.h"

class C_Logo : public C_Scene {
public:
    void load() override;
    bool update() override;
    void draw() const override;

    kit::OwnedImage logoImage;
    kit::OwnedSound logoSound;
    int logoFrames = 0;
    // Done one black frame after the fade out.
    ui::ScreenPhase phase{{.blackFrame = true}};
};
