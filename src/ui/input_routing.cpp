#include "modes/play_controls.h"

#include "app/input.h"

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
        case ButtonSource::Pad1Only:
            return padBit(input, 1, COL_P1_PAD, row, previous);
        case ButtonSource::Pad2Only:
            return padBit(input, 2, COL_P2_PAD, row, previous);
        case ButtonSource::KeysOnly:
            return keyDown(input, row, previous);
        case ButtonSource::Pad1OrKeys:
        case ButtonSource::None:
            break;
    }
    return false;
}

}  // namespace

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
