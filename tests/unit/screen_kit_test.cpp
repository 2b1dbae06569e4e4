// The shared screen pieces: auto-repeat and cursor movement, fading.
#include <gtest/gtest.h>

#include <vector>

#include "app/game_system.h"
#include "ui/auto_repeat.h"
#include "ui/cursor_list.h"
#include "ui/fade.h"

namespace {

// Frames on which a direction held from frame 1 acts, up to `last`.
std::vector<int> actingFrames(int threshold, int last) {
    std::vector<int> frames;
    // Counting starts at 1 because a count of 0 stands for a released direction.
    for (int held = 1; held <= last; ++held)
        if (ui::repeatFires(held, threshold)) frames.push_back(held);
    return frames;
}

TEST(AutoRepeat, FirstFrameThenEveryThirdAboveTheThreshold) {
    // The first repeat comes on frame 12, 30 or 21 depending on the threshold, then every third
    // frame. The bound of 20 also shows that frames 19 and 20 stay quiet.
    EXPECT_EQ(actingFrames(ui::kQuickRepeat, 20), (std::vector<int>{1, 12, 15, 18}));
    EXPECT_EQ(actingFrames(ui::kSlowRepeat, 36), (std::vector<int>{1, 30, 33, 36}));
    EXPECT_EQ(actingFrames(ui::kDebugRepeat, 27), (std::vector<int>{1, 21, 24, 27}));
    // The counter is changed in place: the second call can return 2 only because the first left 1
    // behind.
    int counter = 0;
    EXPECT_EQ(ui::countHeld(counter, true), 1);
    EXPECT_EQ(ui::countHeld(counter, true), 2);
    EXPECT_EQ(ui::countHeld(counter, false), 0);
}

// Holding a direction on a list of four from a start item, frame by frame.
TEST(CursorList, MovesWrapsOnlyOnAFreshPressAndStopsWhenHeld) {
    struct Case {
        const char* what;
        ui::Ends ends;
        int start;
        bool down;
        int heldFrames;
        // Its length depends on heldFrames: kQuickRepeat acts on frames 1, 12, 15 and 18, so 18
        // frames need four entries, 15 need three and 12 need two. A move blocked at an end still
        // gets an entry, with the cursor unchanged.
        std::vector<int> cursorAfterEachMove;  // the cursor on every acting frame
    };
    // In the first case frames 1, 12 and 15 lead to 1, 2 and 3, and frame 18 stays at 3 because a
    // held direction does not wrap. The Cycle case does pass from 3 to 0 on frame 12.
    const Case cases[] = {
        {"down from 0 held", ui::Ends::Wrap, 0, true, 18, {1, 2, 3, 3}},
        {"down from 3: a fresh press wraps", ui::Ends::Wrap, 3, true, 15, {0, 1, 2}},
        {"up from 0: a fresh press wraps", ui::Ends::Wrap, 0, false, 12, {3, 2}},
        {"up from 1 held: stops at 0", ui::Ends::Wrap, 1, false, 18, {0, 0, 0, 0}},
        {"down from 3 without wrap", ui::Ends::Stop, 3, true, 12, {3, 3}},
        {"up from 2 without wrap", ui::Ends::Stop, 2, false, 15, {1, 0, 0}},
        {"down from 2 cycling: wraps when held too", ui::Ends::Cycle, 2, true, 18, {3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::CursorList list(4, c.ends, ui::kQuickRepeat);
        list.cursor = c.start;
        std::vector<int> seen;
        for (int held = 1; held <= c.heldFrames; ++held) {
            const int before = list.cursor;
            const bool moved = c.down ? list.down(held) : list.up(held);
            // The result reports a real change of the cursor, so an acting frame blocked at an end
            // must return false.
            EXPECT_EQ(moved, list.cursor != before);
            if (ui::repeatFires(held, ui::kQuickRepeat))
                seen.push_back(list.cursor);
            else
                EXPECT_EQ(list.cursor, before);
        }
        EXPECT_EQ(seen, c.cursorAfterEachMove);
    }
    ui::CursorList list(4, ui::Ends::Wrap, ui::kQuickRepeat);
    EXPECT_FALSE(list.down(0)) << "a released direction does nothing";
}

TEST(CursorGrid, WrapsInsideRowsAndColumns) {
    // One grid carries its cursor through all the steps below, so their order matters: 0, 3, 11,
    // 8, 8, 0.
    ui::CursorGrid grid(4, 3, ui::Ends::Wrap, ui::kQuickRepeat);  // cells 0..11, row by row
    EXPECT_TRUE(grid.left(1));
    EXPECT_EQ(grid.cursor, 3) << "left of the first column wraps within the row";
    EXPECT_TRUE(grid.up(1));
    EXPECT_EQ(grid.cursor, 11) << "above the first row wraps within the column";
    EXPECT_TRUE(grid.right(1));
    EXPECT_EQ(grid.cursor, 8);
    // Frame 12 is a repeat frame, so it is the wrap rule that refuses this move and not the repeat
    // timing.
    EXPECT_FALSE(grid.down(12)) << "a held direction does not wrap";
    EXPECT_EQ(grid.cursor, 8);
    EXPECT_TRUE(grid.down(1));
    EXPECT_EQ(grid.cursor, 0);
    EXPECT_EQ(grid.column(), 0);
    EXPECT_EQ(grid.row(), 0);
}

TEST(Fade, StepsByFiveAndSaysWhenDone) {
    int level = 0;
    int frames = 0;
    while (!ui::fadeIn(level)) ++frames;
    // The loop counts only the calls that returned false; the one added is the call that reached
    // 255, and 255 / 5 = 51.
    EXPECT_EQ(frames + 1, 51);
    EXPECT_EQ(level, 255);
    EXPECT_TRUE(ui::fadeIn(level)) << "stays at full brightness";

    // 7 is no multiple of five, so the second step would go from 2 to -3 without the clamp.
    level = 7;
    EXPECT_FALSE(ui::fadeOut(level));
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(ui::fadeOut(level));
    EXPECT_EQ(level, 0) << "never below black";

    FadeState fade{10};
    ui::publishFade(fade, 120);
    EXPECT_EQ(fade.brightness, 120);
}

// Frames from start() to a done step() of a screen that leaves on its first active frame, with
// the frame it turned active and the levels it showed.
struct PhaseRun {
    // Zero means the event never came, since frames count from 1.
    int activeAt = 0, doneAt = 0;
    std::vector<int> levels;
};
// The phase is taken by value and the run advances a copy, while the cell is the caller's own.
PhaseRun runPhase(ui::ScreenPhase phase, SceneId& cell) {
    FadeState fade;
    phase.start(fade);
    PhaseRun run;
    // The bound keeps a phase that never finishes from hanging the test; doneAt then stays 0.
    for (int frame = 1; frame < 1000; ++frame) {
        // Asked before step(), so a level that fills on frame 51 is seen as active on frame 52,
        // and that frame's step already darkens. A phase still active after leave() would
        // overwrite activeAt with a later frame.
        if (phase.active()) {
            run.activeAt = frame;
            phase.leave(cell, SCENE_MENU);
        }
        const bool done = phase.step();
        run.levels.push_back(phase.level);
        if (done) {
            run.doneAt = frame;
            break;
        }
    }
    return run;
}

TEST(ScreenPhase, FadesInTurnsActiveAndLeavesWithEachScreensTiming) {
    struct Case {
        ui::ScreenPhase::Timing timing;
        int activeAt, doneAt;
    };
    // In the last case 255 / 15 = 17 steps make frame 18 the first active one, and 255 / 51 = 5
    // steps out cover frames 18 to 22.
    const Case cases[] = {
        {{}, 52, 102},                    // 51 steps in, 51 out, done the frame it is black
        {{.blackFrame = true}, 52, 103},  // one black frame more
        {{.in = 15, .out = 51}, 18, 22},  // other step sizes
    };
    for (const Case& c : cases) {
        // Starts on a different scene from the one passed to leave(), so the check below proves
        // the write.
        SceneId cell = SCENE_RESULT;
        const PhaseRun run = runPhase(ui::ScreenPhase(c.timing), cell);
        EXPECT_EQ(run.activeAt, c.activeAt);
        EXPECT_EQ(run.doneAt, c.doneAt);
        EXPECT_EQ(cell, SCENE_MENU) << "leave() names the next screen";
        EXPECT_EQ(run.levels.back(), 0);
    }
}

TEST(ScreenPhase, ALevelLoweredFromOutsideFadesInAgainAndLeavingStopsTheFadeIn) {
    FadeState fade{10};
    ui::ScreenPhase phase;
    phase.start(fade);
    EXPECT_EQ(fade.brightness, 0);
    // More than the 51 steps needed, so the level rests at 255.
    for (int i = 0; i < 60; ++i) phase.step();
    ASSERT_TRUE(phase.active());
    phase.level -= 20;  // a screen's own dip (the title's demonstration)
    EXPECT_FALSE(phase.step());
    EXPECT_EQ(phase.level, 240);
    EXPECT_FALSE(phase.active());
    // Without this call the next step would go on brightening, from 240 to 245.
    phase.fadeOut();
    EXPECT_FALSE(phase.step());
    EXPECT_EQ(phase.level, 235);
    phase.fadeIn();  // a page coming back
    phase.step();
    EXPECT_EQ(phase.level, 240);
}

}  // namespace
