/*
 * Draws one fixed screen until A is pressed, then writes the debug scene as the next one and
 * reports itself finished.
 */
#include "frontend/placeholder_scenes.h"

#include "data/language.h"
#include "platform/kit.h"

void C_Placeholder::load() { publishFade(255); }

bool C_Placeholder::update() {
    if (!pressedA()) return false;
    *sceneId = SCENE_DEBUG;
    return true;
}

void C_Placeholder::draw() const {
    const kit::Colour white = kit::makeColor(255, 255, 255);
    kit::drawText(200, 220, tr("Zキーで戻る"), white);
    kit::drawText(0, 0, tr(heading_), white);
}
