// The audio half of the forge: writes every sound effect and music file under Material/Snd.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/composer.h"
#include "audio/sound_effects.h"
#include "audio/writers.h"
#include "forge.h"

namespace forge {

namespace {

// Builds, levels and writes the effects one by one. A failed write is reported and remembered, but
// the remaining effects are still written. The folder must already exist.
bool forgeEffects(const std::string& dir) {
    bool ok = true;
    for (const audio::EffectEntry& e : audio::kEffects) {
        std::vector<float> clip = e.make(e.variant);
        audio::finishEffect(clip, e.peakDb);
        const std::string path = dir + "/" + std::string(e.file);
        if (!audio::writeWav(path, clip)) {
            std::fprintf(stderr, "assetforge: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

// Composes and encodes the music on two threads; each takes the next track not yet started.
bool forgeMusic(const std::string& dir) {
    constexpr int kTrackCount = int(std::size(audio::kTracks));
    std::atomic<int> next{0};
    // Both threads may write this flag. It only ever changes to false, so their order does not
    // matter.
    std::atomic<bool> ok{true};
    auto worker = [&] {
        // The atomic increment gives an index to one thread only. Both threads overshoot once, so
        // next ends at kTrackCount + 2.
        for (int i = next++; i < kTrackCount; i = next++) {
            const audio::TrackPlan& plan = audio::kTracks[i];
            const audio::Stereo pcm = audio::composeTrack(plan);
            const std::vector<std::uint8_t> ogg = audio::encodeVorbis(pcm, plan.seed);
            const std::string path = dir + "/" + std::string(plan.file);
            // An empty encoding counts as a failure just like a failed write.
            if (ogg.empty() || !audio::writeBytes(path, ogg)) {
                std::fprintf(stderr, "assetforge: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
    };
    std::thread helper(worker);
    worker();
    // The worker uses this function's locals by reference, so the helper must finish before they
    // go away and before ok is read.
    helper.join();
    return ok;
}

}  // namespace

bool forgeAudio(const std::string& materialDir) {
    const std::string se = materialDir + "/Snd/SE", bgm = materialDir + "/Snd/BGM";
    // The error is not examined: if a folder cannot be created, the writes into it fail and are
    // reported there.
    std::error_code error;
    std::filesystem::create_directories(se, error);
    std::filesystem::create_directories(bgm, error);
    // Both results are stored before they are combined, so failed effects do not keep the music
    // from being written.
    const bool effects = forgeEffects(se);
    const bool music = forgeMusic(bgm);
    return effects && music;
}

}  // namespace forge
