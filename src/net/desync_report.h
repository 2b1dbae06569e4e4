// Where two machines found that their matches no longer agree: the frame, both checksums after it,
// and both sides' summaries of the match there, laid side by side in the report kept beside the
// round's replay.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "match/match_round.h"
#include "net/protocol.h"

namespace net {

// One machine's match where the two parted, as it goes over the wire.
struct StateSummary {
    MatchSummary match;
    std::array<FieldSummary, 2> fields;
    // Which packets of it are here: bit 0 the match, bits 1 and 2 the fields.
    std::uint8_t parts = 0;
    static constexpr std::uint8_t kWhole = 7;

    void take(const MatchSummary& m);
    void take(const FieldSummary& f);
};

// The summary of `state`, the round after `stateFrame`, for the disagreement after `frame`.
StateSummary summarize(const RoundState& state, std::uint64_t session, std::uint16_t round, int frame,
                       int stateFrame);

struct Disagreement {
    int frame = -1;                       // none while -1
    std::uint32_t local = 0, remote = 0;  // the checksums after it
    StateSummary here, there;
};

// The report's text: the disagreement, then every part of both summaries with a mark where they
// differ, then both fields' cells side by side. `side` is this machine's field, 0 or 1.
std::string reportText(const Disagreement& d, int side);

}  // namespace net
