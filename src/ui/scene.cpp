/*
 * Passes the screens' shared helpers on through the fade and input pointers, which must be set
 * first.
 */
#include "ui/scene.h"

#include "ui/fade.h"
#include "ui/input.h"

void C_Scene::publishFade(int brightness) const { ui::publishFade(*fade, brightness); }

bool C_Scene::pressedA() const { return input->triggered(ROW_A, 1); }
bool C_Scene::pressedStart() const { return input->triggered(ROW_START, 1); }
