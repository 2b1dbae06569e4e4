#include "frontend/logo.h"

#include "ui/fade.h"

void C_Logo::load() {
    logoImage.reset(kit::loadImage("Material/CG/BG/logo.png", 0));
    logoSound.reset(kit::loadSound("Material/Snd/SE/logoSe.wav", 3, -1));
    kit::playSound(logoSound.get(), 1, 1);
    fadeLevel = 0;
    logoFrames = 0;
    publishFade(0);
}

bool C_Logo::update() {
    logoFrames += 1;
    if (*sceneId == SCENE_LOGO) {
        ui::fadeIn(fadeLevel);
    } else if (fadeLevel <= 0) {
        return true;
    } else {
        ui::fadeOut(fadeLevel);
    }
    if ((pressedA() && fadeLevel == ui::kFullBrightness) || logoFrames == 200) *sceneId = SCENE_TITLE;
    publishFade(fadeLevel);
    return false;
}

void C_Logo::draw() { kit::drawImage(0, 0, logoImage.get(), 1); }
