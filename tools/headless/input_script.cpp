/*
 * Turns a text script into input events filed by frame number and plays them into the headless
 * platform layer. load reads the whole file and passes it to parse, which checks it line by line
 * and adds the events to events_. apply then sends out the events of one frame and returns true if
 * the script asks to close, so the caller has to call it for each frame in turn. Pad buttons are
 * collected in padBits_ between calls, because the platform is given a pad's full button state.
 */
#include "input_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/headless.h"
#include "platform/kit.h"

namespace {

struct NamedKey {
    const char* name;
    int code;
};
// Names a script may use for keys, laid out by hand: the letters by keyboard row.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Q", 16}, {"W", 17}, {"E", 18}, {"R", 19}, {"T", 20}, {"Y", 21}, {"U", 22}, {"I", 23},
    {"O", 24}, {"P", 25},
    {"A", 30}, {"S", 31}, {"D", 32}, {"F", 33}, {"G", 34}, {"H", 35}, {"J", 36}, {"K", 37},
    {"L", 38},
    {"Z", 44}, {"X", 45}, {"C", 46}, {"V", 47}, {"B", 48}, {"N", 49}, {"M", 50},
    {"SPACE", kit::KEY_SPACE},   {"ESCAPE", kit::KEY_ESCAPE}, {"RETURN", kit::KEY_RETURN},
    {"UP", kit::KEY_UP},         {"DOWN", kit::KEY_DOWN},     {"LEFT", kit::KEY_LEFT},
    {"RIGHT", kit::KEY_RIGHT},
    {"1", kit::KEY_1}, {"2", kit::KEY_2}, {"3", kit::KEY_3}, {"4", kit::KEY_4}, {"5", kit::KEY_5},
    {"6", kit::KEY_6}, {"7", kit::KEY_7}, {"8", kit::KEY_8}, {"9", kit::KEY_9}, {"0", kit::KEY_0},
};
// Spot check of the hand-typed codes: entry 10 must be A and entry 19 Z. Adding or removing an
// entry before them shifts these positions, so the indices need changing too.
static_assert(kNamedKeys[19].code == kit::KEY_Z && kNamedKeys[10].code == kit::KEY_A);
// clang-format on

bool toInt(const std::string& s, int& out) {
    // Nine digits at most keep the value within a 32-bit int (999999999), so std::stoi cannot
    // throw. Signs are refused by the digit test.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

bool downOrUp(const std::string& s, bool& down) {
    if (s != "down" && s != "up") return false;
    down = s == "down";
    return true;
}

}  // namespace

int scriptKeyCode(const std::string& name) {
    // Names are tried before numbers, so "1" is the key named 1 and not code 1, while "30" falls
    // through and gives code 30, the same as "A". Case matters: "a" is unknown and yields -1.
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.code;
    int code = 0;
    if (toInt(name, code) && code >= 1 && code <= 255) return code;
    return -1;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), error)) {
        // parse starts its message with the line number, so the result reads path:3: reason: line.
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Cuts the comment before the line is split, so a # also ends the string of a text event.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        // Returns false so that a caller can report and leave in one statement. Events from
        // earlier lines stay in events_ when a later line fails.
        auto fail = [&](const std::string& why) {
            error = std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        int frame = 0;
        if (!toInt(w[0], frame) || frame < 1) return fail("a line starts with its frame number (1 or more)");
        if (w.size() == 2 && w[1] == "close") {
            events_.insert({frame, Event{Event::Close}});
        } else if (w.size() == 4 && w[1] == "key") {
            Event e{Event::Key};
            e.code = scriptKeyCode(w[2]);
            if (e.code < 0) return fail("unknown key " + w[2]);
            if (!downOrUp(w[3], e.down)) return fail("expected down or up");
            events_.insert({frame, e});
        } else if (w.size() == 3 && w[1] == "tap") {
            Event e{Event::Key};
            e.code = scriptKeyCode(w[2]);
            if (e.code < 0) return fail("unknown key " + w[2]);
            e.down = true;
            events_.insert({frame, e});
            // The release goes one frame later, so the key is held for a full frame: a tap at 10
            // presses at 10 and releases at 11.
            e.down = false;
            events_.insert({frame + 1, e});
        } else if (w.size() >= 4 && w[1] == "plug") {
            Event e{Event::Plug};
            if (!toInt(w[2], e.code) || e.code < 1 || e.code > 16) return fail("pad number must be 1..16");
            // Joins the remaining words with single spaces, so wider gaps in a pad name are not
            // kept.
            for (std::size_t i = 3; i < w.size(); ++i) e.name += (i > 3 ? " " : "") + w[i];
            events_.insert({frame, e});
        } else if (w.size() >= 3 && w[1] == "text") {
            Event e{Event::Text};
            // Taken from the line itself rather than from the words, so inner spacing survives: "5
            // text a  b" types "a  b". The frame number is all digits, so the first "text" found
            // is the keyword.
            const std::size_t at = line.find("text") + 4;
            e.name = line.substr(line.find_first_not_of(" \t", at));
            e.name.erase(e.name.find_last_not_of(" \t\r") + 1);
            events_.insert({frame, e});
        } else if (w.size() == 5 && w[1] == "pad") {
            Event e{Event::Pad};
            if (!toInt(w[2], e.code) || e.code < 1 || e.code > 16) return fail("pad number must be 1..16");
            // This is a mask value in decimal, not a bit index; 3 would address the two lowest
            // bits at once.
            if (!toInt(w[3], e.bit) || e.bit == 0) return fail("expected a button bit");
            if (!downOrUp(w[4], e.down)) return fail("expected down or up");
            events_.insert({frame, e});
        } else {
            return fail("unknown event");
        }
    }
    return true;
}

bool InputScript::apply(int frame) {
    bool close = false;
    const auto [from, to] = events_.equal_range(frame);
    for (auto it = from; it != to; ++it) {
        const Event& e = it->second;
        switch (e.kind) {
            case Event::Key: kit::headless::setKey(e.code, e.down); break;
            case Event::Pad:
                // Sets or clears only the named bits and keeps the others held: releasing 1 from 5
                // leaves 4.
                padBits_[e.code] = e.down ? (padBits_[e.code] | e.bit) : (padBits_[e.code] & ~e.bit);
                kit::headless::setPad(e.code, padBits_[e.code]);
                break;
            case Event::Plug:
                kit::headless::setPadName(e.code, e.name.c_str());
                // The count only grows, so plugging pad 1 after pad 3 leaves it at 3.
                kit::headless::setPadCount(std::max(kit::joypadCount(), e.code));
                break;
            case Event::Text: kit::headless::typeText(e.name.c_str()); break;
            // Only noted here, so the frame's remaining events are still sent before the caller
            // learns of it.
            case Event::Close: close = true; break;
        }
    }
    return close;
}
