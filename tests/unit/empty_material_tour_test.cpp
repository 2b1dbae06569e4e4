// Every screen without any of the game's pictures, sounds or music (no Material folder, no
// archive): 600 frames in each game mode under a stream of presses, then destroyed.
// Nothing crashes and nothing stays loaded.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "app/scene_registry.h"
#include "data/game_settings.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

class EmptyMaterialTour : public ScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(EmptyMaterialTour, RunsSixHundredFramesAndLeavesNothingLoaded) {
    const int id = GetParam();
    std::mt19937 presses(static_cast<unsigned>(id));
    const int keys[] = {kit::KEY_Z,    kit::KEY_X,     kit::KEY_UP,   kit::KEY_DOWN,
                        kit::KEY_LEFT, kit::KEY_RIGHT, kit::KEY_SPACE};
    for (int mode = 0; mode <= 5; ++mode) {
        gameSettings.mode = mode;
        kit::headless::setPadCount(mode % 3);
        {
            std::unique_ptr<C_Scene> screen = makeScene(SceneId(id));
            attach(*screen, SceneId(id));
            for (int f = 0; f < 600; ++f) {
                std::vector<int> down;
                if (presses() % 3 == 0) down.push_back(keys[presses() % std::size(keys)]);
                frame(*screen, down, int(presses() % 3 == 0 ? 1u << (presses() % 14) : 0u));
                screen->draw();
                sceneId = SceneId(id);  // stay on the screen whatever it asked for
            }
        }
        const auto live = kit::headless::liveHandles();
        EXPECT_EQ(live.images, 0) << "screen " << id << " mode " << mode;
        EXPECT_EQ(live.sounds, 0) << "screen " << id << " mode " << mode;
        EXPECT_EQ(live.fonts, 0) << "screen " << id << " mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EmptyMaterialTour, ::testing::Range(0, kLastSceneId + 1));

}  // namespace
