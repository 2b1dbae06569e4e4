/*
 * Wraps libvorbisfile so that callers get stereo float frames whatever the source's channel count.
 * The library fetches its input through three callbacks, which serve either shared bytes with a
 * position of the decoder's own or a file stream. The factories set that source before open(),
 * because opening already reads and seeks through the callbacks. The library keeps the decoder's
 * address, so the object must stay where it was created.
 */
#include "platform/sound/ogg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sound/resampler.h"

namespace kit::detail {
namespace {

// Holes (lost pages) are skipped; this many in a row means the file is hopeless.
constexpr int kMaxHolesInARow = 8;

// Index of the right front channel in the Vorbis channel order for `channels` channels.
int rightChannel(int channels) { return (channels == 3 || channels >= 5) ? 2 : 1; }

}  // namespace

bool OggDecoder::looksLikeOgg(const unsigned char* bytes, std::size_t size) {
    return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

std::unique_ptr<OggDecoder> OggDecoder::fromMemory(Bytes bytes) {
    if (!bytes || !looksLikeOgg(bytes->data(), bytes->size())) return nullptr;
    std::unique_ptr<OggDecoder> decoder(new OggDecoder);
    decoder->bytes_ = std::move(bytes);
    // The conditional yields a new pointer, not the local itself, so the move has to be written
    // out.
    return decoder->open() ? std::move(decoder) : nullptr;
}

std::unique_ptr<OggDecoder> OggDecoder::fromStream(std::unique_ptr<FileStream> stream) {
    if (!stream) return nullptr;
    std::unique_ptr<OggDecoder> decoder(new OggDecoder);
    decoder->stream_ = std::move(stream);
    return decoder->open() ? std::move(decoder) : nullptr;
}

OggDecoder::~OggDecoder() {
    if (opened_) ov_clear(&file_);
}

bool OggDecoder::open() {
    // There is no close callback: the bytes or the stream belong to the decoder's members and are
    // released with them.
    const ov_callbacks callbacks{&OggDecoder::readCallback, &OggDecoder::seekCallback, nullptr,
                                 &OggDecoder::tellCallback};
    // On failure the library clears the file itself.
    if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) < 0) return false;
    // Set before the checks below, so that the destructor also clears a file they refuse.
    opened_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1 || info->rate < kLowestSourceRate || info->rate > kHighestSourceRate)
        return false;
    rate_ = int(info->rate);
    totalFrames_ = ov_pcm_total(&file_, -1);
    // The total is negative when the library can't seek in the source, so this refuses such files
    // along with empty ones.
    return totalFrames_ > 0;
}

int OggDecoder::read(float* out, int maxFrames) {
    for (int holes = 0; holes < kMaxHolesInARow; ++holes) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&file_, &pcm, maxFrames, &link);
        if (frames == OV_HOLE) continue;
        if (frames <= 0) return frames == 0 ? 0 : -1;
        // A chained file may change its channel count from link to link.
        const vorbis_info* info = ov_info(&file_, link);
        // Without stream info only the first channel is read, as that one is sure to exist.
        const int sourceChannels = info ? info->channels : 1;
        const float* left = pcm[0];
        // With 6 channels the order begins left, centre, right, so the right one is at index 2;
        // with 4 it is at index 1.
        const float* right = sourceChannels > 1 ? pcm[rightChannel(sourceChannels)] : pcm[0];
        for (long i = 0; i < frames; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        return int(frames);
    }
    return -1;
}

// Counts in source frames. A frame outside the file makes the library fail, and DecodingVoice then
// ends the voice instead of looping.
bool OggDecoder::seek(std::int64_t frame) { return ov_pcm_seek(&file_, frame) == 0; }

std::size_t OggDecoder::readCallback(void* buffer, std::size_t size, std::size_t count, void* self) {
    auto* d = static_cast<OggDecoder*>(self);
    if (size == 0) return 0;
    if (d->stream_) return d->stream_->read(buffer, size * count) / size;
    const std::size_t left = d->bytes_->size() - d->position_;
    // Only whole items are handed over: with 10 bytes left and 5 items of 4 asked for, 8 bytes are
    // copied and 2 returned. At the end this gives 0, which the library takes as the end of the
    // file.
    const std::size_t bytes = std::min(left, size * count) / size * size;
    std::memcpy(buffer, d->bytes_->data() + d->position_, bytes);
    d->position_ += bytes;
    return bytes / size;
}

int OggDecoder::seekCallback(void* self, ogg_int64_t offset, int whence) {
    auto* d = static_cast<OggDecoder*>(self);
    if (d->stream_) return d->stream_->seek(offset, whence) ? 0 : -1;
    const auto size = ogg_int64_t(d->bytes_->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(d->position_);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    const ogg_int64_t target = base + offset;
    // The end itself is a valid target, since the library seeks there and asks for the position to
    // learn the length. Refusing more keeps the subtraction in readCallback from wrapping.
    if (target < 0 || target > size) return -1;
    d->position_ = std::size_t(target);
    return 0;
}

long OggDecoder::tellCallback(void* self) {
    auto* d = static_cast<OggDecoder*>(self);
    return d->stream_ ? long(d->stream_->tell()) : long(d->position_);
}

}  // namespace kit::detail
