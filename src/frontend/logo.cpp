#include "frontend/logo.h"

#include "platform/kit.h"

C_Logo::~C_Logo() {
    kit::deleteImage(logoImage, 0);
    kit::deleteSound(logoSound);
}

void C_Logo::load() {
    logoImage = kit::loadImage("Material/CG/BG/logo.png", 0);
    logoSound = kit::loadSound("Material/Snd/SE/logoSe.wav", 3, -1);
    kit::playSound(logoSound, 1, 1);
    fadeLevel = 0;
    logoFrames = 0;
    publishFade(0);
}

bool C_Logo::update() {
    logoFrames += 1;
    if (*sceneId == SCENE_LOGO) {
        if (fadeLevel < 255) fadeLevel += 5;
        if (fadeLevel > 255) fadeLevel = 255;
    } else if (fadeLevel <= 0) {
        fadeLevel = 0;
        return true;
    } else {
        fadeLevel -= 5;
    }
    if ((pressedA() && fadeLevel == 255) || logoFrames == 200) *sceneId = SCENE_TITLE;
    publishFade(fadeLevel);
    return false;
}

void C_Logo::draw() { kit::drawImage(0, 0, logoImage, 1); }
