// Keyboard and joypads: SDL key events become the kit's scan-code numbered key bytes, and game
// controllers or raw joysticks (hot-plugged, in connection order) become button bits. The
// headless backend scripts the same state. Reading the state never allocates.

#include <SDL.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/detail.h"
#include "platform/kit.h"

namespace kit::detail {
namespace {

constexpr int kMaxPads = 16;
constexpr unsigned char kKeyDown = 0x80;

// Text typed within one frame beyond this is dropped.
constexpr int kTypedBytes = 64;

// Joypad direction bits and the bit of button n (1-based).
constexpr int kDown = 1, kLeft = 2, kRight = 4, kUp = 8;
constexpr int buttonBit(int n) { return 16 << (n - 1); }

// A stick counts as pushed past a third of full deflection, a trigger past half.
constexpr int kStickDeadZone = 32767 / 3;
constexpr int kTriggerThreshold = 32767 / 2;
// Raw joystick buttons past this many would run out of bits.
constexpr int kMaxRawButtons = 28;

struct KeyPair {
    SDL_Scancode scancode;
    unsigned char code;
};

// Physical key positions (layout-independent) to the classic PC scan-code numbering, extended
// keys at code + 128; grouped by keyboard row.
// clang-format off
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_PLUS, 78}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    // Japanese keyboards: Ro, Katakana/Hiragana (and the Kana keys), Yen, Henkan, Muhenkan.
    // Eisu (Lang2) switches back to plain letters, which Muhenkan does on PC keyboards.
    {SDL_SCANCODE_INTERNATIONAL1, 115}, {SDL_SCANCODE_INTERNATIONAL2, 112},
    {SDL_SCANCODE_LANG1, 112}, {SDL_SCANCODE_LANG3, 112}, {SDL_SCANCODE_LANG4, 112},
    {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_INTERNATIONAL4, 121},
    {SDL_SCANCODE_INTERNATIONAL5, 123}, {SDL_SCANCODE_LANG2, 123},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};
// clang-format on

// Kit key code by SDL scancode; 0 = a key the kit does not number.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> kKeyCodes = [] {
    std::array<unsigned char, SDL_NUM_SCANCODES> table{};
    for (const KeyPair& pair : kKeyPairs) table[pair.scancode] = pair.code;
    return table;
}();

static_assert(kKeyCodes[SDL_SCANCODE_Z] == kit::KEY_Z && kKeyCodes[SDL_SCANCODE_UP] == kit::KEY_UP);

// The scancode each kit key code names (the first of the table where several share a code).
constexpr std::array<SDL_Scancode, 256> kScancodeOfCode = [] {
    std::array<SDL_Scancode, 256> table{};
    for (const KeyPair& pair : kKeyPairs)
        if (table[pair.code] == SDL_SCANCODE_UNKNOWN) table[pair.code] = pair.scancode;
    return table;
}();

// Key caps labelled otherwise than SDL names them: arrows as arrows, Return as on the key.
struct KeyCap {
    SDL_Scancode scancode;
    const char* name;
};
constexpr KeyCap kKeyCaps[] = {{SDL_SCANCODE_UP, "↑"},
                               {SDL_SCANCODE_RIGHT, "→"},
                               {SDL_SCANCODE_DOWN, "↓"},
                               {SDL_SCANCODE_LEFT, "←"},
                               {SDL_SCANCODE_RETURN, "Enter"}};

// Controller mappings the player may add without a new build, in the community's text format.
constexpr char kMappingFile[] = "gamecontrollerdb.txt";
constexpr std::size_t kMappingFileLimit = 4 << 20;
constexpr std::size_t kPadNameBytes = 64;

// Bits of each game controller button, by position: with the game's default key table the south
// face button confirms (button 4) and the east one backs out (button 1).
constexpr std::array<int, SDL_CONTROLLER_BUTTON_MAX> kControllerBits = [] {
    std::array<int, SDL_CONTROLLER_BUTTON_MAX> bits{};
    bits[SDL_CONTROLLER_BUTTON_B] = buttonBit(1);  // east
    bits[SDL_CONTROLLER_BUTTON_X] = buttonBit(2);  // west
    bits[SDL_CONTROLLER_BUTTON_Y] = buttonBit(3);  // north
    bits[SDL_CONTROLLER_BUTTON_A] = buttonBit(4);  // south
    bits[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] = buttonBit(5);
    bits[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] = buttonBit(6);
    // Buttons 7 and 8 are the triggers, read from their axes.
    bits[SDL_CONTROLLER_BUTTON_BACK] = buttonBit(9);
    bits[SDL_CONTROLLER_BUTTON_START] = buttonBit(10);
    bits[SDL_CONTROLLER_BUTTON_LEFTSTICK] = buttonBit(11);
    bits[SDL_CONTROLLER_BUTTON_RIGHTSTICK] = buttonBit(12);
    bits[SDL_CONTROLLER_BUTTON_GUIDE] = buttonBit(13);
    bits[SDL_CONTROLLER_BUTTON_MISC1] = buttonBit(14);
    bits[SDL_CONTROLLER_BUTTON_PADDLE1] = buttonBit(15);
    bits[SDL_CONTROLLER_BUTTON_PADDLE2] = buttonBit(16);
    bits[SDL_CONTROLLER_BUTTON_PADDLE3] = buttonBit(17);
    bits[SDL_CONTROLLER_BUTTON_PADDLE4] = buttonBit(18);
    bits[SDL_CONTROLLER_BUTTON_TOUCHPAD] = buttonBit(19);
    bits[SDL_CONTROLLER_BUTTON_DPAD_UP] = kUp;
    bits[SDL_CONTROLLER_BUTTON_DPAD_DOWN] = kDown;
    bits[SDL_CONTROLLER_BUTTON_DPAD_LEFT] = kLeft;
    bits[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] = kRight;
    return bits;
}();
constexpr int kLeftTriggerBit = buttonBit(7);
constexpr int kRightTriggerBit = buttonBit(8);

// One connected device: a game controller (with `controller` set) or a raw joystick.
struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    char name[kPadNameBytes] = {};
};

// Everything the module knows; fixed size, so reading it never allocates.
struct InputState {
    unsigned char keys[256] = {};
    // Keys that went down since the last read: a press released within one frame still shows.
    unsigned char pressedSinceRead[256] = {};
    Pad pads[kMaxPads];
    int deviceCount = 0;
    int scripted[kMaxPads] = {};
    char scriptedNames[kMaxPads][kPadNameBytes] = {};
    int scriptedCount = 0;
    bool useSdl = false;
    bool subsystemStarted = false;
    // Text typed since the last read, while text input is on.
    bool textInput = false;
    char typed[kTypedBytes] = {};
    int typedLength = 0;
};
InputState g_input;

int stickBits(int x, int y) {
    int bits = 0;
    if (x < -kStickDeadZone) bits |= kLeft;
    if (x > kStickDeadZone) bits |= kRight;
    if (y < -kStickDeadZone) bits |= kUp;
    if (y > kStickDeadZone) bits |= kDown;
    return bits;
}

int controllerBits(SDL_GameController* c) {
    int bits = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) bits |= kControllerBits[b];
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold)
        bits |= kLeftTriggerBit;
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold)
        bits |= kRightTriggerBit;
    return bits | stickBits(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
}

int joystickBits(SDL_Joystick* j) {
    unsigned bits = 0;
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < kMaxRawButtons; ++b)
        if (SDL_JoystickGetButton(j, b)) bits |= 16u << b;
    for (int h = 0, hats = SDL_JoystickNumHats(j); h < hats; ++h) {
        Uint8 hat = SDL_JoystickGetHat(j, h);
        if (hat & SDL_HAT_UP) bits |= kUp;
        if (hat & SDL_HAT_DOWN) bits |= kDown;
        if (hat & SDL_HAT_LEFT) bits |= kLeft;
        if (hat & SDL_HAT_RIGHT) bits |= kRight;
    }
    if (SDL_JoystickNumAxes(j) >= 2)
        bits |= unsigned(stickBits(SDL_JoystickGetAxis(j, 0), SDL_JoystickGetAxis(j, 1)));
    return static_cast<int>(bits);
}

// Copies a device name, cut short at a whole UTF-8 character when it is too long.
void copyName(char (&to)[kPadNameBytes], const char* from) {
    std::size_t n = from ? std::strlen(from) : 0;
    if (n >= kPadNameBytes) {
        n = kPadNameBytes - 1;
        while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(to, from, n);
    to[n] = '\0';
}

// The mappings of the player's gamecontrollerdb.txt (the community's file: lines for this
// platform only, as SDL reads it), then those of SDL_GAMECONTROLLERCONFIG once more, one a line as
// SDL read them at start, so that a mapping set in the environment wins over the file's.
void loadControllerMappings() {
    std::vector<unsigned char> text;
    if (kit::fileExists(kMappingFile) && kit::readFile(kMappingFile, text, kMappingFileLimit) &&
        !text.empty())
        if (SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size())))
            SDL_GameControllerAddMappingsFromRW(rw, 1);
    const char* env = SDL_getenv("SDL_GAMECONTROLLERCONFIG");
    for (const char* line = env; line && *line;) {
        const char* end = std::strchr(line, '\n');
        const std::string one(line, end ? std::size_t(end - line) : std::strlen(line));
        if (!one.empty()) SDL_GameControllerAddMapping(one.c_str());
        line = end ? end + 1 : nullptr;
    }
}

// Opens the device at SDL device index `index` unless it is open already or all slots are taken.
void openDevice(int index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0 || g_input.deviceCount >= kMaxPads) return;
    for (int i = 0; i < g_input.deviceCount; ++i)
        if (g_input.pads[i].id == id) return;
    Pad pad;
    pad.id = id;
    if (SDL_IsGameController(index)) {
        pad.controller = SDL_GameControllerOpen(index);
        if (!pad.controller) return;
        pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
    } else {
        pad.joystick = SDL_JoystickOpen(index);
        if (!pad.joystick) return;
    }
    copyName(pad.name,
             pad.controller ? SDL_GameControllerName(pad.controller) : SDL_JoystickName(pad.joystick));
    g_input.pads[g_input.deviceCount++] = pad;
}

void closePad(Pad& pad) {
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    else if (pad.joystick)
        SDL_JoystickClose(pad.joystick);
    pad = Pad{};
}

// Closes the device with instance `id`; the pads connected after it move up one place.
void closeDevice(SDL_JoystickID id) {
    for (int i = 0; i < g_input.deviceCount; ++i) {
        if (g_input.pads[i].id != id) continue;
        closePad(g_input.pads[i]);
        for (int j = i + 1; j < g_input.deviceCount; ++j) g_input.pads[j - 1] = g_input.pads[j];
        g_input.pads[--g_input.deviceCount] = Pad{};
        return;
    }
}

// Closes every open device and the subsystem the module started.
void closeDevices() {
    for (int i = 0; i < g_input.deviceCount; ++i) closePad(g_input.pads[i]);
    g_input.deviceCount = 0;
    if (g_input.subsystemStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    g_input.subsystemStarted = false;
}

}  // namespace

// Scripted pads survive start-up: the headless runner sets them before the kit starts.
void inputInit(bool useSdlJoysticks) {
    closeDevices();
    std::memset(g_input.keys, 0, sizeof g_input.keys);
    g_input.useSdl = useSdlJoysticks;
    g_input.textInput = false;
    g_input.typedLength = 0;
    // SDL starts with text input on; it stays off until a page asks for typing.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    if (!useSdlJoysticks) return;
    // Face buttons by position, so "south confirms" holds whatever the labels say.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return;
    g_input.subsystemStarted = true;
    loadControllerMappings();
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) openDevice(i);
}

void inputShutdown() {
    closeDevices();
    g_input = InputState{};
}

void inputHandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int scancode = event.key.keysym.scancode;
            if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
            if (unsigned char code = kKeyCodes[scancode]) {
                const bool down = event.type == SDL_KEYDOWN;
                g_input.keys[code] = down ? kKeyDown : 0;
                if (down) g_input.pressedSinceRead[code] = kKeyDown;
            }
            return;
        }
        case SDL_TEXTINPUT: inputTypeText(event.text.text); return;
        case SDL_WINDOWEVENT:
            // Key-ups sent while another window has focus never reach us.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                std::memset(g_input.keys, 0, sizeof g_input.keys);
                std::memset(g_input.pressedSinceRead, 0, sizeof g_input.pressedSinceRead);
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_JOYDEVICEADDED:
            if (g_input.useSdl) openDevice(event.jdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEREMOVED:
            if (g_input.useSdl) closeDevice(event.jdevice.which);
            return;
        default: return;
    }
}

void inputSetKey(int keyCode, bool down) {
    if (keyCode > 0 && keyCode < 256) g_input.keys[keyCode] = down ? kKeyDown : 0;
}

void inputSetPad(int pad, int bits) {
    if (pad >= 1 && pad <= kMaxPads) g_input.scripted[pad - 1] = bits;
}

void inputSetPadName(int pad, const char* name) {
    if (pad >= 1 && pad <= kMaxPads) copyName(g_input.scriptedNames[pad - 1], name);
}

void inputTypeText(const char* text) {
    auto& in = g_input;
    if (!in.textInput || !text) return;
    // Whole characters only: a sequence that does not fit is dropped with all after it.
    for (const char* p = text; *p;) {
        const auto lead = static_cast<unsigned char>(*p);
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (in.typedLength + length >= kTypedBytes) return;
        for (int i = 0; i < length; ++i) {
            if (!p[i]) return;
            in.typed[in.typedLength + i] = p[i];
        }
        in.typedLength += length;
        p += length;
    }
}

void inputSetPadCount(int count) {
    g_input.scriptedCount = count < 0 ? 0 : count > kMaxPads ? kMaxPads : count;
}

}  // namespace kit::detail

namespace kit {

int keyboardState(unsigned char* keys256) {
    if (!keys256) return -1;
    auto& in = detail::g_input;
    for (int i = 0; i < 256; ++i) keys256[i] = in.keys[i] | in.pressedSinceRead[i];
    std::memset(in.pressedSinceRead, 0, sizeof in.pressedSinceRead);
    return 0;
}

void setTextInput(bool on) {
    auto& in = detail::g_input;
    if (on == in.textInput) return;
    in.textInput = on;
    in.typedLength = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) on ? SDL_StartTextInput() : SDL_StopTextInput();
}

int typedText(char* out, int size) {
    auto& in = detail::g_input;
    if (!out || size <= 0) return -1;
    int length = in.typedLength < size - 1 ? in.typedLength : size - 1;
    // Cut before a character that would not fit whole.
    while (length > 0 && length < in.typedLength &&
           (static_cast<unsigned char>(in.typed[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, in.typed, std::size_t(length));
    out[length] = 0;
    in.typedLength = 0;
    return length;
}

int joypadCount() {
    const auto& in = detail::g_input;
    return in.deviceCount > in.scriptedCount ? in.deviceCount : in.scriptedCount;
}

int joypadState(int pad) {
    if (pad < 1 || pad > joypadCount()) return 0;
    const auto& in = detail::g_input;
    int bits = pad <= in.scriptedCount ? in.scripted[pad - 1] : 0;
    if (pad <= in.deviceCount) {
        const detail::Pad& device = in.pads[pad - 1];
        bits |= device.controller ? detail::controllerBits(device.controller)
                                  : detail::joystickBits(device.joystick);
    }
    return bits;
}

}  // namespace kit

namespace kit {

const char* keyName(int code) {
    if (code <= 0 || code >= 256) return "";
    const SDL_Scancode scancode = detail::kScancodeOfCode[code];
    if (scancode == SDL_SCANCODE_UNKNOWN) return "";
    for (const detail::KeyCap& cap : detail::kKeyCaps)
        if (cap.scancode == scancode) return cap.name;
    return SDL_GetScancodeName(scancode);
}

const char* joypadName(int pad) {
    if (pad < 1 || pad > joypadCount()) return "";
    const auto& in = detail::g_input;
    if (pad <= in.deviceCount && in.pads[pad - 1].name[0]) return in.pads[pad - 1].name;
    return pad <= in.scriptedCount ? in.scriptedNames[pad - 1] : "";
}

}  // namespace kit
