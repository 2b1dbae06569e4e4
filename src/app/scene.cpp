#include "app/scene.h"

#include "app/game_system.h"
#include "app/input.h"
#include "frontend/debug_scene.h"
#include "frontend/exit_scene.h"
#include "frontend/logo.h"
#include "frontend/placeholder_scenes.h"
#include "modes/one_player_play.h"
#include "modes/two_player_play.h"

void C_Scene::publishFade(int brightness) const {
    fade->brightness = brightness;
    fade->brightnessStep = 0;
}

bool C_Scene::pressedA() const { return input->triggered(ROW_A, 1); }
bool C_Scene::pressedStart() const { return input->triggered(ROW_START, 1); }

namespace {

template <class Screen>
std::unique_ptr<C_Scene> build() {
    return std::make_unique<Screen>();
}
using Builder = std::unique_ptr<C_Scene> (*)();

// Screen of each id 0..12; screens not built yet open the debug scene select.
constexpr Builder kScreens[] = {
    build<C_Debug>,     // 0 debug scene select
    build<C_Logo>,      // 1 logo
    build<C_Debug>,     // 2 title
    build<C_Debug>,     // 3 menu
    build<C_Debug>,     // 4 character select
    build<C_Story>,     // 5 story
    build<C_1Player_Play>,  // 6 one-player play
    build<C_2Player_Play>,  // 7 two-player play
    build<C_Debug>,     // 8 result
    build<C_Debug>,     // 9 game over
    build<C_Tutorial>,  // 10 how to play
    build<C_Debug>,     // 11 ending
    build<C_Exit>,      // 12 end of the program
};

}  // namespace

std::unique_ptr<C_Scene> makeScene(SceneId id) {
    if (id < 1 || id > 12) return build<C_Debug>();
    return kScreens[id]();
}
