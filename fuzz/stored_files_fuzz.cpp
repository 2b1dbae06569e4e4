// The files the game keeps between runs, each read from the same arbitrary bytes: the key file,
// player 2's key file, the option file, the user-music configuration and the ranking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/game_settings.h"
#include "data/hiscore_table.h"
#include "data/music_choice.h"
#include "data/number_reader.h"
#include "fuzz_support.h"
#include "ui/input.h"
#include "ui/input_routing.h"

namespace {

void checkNumbers(const std::vector<unsigned char>& bytes) {
    NumberReader reader(bytes);
    int value = 12345;
    for (std::size_t reads = 0; reader.read(value); ++reads)
        if (reads > bytes.size()) fuzz::fail("more numbers read than there are bytes");
    int untouched = 777;
    if (reader.read(untouched) || untouched != 777) fuzz::fail("a read after a failure changed its target");
}

void checkKeyFile(const std::uint8_t* data, std::size_t size) {
    fuzz::writeWhole("KeyConfig.dat", data, size);
    InputState input;
    input.keyFilePath = "KeyConfig.dat";
    input.setDefaultKeyConfig();
    if (!input.loadKeyConfig()) input.setDefaultKeyConfig();
    // Whatever the file said, asking about every row and pad stays inside the tables.
    for (int row = 0; row < kKeyRows; ++row)
        for (int pad = 0; pad <= kPads + 1; ++pad) (void)(input.triggered(row, pad) || input.held(row, pad));
}

void checkP2KeyFile(const std::uint8_t* data, std::size_t size) {
    fuzz::writeWhole("KeyConfig2P.dat", data, size);
    InputState input;
    input.p2KeyFilePath = "KeyConfig2P.dat";
    input.setDefaultKeyConfig();
    if (!input.loadP2Keys()) input.setDefaultP2Keys();
    for (int row = 0; row < kKeyRows; ++row) {
        if (input.p2Keys[row] < 0 || input.p2Keys[row] > 255) fuzz::fail("player 2's key outside the table");
        (void)(sourcePressed(input, ButtonSource::Keys2Only, row) ||
               sourceHeld(input, ButtonSource::Keys2Only, row));
    }
}

void checkOptions(const std::uint8_t* data, std::size_t size) {
    fuzz::writeWhole("SaveData/OptionData.dat", data, size);
    gameSettings = GameSettings{};
    loadOptions();
    if (gameSettings.comLevelUnlocked < 9 || gameSettings.comLevelUnlocked > 15)
        fuzz::fail("unlocked COM level outside 9..15");
}

void checkMusicConfig(const std::uint8_t* data, std::size_t size) {
    fuzz::writeWhole("OreBgm/OreBgmConfig.dat", data, size);
    const UserMusicValues user = readUserMusicConfig();
    for (int n = -2; n <= kTrackNumberCount + 1; ++n) {
        if (n == kNoMusicTrack) continue;  // plays nothing by design
        const MusicTrack track = playTrack(n, user);
        if (!track.path || !*track.path) fuzz::fail("a play track without a file");
    }
}

void checkRanking(const std::uint8_t* data, std::size_t size) {
    HiScoreTable table{};
    std::memset(&table, 0x7F, sizeof table);  // no zero byte anywhere to begin with
    applyHiScoreBytes(table, data, size);
    for (auto& list : table.names)
        for (const char* name : list)
            if (::strnlen(name, 11) == 11) fuzz::fail("a ranking name is not zero-terminated");
    const auto image = hiScoreBytes(table);
    HiScoreTable again{};
    applyHiScoreBytes(again, image.data(), image.size());
    if (hiScoreBytes(again) != image) fuzz::fail("the ranking does not survive a save and load");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The game reads its files relative to the working folder; the fuzzer's own paths may be
    // relative too, so the scratch folder is entered only while the game reads.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY);
    static const bool folders = ::mkdir((fuzz::scratchFolder() + "/SaveData").c_str(), 0755) == 0 &&
                                ::mkdir((fuzz::scratchFolder() + "/OreBgm").c_str(), 0755) == 0;
    if (home < 0 || !folders || ::chdir(fuzz::scratchFolder().c_str()) != 0)
        fuzz::fail("cannot set up the scratch folder");
    checkNumbers(std::vector<unsigned char>(data, data + size));
    checkKeyFile(data, size);
    checkP2KeyFile(data, size);
    checkOptions(data, size);
    checkMusicConfig(data, size);
    checkRanking(data, size);
    if (::fchdir(home) != 0) fuzz::fail("cannot return to the starting folder");
    return 0;
}
