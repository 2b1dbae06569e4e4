// runepo-comsim: plays headless COM-versus-COM rounds (versus on, attack rate 100, no drawing)
// and reports wins, draws and the mean round length, or the win-rate table of several levels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "match/com_match.h"

namespace {

// Counted at 60 frames a second: 60 * 60 * 20 = 72000 frames.
constexpr int kFrameLimit = 60 * 60 * 20;  // a round still running after 20 minutes is a draw

struct Options {
    int levelA = 9, levelB = 9;
    int rounds = 100;
    int characterA = -1, characterB = -1;  // -1: a random character 0..10 each round
    unsigned seed = 1;
    bool json = false;
    bool matrix = false;
    bool abilities = true;
    std::vector<int> matrixLevels = {0, 3, 6, 9, 12, 15, 16};
};

// The wins belong to level A and level B, not to field 1 and field 2, because play() swaps the
// sides.
struct Tally {
    int winsA = 0, winsB = 0, draws = 0;
    long long frames = 0;
    int rounds = 0;
    // Gives 0 when no round was counted, which avoids dividing by zero.
    double meanFrames() const { return rounds ? double(frames) / rounds : 0.0; }
};

void usage() {
    std::fprintf(
        stderr,
        "usage: runepo-comsim --levels A B --rounds N [--characters C1 C2] [--seed S] [--json]\n"
        "                     [--abilities on|off]\n"
        "       runepo-comsim --matrix [--matrix-levels L1,L2,...] --rounds N [--seed S] [--json]\n");
}

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole text must be a number: "12x" leaves end at the x and is refused, and empty text is
    // refused by the first test.
    if (!text[0] || *end) return false;
    out = int(v);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tells whether n more arguments follow the option at i. An option with too few values
        // matches no branch and ends in the final else, so it is refused like an unknown one.
        auto need = [&](int n) { return i + n < argc; };
        if (a == "--levels" && need(2)) {
            // The || runs left to right, so the first ++i reads A and the second B; the order of
            // the two calls matters.
            if (!parseInt(argv[++i], o.levelA) || !parseInt(argv[++i], o.levelB)) return false;
        } else if (a == "--rounds" && need(1)) {
            if (!parseInt(argv[++i], o.rounds) || o.rounds < 1) return false;
        } else if (a == "--characters" && need(2)) {
            if (!parseInt(argv[++i], o.characterA) || !parseInt(argv[++i], o.characterB)) return false;
        } else if (a == "--seed" && need(1)) {
            int s = 0;
            if (!parseInt(argv[++i], s)) return false;
            o.seed = unsigned(s);
        } else if (a == "--abilities" && need(1)) {
            const std::string v = argv[++i];
            if (v != "on" && v != "off") return false;
            o.abilities = v == "on";
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--matrix") {
            o.matrix = true;
        } else if (a == "--matrix-levels" && need(1)) {
            // The given list replaces the default levels instead of adding to them.
            o.matrixLevels.clear();
            std::string list = argv[++i];
            // The condition is <= so that an empty piece after a trailing comma is still looked at
            // and refused. For "0,9", p = 0 and q = 1 give 0, then p = 2 and q = 3 give 9, and p =
            // 4 ends the loop.
            for (std::size_t p = 0; p <= list.size();) {
                const std::size_t q = std::min(list.find(',', p), list.size());
                int v = 0;
                if (!parseInt(list.substr(p, q - p).c_str(), v)) return false;
                o.matrixLevels.push_back(v);
                p = q + 1;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Plays `rounds` rounds of level A against level B. The sides swap every round so that neither
// level profits from being field 1, which is asked first for a knock-out.
Tally play(const Options& o, int levelA, int levelB, unsigned seed) {
    // Characters and round seeds come from this one generator, so the same seed and options repeat
    // the same draws.
    std::mt19937 pick(seed);
    field::FieldRules rules;
    rules.attackRate = 100;
    rules.gameMode = MODE_FREE_COM;
    rules.abilitiesOn = o.abilities;
    rules.blockPattern = 1;
    Tally t;
    for (int round = 0; round < o.rounds; ++round) {
        // A fixed character takes no draw from the generator, so fixing one also changes the round
        // seeds that follow.
        const int charA = o.characterA >= 0 ? o.characterA : int(pick() % 11);
        const int charB = o.characterB >= 0 ? o.characterB : int(pick() % 11);
        const bool swap = round % 2 == 1;
        // a carries level A in each round; only its place in the match changes.
        const RoundPlayer a{.character = charA, .comLevel = levelA},
            b{.character = charB, .comLevel = levelB};
        ComMatch match(swap ? b : a, swap ? a : b, rules);
        // The mask clears the top bit, so the 32-bit draw becomes a non-negative int.
        match.startRound(int(pick() & 0x7FFFFFFF));
        bool over = false;
        while (!over && match.playFrame() < kFrameLimit) over = match.frame();
        // A round stopped by the frame limit never reaches finishRound and counts as a draw with
        // result 0. Its frames still enter the mean.
        const int result = over ? match.finishRound() : 0;
        t.frames += match.playFrame();
        ++t.rounds;
        // Result 1 means a win for field 1, and other nonzero values go to field 2. Unswapped,
        // result 1 gives true != false, a win for A; swapped, field 2 is A, and result 2 gives
        // false != true, again a win for A.
        if (result == 0)
            ++t.draws;
        else if ((result == 1) != swap)
            ++t.winsA;
        else
            ++t.winsB;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // A call without arguments parses without error, so argc is tested as well to show the usage.
    if (!parse(argc, argv, o) || argc < 2) {
        usage();
        return 2;
    }
    if (!o.matrix) {
        const Tally t = play(o, o.levelA, o.levelB, o.seed);
        if (o.json) {
            std::printf("{\"wins\":[%d,%d],\"draws\":%d,\"meanFrames\":%.1f}\n", t.winsA, t.winsB, t.draws,
                        t.meanFrames());
        } else {
            std::printf("level %d vs level %d, %d rounds: wins %d / %d, draws %d, mean round %.1f frames\n",
                        o.levelA, o.levelB, t.rounds, t.winsA, t.winsB, t.draws, t.meanFrames());
        }
        return 0;
    }

    const std::size_t n = o.matrixLevels.size();
    // The diagonal is never played: it keeps 0.5 in the JSON and is shown as a dash in the tables.
    std::vector<std::vector<double>> rate(n, std::vector<double>(n, 0.5));
    std::vector<std::vector<double>> length(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        // Plays each pair once, with the lower index as A, and mirrors the result; the 7 default
        // levels make 21 pairs.
        for (std::size_t j = i + 1; j < n; ++j) {
            // Gives each pair its own seed while there are at most 131 levels: pair (0, 1) adds 1
            // and pair (1, 2) adds 133.
            const Tally t = play(o, o.matrixLevels[i], o.matrixLevels[j], o.seed + unsigned(i * 131 + j));
            // A draw counts half for each side.
            rate[i][j] = (t.winsA + 0.5 * t.draws) / t.rounds;
            // Holds because draws are split evenly: 40 wins and 10 draws in 100 rounds give 0.45
            // here and 0.55 for the other side.
            rate[j][i] = 1.0 - rate[i][j];
            length[i][j] = length[j][i] = t.meanFrames();
        }
    }
    // The JSON form carries the win rates only; the mean lengths appear just in the text tables.
    if (o.json) {
        std::printf("{\"levels\":[");
        for (std::size_t i = 0; i < n; ++i) std::printf("%s%d", i ? "," : "", o.matrixLevels[i]);
        std::printf("],\"rounds\":%d,\"winRate\":[", o.rounds);
        for (std::size_t i = 0; i < n; ++i) {
            std::printf("%s[", i ? "," : "");
            for (std::size_t j = 0; j < n; ++j) std::printf("%s%.3f", j ? "," : "", rate[i][j]);
            std::printf("]");
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf("win rate of the row level against the column level, %d rounds per pair\n", o.rounds);
    std::printf("%6s", "");
    for (int l : o.matrixLevels) std::printf(" %6d", l);
    std::printf("\n");
    for (std::size_t i = 0; i < n; ++i) {
        std::printf("%6d", o.matrixLevels[i]);
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j)
                std::printf(" %6s", "-");
            else
                std::printf(" %5.1f%%", 100.0 * rate[i][j]);
        }
        std::printf("\n");
    }
    // Lengths were stored for both orders of a pair, so this table is symmetric.
    std::printf("\nmean round length in frames\n%6s", "");
    for (int l : o.matrixLevels) std::printf(" %6d", l);
    std::printf("\n");
    for (std::size_t i = 0; i < n; ++i) {
        std::printf("%6d", o.matrixLevels[i]);
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j)
                std::printf(" %6s", "-");
            else
                std::printf(" %6.0f", length[i][j]);
        }
        std::printf("\n");
    }
    return 0;
}
