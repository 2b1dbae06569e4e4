#include "data/hiscore_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_store.h"
#include "platform/kit.h"

HiScoreTable hiScoreTable{};

namespace {

constexpr char kCannotOpen[] = "セーブデータが開けません。";
// The ranking file existed but could not be read this run.
bool g_loadFailed = false;

void putInt(unsigned char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
std::int32_t getInt(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Names of ten blanks become "NO-NAME   ".
void fillBlankNames(HiScoreTable& table) {
    for (auto& list : table.names)
        for (char* name : list)
            if (std::all_of(name, name + 10, [](char c) { return c == ' '; })) std::memcpy(name, kNoName, 11);
}

// The ranking order of list t: (first key, second key) of entry i.
struct Keys {
    std::int32_t first, second;
};
Keys entryKeys(const HiScoreTable& table, int t, int i) {
    if (t == 2) return {table.extras[t][i], table.scores[t][i]};  // survival: wins, then score
    return {table.scores[t][i], table.extras[t][i]};
}
void setEntryKeys(HiScoreTable& table, int t, int i, Keys k) {
    if (t == 2) {
        table.extras[t][i] = k.first;
        table.scores[t][i] = k.second;
    } else {
        table.scores[t][i] = k.first;
        table.extras[t][i] = k.second;
    }
}

}  // namespace

std::array<unsigned char, kHiScoreFileSize> hiScoreBytes(const HiScoreTable& table) {
    std::array<unsigned char, kHiScoreFileSize> out{};
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 10; ++i) {
            putInt(&out[offsetof(HiScoreTable, scores) + 4 * (t * 10 + i)], table.scores[t][i]);
            putInt(&out[offsetof(HiScoreTable, extras) + 4 * (t * 10 + i)], table.extras[t][i]);
        }
    std::memcpy(&out[offsetof(HiScoreTable, names)], table.names, sizeof table.names);
    putInt(&out[offsetof(HiScoreTable, rankEntered)], table.rankEntered);
    return out;
}

void applyHiScoreBytes(HiScoreTable& table, const unsigned char* bytes, std::size_t size) {
    auto image = hiScoreBytes(table);
    if (size > 0)
        std::memcpy(image.data(), bytes, std::min(size, image.size()));  // an empty file has no bytes
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 10; ++i) {
            table.scores[t][i] = getInt(&image[offsetof(HiScoreTable, scores) + 4 * (t * 10 + i)]);
            table.extras[t][i] = getInt(&image[offsetof(HiScoreTable, extras) + 4 * (t * 10 + i)]);
        }
    std::memcpy(table.names, &image[offsetof(HiScoreTable, names)], sizeof table.names);
    // A name without its zero byte would let drawing run past it into the next one.
    for (auto& list : table.names)
        for (char* name : list) name[10] = '\0';
    table.padding[0] = table.padding[1] = 0;
    table.rankEntered = getInt(&image[offsetof(HiScoreTable, rankEntered)]);
}

void loadHiScores() {
    g_loadFailed = false;
    // The three spellings of the folder reach the same place (the files module folds case).
    if (!kit::fileExists("Savedata/HiScore.dat")) {
        // The reset rewrites the option file: its display options are read first so that only
        // the COM level goes back.
        loadOptions();
        resetHiScores();
        return;
    }
    std::vector<unsigned char> bytes;
    if (!kit::readFile("saveData/HiScore.dat", bytes, kHiScoreFileSize)) {
        kit::messageBox(tr("ロードエラー"), tr(kCannotOpen));
        g_loadFailed = true;
        return;
    }
    applyHiScoreBytes(hiScoreTable, bytes.data(), bytes.size());
    fillBlankNames(hiScoreTable);
}

bool hiScoresUnreadable() { return g_loadFailed; }

void saveHiScores() {
    // A ranking that could not be read is never replaced by the empty table of this run.
    if (g_loadFailed) {
        kit::messageBox(tr("セーブエラー"), tr(kCannotOpen));
        return;
    }
    fillBlankNames(hiScoreTable);
    const auto bytes = hiScoreBytes(hiScoreTable);
    if (!kit::writeFileAtomic("saveData/HiScore.dat", bytes.data(), bytes.size())) {
        kit::messageBox(tr("セーブエラー"), tr(kCannotOpen));
        return;
    }
    dropUnrankedReplays();
}

void resetHiScores() {
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 10; ++i) {
            hiScoreTable.scores[t][i] = 0;
            hiScoreTable.extras[t][i] = 0;
            std::memcpy(hiScoreTable.names[t][i], kNoName, 11);
        }
    gameSettings.comLevelUnlocked = 9;
    saveOptions();
}

void insertResult() {
    hiScoreTable.rankEntered = 0;
    const int mode = gameSettings.mode;
    if (mode < 1 || mode > 3) return;
    const int t = mode - 1;
    Keys result{};
    switch (mode) {
        case 1: result = {gameSettings.resultScore, gameSettings.resultFrames}; break;
        case 2: result = {gameSettings.resultScore, gameSettings.maxChain}; break;
        default: result = {gameSettings.p1Wins, gameSettings.resultScore}; break;
    }
    int at = -1;
    for (int i = 0; i < 10 && at < 0; ++i) {
        const Keys e = entryKeys(hiScoreTable, t, i);
        if (e.first < result.first || (e.first == result.first && e.second < result.second)) at = i;
    }
    if (at < 0) return;
    for (int i = 9; i > at; --i) {
        setEntryKeys(hiScoreTable, t, i, entryKeys(hiScoreTable, t, i - 1));
        std::memcpy(hiScoreTable.names[t][i], hiScoreTable.names[t][i - 1], 11);
    }
    setEntryKeys(hiScoreTable, t, at, result);
    std::memcpy(hiScoreTable.names[t][at], "          ", 11);
    hiScoreTable.rankEntered = at + 1;
}

void setEntryName(const char name[11]) {
    const int mode = gameSettings.mode;
    const int rank = hiScoreTable.rankEntered;
    if (mode < 1 || mode > 3 || rank < 1 || rank > 10) return;
    std::memcpy(hiScoreTable.names[mode - 1][rank - 1], name, 11);
    hiScoreTable.names[mode - 1][rank - 1][10] = '\0';
}
