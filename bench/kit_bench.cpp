// Costs of the kit on the headless backend (SDL's software renderer), per operation. Text and
// sound add theirs through the parts included at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/detail.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace {

// A running headless kit with a scratch folder; pictures are made by saving drawn frames.
class HeadlessKit {
public:
    HeadlessKit() {
        char pattern[] = "/tmp/runepo-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        kit::headless::enable();
        kit::initialiseKit();
    }
    ~HeadlessKit() {
        kit::shutdownKit();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    // A 640 x 480 opaque picture with some colour in it, loaded as an image.
    int screenPicture() {
        for (int i = 0; i < 16; ++i)
            kit::drawBox(i * 40, 0, i * 40 + 40, 480, kit::makeColor(i * 16, 255 - i * 16, 128), 1);
        kit::flipScreen();
        const std::string path = folder_ + "/screen.png";
        kit::headless::savePresentedFrame(path);
        kit::clearScreen(nullptr);
        return kit::loadImage(path.c_str());
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// Executes the queued draw calls, so a benchmark measures the pixels actually written.
void finishDrawing() { SDL_RenderFlush(kit::detail::renderer()); }

// ---- render ------------------------------------------------------------------------------------

void BM_FullScreenImage(benchmark::State& state) {
    HeadlessKit kit;
    const int image = kit.screenPicture();
    kit::headless::setDirectDrawing(state.range(0) != 0);
    for (auto _ : state) {
        kit::drawImage(0, 0, image, 0);
        finishDrawing();
    }
    kit::headless::setDirectDrawing(true);
}
BENCHMARK(BM_FullScreenImage)->ArgName("direct")->Arg(1)->Arg(0);

void BM_FiftyBlendedBlocks(benchmark::State& state) {
    HeadlessKit kit;
    const int screen = kit.screenPicture();
    const int block = kit::deriveImage(100, 100, 26, 26, screen);
    kit::headless::setDirectDrawing(state.range(0) != 0);
    for (auto _ : state) {
        kit::setBlendMode(1, 160);
        for (int i = 0; i < 50; ++i) kit::drawImage(20 + (i % 10) * 26, 20 + (i / 10) * 26, block, 1);
        kit::setBlendMode(0, 0);
        finishDrawing();
    }
    kit::headless::setDirectDrawing(true);
}
BENCHMARK(BM_FiftyBlendedBlocks)->ArgName("direct")->Arg(1)->Arg(0);

// The interface pictures the asset forge makes: RUNEPO_GAME_DIR, else build/game beside this
// program's build folder.
std::filesystem::path interfaceFolder() {
    std::filesystem::path game;
    if (const char* dir = std::getenv("RUNEPO_GAME_DIR")) {
        game = dir;
    } else {
        std::error_code error;
        game = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / ".." / ".." / "game";
    }
    return game / "Material" / "CG" / "InterFace";
}

// The pictures of the two play fields, loaded the way the game loads them.
struct PlayPictures {
    int faceBack, faceFrame, fieldBack, fieldFrame, nextBack, nextFrame, scoreBoard, guideBar, hp, counter;
    int blocks[5];
    int digits[10];

    bool load() {
        const auto path = [](const char* name) { return (interfaceFolder() / name).string(); };
        int* singles[] = {&faceBack,  &faceFrame,  &fieldBack, &fieldFrame, &nextBack,
                          &nextFrame, &scoreBoard, &guideBar,  &hp,         &counter};
        const char* names[] = {"FaceBack.png", "FaceFrame.png", "FieldBack.png",  "FieldFrame.png",
                               "NextBack.png", "NextFrame.png", "ScoreBoard.png", "GuideBar.png",
                               "HP_G.png",     "Counter_M.png"};
        bool ok = true;
        for (int i = 0; i < 10; ++i) ok &= (*singles[i] = kit::loadImage(path(names[i]).c_str())) >= 0;
        const char* colours = "RGBYW";
        for (int k = 0; k < 5; ++k) {
            const std::string name = std::string("Block_") + colours[k] + "1.png";
            ok &= (blocks[k] = kit::loadImage(path(name.c_str()).c_str())) >= 0;
        }
        return ok && kit::loadImageCells(path("Num_R.png").c_str(), 10, 10, 1, 16, 22, digits) == 0;
    }
};

// One two-player play frame as the fields draw it: panels, a full 7 x 12 grid of blocks, next
// blocks, score and HP digits, frames, attack counters and the darkened rising row.
void drawPlayFrame(const PlayPictures& p) {
    kit::clearScreen(nullptr);
    for (int player = 1; player <= 2; ++player) {
        const int field = 417 * player - 402, panel = 112 * player + 103, next = 144 * player + 71;
        kit::drawImage(panel, 205, p.faceBack, 1);
        kit::drawImage(panel, 205, p.faceFrame, 1);
        kit::drawImage(field, 35, p.fieldBack, 1);
        kit::drawImage(next, 35, p.nextBack, 1);
        kit::drawImage(field, 0, p.scoreBoard, 1);
        kit::drawImage(field + 5 + 26 * 3, 111, p.guideBar, 1);
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 12; ++row)
                kit::drawImage(field + 5 + 26 * col, 111 + 26 * row - 4, p.blocks[(col + row) % 5], 1);
        for (int i = 0; i < 3; ++i) kit::drawImage(next + 20, 55 + 50 * i, p.blocks[i], 1);
        for (int i = 0; i < 8; ++i) kit::drawImage(field + 126 - 16 * i, 6, p.digits[(i * 3) % 10], 1);
        kit::drawImage(panel, 333, p.hp, 1);
        for (int i = 0; i < 3; ++i) kit::drawImage(panel + 74 - 16 * i, 344, p.digits[i + 4], 1);
        kit::drawImage(field, 35, p.fieldFrame, 1);
        kit::drawImage(next, 35, p.nextFrame, 1);
        for (int i = 0; i < 10; ++i) kit::drawImage(field + 6 + 18 * i, 44, p.counter, 1);
        kit::setBlendMode(1, 128);
        kit::drawBox(field + 5, 471, field + 187, 475, 0, 1);
        kit::setBlendMode(0, 0);
    }
    finishDrawing();
}

// A play frame drawn straight into the headless surface (`direct` 1) or through SDL's renderer.
void BM_PlayFrame(benchmark::State& state) {
    HeadlessKit kit;
    PlayPictures pictures;
    if (!pictures.load())
        return state.SkipWithError("no forged interface pictures (build/game, or RUNEPO_GAME_DIR)");
    kit::headless::setDirectDrawing(state.range(0) != 0);
    for (auto _ : state) drawPlayFrame(pictures);
    kit::headless::setDirectDrawing(true);
}
BENCHMARK(BM_PlayFrame)->ArgName("direct")->Arg(1)->Arg(0);

// The game over's full-screen frame picture, translucent panels and holes, over a cleared screen,
// as the menus draw theirs every frame.
void BM_TranslucentFramePicture(benchmark::State& state) {
    HeadlessKit kit;
    const auto path = interfaceFolder().parent_path() / "BG" / "Result.png";
    const int frame = kit::loadImage(path.string().c_str());
    if (frame < 0) return state.SkipWithError("no forged pictures (build/game, or RUNEPO_GAME_DIR)");
    kit::headless::setDirectDrawing(state.range(0) != 0);
    for (auto _ : state) {
        kit::clearScreen(nullptr);
        kit::drawImage(0, 0, frame, 1);
        finishDrawing();
    }
    kit::headless::setDirectDrawing(true);
}
BENCHMARK(BM_TranslucentFramePicture)->ArgName("direct")->Arg(1)->Arg(0);

void BM_HundredFilledBoxes(benchmark::State& state) {
    HeadlessKit kit;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) kit::drawBox(i * 6, 40, i * 6 + 26, 66, 0x3366CC, 1);
        finishDrawing();
    }
}
BENCHMARK(BM_HundredFilledBoxes);

// The headless present: frame capture (640 x 480 copy) and one frame of mixing.
void BM_HeadlessFlip(benchmark::State& state) {
    HeadlessKit kit;
    for (auto _ : state) kit::flipScreen();
}
BENCHMARK(BM_HeadlessFlip);

void BM_LoadAndDeleteScreenPicture(benchmark::State& state) {
    HeadlessKit kit;
    kit::deleteImage(kit.screenPicture());
    const std::string path = kit.folder() + "/screen.png";
    for (auto _ : state) kit::deleteImage(kit::loadImage(path.c_str()));
}
BENCHMARK(BM_LoadAndDeleteScreenPicture);

}  // namespace

// ---- text and sound: each module keeps its part next to its own benchmark program ---------------

#if __has_include("kit_text_bench_part.inc")
#include "kit_text_bench_part.inc"
#endif
#if __has_include("kit_sound_bench_part.inc")
#include "kit_sound_bench_part.inc"
#endif

BENCHMARK_MAIN();
