// Reading the sample data of uncompressed RIFF WAVE files.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace kit::detail {

// The PCM samples of a WAV file, pointing into the file's bytes.
struct WavPcm {
    SDL_AudioFormat format = AUDIO_S16LSB;  // AUDIO_U8 or AUDIO_S16LSB
    int channels = 0;                       // 1 or 2
    int rate = 0;
    const unsigned char* data = nullptr;
    std::size_t bytes = 0;  // whole frames only
};

// True when `bytes` start like a RIFF WAVE file.
bool looksLikeWav(const unsigned char* bytes, std::size_t size);

// Finds the format and samples of an 8-bit unsigned or 16-bit signed, mono or stereo PCM WAV.
// Extra and odd-sized chunks are skipped, a data chunk running past the end of the file is cut
// to the bytes present. False for compressed formats, other layouts or no sample data.
bool parseWav(const unsigned char* bytes, std::size_t size, WavPcm& out);

}  // namespace kit::detail
