// The program's start-up and shutdown sequence around the frame loop, shared by the game and
// by runepo-headless (which passes hooks to watch and steer the run).
#pragma once

#include <functional>

#include "app/game_system.h"

struct EntryHooks {
    SceneId firstScene = SCENE_LOGO;
    // After the stored files are loaded, before the kit starts and the first screen is built.
    std::function<void()> afterSettingsLoaded;
    // After the ranking is saved, before the kit shuts down.
    std::function<void(const GameSystem&, LoopExit)> beforeShutdown;
};

inline constexpr char kWindowTitle[] = "★ルネポ★　Ver_1.52";
inline constexpr int kIconResource = 3257;

// Runs the whole program with the caller's online game, which the hooks may begin and which is
// closed at the end; -1 when the kit cannot start, otherwise 0.
int runGame(net::OnlineGame& online, const EntryHooks& hooks = {});
