// The input script of runepo-headless: one event a line, applied at the start of its frame.
//   F key NAME down|up     F tap NAME (down at F, up at F+1)     F pad N BIT down|up     F close
//   F plug N NAME...       joypad N is connected from frame F under the name (the rest of the line)
//   F text TEXT...         TEXT (the rest of the line) typed on the keyboard, as an input method
//                          would give it; the game takes it only where it asks for typing
// NAME is a letter A..Z, SPACE ESCAPE RETURN UP DOWN LEFT RIGHT 0..9, or a decimal key code;
// '#' starts a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

class InputScript {
public:
    // False with a message naming the line when the file cannot be read or a line is malformed.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);
    // Applies the events of `frame` to the headless kit; true when the script closes the window.
    bool apply(int frame);

private:
    struct Event {
        enum Kind { Key, Pad, Plug, Text, Close } kind;
        int code = 0;  // key code, or pad number
        int bit = 0;
        bool down = false;
        std::string name{};  // of a plugged pad, or the text typed
    };
    std::multimap<int, Event> events_;
    int padBits_[17]{};
};

// Kit key code of a script key name, or -1.
int scriptKeyCode(const std::string& name);
