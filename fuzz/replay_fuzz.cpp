// The replay reader, fed arbitrary bytes both as a whole file and as the body of a file with a
// good header (so the checksum does not stop every mutation at the door). Whatever it accepts
// must survive a save and load unchanged, play its first frames without fault, and be shown by
// the replay screen as the player sees it: kept in the store, loaded, played, drawn and sought.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/game_system.h"
#include "data/game_settings.h"
#include "data/replay_file.h"
#include "data/replay_store.h"
#include "fuzz_support.h"
#include "match/replay_runner.h"
#include "modes/replay_screen.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "ui/input.h"

namespace {

std::uint32_t bodyChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// The replay screen on the headless kit (no pictures: every one is missing, as drawing allows),
// working in the scratch folder.
void showOnTheReplayScreen(Replay replay) {
    static const bool ready = [] {
        if (::chdir(fuzz::scratchFolder().c_str()) != 0) fuzz::fail("no scratch folder");
        kit::headless::enable();
        if (kit::initialiseKit() != 0) return false;
        // What the kit holds goes with it at the end, as at the game's end.
        std::atexit([] { kit::shutdownKit(); });
        return true;
    }();
    if (!ready) fuzz::fail("the headless kit did not start");
    // A shorter round keeps each input quick; every other field keeps its value.
    replay.playFrames = std::min<std::uint32_t>(replay.playFrames, 300);
    replay.endedFrames = std::min<std::uint32_t>(replay.endedFrames, 60);
    for (auto& b : replay.buttons)
        if (!b.empty()) b.resize(replay.playFrames);
    const std::vector<std::uint8_t> file = encodeReplay(replay);
    if (!storeReplay(file, -1, 0)) fuzz::fail("the store did not keep a replay");
    gameSettings.replayChoice = 0;
    InputState input;
    input.setDefaultKeyConfig();
    FadeState fade;
    SceneId scene = SCENE_REPLAY;
    C_Replay screen;
    screen.sceneId = &scene;
    screen.input = &input;
    screen.fade = &fade;
    screen.load();
    if (screen.status != ReplayStatus::Ok) fuzz::fail("the screen refused a replay the reader accepted");
    for (int i = 0; i < 20; ++i) {
        screen.update();
        screen.draw();
    }
    screen.seekTo(screen.runner.totalFrames());
    screen.draw();
}

void check(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    const ReplayStatus status = decodeReplay(data, size, replay);
    if (replayStatusName(status)[0] == '\0') fuzz::fail("a status without a name");
    if (status != ReplayStatus::Ok) return;
    const std::vector<std::uint8_t> again = encodeReplay(replay);
    Replay back;
    if (decodeReplay(again.data(), again.size(), back) != ReplayStatus::Ok || !(back == replay))
        fuzz::fail("an accepted replay does not survive a save and load");
    ReplayRunner runner;
    runner.start(replay, false);
    for (int i = 0; i < 400 && runner.step(); ++i) {
    }
    showOnTheReplayScreen(replay);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(data, size);
    std::vector<std::uint8_t> sealed = {'R', 'U', 'N', 'E', 'P', 'O', 'R', 'P'};
    put(sealed, kReplayFormatVersion, 2);
    put(sealed, kRulesVersion, 2);
    put(sealed, std::uint32_t(size), 4);
    put(sealed, bodyChecksum(data, size), 4);
    sealed.insert(sealed.end(), data, data + size);
    check(sealed.data(), sealed.size());
    return 0;
}
