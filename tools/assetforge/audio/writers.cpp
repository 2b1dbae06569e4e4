/*
 * Turns float samples into complete file images in memory. The WAV path builds its header and
 * samples byte by byte and hands the result to `writeBytes`. The Vorbis path feeds chunks through
 * libvorbis, packs the packets into Ogg pages and returns the bytes, leaving the caller to store
 * them.
 */
#include "audio/writers.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace forge::audio {

namespace {

// Shifts out the lowest byte first, so the result does not depend on the host's byte order: 44100
// (0xAC44) in 4 bytes becomes 44 AC 00 00.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text; ++text) out.push_back(std::uint8_t(*text));
}

// The page only points into memory owned by the stream, so it must be copied before the next call
// on that stream.
void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so it happens even after a short write; buffered data
    // may also fail only here.
    return std::fclose(file) == 0 && ok;
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putText(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes and a size
    // of 236.
    putLe(out, 36 + dataBytes, 4);
    putText(out, "WAVEfmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    putText(out, "data");
    putLe(out, dataBytes, 4);
    for (float s : samples) {
        // Clamping first keeps the result within -32767..32767, so the 16-bit cast cannot wrap;
        // 0.5 becomes 16384.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        putLe(out, std::uint32_t(std::int16_t(v)) & 0xFFFFu, 2);
    }
    return writeBytes(path, out);
}

std::vector<std::uint8_t> encodeVorbis(const Stereo& pcm, std::uint32_t serial) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.2 is libvorbis's nominal 96 kbit/s for 44.1 kHz stereo.
    if (vorbis_encode_init_vbr(&info, 2, kRate, 0.2f) != 0) {
        // Only `info` is set up so far; the empty result signals the failure.
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "runepo assetforge");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the headers out now, because Vorbis audio must begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    constexpr int kChunk = 4096;
    const std::int64_t frames = pcm.frames();
    std::int64_t at = 0;
    bool ended = false;
    while (!ended) {
        // 10000 frames arrive as 4096, 4096, 1808 and then 0, which takes the end-of-input branch.
        const int n = int(std::min<std::int64_t>(kChunk, frames - at));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            const float* src = pcm.data.data() + at * 2;
            for (int i = 0; i < n; ++i) {
                buffer[0][i] = src[i * 2];
                buffer[1][i] = src[i * 2 + 1];
            }
            vorbis_analysis_wrote(&dsp, n);
            at += n;
        } else {
            // A zero count marks the end of input, letting the encoder drain its last blocks and
            // flag the final packet.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here since the bitrate manager hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (n <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
            ended = true;
        }
    }
    // `info` goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace forge::audio
