// Found by fuzzing: a sound file whose header claims a rate of a few hertz decoded into gigabytes
// at the mixer rate (an 8 KB WAV at 1 Hz took over a gigabyte and many seconds). Such files are
// now refused like any other damaged sound.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/ogg_decoder.h"
#include "platform/sound/sound_source.h"
#include "platform/sound/wav_file.h"
#include "support/temp_workdir.h"

namespace {

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
    return s;
}

std::string monoWav16(std::uint32_t rate, std::size_t sampleBytes) {
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(rate) + le32(rate * 2) +
                      std::string("\x02\x00\x10\x00", 4);
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(std::uint32_t(sampleBytes)) +
                       std::string(sampleBytes, '\0');
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// A tiny 8000 Hz Ogg Vorbis file with the rate of its identification header replaced (the page
// checksum is set again, so only the rate is wrong).
std::vector<unsigned char> oggWithRate(std::uint32_t rate) {
    std::ifstream in(RUNEPO_FIXTURES "/sound/tiny_mono_8000.ogg", std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 58) return {};
    // First page: 27-byte header, segment table, then the identification packet
    // (type 1, "vorbis", u32 version, u8 channels, u32 rate).
    const std::size_t segments = bytes[26];
    std::size_t bodyBytes = 0;
    for (std::size_t i = 0; i < segments; ++i) bodyBytes += bytes[27 + i];
    unsigned char* body = bytes.data() + 27 + segments;
    if (std::memcmp(body, "\x01vorbis", 7) != 0) return {};
    for (int i = 0; i < 4; ++i) body[12 + i] = static_cast<unsigned char>(rate >> (8 * i));
    ogg_page page{bytes.data(), long(27 + segments), body, long(bodyBytes)};
    ogg_page_checksum_set(&page);
    return bytes;
}

}  // namespace

TEST(SoundRateRegression, WavRatesBelowAThousandHertzAreRefused) {
    TempWorkdir dir;
    const struct {
        std::uint32_t rate;
        bool loads;
    } cases[] = {{0, false},   {1, false},      {999, false},    {1000, true},
                 {8000, true}, {1000000, true}, {1000001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string wav = monoWav16(c.rate, 8000);
        kit::detail::WavPcm pcm;
        EXPECT_EQ(kit::detail::parseWav(reinterpret_cast<const unsigned char*>(wav.data()), wav.size(), pcm),
                  c.loads);
        dir.write("s.wav", wav);
        kit::detail::SoundSource source;
        EXPECT_EQ(kit::detail::loadSoundSource("s.wav", 0, 44100, source), c.loads);
    }
}

TEST(SoundRateRegression, OggRatesBelowAThousandHertzAreRefused) {
    TempWorkdir dir;
    for (std::uint32_t rate : {1u, 999u, 1000u, 8000u}) {
        SCOPED_TRACE(rate);
        auto bytes = std::make_shared<std::vector<unsigned char>>(oggWithRate(rate));
        ASSERT_FALSE(bytes->empty());
        EXPECT_EQ(kit::detail::OggDecoder::fromMemory(bytes) != nullptr, rate >= 1000);
        dir.write("s.ogg", std::string(bytes->begin(), bytes->end()));
        for (int mode : {0, 2, 3}) {
            kit::detail::SoundSource source;
            EXPECT_EQ(kit::detail::loadSoundSource("s.ogg", mode, 44100, source), rate >= 1000)
                << "mode " << mode;
        }
    }
}
