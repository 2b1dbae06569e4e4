// Decoding Ogg Vorbis from bytes in memory or from a file stream.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/detail.h"

namespace kit::detail {

// One Ogg Vorbis decoder with its own read position; several may share the same bytes.
class OggDecoder {
public:
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

    // Null when the bytes or the stream are not a readable Ogg Vorbis file.
    static std::unique_ptr<OggDecoder> fromMemory(Bytes bytes);
    static std::unique_ptr<OggDecoder> fromStream(std::unique_ptr<FileStream> stream);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    int rate() const { return rate_; }
    std::int64_t totalFrames() const { return totalFrames_; }

    // Reads up to `maxFrames` stereo frames into `out`: mono is doubled, and of more channels
    // the front left and right are kept.
    // The number of frames, 0 at the end, -1 when the file is damaged beyond reading.
    int read(float* out, int maxFrames);
    bool seek(std::int64_t frame);

    // True when `bytes` start like an Ogg file.
    static bool looksLikeOgg(const unsigned char* bytes, std::size_t size);

private:
    OggDecoder() = default;
    bool open();

    static std::size_t readCallback(void* buffer, std::size_t size, std::size_t count, void* self);
    static int seekCallback(void* self, ogg_int64_t offset, int whence);
    static long tellCallback(void* self);

    OggVorbis_File file_{};
    bool opened_ = false;
    Bytes bytes_;
    std::size_t position_ = 0;
    std::unique_ptr<FileStream> stream_;
    int rate_ = 0;
    std::int64_t totalFrames_ = 0;
};

}  // namespace kit::detail
