#include "ui/input_routing.h"

#include "ui/input.h"

namespace {

// Pad bit of a row on joypad n (1 or 2) through the key-table column given, now or last frame.
bool padBit(const InputState& input, int padNo, int column, int row, bool previous) {
    const int bit = input.keyConfig[row][column];
    const int bits = previous ? input.prevPad[padNo - 1] : input.pad[padNo - 1];
    return bit != 0 && (bits & bit) != 0;
}

bool keyDown(const InputState& input, int row, bool previous) {
    const int code = input.keyConfig[row][COL_KEY];
    if (code <= 0 || code >= 256) return false;
    return (previous ? input.prevKey[code] : input.key[code]) != 0;
}

bool down(const InputState& input, ButtonSource source, int row, bool previous) {
    switch (source) {
        case ButtonSource::Pad1Only: return padBit(input, 1, COL_P1_PAD, row, previous);
        case ButtonSource::Pad2Only: return padBit(input, 2, COL_P2_PAD, row, previous);
        case ButtonSource::KeysOnly: return keyDown(input, row, previous);
        case ButtonSource::Pad1OrKeys:
        case ButtonSource::None:
        case ButtonSource::Com: break;
    }
    return false;
}

}  // namespace

ButtonSource playerSource(int playerNo, int padCount, bool isCom, bool otherIsHuman) {
    if (isCom) return ButtonSource::Com;
    if (playerNo == 1)
        return padCount == 1 && otherIsHuman ? ButtonSource::Pad1Only : ButtonSource::Pad1OrKeys;
    if (padCount >= 2) return ButtonSource::Pad2Only;
    return padCount == 1 ? ButtonSource::KeysOnly : ButtonSource::None;
}

ButtonSource pauseMenuSource(int pauser, int padCount, bool otherIsHuman) {
    if (pauser == 1) return playerSource(1, padCount, false, otherIsHuman);
    return padCount >= 2 ? ButtonSource::Pad2Only : ButtonSource::KeysOnly;
}

bool sourcePressed(const InputState& input, ButtonSource source, int row) {
    if (row < 0 || row >= kKeyRows) return false;
    if (source == ButtonSource::Pad1OrKeys) return input.triggered(row, 1);
    return down(input, source, row, false) && !down(input, source, row, true);
}

bool sourceHeld(const InputState& input, ButtonSource source, int row) {
    if (row < 0 || row >= kKeyRows) return false;
    if (source == ButtonSource::Pad1OrKeys) return input.held(row, 1);
    return down(input, source, row, false);
}
