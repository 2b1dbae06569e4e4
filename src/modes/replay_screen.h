// The replay screen: a kept round played again with the field drawing and music of play. A or
// Start pauses, C steps one frame, Up and Down change the speed (×1, ×2, ×4), Left and Right seek
// ten seconds, Q and W step to the previous or next mark of the timeline bar, B goes back to the
// screen it came from. A file it cannot play is refused with a short message. The strip of
// controls at the bottom hides while nobody presses anything.
#pragma once

#include "data/replay_file.h"
#include "match/replay_runner.h"
#include "ui/fade.h"
#include "ui/held_directions.h"
#include "ui/scene.h"
#include "ui/screen_fonts.h"

class C_Replay : public C_Scene {
public:
    static constexpr int kSeekFrames = 600;    // ten seconds
    static constexpr int kTimelineMarks = 20;  // the bar is cut in twentieths
    static constexpr int kMaxSpeed = 4;
    static constexpr int kControlsShownFrames = 180;  // the strip hides after three idle seconds

    C_Replay();
    void load() override;
    bool update() override;
    void draw() const override;

    // The frame shown, between 0 and the replay's last.
    int frame() const { return runner.frame(); }
    void seekTo(int target);
    // The frame of mark 0..kTimelineMarks of the timeline bar.
    int markFrame(int mark) const;

    Replay replay;
    ReplayRunner runner;
    ReplayStatus status = ReplayStatus::Missing;
    bool paused = false;
    int speed = 1;
    int markBackHeld = 0, markOnHeld = 0;
    int framesSincePress = 0;
    // Watching runs from the first frame of the fade in; B fades out to the screen it came from.
    ui::ScreenPhase phase;
    ui::HeldDirections held;

    // The control strip shows from any press until three seconds pass without one; hidden, it
    // leaves the bottom rows of the fields in view.
    bool controlsShown() const { return framesSincePress < kControlsShownFrames; }

private:
    void updateWatching();
    void presentRound();
    PlayState fieldState() const;
    void drawControls(int font) const;
    SceneId returnScene() const;

    ui::ScreenFonts fonts;
};
