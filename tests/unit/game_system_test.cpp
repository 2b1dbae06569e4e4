// The frame loop: order of load/update/draw, screen switches, fading, draw skipping, the three
// ways out and which files each writes; the debug scene select's auto-repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_system.h"
#include "data/game_settings.h"
#include "frontend/debug_scene.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"
#include "ui/input.h"

namespace {

std::vector<std::string> calls;

// A screen that logs its calls and follows a per-frame plan set by the test.
class Probe : public C_Scene {
public:
    explicit Probe(int id) : id_(id) {}
    ~Probe() override { log("destroy"); }
    void load() override { log("load"); }
    bool update() override {
        ++frame_;
        log("update");
        lastBrightnessSeen = fade->brightness;
        if (plan) return plan(*this, frame_);
        return false;
    }
    void draw() const override { log("draw"); }
    bool takesExitKey() const override { return takesExit; }

    static inline std::function<bool(Probe&, int)> plan;
    static inline bool takesExit = false;
    static inline int lastBrightnessSeen = -1;

private:
    void log(const char* what) const { calls.push_back(std::to_string(id_) + ":" + what); }
    int id_;
    int frame_ = 0;
};

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Probe::plan = nullptr;
        Probe::takesExit = false;
        gameSettings = GameSettings{};
        kit::headless::enable();
        ASSERT_EQ(kit::initialiseKit(), 0);
    }
    void TearDown() override {
        kit::headless::setFrameHook(nullptr);
        kit::shutdownKit();
    }
    // A closed headless window stays closed, like a real one: start the kit afresh.
    static void restartKit() {
        kit::shutdownKit();
        ASSERT_EQ(kit::initialiseKit(), 0);
    }
    // Runs the loop with Probe screens; the window closes after `frames` more frames.
    LoopExit run(GameSystem& system, int frames) {
        const int start = kit::headless::frameNumber();
        kit::headless::setFrameHook([=](int f) { return f > start + frames; });
        return system.runFrameLoop();
    }
    static std::unique_ptr<C_Scene> probe(SceneId id) { return std::make_unique<Probe>(id); }
    TempWorkdir dir;
    net::OnlineGame online;
};

TEST_F(FrameLoop, LoadBeforeUpdateAndSwitchAtTheNextFrame) {
    Probe::plan = [](Probe& p, int frame) {
        if (frame == 2) *p.sceneId = SCENE_TWO_PLAYER;
        return frame == 2;
    };
    GameSystem system(online, SCENE_LOGO, probe);
    EXPECT_EQ(calls, std::vector<std::string>{"1:load"});  // built by the constructor
    calls.clear();
    EXPECT_EQ(run(system, 3), LoopExit::WindowClosed);
    const std::vector<std::string> expected = {"1:update",  "1:draw", "1:update", "1:draw",
                                               "1:destroy", "7:load", "7:update", "7:draw"};
    EXPECT_EQ(calls, expected);
    EXPECT_NE(system.scene, nullptr);  // a closed window leaves the screen alone
    // The screen built by the switch talks through the loop's own state.
    EXPECT_EQ(system.scene->sceneId, &system.sceneId);
    EXPECT_EQ(system.scene->input, &system.input);
    EXPECT_EQ(system.scene->fade, &system.fade);
    EXPECT_EQ(system.scene->online, &online);
    EXPECT_FALSE(dir.exists("SaveData/keyData.dat"));
}

TEST_F(FrameLoop, BrightnessIsClamped) {
    struct Case {
        int brightness, expectBrightness;
    };
    for (const Case c : {Case{300, 255}, Case{-5, 0}, Case{100, 100}}) {
        Probe::plan = [c](Probe& p, int frame) {
            if (frame == 1) p.fade->brightness = c.brightness;
            return false;
        };
        restartKit();
        GameSystem system(online, SCENE_LOGO, probe);
        run(system, 2);
        EXPECT_EQ(Probe::lastBrightnessSeen, c.expectBrightness);
    }
}

TEST_F(FrameLoop, SlowFrameIsNotDrawnButLogicRuns) {
    Probe::plan = [](Probe&, int frame) {
        if (frame == 3) kit::headless::advanceClock(16);  // this frame takes 32 or 33 ms
        return false;
    };
    GameSystem system(online, SCENE_LOGO, probe);
    calls.clear();
    run(system, 4);
    const std::vector<std::string> expected = {"1:update", "1:draw",   "1:update", "1:draw",
                                               "1:update", "1:update", "1:draw"};
    EXPECT_EQ(calls, expected);
}

TEST_F(FrameLoop, FpsIsSixtyUntilMeasured) {
    GameSystem system(online, SCENE_LOGO, probe);
    kit::headless::setFrameHook([&](int f) {
        if (f == 32) {
            EXPECT_DOUBLE_EQ(system.fps, 60.0);  // after 31 frames
        }
        return f > 40;
    });
    system.runFrameLoop();
    EXPECT_NEAR(system.fps, 60.0, 0.2);
}

TEST_F(FrameLoop, WaysOutAndTheFilesTheyWrite) {
    {  // Escape: the screen is destroyed and the key file written.
        kit::headless::setFrameHook([](int f) {
            kit::headless::setKey(kit::KEY_ESCAPE, f == 3);
            return false;
        });
        GameSystem system(online, SCENE_LOGO, probe);
        EXPECT_EQ(system.runFrameLoop(), LoopExit::ExitKey);
        EXPECT_EQ(system.scene, nullptr);
        EXPECT_EQ(calls.back(), "1:destroy");
        EXPECT_EQ(dir.read("SaveData/keyData.dat").substr(0, 8), "8 8 200\n");
        kit::headless::setKey(kit::KEY_ESCAPE, false);
    }
    std::filesystem::remove(dir.path() / "SaveData/keyData.dat");
    {  // Escape while the screen takes it itself (typing, waiting for a key): the game goes on,
       // and the screen sees the press; once it no longer takes it, Escape ends the game.
        int pressesSeen = 0;
        Probe::takesExit = true;
        Probe::plan = [&pressesSeen](Probe& p, int) {
            if (p.input->triggered(ROW_EXIT, 1)) {
                ++pressesSeen;
                Probe::takesExit = false;  // the screen stops typing on it
            }
            return false;
        };
        const int start = kit::headless::frameNumber();
        kit::headless::setFrameHook([start](int f) {
            kit::headless::setKey(kit::KEY_ESCAPE, f == start + 3 || f == start + 6);
            return f > start + 20;
        });
        GameSystem system(online, SCENE_LOGO, probe);
        EXPECT_EQ(system.runFrameLoop(), LoopExit::ExitKey);
        EXPECT_EQ(pressesSeen, 2) << "the first press went to the screen, the second ended the game";
        kit::headless::setKey(kit::KEY_ESCAPE, false);
        Probe::plan = nullptr;
    }
    std::filesystem::remove(dir.path() / "SaveData/keyData.dat");
    {  // SceneId 12 ends the loop in the same frame, whatever update returned.
        Probe::plan = [](Probe& p, int frame) {
            if (frame == 2) *p.sceneId = SCENE_EXIT;
            return false;
        };
        GameSystem system(online, SCENE_LOGO, probe);
        calls.clear();
        EXPECT_EQ(run(system, 10), LoopExit::SceneExit);
        EXPECT_EQ(calls.back(), "1:destroy");
        EXPECT_TRUE(dir.exists("SaveData/keyData.dat"));
    }
}

TEST_F(FrameLoop, UnknownIdsOpenTheDebugSceneSelect) {
    for (SceneId id : {SceneId(0), SceneId(-1), SceneId(kLastSceneId + 1)}) {
        GameSystem system(online, id);
        EXPECT_NE(dynamic_cast<C_Debug*>(system.scene.get()), nullptr) << id;
    }
}

TEST_F(FrameLoop, DebugSelectRepeatsAndWrapsOnlyOnANewPress) {
    // Hold down from frame 1 to 60, then press down again once more at frame 70.
    kit::headless::setFrameHook([](int f) {
        kit::headless::setKey(kit::KEY_DOWN, f <= 60 || f == 70);
        return f > 71;
    });
    GameSystem system(online, SCENE_DEBUG);
    auto* debug = dynamic_cast<C_Debug*>(system.scene.get());
    ASSERT_NE(debug, nullptr);
    system.runFrameLoop();
    EXPECT_EQ(debug->selection, 1);  // reached 12 while held, stayed there, wrapped on the new press

    restartKit();
    const int start = kit::headless::frameNumber();
    kit::headless::setFrameHook([start](int frame) {
        const int f = frame - start;
        kit::headless::setKey(kit::KEY_DOWN, f <= 24);
        return f > 25;
    });
    GameSystem again(online, SCENE_DEBUG);
    debug = dynamic_cast<C_Debug*>(again.scene.get());
    again.runFrameLoop();
    EXPECT_EQ(debug->selection, 4);  // frames 1, 21 and 24
    kit::headless::setKey(kit::KEY_DOWN, false);
}

}  // namespace
