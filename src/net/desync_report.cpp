/*
 * Packs a round's state into a small summary fit for the wire and lays two such summaries out as a
 * text table. summarize fills a whole summary from the live state, while the take overloads build
 * one up packet by packet, in any order, noting in the parts mask what has come. reportText reads
 * that mask to tell real values from defaults, so it can run on a summary that is only partly
 * there. Some rows are hashes of larger data: they show that something differs, not what.
 */
#include "net/desync_report.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace net {

namespace {

std::uint32_t sumOf(const void* data, std::size_t size) {
    kit::Fnv1a hash;
    hash.add(data, size);
    return hash.value;
}

// Cell `i` of a field, counted column by column, as the summary packs it.
int packedCell(const FieldSummary& f, int i) {
    // Two cells share a byte, the even index in the low half and the odd one in the high half:
    // cell 5 is the high half of byte 2. summarize must pack them the same way.
    const std::uint8_t pair = f.cells[std::size_t(i / 2)];
    return i % 2 == 0 ? pair & 0x0F : pair >> 4;
}

char cellMark(int packed) {
    // One mark for each value of four bits, 0 to 15. The last, '?', also stands for the cell
    // values summarize could not pack.
    constexpr char kMarks[] = ".123456789abcde?";
    return kMarks[packed];
}

// Doubles are compared bit by bit, because two machines must agree exactly: 0.0 and -0.0 count as
// different, and a NaN equals the same NaN, neither of which == would give.
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}

// The rows of the side-by-side table, built into one text.
class Table {
public:
    // Keeps a reference, so the text must outlive the table; rows are appended to whatever it
    // already holds.
    Table(std::string& out, bool thereKnown) : out_(out), thereKnown_(thereKnown) {}

    // Both values share one type T, and the format must suit it. That is why callers cast the
    // narrow integers to int or unsigned first.
    template <class T>
    void row(const char* label, const char* format, const T& here, const T& there) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, format, here);
        if (thereKnown_)
            std::snprintf(b, sizeof b, format, there);
        else
            std::snprintf(b, sizeof b, "-");
        // A value that never arrived is shown as "-" and not marked, since comparing with its
        // default would report a false difference.
        const bool differs = thereKnown_ && !same(here, there);
        char line[128];
        if (differs)
            std::snprintf(line, sizeof line, "%-20s %-22s %-22s <- differs\n", label, a, b);
        else
            std::snprintf(line, sizeof line, "%-20s %-22s %s\n", label, a, b);
        out_ += line;
    }

private:
    std::string& out_;
    bool thereKnown_;
};

}  // namespace

// A packet that comes twice overwrites the first and leaves the mask as it was.
void StateSummary::take(const MatchSummary& m) {
    match = m;
    parts |= 1;
}

void StateSummary::take(const FieldSummary& f) {
    fields[f.field] = f;
    // Field 0 sets bit value 2 and field 1 sets 4; with the match's 1 they make 7, which is
    // kWhole. The field number indexes a two-element array directly, so it must be 0 or 1 by the
    // time it gets here.
    parts |= std::uint8_t(2 << f.field);
}

StateSummary summarize(const RoundState& state, std::uint64_t session, std::uint16_t round, int frame,
                       int stateFrame) {
    StateSummary s;
    const field::MatchState& match = state.match;
    MatchSummary& m = s.match;
    m.session = session;
    m.round = round;
    m.frame = std::uint32_t(frame);
    m.stateFrame = std::uint32_t(stateFrame);
    m.checksum = ::checksum(state);
    m.playFrame = std::uint32_t(match.playFrame);
    m.phase = std::int8_t(state.phase);
    m.countdown = std::uint16_t(state.countdown);
    m.pauser = std::uint8_t(state.pauser);
    m.randomDraws = match.random.draws;
    // Hashes the generator's own bytes, so that two generators in different states show up even
    // when both have made the same number of draws.
    m.randomSum = sumOf(&match.random.generator, sizeof match.random.generator);
    for (std::size_t i = 0; i < 2; ++i) {
        const FieldState& from = match.fields[i];
        FieldSummary& f = s.fields[i];
        f.session = session;
        f.round = round;
        f.frame = std::uint32_t(frame);
        f.field = std::uint8_t(i);
        for (int col = 0; col < field::kColumns; ++col) {
            for (int row = 0; row < field::kRows; ++row) {
                const int v = from.cells[std::size_t(col)][std::size_t(row)];
                const int at = col * field::kRows + row;
                // Values outside 0 to 14 become 15 so that they fit four bits. Two different large
                // values then look alike in the picture, but cellsSum below is taken from the
                // unpacked cells and still tells them apart.
                const auto packed = std::uint8_t(v >= 0 && v < 15 ? v : 15);
                // The halves are ORed in one after the other, so the bytes must start at zero.
                f.cells[std::size_t(at / 2)] |= std::uint8_t(at % 2 == 0 ? packed : packed << 4);
            }
        }
        f.cellsSum = sumOf(&from.cells, sizeof from.cells);
        f.score = from.score;
        f.chain = from.chain;
        f.level = from.level;
        f.incoming = from.incoming;
        f.outgoing = from.outgoing;
        f.hp = from.hp;
        // Also covers the field's COM state, so the "all" row can differ while the field's other
        // rows agree.
        f.fieldSum = field::checksum(from, match.com[i]);
    }
    s.parts = StateSummary::kWhole;
    return s;
}

std::string reportText(const Disagreement& d, int side) {
    std::string text;
    text.reserve(6000);
    char line[160];
    // The side is printed counting from one: side 0 reads "side 1".
    std::snprintf(line, sizeof line, "desync\nside %d\nframe %d\nchecksum here %08x\nchecksum there %08x\n",
                  side + 1, d.frame, unsigned(d.local), unsigned(d.remote));
    text += line;
    const StateSummary* states[2] = {&d.here, &d.there};
    const char* names[2] = {"here", "there"};
    for (int i = 0; i < 2; ++i) {
        const StateSummary& s = *states[i];
        if (!(s.parts & 1)) {
            text += i == 0 ? "this machine's state was not taken\n"
                           : "the other machine's state did not arrive\n";
            continue;
        }
        std::snprintf(line, sizeof line, "state %s after frame %u", names[i], unsigned(s.match.stateFrame));
        text += line;
        if (s.match.stateFrame != s.match.frame)
            text += " (the frame itself was no longer kept: the nearest kept one)";
        text += "\n";
    }

    std::snprintf(line, sizeof line, "%-20s %-22s %s\n", "part", "here", "there");
    text += line;
    const MatchSummary &a = d.here.match, &b = d.there.match;
    // Whether the other side is known is decided per packet: the match and each field get a table
    // of their own, so one lost packet blanks only its own rows.
    Table match(text, (d.there.parts & 1) != 0);
    match.row("round checksum", "%08x", a.checksum, b.checksum);
    match.row("round play frame", "%u", a.playFrame, b.playFrame);
    match.row("round phase", "%d", int(a.phase), int(b.phase));
    match.row("round countdown", "%u", unsigned(a.countdown), unsigned(b.countdown));
    match.row("round pauser", "%u", unsigned(a.pauser), unsigned(b.pauser));
    match.row("random draws", "%u", a.randomDraws, b.randomDraws);
    match.row("random state", "%08x", a.randomSum, b.randomSum);
    for (std::size_t i = 0; i < 2; ++i) {
        const FieldSummary &f = d.here.fields[i], &g = d.there.fields[i];
        const bool known = (d.there.parts & (2 << i)) != 0;
        Table field(text, known);
        char label[32];
        // The label buffer is shared, so the pointer returned holds only until the next call. Each
        // row uses its label up before the following one is built.
        const auto named = [&](const char* part) {
            std::snprintf(label, sizeof label, "field %zu %s", i + 1, part);
            return label;
        };
        field.row(named("cells"), "%08x", f.cellsSum, g.cellsSum);
        field.row(named("score"), "%d", f.score, g.score);
        // Seventeen significant digits are enough to tell any two different finite doubles apart
        // in print.
        field.row(named("hp"), "%.17g", f.hp, g.hp);
        field.row(named("chain"), "%d", f.chain, g.chain);
        field.row(named("level"), "%d", f.level, g.level);
        field.row(named("incoming"), "%d", f.incoming, g.incoming);
        field.row(named("outgoing"), "%d", f.outgoing, g.outgoing);
        field.row(named("all"), "%08x", f.fieldSum, g.fieldSum);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const FieldSummary &f = d.here.fields[i], &g = d.there.fields[i];
        const bool known = (d.there.parts & (2 << i)) != 0;
        std::snprintf(line, sizeof line, "field %zu cells, here and there\n", i + 1);
        text += line;
        for (int row = 0; row < field::kRows; ++row) {
            // The extra element stays zero and ends the string that the columns fill.
            char here[field::kColumns + 1] = {}, there[field::kColumns + 1] = {};
            for (int col = 0; col < field::kColumns; ++col) {
                // Cells are stored column by column but printed row by row, so neighbours on a
                // line lie kRows apart. The formula must match the one in summarize.
                const int at = col * field::kRows + row;
                here[col] = cellMark(packedCell(f, at));
                there[col] = known ? cellMark(packedCell(g, at)) : '-';
            }
            // Compares the printed marks, so cells that differ only behind a '?' leave the line
            // unmarked; the "cells" row above shows that case.
            const bool differs = known && std::strcmp(here, there) != 0;
            std::snprintf(line, sizeof line, "  %s  %s%s\n", here, there, differs ? "  <" : "");
            text += line;
        }
    }
    return text;
}

}  // namespace net
