#include "app/entry.h"

#include "build_config.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "net/online_game.h"
#include "platform/kit.h"

namespace {
constexpr std::uint32_t kPortMappingWaitMs = 1500;
}  // namespace

int runGame(net::OnlineGame& online, const EntryHooks& hooks) {
    // First, so that even a message about a stored file speaks the player's language.
    startLanguage();
    // Saves cut short by an earlier run's end leave their temporary files behind.
    kit::removeLeftoverTemporaries("SaveData");
    kit::removeLeftoverTemporaries("OreBgm");
    kit::removeLeftoverTemporaries(kReplayFolder);
    loadHiScores();
    repairReplayStore();
    kit::setWindowIcon(kIconResource);
    kit::setScreenMode(640, 480, 16, 60);
    loadOptions();
    loadWindowScale();
    if (hooks.afterSettingsLoaded) hooks.afterSettingsLoaded();
    kit::setWindowScale(gameSettings.windowScale);
    if (gameSettings.fullScreen != 0) {
        gameSettings.fullScreen = 1;
        kit::setWindowed(0);
    } else {
        kit::setWindowed(1);
    }
    kit::setGraphicsResetOnModeChange(0);
    kit::setRunWhenInactive(1);
    kit::setWindowTitle(tr(kWindowTitle));
    kit::setLogOutput(0);
    kit::setWaitForVSync(1);
    kit::setUseArchives(1);
    kit::setArchiveExtension("k32");
    kit::setArchiveKey(build_config::kArchiveKey);
    if (kit::initialiseKit() == -1) return -1;
    kit::setDefaultFontType(18);
    kit::setDrawTargetBack(-2);
    kit::setDefaultFontSize(20);
    kit::setDefaultFontThickness(0);

    LoopExit how;
    {
        GameSystem system(online, hooks.firstScene);
        how = system.runFrameLoop();
        saveHiScores();
        if (hooks.beforeShutdown) hooks.beforeShutdown(system, how);
    }
    // The other side is told, and the router's port given back, before the program ends.
    online.close();
    online.finishClosing();
    net::waitForPortMappings(kPortMappingWaitMs);
    kit::shutdownKit();
    return 0;
}
