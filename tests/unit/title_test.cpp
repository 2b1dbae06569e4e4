// The title screen driven frame by frame on the headless kit: the wait before the demonstration,
// Start to the menu, presses that end a demo, the knock-out's end, and the demo fields' rows and
// pictures over several demos.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/scene_registry.h"
#include "data/game_settings.h"
#include "frontend/title.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/screen_test.h"

namespace {

// The game folder the build forges: the demo fields hold real pictures.
const std::filesystem::path kForgedMaterial = std::filesystem::path(RUNEPO_FORGED_GAME_DIR) / "Material";

class TitleScreen : public ScreenTest {
protected:
    std::unique_ptr<C_Title> open() {
        auto screen = std::make_unique<C_Title>();
        attach(*screen, SCENE_TITLE);
        return screen;
    }
    // Runs frames with nobody pressing until the screen reaches `state`; the frames it took, or -1
    // when it did not within `limit`.
    int runUntil(C_Title& screen, int state, int limit) {
        for (int n = 1; n <= limit; ++n) {
            frame(screen);
            if (screen.screenState == state) return n;
        }
        return -1;
    }
    static void expectSameRows(const C_Title& screen) {
        EXPECT_EQ(screen.round.field1.cells, screen.round.field2.cells);
        EXPECT_EQ(screen.round.field1.nextQueue, screen.round.field2.nextQueue);
    }
    void linkMaterial() {
        ASSERT_TRUE(std::filesystem::exists(kForgedMaterial)) << kForgedMaterial;
        std::filesystem::create_directory_symlink(kForgedMaterial, dir.path() / "Material");
    }
};

TEST_F(TitleScreen, IsTheScreenOfItsId) {
    EXPECT_NE(dynamic_cast<C_Title*>(makeScene(SCENE_TITLE).get()), nullptr);
}

TEST_F(TitleScreen, LeftAloneTheDemoCountsDownAfterTheWaitWithTheSameRowsOnBothSides) {
    auto screen = open();
    // The demo's rules are in the shared settings from the start.
    EXPECT_EQ(gameSettings.abilitiesOn, 0);
    EXPECT_EQ(gameSettings.attackRate, 80);
    EXPECT_EQ(gameSettings.blockPattern, 1);
    EXPECT_EQ(gameSettings.mode, MODE_FREE_COM);

    frames(*screen, C_Title::kDemoWait);
    EXPECT_EQ(screen->screenState, C_Title::TITLE_SHOWING);
    EXPECT_EQ(screen->phase.level, 255);
    // 849 frames of the picture, then a net 5 a frame to black, and the demo begins.
    EXPECT_EQ(runUntil(*screen, C_Title::DEMO_COUNTDOWN, 100), 52);
    EXPECT_EQ(screen->phase.level, 0);
    expectSameRows(*screen);
    EXPECT_TRUE(screen->round.field1.isCom && screen->round.field2.isCom);
    EXPECT_EQ(screen->round.field1.comLevel, 9);
    EXPECT_EQ(screen->round.field1.character, gameSettings.p1Character);
    EXPECT_EQ(screen->round.field2.character, gameSettings.p2Character);

    frames(*screen, 239);
    EXPECT_EQ(screen->screenState, C_Title::DEMO_COUNTDOWN);
    EXPECT_EQ(screen->round.playFrames, 0);
    frame(*screen);
    EXPECT_EQ(screen->screenState, C_Title::DEMO_PLAYING);
    frames(*screen, 600);
    EXPECT_EQ(screen->round.playFrames, 601);  // play also ran in the frame the count-down ended
    EXPECT_NE(screen->round.field1.comClock, 0);
    EXPECT_NE(screen->round.field2.comClock, 0);
}

TEST_F(TitleScreen, StartOnTheFullPictureOpensTheMenuWithTheMenuRules) {
    auto screen = open();
    frames(*screen, 10);
    frame(*screen, {kit::KEY_SPACE});  // still fading in: nothing happens
    EXPECT_EQ(sceneId, SCENE_TITLE);
    frames(*screen, 50);
    const int character1 = gameSettings.p1Character;
    gameSettings.bgmNumber = 4;
    frame(*screen, {kit::KEY_SPACE});
    EXPECT_EQ(sceneId, SCENE_MENU);
    EXPECT_EQ(gameSettings.abilitiesOn, 1);
    EXPECT_EQ(gameSettings.attackRate, 100);
    EXPECT_EQ(gameSettings.blockPattern, 0);
    EXPECT_EQ(gameSettings.bgmNumber, 0);
    EXPECT_EQ(gameSettings.mode, MODE_NONE);
    EXPECT_EQ(gameSettings.p1Character, character1);
    frames(*screen, 50);
    EXPECT_FALSE(lastUpdate);
    frame(*screen);
    EXPECT_TRUE(lastUpdate);
}

// Start shortly before the wait runs out: the fade to the menu never turns into a demo, which
// would hand its mode and rules on to the menu.
TEST_F(TitleScreen, StartJustBeforeTheDemoStillLeavesTheMenuRules) {
    for (unsigned at = C_Title::kDemoWait - 60; at <= C_Title::kDemoWait; ++at) {
        SCOPED_TRACE(at);
        auto screen = open();
        frames(*screen, int(at));
        frame(*screen, {kit::KEY_Z});
        ASSERT_EQ(sceneId, SCENE_MENU);
        frames(*screen, 51);
        EXPECT_TRUE(lastUpdate);
        EXPECT_EQ(screen->screenState, C_Title::TITLE_SHOWING);
        EXPECT_EQ(gameSettings.mode, MODE_NONE);
        EXPECT_EQ(gameSettings.abilitiesOn, 1);
    }
}

// A press in the count-down or in play fades back to the picture, which waits its full time again.
TEST_F(TitleScreen, APressDuringTheDemoReturnsToThePictureAndItsWait) {
    struct Case {
        const char* when;
        int framesIntoDemo;
    };
    for (const Case c : {Case{"count-down", 100}, Case{"play", 240 + 300}}) {
        SCOPED_TRACE(c.when);
        auto screen = open();
        ASSERT_GT(runUntil(*screen, C_Title::DEMO_COUNTDOWN, 1000), 0);
        frame(*screen, {kit::KEY_Z});  // the demo is still fading in: nothing happens
        EXPECT_EQ(screen->screenState, C_Title::DEMO_COUNTDOWN);
        frames(*screen, c.framesIntoDemo);
        frame(*screen, {kit::KEY_Z});
        EXPECT_EQ(screen->screenState, C_Title::DEMO_INTERRUPTED);
        const int played = screen->round.playFrames;
        EXPECT_EQ(runUntil(*screen, C_Title::TITLE_SHOWING, 100), 51);
        EXPECT_EQ(screen->round.playFrames, played);  // the fields stood still while fading
        EXPECT_EQ(screen->titleTimer, 1u);
        frames(*screen, C_Title::kDemoWait);
        EXPECT_EQ(screen->screenState, C_Title::TITLE_SHOWING);
        EXPECT_EQ(sceneId, SCENE_TITLE);
    }
}

TEST_F(TitleScreen, AKnockOutEndsTheDemoAfterThreeSeconds) {
    auto screen = open();
    ASSERT_GT(runUntil(*screen, C_Title::DEMO_PLAYING, 2000), 0);
    frames(*screen, 10);
    screen->round.field2.hp = 0.0;
    ASSERT_GT(runUntil(*screen, C_Title::DEMO_OVER, 200), 0);
    EXPECT_EQ(screen->titleTimer, C_Title::kKnockoutTimer + 1);
    EXPECT_EQ(screen->round.field2.outcome, FieldOutcome::KnockedOut);
    const int played = screen->round.playFrames;
    frames(*screen, 179);
    EXPECT_EQ(screen->screenState, C_Title::DEMO_OVER);
    EXPECT_EQ(screen->phase.level, 255);
    EXPECT_EQ(screen->round.playFrames, played);
    EXPECT_EQ(runUntil(*screen, C_Title::TITLE_SHOWING, 100), 51);
    EXPECT_EQ(screen->phase.level, 0);
    EXPECT_EQ(screen->titleTimer, 1u);
}

// Three demos left to run their course: every demo starts both fields on the same rows, and the
// pictures and sounds held are the same at each demo's start and at each return to the picture.
TEST_F(TitleScreen, DemosComeAndGoWithoutLeakingPictures) {
    linkMaterial();
    auto screen = open();
    std::vector<kit::headless::LiveHandles> atDemo, atPicture;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_GT(runUntil(*screen, C_Title::DEMO_COUNTDOWN, 1000), 0);
        expectSameRows(*screen);
        atDemo.push_back(kit::headless::liveHandles());
        ASSERT_GT(runUntil(*screen, C_Title::DEMO_PLAYING, 300), 0);
        ASSERT_GT(runUntil(*screen, C_Title::TITLE_SHOWING, int(C_Title::kDemoEnd)), 0);
        atPicture.push_back(kit::headless::liveHandles());
    }
    for (int cycle = 1; cycle < 3; ++cycle) {
        EXPECT_EQ(atDemo[cycle].images, atDemo[0].images);
        EXPECT_EQ(atDemo[cycle].sounds, atDemo[0].sounds);
        EXPECT_EQ(atPicture[cycle].images, atPicture[0].images);
        EXPECT_EQ(atPicture[cycle].sounds, atPicture[0].sounds);
    }
    // Back on the picture the faces and blocks of the demo are gone.
    EXPECT_LT(atPicture[0].images, atDemo[0].images);
    EXPECT_EQ(screen->round.field1.media.blocks[1].get(), -1);
    EXPECT_EQ(screen->round.field2.media.faceNormal[0].get(), -1);
}

}  // namespace
