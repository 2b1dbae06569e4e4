// The input module: SDL keys to the kit's key codes, focus loss, scripted pads, and game
// controllers and raw joysticks through SDL's virtual joysticks (hot-plug and button bits).
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/detail.h"
#include "platform/kit.h"
#include "support/temp_workdir.h"

namespace {

// Builds an event from zeroed memory and sets just the type, the pressed or released state and the
// scancode. The key symbol, modifiers and repeat count stay 0, so the tests show that the module
// works from the scancode alone.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    return e;
}

// The key codes that are down now.
std::vector<int> keysDown() {
    // The buffer starts as 0xAA, not 0, so a byte that keyboardState failed to write would turn up
    // as a key that is down instead of passing for a released one.
    std::array<unsigned char, 256> keys;
    keys.fill(0xAA);
    // Reading counts: a press that was already released shows in one read and is gone in the next,
    // so an extra call of this helper changes what the following call returns.
    EXPECT_EQ(kit::keyboardState(keys.data()), 0);
    std::vector<int> down;
    // Codes are collected in ascending order, so expected lists must be sorted by code and not by
    // the order of the presses.
    for (int code = 0; code < 256; ++code)
        if (keys[code]) down.push_back(code);
    return down;
}

// Starts and stops the module around each test, so held keys don't carry over. The false passed to
// inputInit differs from the device tests below, which pass true and then ask SDL whether its
// joystick subsystem came up.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { kit::detail::inputInit(false); }
    void TearDown() override { kit::detail::inputShutdown(); }
};

TEST_F(InputTest, KeyEventsUseTheClassicScanCodeNumbers) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, kit::KEY_ESCAPE},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_P, 25},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_INTERNATIONAL1, 115},
        {SDL_SCANCODE_INTERNATIONAL3, 125},
        {SDL_SCANCODE_INTERNATIONAL4, 121},
        {SDL_SCANCODE_INTERNATIONAL5, 123},
    };
    // Each key is pressed, read, released and read again. The read in between is needed: without
    // it the press would still be reported by the read after the release, and the check for an
    // empty list would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, c.scancode));
        // Comparing the whole list also proves that no second code goes down with the key.
        EXPECT_EQ(keysDown(), std::vector<int>{c.code});
        kit::detail::inputHandleEvent(keyEvent(SDL_KEYUP, c.scancode));
        EXPECT_TRUE(keysDown().empty());
    }

    // Keys without a kit number, and nonsense scancodes, change nothing.
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F24));
    // This number lies five past SDL's scancode count, so a table lookup without a range check
    // would read beyond its end here.
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_Scancode(SDL_NUM_SCANCODES + 5)));
    EXPECT_TRUE(keysDown().empty());
    // A null buffer is answered with -1, where a successful read returns 0.
    EXPECT_EQ(kit::keyboardState(nullptr), -1);
}

TEST_F(InputTest, HeldKeysAndFocusLoss) {
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z));
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    // Key state is a flag and not a counter, so a repeated down event must leave one entry for the
    // key.
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));  // key repeat
    // Z is listed first because its code 44 is lower than 203 for the left arrow, not because it
    // was pressed first.
    EXPECT_EQ(keysDown(), (std::vector<int>{kit::KEY_Z, kit::KEY_LEFT}));

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // Gaining focus arrives with the same event type as losing it and differs in the window
    // sub-event alone, so this checks that the module looks at the sub-event before it drops the
    // keys.
    other.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    kit::detail::inputHandleEvent(other);
    EXPECT_EQ(keysDown().size(), 2u);

    SDL_Event lost = other;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    kit::detail::inputHandleEvent(lost);
    // Both keys go up although no key-up event was sent for them, so a key released while another
    // window has the focus can't stay stuck.
    EXPECT_TRUE(keysDown().empty());

    kit::detail::inputSetKey(kit::KEY_X, true);
    // 300 is past the 256 codes and must be ignored, not wrapped: 300 - 256 is 44, so a wrapped
    // write would show up as Z beside X.
    kit::detail::inputSetKey(300, true);
    EXPECT_EQ(keysDown(), std::vector<int>{kit::KEY_X});
}

TEST_F(InputTest, APressReleasedWithinOneFrameIsStillSeenOnce) {
    // A quick tap (or a synthetic one) brings its down and up events in the same pump.
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    // The release arrives before anyone has read the keyboard. The press is held for the next
    // read, which reports it once, and the read after that finds nothing.
    kit::detail::inputHandleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(keysDown(), std::vector<int>{kit::KEY_ESCAPE});
    EXPECT_TRUE(keysDown().empty());
}

TEST_F(InputTest, KeysAreNamedAsTheirCapsRead) {
    // The last four rows cover the empty answers: 0 and 84 lie inside the 0 to 255 range but have
    // no name, while -1 and 256 are just outside it. Callers get an empty string either way.
    const std::pair<int, std::string> cases[] = {
        {kit::KEY_Z, "Z"},
        {kit::KEY_SPACE, "Space"},
        {kit::KEY_UP, "↑"},
        {kit::KEY_LEFT, "←"},
        {kit::KEY_RETURN, "Enter"},
        {kit::KEY_1, "1"},
        {157, "Right Ctrl"},
        {0, ""},
        {84, ""} /* no key has it */,
        {-1, ""},
        {256, ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(kit::keyName(code), name) << code;
}

TEST_F(InputTest, ScriptedPadsAreNamedWhileConnected) {
    // A name may be set before its pad exists. It is stored but hidden until the count reaches the
    // pad, as the two checks of pad 2 show.
    kit::detail::inputSetPadName(2, "Pad Two");
    EXPECT_STREQ(kit::joypadName(2), "") << "not connected";
    kit::detail::inputSetPadCount(2);
    EXPECT_STREQ(kit::joypadName(2), "Pad Two");
    EXPECT_STREQ(kit::joypadName(1), "");
    // 17 is one past the highest pad number, 16, and gives an empty string, not a null pointer.
    EXPECT_STREQ(kit::joypadName(17), "");
    // A long name is cut at a whole character.
    std::string long_name(61, 'x');
    // Each of these characters takes three bytes in UTF-8, so the name is 70 bytes long. The cut
    // falls inside the first of them, and that character is dropped whole, since a part of it
    // would be invalid UTF-8.
    long_name += "ゲーム";
    kit::detail::inputSetPadName(1, long_name.c_str());
    EXPECT_EQ(std::string(kit::joypadName(1)), std::string(61, 'x') + "");
}

TEST_F(InputTest, ScriptedPadsRespectTheCount) {
    EXPECT_EQ(kit::joypadCount(), 0);
    // The state of an unconnected pad is kept and reads as 0. Once the count is raised to 2 below,
    // the same 128 appears without being set again.
    kit::detail::inputSetPad(1, 128);
    EXPECT_EQ(kit::joypadState(1), 0);  // not connected yet

    kit::detail::inputSetPadCount(2);
    kit::detail::inputSetPad(2, 16 | 8);
    // Pad 3 is beyond the count of 2, so its 64 stays hidden here and becomes visible when the
    // count goes up to 16.
    kit::detail::inputSetPad(3, 64);
    EXPECT_EQ(kit::joypadCount(), 2);
    EXPECT_EQ(kit::joypadState(1), 128);
    EXPECT_EQ(kit::joypadState(2), 16 | 8);
    EXPECT_EQ(kit::joypadState(3), 0);
    // Pads are numbered from 1, so 0 and 17 are the nearest numbers outside the range and read as
    // a pad with nothing pressed.
    EXPECT_EQ(kit::joypadState(0), 0);
    EXPECT_EQ(kit::joypadState(17), 0);

    // The count is held to the range 0 to 16: 99 becomes 16 and -1 becomes 0.
    kit::detail::inputSetPadCount(99);
    EXPECT_EQ(kit::joypadCount(), 16);
    EXPECT_EQ(kit::joypadState(3), 64);
    kit::detail::inputSetPadCount(-1);
    EXPECT_EQ(kit::joypadCount(), 0);

    // The headless runner sets its pads before the kit starts; start-up keeps them.
    kit::detail::inputShutdown();
    kit::detail::inputSetPadCount(1);
    kit::detail::inputSetPad(1, 8192);
    // The pad was set between shutdown and this call. If start-up cleared the scripted pads, the
    // count would be 0 here.
    kit::detail::inputInit(false);
    EXPECT_EQ(kit::joypadCount(), 1);
    EXPECT_EQ(kit::joypadState(1), 8192);
}

// Feeds every queued SDL event to the module, as the backend's event pump does.
void pumpEvents() {
    // Values given to a virtual joystick take effect at the next joystick update, which is also
    // what queues their events. Without this call the loop below could find nothing to pass on.
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) kit::detail::inputHandleEvent(e);
}

// Returns SDL's device index, or a negative number on failure. An index is a position in SDL's
// current device list, so it is good only until a device is added or removed.
int attachVirtual(SDL_JoystickType type, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(type);
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.nhats = Uint16(hats);
    desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "test controller" : "test stick";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// Goes from device index to instance id to the open joystick. SDL finds only joysticks that are
// already open, so pumpEvents must have let the module open the device first, otherwise this is
// null. The module keeps ownership, so callers must not close the result.
SDL_Joystick* virtualJoystick(int index) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
}

TEST(InputDevicesTest, ControllersAndJoysticksHotPlugInConnectionOrder) {
    kit::detail::inputInit(true);
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        // This test has no fixture, so each early exit has to shut the module down itself.
        kit::detail::inputShutdown();
        GTEST_SKIP() << "no joystick support here: " << SDL_GetError();
    }
    // Devices plugged in before start-up must be counted as well. If there are real ones the test
    // stops, because the checks below rely on the virtual devices being pads 1 and 2.
    const int present = SDL_NumJoysticks();
    pumpEvents();
    ASSERT_EQ(kit::joypadCount(), present);
    if (present != 0) {
        kit::detail::inputShutdown();
        GTEST_SKIP() << "real joysticks are connected";
    }

    const int controllerIndex = attachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(controllerIndex, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(controllerIndex));
    // Thirty buttons are two more than the 28 that fit into the bits, which lets the test press
    // one that has no bit.
    const int stickIndex = attachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 30, 1);
    ASSERT_GE(stickIndex, 0) << SDL_GetError();
    pumpEvents();  // both "added" events of the controller open it once
    // A count of 3 here would mean that the controller was opened once for its joystick event and
    // again for its controller event.
    ASSERT_EQ(kit::joypadCount(), 2);
    SDL_Joystick* controller = virtualJoystick(controllerIndex);
    SDL_Joystick* stick = virtualJoystick(stickIndex);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(stick, nullptr);

    // Controller buttons by position, triggers, stick with its dead zone, D-pad. The virtual
    // controller's trigger axes span the whole joystick range: -32768 is released.
    struct Press {
        int button;  // SDL_GameControllerButton, or -1 for an axis
        int axis, value;
        int bits;
    } presses[] = {
        {SDL_CONTROLLER_BUTTON_A, 0, 0, 128},
        {SDL_CONTROLLER_BUTTON_B, 0, 0, 16},
        {SDL_CONTROLLER_BUTTON_X, 0, 0, 32},
        {SDL_CONTROLLER_BUTTON_Y, 0, 0, 64},
        {SDL_CONTROLLER_BUTTON_START, 0, 0, 8192},
        {SDL_CONTROLLER_BUTTON_BACK, 0, 0, 4096},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, 256},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, 512},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0, 0, 16384},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 8},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 2},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, 4},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1024},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000, 2048},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -20000, 0},  // a quarter pulled
        {-1, SDL_CONTROLLER_AXIS_LEFTX, -32768, 2},
        {-1, SDL_CONTROLLER_AXIS_LEFTX, 20000, 4},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, -20000, 8},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, 32767, 1},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, 8000, 0},  // inside the dead zone
        {-1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    };
    // Each row is applied, checked, undone and checked again. The return to 0 proves that no bit
    // lingers and gives the next row a neutral pad to start from.
    for (const Press& p : presses) {
        // Buttons are traced by their own number and axes as 100 plus theirs, so the two can't be
        // confused in a failure message.
        SCOPED_TRACE(p.button >= 0 ? p.button : 100 + p.axis);
        if (p.button >= 0)
            SDL_JoystickSetVirtualButton(controller, p.button, 1);
        else
            SDL_JoystickSetVirtualAxis(controller, p.axis, Sint16(p.value));
        pumpEvents();
        EXPECT_EQ(kit::joypadState(1), p.bits);
        // The resting value depends on the axis. Sticks rest at 0, but the two trigger axes, the
        // last in SDL's numbering, rest at -32768; setting them to 0 would leave them half pulled.
        if (p.button >= 0)
            SDL_JoystickSetVirtualButton(controller, p.button, 0);
        else
            SDL_JoystickSetVirtualAxis(controller, p.axis,
                                       p.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
        pumpEvents();
        EXPECT_EQ(kit::joypadState(1), 0);
    }

    // Raw joystick: button n is bit 16 << n up to 28 buttons, then the hat and the first axes.
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    // Button 27 lands on 16 << 27, which is bit 31, the sign bit of an int. The state is then
    // negative, which is why the check below compares unsigned values.
    SDL_JoystickSetVirtualButton(stick, 27, 1);
    // Button 29 would need bit 33 and must add nothing. It stays held for the rest of the test, so
    // the later exact checks of the stick confirm this too.
    SDL_JoystickSetVirtualButton(stick, 29, 1);
    pumpEvents();
    EXPECT_EQ(unsigned(kit::joypadState(2)), 16u | (16u << 27));
    SDL_JoystickSetVirtualButton(stick, 0, 0);
    SDL_JoystickSetVirtualButton(stick, 27, 0);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTUP);
    pumpEvents();
    EXPECT_EQ(kit::joypadState(2), 2 | 8);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
    // Axis 1 is the vertical one and positive means down, hence bit 1.
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    pumpEvents();
    EXPECT_EQ(kit::joypadState(2), 1);
    SDL_JoystickSetVirtualAxis(stick, 1, 0);

    // Unplugging the first pad moves the stick up to pad 1.
    SDL_JoystickSetVirtualButton(stick, 1, 1);
    // Detaching renumbers SDL's device indexes, so controllerIndex and stickIndex are no longer
    // used after this. The stick's own pointer stays good because the module still has it open,
    // and its held button 1, bit 32, identifies it as the new pad 1.
    ASSERT_EQ(SDL_JoystickDetachVirtual(controllerIndex), 0);
    pumpEvents();
    EXPECT_EQ(kit::joypadCount(), 1);
    EXPECT_EQ(kit::joypadState(1), 32);
    EXPECT_EQ(kit::joypadState(2), 0);

    // Plugging a controller in again puts it after the stick.
    const int again = attachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                    SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(again, 0);
    pumpEvents();
    EXPECT_EQ(kit::joypadCount(), 2);
    // The joystick is looked up again from its new index, since the earlier controller pointer
    // belonged to the detached device.
    SDL_JoystickSetVirtualButton(virtualJoystick(again), SDL_CONTROLLER_BUTTON_START, 1);
    pumpEvents();
    EXPECT_EQ(kit::joypadState(2), 8192);

    kit::detail::inputShutdown();
    EXPECT_EQ(kit::joypadCount(), 0);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_JOYSTICK));
}

// A raw joystick SDL has no mapping for becomes a controller through the player's
// gamecontrollerdb.txt, and a mapping in SDL_GAMECONTROLLERCONFIG wins over the file's.
TEST(InputDevicesTest, PadsAreNamedAndThePlayersMappingsMakeAStickAController) {
    // A stick with a maker's and a product's number, as a real one has: mappings name it by them.
    const auto attachStick = [] {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x5678;
        desc.name = "test stick";
        return SDL_JoystickAttachVirtualEx(&desc);
    };
    // The mapping file is written here only after the first round, so that round starts without
    // one.
    TempWorkdir dir;
    kit::detail::inputInit(true);
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_NumJoysticks() != 0) {
        kit::detail::inputShutdown();
        GTEST_SKIP() << "no joystick support here, or real joysticks are connected";
    }
    int index = attachStick();
    ASSERT_GE(index, 0) << SDL_GetError();
    pumpEvents();
    // Without a mapping SDL treats the device as a plain joystick, and the pad takes the name of
    // the device itself.
    ASSERT_FALSE(SDL_IsGameController(index));
    EXPECT_STREQ(kit::joypadName(1), "test stick");
    char guid[64];
    // The first field of a mapping is this GUID, so it has to be read while the stick is attached,
    // before the shutdown below.
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    kit::detail::inputShutdown();

    // The start button is raw button 2; A (south) raw button 0.
    const auto mapping = [&guid](const char* name) {
        return std::string(guid) + "," + name + ",a:b0,b:b1,start:b2,leftx:a0,lefty:a1,";
    };
    // The two lines in front of the mapping are a comment and plain nonsense. Neither may keep the
    // line after them from being loaded.
    dir.write("gamecontrollerdb.txt",
              "# a comment\nnot a mapping at all\n" + mapping("From The File") + "platform:Linux,\n");
    struct Case {
        const char* environment;
        const char* name;
    } cases[] = {{nullptr, "From The File"}, {"From The Environment", "From The Environment"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable has to be set before inputInit, since SDL reads it as its controller
        // support starts. The file stays in place for the second case, so two mappings compete for
        // one GUID and the pad's name tells which won.
        if (c.environment) setenv("SDL_GAMECONTROLLERCONFIG", mapping(c.environment).c_str(), 1);
        kit::detail::inputInit(true);
        index = attachStick();
        ASSERT_GE(index, 0) << SDL_GetError();
        pumpEvents();
        EXPECT_TRUE(SDL_IsGameController(index));
        EXPECT_STREQ(kit::joypadName(1), c.name);
        // Raw button 2 separates the two readings: as a mapped start button it gives 8192, while a
        // raw joystick would report 16 << 2, which is 64.
        SDL_JoystickSetVirtualButton(virtualJoystick(index), 2, 1);
        pumpEvents();
        EXPECT_EQ(kit::joypadState(1), 8192) << "start by position, as a controller";
        kit::detail::inputShutdown();
    }
    // The environment belongs to the whole process, so a leftover mapping would reach tests that
    // run later.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
}

}  // namespace
