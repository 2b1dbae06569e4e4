// The screen registry: which screen object each id builds.
#pragma once

#include <memory>

#include "ui/scene.h"

// Builds the screen object for an id (without loading it).
std::unique_ptr<C_Scene> makeScene(SceneId id);
