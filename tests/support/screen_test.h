// A screen driven frame by frame on the headless kit the way the loop drives it: its
// pointers, a fresh working folder and settings, and one frame of keys and pad bits at a time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/game_system.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "net/online_game.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"
#include "ui/input.h"

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameSettings = GameSettings{};
        resetHiScores();
        kit::headless::enable();
        kit::headless::setPadCount(0);
        ASSERT_EQ(kit::initialiseKit(), 0);
        input.setDefaultKeyConfig();
    }
    void TearDown() override { kit::shutdownKit(); }

    // Gives the screen its pointers, names it in the cell and loads it.
    void attach(C_Scene& screen, SceneId id) {
        screen.sceneId = &sceneId;
        screen.input = &input;
        screen.fade = &fade;
        screen.online = &online;
        sceneId = id;
        screen.load();
    }
    // One frame of input: the keys and pad bits given are down, everything else up.
    void frame(C_Scene& screen, const std::vector<int>& keys = {}, int pad1 = 0, int pad2 = 0) {
        std::copy(std::begin(input.pad), std::end(input.pad), std::begin(input.prevPad));
        std::copy(std::begin(input.key), std::end(input.key), std::begin(input.prevKey));
        std::fill(std::begin(input.key), std::end(input.key), 0);
        std::fill(std::begin(input.pad), std::end(input.pad), 0);
        for (int k : keys) input.key[k] = 1;
        input.pad[0] = pad1;
        input.pad[1] = pad2;
        lastUpdate = screen.update();
    }
    void frames(C_Scene& screen, int n) {
        for (int i = 0; i < n; ++i) frame(screen);
    }

    TempWorkdir dir;
    InputState input;
    FadeState fade;
    net::OnlineGame online;
    SceneId sceneId = SCENE_DEBUG;
    bool lastUpdate = false;
};
