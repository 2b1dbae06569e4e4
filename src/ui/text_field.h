// A line of text typed on the keyboard: the characters of its kind that the keyboard types, and
// Backspace (auto-repeated as the menus repeat directions) taking back the last whole character.
// Fixed size: typing never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

struct InputState;

namespace ui {

enum class TextKind {
    Address,  // a network address or host name, with a port: letters, digits, '.', '-' and ':'
    Digits,   // a number
    Name,     // any printable character
};

class TextField {
public:
    static constexpr std::size_t kCapacity = 255;

    TextField(TextKind kind, std::size_t maxBytes);
    void set(std::string_view text);
    void clear() { set({}); }
    std::string_view text() const { return {bytes.data(), size}; }
    const char* c_str() const { return bytes.data(); }
    bool empty() const { return size == 0; }

    // One frame of typing; true when the text changed.
    bool edit(const InputState& input);
    // Enter (either of them) newly pressed: the end of typing.
    static bool enterPressed(const InputState& input);

private:
    bool takes(std::string_view character) const;

    std::array<char, kCapacity + 1> bytes{};
    std::size_t size = 0;
    std::size_t maxBytes;
    TextKind kind;
    int backspaceHeld = 0;
};

}  // namespace ui
