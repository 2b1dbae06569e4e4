/*
 * Holds the current and previous state of pads and keyboard and answers questions about them
 * through the key configuration. pollInput moves the current state into the previous one before
 * reading anew, and a new press is whatever is down now and was not before, so it should run once
 * per frame, ahead of the queries. The rest binds keys for two players and stores the bindings as
 * rows of three numbers.
 */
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
        // Saving the old state must come first: a second poll in the same frame would make both
        // states equal and new presses would vanish.
        prevPad[n - 1] = pad[n - 1];
        pad[n - 1] = kit::joypadState(n);
    }
    std::memcpy(prevKey, key, sizeof key);
    kit::keyboardState(key);
    kit::typedText(typed, int(sizeof typed));
}

bool InputState::triggered(int row, int padNo) const {
    // The pad is tried first, and the keyboard counts whatever padNo is, so a pad number outside
    // 1..kPads tests the keyboard alone.
    if (padTriggered(row, padNo)) return true;
    if (row < 0 || row >= kKeyRows) return false;
    const int code = keyConfig[row][COL_KEY];
    return validKey(code) && key[code] && !prevKey[code];
}

bool InputState::padTriggered(int row, int padNo) const {
    if (row < 0 || row >= kKeyRows || !validPad(padNo)) return false;
    const int bit = keyConfig[row][COL_P1_PAD];
    // A zero bit means that no button is assigned to the row.
    return bit != 0 && (pad[padNo - 1] & bit) && !(prevPad[padNo - 1] & bit);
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
    // Answers only when the pad was wholly released in the previous frame, so a button added to
    // one already held is ignored.
    if (!validPad(padNo) || prevPad[padNo - 1] != 0) return 0;
    const int now = pad[padNo - 1];
    // The lowest bit wins when several buttons go down together: 0x30 returns 0x10.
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

int InputState::keyOf(int player, int row) const {
    if (row < 0 || row >= kKeyRows) return 0;
    return player == 2 ? p2Keys[row] : keyConfig[row][COL_KEY];
}

// Refuses a key that is invalid, is the exit key or belongs to the other player, and changes
// nothing in those cases. A key already used by another of the player's own rows trades places
// instead of being refused.
KeyBinding InputState::bindKey(int player, int row, int code) {
    if (!validKey(code)) return KeyBinding::NoKey;
    if (code == keyConfig[ROW_EXIT][COL_KEY]) return KeyBinding::ExitKey;
    const int other = player == 2 ? 1 : 2;
    for (int r : kKeyboardRows)
        if (keyOf(other, r) == code) return KeyBinding::OtherPlayers;
    auto key = [&](int r) -> int& { return player == 2 ? p2Keys[r] : keyConfig[r][COL_KEY]; };
    // The old code is kept for the swap: with rows at 65 and 66, binding 66 to the first leaves
    // them at 66 and 65, so neither row loses its key.
    const int old = key(row);
    if (old == code) return KeyBinding::Unchanged;
    key(row) = code;
    for (int r : kKeyboardRows)
        if (r != row && key(r) == code) {
            key(r) = old;
            return KeyBinding::Swapped;
        }
    return KeyBinding::Bound;
}

void InputState::setDefaultP2Keys() {
    p2Keys = kDefaultP2Keys;
    p2KeysOn = true;
}

bool InputState::loadP2Keys() {
    std::vector<unsigned char> bytes;
    // Asked for only when it is there: most players never have one.
    if (!kit::fileExists(p2KeyFilePath.c_str()) ||
        !kit::readFile(p2KeyFilePath.c_str(), bytes, kNumberFileLimit))
        return false;
    NumberReader reader(bytes);
    // Rows are collected in a local array and copied over only once the whole file has passed, so
    // a bad file leaves the current keys and switch untouched.
    std::array<int, kKeyRows> keys{};
    int unused = 0;
    for (int row = 0; row < kStoredKeyRows; ++row) {
        // The first two numbers of a row are read and dropped, as only the third holds a key; 0 is
        // accepted there as no key.
        const bool ok = reader.read(unused) && reader.read(unused) && reader.read(keys[row]);
        if (!ok || reader.reachedEnd() || (keys[row] != 0 && !validKey(keys[row]))) return false;
    }
    int on = 0;
    // The row after the keys carries the on/off switch in its first number, the layout saveP2Keys
    // writes.
    if (!reader.read(on) || !reader.read(unused) || !reader.read(unused) || reader.reachedEnd()) return false;
    if (on != 0 && on != 1) return false;
    p2Keys = keys;
    p2KeysOn = on == 1;
    return true;
}

void InputState::saveP2Keys() const {
    char text[(kStoredKeyRows + 1) * 40];
    int length = 0;
    for (int row = 0; row < kStoredKeyRows; ++row)
        length += std::snprintf(text + length, sizeof text - length, "0 0 %d\n", p2Keys[row]);
    length += std::snprintf(text + length, sizeof text - length, "%d 0 0\n", p2KeysOn ? 1 : 0);
    kit::writeFileAtomic(p2KeyFilePath.c_str(), text, static_cast<std::size_t>(length));
}

void InputState::saveKeyConfig() const {
    // Three numbers of at most 11 characters, two spaces and a newline make 36, so 40 per row also
    // leaves room for the terminating zero.
    char text[kStoredKeyRows * 40];
    int length = 0;
    for (int row = 0; row < kStoredKeyRows; ++row)
        length += std::snprintf(text + length, sizeof text - length, "%d %d %d\n", keyConfig[row][COL_P1_PAD],
                                keyConfig[row][COL_P2_PAD], keyConfig[row][COL_KEY]);
    kit::writeFileAtomic(keyFilePath.c_str(), text, static_cast<std::size_t>(length));
}
