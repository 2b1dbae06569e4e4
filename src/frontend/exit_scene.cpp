/*
 * Publishes fade level 255, and an update names scene −1.
 */
#include "frontend/exit_scene.h"

void C_Exit::load() { publishFade(255); }

bool C_Exit::update() {
    *sceneId = SceneId(-1);
    return false;
}
