/*
 * Plays the logo's sound once and shows its picture through one phase, which A may end only when
 * fully shown, while the 200th frame ends it regardless.
 */
#include "frontend/logo.h"

#include "ui/fade.h"

void C_Logo::load() {
    logoImage.reset(kit::loadImage("Material/CG/BG/logo.png", 0));
    logoSound.reset(kit::loadSound("Material/Snd/SE/logoSe.wav", 3, -1));
    kit::playSound(logoSound.get(), 1, 1);
    logoFrames = 0;
    phase.start(*fade);
}

bool C_Logo::update() {
    logoFrames += 1;
    if (phase.step()) return true;
    if ((pressedA() && phase.fullyShown()) || logoFrames == 200) phase.leave(*sceneId, SCENE_TITLE);
    phase.publish(*fade);
    return false;
}

void C_Logo::draw() const { kit::drawImage(0, 0, logoImage.get(), 1); }
