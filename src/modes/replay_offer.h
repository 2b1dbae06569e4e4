// The replay of the round just played, offered on a key (C) in a hint line while it is kept; the
// result and game-over screens show it.
#pragma once

#include "ui/scene.h"

struct InputState;

class ReplayOffer {
public:
    static constexpr int kKeyRow = 6;  // C on the keyboard by default

    // Looks for the kept replay of the result the settings hold.
    void check();
    // C pressed while the replay is kept: the replay screen is named, to come back to `from`.
    bool taken(const InputState& input, SceneId& cell, SceneId from) const;
    void draw(int x, int y, int font) const;

    bool available = false;
};
