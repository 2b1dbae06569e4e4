// Writing finished sounds: 16-bit PCM WAV for effects, Ogg Vorbis for music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/dsp.h"

namespace forge::audio {

// Writes mono `samples` (full scale = 1.0) as a 16-bit PCM WAV file at kRate; false on a write failure.
bool writeWav(const std::string& path, const std::vector<float>& samples);

// Encodes stereo `pcm` at kRate as Ogg Vorbis (about 96 kbit/s, fixed stream serial, so the same
// input always gives the same bytes).
std::vector<std::uint8_t> encodeVorbis(const Stereo& pcm, std::uint32_t serial);

// Writes `bytes` to `path`; false on a failure.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace forge::audio
