/*
 * Turns a screen id into a new screen object through a table of builder functions. The table's
 * order is checked while compiling, so makeScene can use an id in range directly as an index. The
 * object comes back without its shared pointers set; GameSystem::createScene sets them and then
 * loads it.
 */
#include "app/scene_registry.h"

#include <iterator>

#include "app/game_system.h"
#include "frontend/debug_scene.h"
#include "frontend/ending.h"
#include "frontend/exit_scene.h"
#include "frontend/logo.h"
#include "frontend/menu/menu.h"
#include "frontend/placeholder_scenes.h"
#include "frontend/title.h"
#include "modes/chara_select.h"
#include "modes/game_over.h"
#include "modes/one_player_play.h"
#include "modes/online_play.h"
#include "modes/replay_screen.h"
#include "modes/result.h"
#include "modes/two_player_play.h"
#include "ui/fade.h"
#include "ui/input.h"

namespace {

// Gives the builders of different screens one function type, so that they fit a single table.
template <class Screen>
std::unique_ptr<C_Scene> build() {
    return std::make_unique<Screen>();
}
using Builder = std::unique_ptr<C_Scene> (*)();

// The id serves only the compile-time check; makeScene finds a builder by its position.
struct ScreenEntry {
    SceneId id;
    Builder build;
};

// The screen of each id.
constexpr ScreenEntry kScreens[] = {
    {SCENE_DEBUG, build<C_Debug>},
    {SCENE_LOGO, build<C_Logo>},
    {SCENE_TITLE, build<C_Title>},
    {SCENE_MENU, build<C_Menu>},
    {SCENE_CHARA_SELECT, build<C_CharaSelect>},
    {SCENE_STORY, build<C_Story>},
    {SCENE_ONE_PLAYER, build<C_1Player_Play>},
    {SCENE_TWO_PLAYER, build<C_2Player_Play>},
    {SCENE_RESULT, build<C_Result>},
    {SCENE_GAME_OVER, build<C_GameOver>},
    {SCENE_TUTORIAL, build<C_Tutorial>},
    {SCENE_ENDING, build<C_Ending>},
    {SCENE_EXIT, build<C_Exit>},
    {SCENE_REPLAY, build<C_Replay>},
    {SCENE_ONLINE_PLAY, build<C_OnlinePlay>},
};

// Every id from the debug select to the end of the program has its entry, at its own index.
constexpr bool coversEveryScreen() {
    if (std::size(kScreens) != kLastSceneId + 1) return false;
    for (int i = 0; i <= kLastSceneId; ++i)
        if (kScreens[i].id != i) return false;
    return true;
}
static_assert(coversEveryScreen(), "the screen table must list every SceneId in order");

}  // namespace

std::unique_ptr<C_Scene> makeScene(SceneId id) {
    // The logo is at index 1 and the last of the 15 entries at 14, so 0, -1 and 15 all give the
    // debug select.
    if (id < SCENE_LOGO || id > kLastSceneId) return build<C_Debug>();
    return kScreens[id].build();
}
