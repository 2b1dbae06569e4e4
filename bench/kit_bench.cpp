// Costs of the kit on the headless backend (SDL's software renderer), per operation. Text and
// sound add theirs through the parts included at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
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
    for (auto _ : state) {
        kit::drawImage(0, 0, image, 0);
        finishDrawing();
    }
}
BENCHMARK(BM_FullScreenImage);

void BM_FiftyBlendedBlocks(benchmark::State& state) {
    HeadlessKit kit;
    const int screen = kit.screenPicture();
    const int block = kit::deriveImage(100, 100, 26, 26, screen);
    for (auto _ : state) {
        kit::setBlendMode(1, 160);
        for (int i = 0; i < 50; ++i)
            kit::drawImage(20 + (i % 10) * 26, 20 + (i / 10) * 26, block, 1);
        kit::setBlendMode(0, 0);
        finishDrawing();
    }
}
BENCHMARK(BM_FiftyBlendedBlocks);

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
