// The application object: owns the current screen, the input state and the fade state, hands them
// and the program's online game to each screen, and runs the frame loop until the player leaves.
#pragma once

#include <functional>
#include <memory>

#include "app/scene_registry.h"
#include "net/online_game.h"
#include "ui/input.h"

// How the frame loop ended.
enum class LoopExit { WindowClosed, ExitKey, SceneExit };

class GameSystem {
public:
    // Builds the screen for an id; the SceneId table unless a test supplies its own.
    using SceneFactory = std::function<std::unique_ptr<C_Scene>(SceneId)>;

    // The online game is the program's, kept beyond the loop: a session begun from the command
    // line is under way before the first screen, and is closed after the last.
    explicit GameSystem(net::OnlineGame& game, SceneId firstScene = SCENE_LOGO,
                        SceneFactory factory = makeScene);
    ~GameSystem();

    LoopExit runFrameLoop();
    // Destroys the current screen and builds and loads the one named by sceneId.
    void createScene();
    void drawFps() const;

    bool changeScene = false;
    std::unique_ptr<C_Scene> scene;
    InputState input;
    FadeState fade;
    net::OnlineGame& online;
    int frameCount = 0;
    int frameMs = 0;
    int measureStart = 0;
    int lastFrameEnd = 0;
    double fps = 60.0;
    SceneId sceneId = SCENE_LOGO;

private:
    SceneFactory factory_;
};
