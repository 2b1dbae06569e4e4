// What a sound handle plays, as read from its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/ogg_decoder.h"

namespace kit::detail {

// The samples of one loaded sound: decoded to the mixer's format at load, or an Ogg Vorbis file
// decoded while playing, either from bytes kept in memory or streamed from the file.
struct SoundSource {
    std::string path;              // as the game named it
    std::vector<float> pcm;        // decoded: interleaved stereo frames at the mixer rate
    OggDecoder::Bytes compressed;  // Ogg kept in memory
    std::string streamPath;        // Ogg streamed from this file
    int rate = 0;                  // of the Ogg source
    std::int64_t oggFrames = 0;

    bool decoded() const { return !compressed && streamPath.empty(); }
    // Length in the frames loop points count in: mixer frames when decoded, source frames otherwise.
    std::int64_t frames() const { return decoded() ? std::int64_t(pcm.size() / 2) : oggFrames; }
    // A fresh decoder for one voice of an Ogg source; null when the file cannot be opened.
    std::unique_ptr<OggDecoder> openDecoder() const;
};

// Reads `path` (WAV or Ogg Vorbis, told apart by content) in data mode 0 (decoded), 2 (kept
// compressed in memory) or 3 (streamed); WAV is always decoded. False for a missing, empty,
// damaged or unsupported file. Does all the slow work, so it runs outside the mixer's lock.
bool loadSoundSource(const char* path, int dataMode, int mixerRate, SoundSource& out);

}  // namespace kit::detail
