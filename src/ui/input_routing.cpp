/*
 * Chooses which input parts steer a player and answers whether a key-table row is pressed or held
 * on them. playerSource and pauseMenuSource only combine parts and read no input; sourcePressed
 * and sourceHeld look up each human part of the given set in the pad and key arrays of InputState,
 * this frame's and last frame's. Those arrays must be polled once per frame before the queries, or
 * a press is missed or seen twice.
 */
#include "ui/input_routing.h"

#include "ui/input.h"

namespace {

// Pad bit of a row on joypad n (1 or 2) through the key-table column given, now or last frame.
bool padBit(const InputState& input, int padNo, int column, int row, bool previous) {
    const int bit = input.keyConfig[row][column];
    const int bits = previous ? input.prevPad[padNo - 1] : input.pad[padNo - 1];
    return bit != 0 && (bits & bit) != 0;
}

// Code 0 means no key, and codes outside 1..255 would index past the 256-entry arrays, so both
// read as not down.
bool keyDown(const InputState& input, int code, bool previous) {
    if (code <= 0 || code >= 256) return false;
    return (previous ? input.prevKey[code] : input.key[code]) != 0;
}

// Whether the row is down on one part of a source, now or last frame.
bool down(const InputState& input, ButtonSource::Part part, int row, bool previous) {
    switch (part) {
        case ButtonSource::PAD1: return padBit(input, 1, COL_P1_PAD, row, previous);
        case ButtonSource::KEYS: return keyDown(input, input.keyConfig[row][COL_KEY], previous);
        case ButtonSource::PAD2: return padBit(input, 2, COL_P2_PAD, row, previous);
        case ButtonSource::KEYS2: return keyDown(input, input.p2Keys[row], previous);
        case ButtonSource::COM: break;
    }
    return false;
}

// The COM part is left out, so a Com source is never pressed or held here.
constexpr ButtonSource::Part kHumanParts[] = {ButtonSource::PAD1, ButtonSource::KEYS, ButtonSource::PAD2,
                                              ButtonSource::KEYS2};

}  // namespace

ButtonSource playerSource(int playerNo, int padCount, bool isCom, bool otherIsHuman, bool p2Keys) {
    if (isCom) return ButtonSource::Com;
    if (playerNo == 1)
        return padCount == 1 && otherIsHuman ? ButtonSource::Pad1Only : ButtonSource::Pad1OrKeys;
    // Without pads player 2 starts from None, because the keyboard's main keys belong to player 1.
    // With one pad and p2Keys on, the result is KEYS and KEYS2 together.
    const ButtonSource pads = padCount >= 2   ? ButtonSource::Pad2Only
                              : padCount == 1 ? ButtonSource::KeysOnly
                                              : ButtonSource::None;
    return p2Keys ? pads.with(ButtonSource::KEYS2) : pads;
}

ButtonSource pauseMenuSource(int pauser, int padCount, bool otherIsHuman, bool p2Keys) {
    if (pauser == 1) return playerSource(1, padCount, false, otherIsHuman, p2Keys);
    // Without pads and with its own keys, player 2 keeps them: the keyboard's others are player 1's.
    if (padCount == 0 && p2Keys) return ButtonSource::Keys2Only;
    // Unlike playerSource, zero pads gives KeysOnly rather than None, so the menu can still be
    // steered after the pads go.
    const ButtonSource pads = padCount >= 2 ? ButtonSource::Pad2Only : ButtonSource::KeysOnly;
    return p2Keys ? pads.with(ButtonSource::KEYS2) : pads;
}

// The edge is taken on each part by itself: a row held on the pad and then pressed on the keyboard
// counts as a new press.
bool sourcePressed(const InputState& input, ButtonSource source, int row) {
    if (row < 0 || row >= kKeyRows) return false;
    for (ButtonSource::Part part : kHumanParts)
        if (source.has(part) && down(input, part, row, false) && !down(input, part, row, true)) return true;
    return false;
}

bool sourceHeld(const InputState& input, ButtonSource source, int row) {
    if (row < 0 || row >= kKeyRows) return false;
    for (ButtonSource::Part part : kHumanParts)
        if (source.has(part) && down(input, part, row, false)) return true;
    return false;
}
