// Screen benchmarks: one whole frame (update, then clear, draw and present on the headless
// software renderer) of the two-player screen with two COM fields, of the one-player screen and of
// the title's demonstration, each in the middle of a game, and of the screens around play. Run from the build
// tree, or with RUNEPO_GAME_DIR naming the game folder that holds Material.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/game_system.h"
#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "frontend/title.h"
#include "modes/chara_select.h"
#include "modes/game_over.h"
#include "modes/one_player_play.h"
#include "modes/result.h"
#include "modes/two_player_play.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace {

// The game folder: RUNEPO_GAME_DIR, else build/game beside this program's build folder.
std::filesystem::path gameFolder() {
    if (const char* dir = std::getenv("RUNEPO_GAME_DIR")) return dir;
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / ".." / ".." / "game";
}

// The kit on the headless backend, working in the game folder, for the whole program.
bool startKit() {
    static const bool started = [] {
        const auto folder = gameFolder();
        if (!std::filesystem::exists(folder / "Material") || chdir(folder.c_str()) != 0) return false;
        kit::headless::enable();
        kit::setScreenMode(640, 480, 16, 60);
        if (kit::initialiseKit() != 0) return false;
        kit::setDefaultFontType(18);
        kit::setDefaultFontSize(20);
        kit::setDefaultFontThickness(0);
        return true;
    }();
    return started;
}

// A screen with its pointers, loaded.
template <class Screen>
struct Bench {
    SceneId sceneId = SCENE_DEBUG;
    InputState input;
    FadeState fade;
    net::OnlineGame online;
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();

    explicit Bench(SceneId id) : sceneId(id) {
        input.setDefaultKeyConfig();
        screen->sceneId = &sceneId;
        screen->input = &input;
        screen->fade = &fade;
        screen->online = &online;
        screen->load();
    }
    void frame() {
        screen->update();
        kit::clearScreen(nullptr);
        screen->draw();
        kit::flipScreen();
    }
};

void BM_TwoPlayerScreenFrame(benchmark::State& state) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.mode = MODE_FREE_COM;
    gameSettings.showFps = 0;
    gameSettings.p1ComLevel = 9;
    gameSettings.p2ComLevel = 9;
    Bench<C_2Player_Play> b(SCENE_TWO_PLAYER);
    auto& s = *b.screen;
    // Field 1 is played by the COM as well, so that both fields chain and attack.
    const auto restart = [&] {
        s.load();
        s.com1 = true;
        for (int i = 0; i < 240 + 900; ++i) b.frame();
    };
    restart();
    for (auto _ : state) {
        b.frame();
        if (s.round.phase != PLAY_RUNNING) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoPlayerScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_OnePlayerScreenFrame(benchmark::State& state) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.mode = MODE_ENDLESS;
    gameSettings.showFps = 0;
    Bench<C_1Player_Play> b(SCENE_ONE_PLAYER);
    auto& s = *b.screen;
    // The field fills up on its own: new rows rise and the stack nears the top.
    const auto restart = [&] {
        s.load();
        for (int i = 0; i < 240 + 900; ++i) b.frame();
    };
    restart();
    for (auto _ : state) {
        b.frame();
        if (s.round.phase != PLAY_RUNNING) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnePlayerScreenFrame)->Unit(benchmark::kMicrosecond);

// The title's demonstration: two COM fields on the demo board with its clock and blinking line.
// Paced: each frame starts on the next sixtieth of a second, as the window plays them, with the
// process asleep in between (not timed). Where the processor loses its caches or clock while a
// process sleeps, the same frame costs several times more; the window pays that too, so its
// processor time per frame compares with this figure, not the flat-out one.
void titleDemoFrames(benchmark::State& state, bool paced) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.showFps = 0;
    Bench<C_Title> b(SCENE_TITLE);
    auto& s = *b.screen;
    // The picture's wait is skipped; the demo then runs its count-down and 900 frames of play.
    const auto restart = [&] {
        s.load();
        s.titleTimer = C_Title::kDemoWait;
        while (s.screenState != C_Title::DEMO_PLAYING) b.frame();
        for (int i = 0; i < 900; ++i) b.frame();
    };
    restart();
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (auto _ : state) {
        b.frame();
        if (s.screenState != C_Title::DEMO_PLAYING) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        if (paced) {
            state.PauseTiming();
            next = std::max(next + std::chrono::microseconds(16667), Clock::now());
            std::this_thread::sleep_until(next);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_TitleDemoFrame(benchmark::State& state) { titleDemoFrames(state, false); }
BENCHMARK(BM_TitleDemoFrame)->Unit(benchmark::kMicrosecond);
void BM_TitleDemoFramePaced(benchmark::State& state) { titleDemoFrames(state, true); }
BENCHMARK(BM_TitleDemoFramePaced)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The character select in versus: both cursors, both descriptions and handicaps, the scrolling
// tiles; nobody presses anything, so the screen stays where it is.
void BM_CharaSelectFrame(benchmark::State& state) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.mode = MODE_VERSUS;
    gameSettings.showFps = 0;
    gameSettings.p2Character = 7;
    Bench<C_CharaSelect> b(SCENE_CHARA_SELECT);
    for (int i = 0; i < 60; ++i) b.frame();
    for (auto _ : state) b.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharaSelectFrame)->Unit(benchmark::kMicrosecond);

// The result after a free COM battle, with the choices shown and the background scrolling.
void BM_ResultFrame(benchmark::State& state) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.mode = MODE_FREE_COM;
    gameSettings.showFps = 0;
    gameSettings.resultScore = 22720;
    gameSettings.resultFrames = 3580;
    Bench<C_Result> b(SCENE_RESULT);
    for (int i = 0; i < 60; ++i) b.frame();
    for (auto _ : state) b.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultFrame)->Unit(benchmark::kMicrosecond);

// The game over during name entry: the ranking list, the blinking place and a page of the keyboard.
void BM_GameOverFrame(benchmark::State& state) {
    if (!startKit()) return state.SkipWithError("no Material folder in the game folder");
    gameSettings = GameSettings{};
    gameSettings.mode = MODE_ENDLESS;
    gameSettings.showFps = 0;
    gameSettings.resultFrames = 3580;
    resetHiScores();
    insertResult();
    Bench<C_GameOver> b(SCENE_GAME_OVER);
    for (int i = 0; i < 60; ++i) b.frame();
    for (auto _ : state) b.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameOverFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
