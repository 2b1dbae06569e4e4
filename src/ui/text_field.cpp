/*
 * Holds a line of UTF-8 text in a fixed buffer and changes it by whole characters, so that
 * Backspace can find where the last one starts. edit takes one frame of input: typed characters
 * are appended first, then Backspace is applied, then the terminator is written. The Backspace
 * count carries over between frames, so edit is meant to be called once per frame while typing
 * goes on.
 */
#include "ui/text_field.h"

#include <algorithm>

#include "ui/auto_repeat.h"
#include "ui/input.h"

namespace ui {

namespace {

constexpr int kEnterKeys[] = {kit::KEY_RETURN, 156};  // the main Enter and the keypad's

// The length of the UTF-8 sequence a byte starts; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    // Continuation bytes (0x80..0xBF) and bytes from 0xF8 up start no sequence and give 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 0;
    return lead >= 0xC0 ? 2 : 0;
}

// A whole UTF-8 character of `length` bytes starts at `at`.
bool wholeCharacter(std::string_view text, std::size_t at, std::size_t length) {
    // The length check comes first so that the loop never reads past the end of a cut-off
    // sequence.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    return true;
}

bool newlyDown(const InputState& input, int code) { return input.key[code] && !input.prevKey[code]; }

}  // namespace

// The limit is capped at 255 bytes, which leaves the last of the 256 for the terminator.
TextField::TextField(TextKind kind, std::size_t maxBytes)
    : maxBytes(std::min(maxBytes, kCapacity)), kind(kind) {}

void TextField::set(std::string_view text) {
    size = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        // Stops at the first broken or overflowing character, keeping what came before: with a
        // limit of 4, characters of 1, 2 and 3 bytes leave 3 bytes. The kind is not checked here.
        if (!wholeCharacter(text, i, length) || size + length > maxBytes) break;
        std::copy_n(text.data() + i, length, bytes.data() + size);
        size += length;
        i += length;
    }
    bytes[size] = 0;
}

// Expects one whole, non-empty character. Lead bytes of longer characters match none of the Digits
// or Address ranges, so only Name accepts them.
bool TextField::takes(std::string_view c) const {
    const auto first = static_cast<unsigned char>(c[0]);
    const bool digit = first >= '0' && first <= '9';
    switch (kind) {
        case TextKind::Digits: return digit;
        case TextKind::Address:
            return digit || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                   first == '.' || first == '-' || first == ':';
        case TextKind::Name: return c.size() > 1 || (first >= 0x20 && first != 0x7F);
    }
    return false;
}

bool TextField::edit(const InputState& input) {
    bool changed = false;
    const std::string_view typed(input.typed);
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(typed[i]));
        if (!wholeCharacter(typed, i, length)) {
            ++i;  // a broken sequence: its bytes are looked at one by one
            continue;
        }
        const std::string_view character = typed.substr(i, length);
        i += length;
        // A character that does not fit is skipped rather than ending the loop, so a shorter one
        // after it may still go in.
        if (!takes(character) || size + character.size() > maxBytes) continue;
        std::copy(character.begin(), character.end(), bytes.data() + size);
        size += character.size();
        changed = true;
    }
    // Counted even when the field is empty, so the count follows the key and not the text.
    const int held = countHeld(backspaceHeld, input.key[kit::KEY_BACKSPACE] != 0);
    if (size > 0 && repeatFires(held, kQuickRepeat)) {
        // Drops bytes until the one dropped is not a continuation byte: for C3 A9 at the end, A9
        // goes first and then C3, which ends the loop.
        do --size;
        while (size > 0 && (static_cast<unsigned char>(bytes[size]) & 0xC0) == 0x80);
        changed = true;
    }
    bytes[size] = 0;
    return changed;
}

bool TextField::enterPressed(const InputState& input) {
    return std::any_of(std::begin(kEnterKeys), std::end(kEnterKeys),
                       [&input](int code) { return newlyDown(input, code); });
}

}  // namespace ui
