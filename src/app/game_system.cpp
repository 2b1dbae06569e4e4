/*
 * Runs the game frame by frame with one screen alive at a time. The constructor loads the key
 * settings and builds the first screen, so the loop has one to call at once. Each turn handles
 * window messages, input and the online link before the screen's update, whose return value asks
 * for a change to the screen named by the shared sceneId. Drawing comes last and can be skipped.
 */
#include "app/game_system.h"

#include <algorithm>

#include "data/game_settings.h"
#include "net/online_game.h"
#include "platform/kit.h"

GameSystem::GameSystem(net::OnlineGame& game, SceneId firstScene, SceneFactory factory)
    : online(game), factory_(std::move(factory)) {
    frameMs = 0;
    frameCount = 0;
    fps = 60.0;
    measureStart = lastFrameEnd = kit::nowMs();
    fade = FadeState{};
    changeScene = false;
    scene = nullptr;
    sceneId = firstScene;
    input.keyFilePath = "SaveData/keyData.dat";
    if (!input.loadKeyConfig()) input.setDefaultKeyConfig();
    input.p2KeyFilePath = "SaveData/keyData2P.dat";
    if (!input.loadP2Keys()) input.setDefaultP2Keys();
    // Twice, so that a button already held at start does not count as newly pressed.
    input.pollInput();
    input.pollInput();
    createScene();
}

GameSystem::~GameSystem() = default;

void GameSystem::createScene() {
    scene.reset();
    scene = factory_(sceneId);
    scene->sceneId = &sceneId;
    scene->input = &input;
    scene->fade = &fade;
    scene->online = &online;
    // Comes after the pointers are set, so that loading can already use them.
    scene->load();
}

LoopExit GameSystem::runFrameLoop() {
    for (;;) {
        if (kit::processMessages() != 0) return LoopExit::WindowClosed;
        input.pollInput();
        // An online session lives across screens: its link is heard every frame, whatever shows.
        online.update();

        if (changeScene) createScene();
        const bool exitTaken = scene->takesExitKey();
        changeScene = scene->update();

        const bool exitKey = input.triggered(ROW_EXIT, 1) && !exitTaken;
        // Tested in the same frame as the update, so a screen that sets SCENE_EXIT ends the loop
        // before createScene would build that screen.
        if (exitKey || sceneId == SCENE_EXIT) {
            scene.reset();
            input.saveKeyConfig();
            return exitKey ? LoopExit::ExitKey : LoopExit::SceneExit;
        }

        const int now = kit::nowMs();
        frameMs = now - lastFrameEnd;
        lastFrameEnd = now;
        if (frameCount == 1) {
            measureStart = now;
        } else if (frameCount == 31) {
            // Thirty frames lie between counts 1 and 31: 500 ms gives 1000 / (500 / 30) = 60.0.
            // The count resumes at 1, so the next frame starts a new measurement.
            fps = 1000.0 / ((now - measureStart) / 30.0);
            frameCount = 0;
            lastFrameEnd = kit::nowMs();
        }
        frameCount += 1;

        fade.brightness = std::clamp(fade.brightness, 0, 255);
        kit::setBrightness(fade.brightness, fade.brightness, fade.brightness);

        // A frame of 32 ms or more goes undrawn to catch up; its update has already run.
        if (frameMs < 32) {
            kit::clearScreen(nullptr);
            scene->draw();
            kit::setBrightness(255, 255, 255);
            drawFps();
        }
        kit::flipScreen();
    }
}

void GameSystem::drawFps() const {
    if (gameSettings.showFps != 1) return;
    kit::drawTextFormatted(559, 461, kit::makeColor(127, 127, 127), "FPS %.1f", fps);
    kit::drawTextFormatted(558, 460, kit::makeColor(255, 255, 255), "FPS %.1f", fps);
}
