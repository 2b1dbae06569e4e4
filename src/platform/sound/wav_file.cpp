/*
 * Walks the chunks of a RIFF file in memory until it has both a format and a data chunk, in either
 * order, then checks that the format is a supported one. No samples are copied: the result points
 * into the caller's bytes, which must outlive it, and is filled in only on success.
 */
#include "platform/sound/wav_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sound/resampler.h"

namespace kit::detail {
namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// True when four printable characters, like a chunk id, start at `pos`.
bool plausibleChunkId(const unsigned char* bytes, std::size_t size, std::size_t pos) {
    if (pos + 4 > size) return false;
    return std::all_of(bytes + pos, bytes + pos + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

constexpr std::uint32_t kFormatPcm = 1;
constexpr std::uint32_t kFormatExtensible = 0xFFFE;

}  // namespace

bool looksLikeWav(const unsigned char* bytes, std::size_t size) {
    return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

bool parseWav(const unsigned char* bytes, std::size_t size, WavPcm& out) {
    if (!looksLikeWav(bytes, size)) return false;
    bool haveFormat = false;
    std::uint32_t tag = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
    // The RIFF size is ignored: files that lie about it are common.
    std::size_t pos = 12;
    while (pos + 8 <= size && !(haveFormat && data)) {
        const unsigned char* id = bytes + pos;
        const std::size_t length = le32(bytes + pos + 4);
        pos += 8;
        const std::size_t available = size - pos;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16 || available < 16) return false;
            const unsigned char* f = bytes + pos;
            tag = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            // The extensible layout keeps the real format tag at offset 24; a chunk too short for
            // it keeps 0xFFFE and is refused below.
            if (tag == kFormatExtensible && length >= 40 && available >= 40) tag = le16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = bytes + pos;
            dataBytes = std::min(length, available);
        }
        // Stops before next could pass the end; a cut data chunk has been recorded already.
        if (length > available) break;
        // Chunks are padded to an even size, but some writers leave the pad byte out.
        const std::size_t next = pos + length;
        // A 5-byte chunk starting at 44 ends at 49, so the next id is expected at 50; 49 is used
        // only when an id fits there and not at 50.
        pos = next + (length & 1);
        if ((length & 1) && !plausibleChunkId(bytes, size, pos) && plausibleChunkId(bytes, size, next))
            pos = next;
    }
    if (!haveFormat || !data || tag != kFormatPcm) return false;
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
    if (rate < std::uint32_t(kLowestSourceRate) || rate > std::uint32_t(kHighestSourceRate)) return false;
    const std::size_t frameBytes = channels * bits / 8;
    // Drops a partial last frame: 10 bytes of 16-bit stereo, at 4 per frame, become 8.
    dataBytes -= dataBytes % frameBytes;
    if (dataBytes == 0) return false;
    out.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    out.channels = int(channels);
    out.rate = int(rate);
    out.data = data;
    out.bytes = dataBytes;
    return true;
}

}  // namespace kit::detail
