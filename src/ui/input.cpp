#include "ui/input.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/number_reader.h"
#include "platform/kit.h"

namespace {
bool validPad(int padNo) { return padNo >= 1 && padNo <= kPads; }
// Key codes come from a file a player may edit: anything outside the table means "no key".
bool validKey(int code) { return code > 0 && code < 256; }
}  // namespace

void InputState::pollInput() {
    for (int n = 1; n <= kPads; ++n) {
        prevPad[n - 1] = pad[n - 1];
        pad[n - 1] = kit::joypadState(n);
    }
    std::memcpy(prevKey, key, sizeof key);
    kit::keyboardState(key);
}

bool InputState::triggered(int row, int padNo) const {
    if (row < 0 || row >= kKeyRows) return false;
    const int bit = keyConfig[row][COL_P1_PAD];
    if (bit != 0 && validPad(padNo) && (pad[padNo - 1] & bit) && !(prevPad[padNo - 1] & bit)) return true;
    const int code = keyConfig[row][COL_KEY];
    return validKey(code) && key[code] && !prevKey[code];
}

bool InputState::anyNewPress() const {
    for (int i = 0; i < kPads; ++i)
        if (pad[i] & ~prevPad[i]) return true;
    for (int k = 0; k < 256; ++k)
        if (key[k] && !prevKey[k]) return true;
    return false;
}

bool InputState::held(int row, int padNo) const {
    if (row < 0 || row >= kKeyRows) return false;
    const int bit = keyConfig[row][COL_P1_PAD];
    if (bit != 0 && validPad(padNo) && (pad[padNo - 1] & bit)) return true;
    const int code = keyConfig[row][COL_KEY];
    return validKey(code) && key[code];
}

int InputState::newPadButton(int padNo) const {
    if (!validPad(padNo) || prevPad[padNo - 1] != 0) return 0;
    const int now = pad[padNo - 1];
    for (int b = 0; b < 16; ++b)
        if (now & (1 << b)) return 1 << b;
    return 0;
}

void InputState::setDefaultKeyConfig() { std::memcpy(keyConfig, kDefaultKeyConfig, sizeof keyConfig); }

bool InputState::loadKeyConfig() {
    std::vector<unsigned char> bytes;
    if (!kit::readFile(keyFilePath.c_str(), bytes, kNumberFileLimit)) return false;
    NumberReader reader(bytes);
    for (int row = 0; row < kStoredKeyRows; ++row) {
        // A file of something other than numbers counts as a bad file, like a short one.
        const bool ok = reader.read(keyConfig[row][COL_P1_PAD]) && reader.read(keyConfig[row][COL_P2_PAD]) &&
                        reader.read(keyConfig[row][COL_KEY]);
        if (!ok || reader.reachedEnd()) return false;
    }
    return true;
}

void InputState::saveKeyConfig() const {
    char text[kStoredKeyRows * 40];
    int length = 0;
    for (int row = 0; row < kStoredKeyRows; ++row)
        length += std::snprintf(text + length, sizeof text - length, "%d %d %d\n", keyConfig[row][COL_P1_PAD],
                                keyConfig[row][COL_P2_PAD], keyConfig[row][COL_KEY]);
    kit::writeFileAtomic(keyFilePath.c_str(), text, static_cast<std::size_t>(length));
}
