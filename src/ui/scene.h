// The screen framework: every screen is a C_Scene owned by the GameSystem, which calls its load
// once and then update and draw every frame until the screen asks to be replaced.
#pragma once

#include <memory>

#include "platform/kit.h"

struct InputState;
namespace net {
class OnlineGame;
}

// Brightness protocol between the screens and the loop.
struct FadeState {
    int brightness = 0;  // 0..255 multiplier for everything drawn
};

// Screens by number. The cell may hold any int: values outside 1..14 open the debug scene select.
enum SceneId : int {
    SCENE_DEBUG = 0,
    SCENE_LOGO = 1,
    SCENE_TITLE = 2,
    SCENE_MENU = 3,
    SCENE_CHARA_SELECT = 4,
    SCENE_STORY = 5,
    SCENE_ONE_PLAYER = 6,
    SCENE_TWO_PLAYER = 7,
    SCENE_RESULT = 8,
    SCENE_GAME_OVER = 9,
    SCENE_TUTORIAL = 10,
    SCENE_ENDING = 11,
    SCENE_EXIT = 12,
    SCENE_REPLAY = 13,
    SCENE_ONLINE_PLAY = 14,  // versus against another machine
};
inline constexpr int kLastSceneId = SCENE_ONLINE_PLAY;

// Base of every screen: the pointers it talks through. What screens share beyond them are
// pieces a screen owns where it needs them: ui::ScreenPhase for the way in and out,
// ui::HeldDirections for auto-repeat, ui::ScreenFonts.
class C_Scene {
public:
    virtual ~C_Scene() = default;
    // Loads the screen's resources and sets its start state; runs once before the first update.
    virtual void load() = 0;
    // One frame of logic; true asks the loop to build the screen now named by *sceneId.
    virtual bool update() = 0;
    virtual void draw() const = 0;
    // True while the screen reads the exit key itself (it takes typed text, or waits for a key to
    // bind): the loop leaves that press to the screen instead of ending the program. Asked before
    // the frame's update.
    virtual bool takesExitKey() const { return false; }

    SceneId* sceneId = nullptr;
    InputState* input = nullptr;
    FadeState* fade = nullptr;
    // The online game, which lives across screens while a session lasts.
    net::OnlineGame* online = nullptr;

protected:
    // Writes a brightness into the loop's fade state.
    void publishFade(int brightness) const;
    // Player 1's A (row 4) or Start (row 13) newly pressed on joypad 1 or the keyboard.
    bool pressedA() const;
    bool pressedStart() const;
};
