// One online session between two machines over a link: the handshake (versions, the session id,
// the seed made of both sides' halves), the character select mirrored, the rounds played with
// rollback, the checksums that catch machines that no longer agree, the choices after a round,
// and the end of the session for both sides with its reason. The host plays field 1, the guest
// field 2. Screens drive it once a frame; it never blocks and holds nothing that grows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "match/rollback.h"
#include "net/desync_report.h"
#include "net/protocol.h"
#include "net/transport.h"

namespace net {

enum class Role : std::uint8_t { Host, Guest };

// Why a session is over.
enum class SessionEnd : std::uint8_t {
    None,
    LocalQuit,        // this side left
    RemoteQuit,       // the other side left
    Lost,             // the link went down
    TimedOut,         // nothing heard for kGiveUpMs
    Desync,           // the two matches differ
    VersionMismatch,  // the other side runs other versions (remoteVersions names them)
    Busy,             // the host already has an opponent
    WrongCode,        // the host asks for another code than this side brought
    BadData,          // the other side sent what this one cannot follow
    NoAnswer,         // a join that never reached a game at its address
};

// What both sides set a round up from.
struct MatchSetup {
    int seed = 0;
    RuleSettings rules;
    std::array<int, 2> characters{};  // grid cells, the random cell included
    std::array<int, 2> handicaps{};
};

// The round both machines set up for a session's round: a versus of two players on the host's
// rules, a random cell resolved from the round's seed.
RoundSetup roundSetupOf(const MatchSetup& setup);
// The music of a session's round, the same on both machines: the host's rule, and for a random
// rule a track drawn from the round's seed among those every copy of the game has.
int roundMusic(const MatchSetup& setup);

class Session {
public:
    static constexpr std::uint32_t kNoticeMs = 3000;   // silence before the waiting notice
    static constexpr std::uint32_t kGiveUpMs = 10000;  // silence that ends the session
    static constexpr int kKeptChecksums = 8;
    static constexpr std::uint32_t kQuitWaitMs = 2000;  // a quit waits no longer for the last frames
    // Longest a connected side stays quiet: a player who takes their time in the character select
    // or on the result screen sends nothing else, and must not look gone to the other side. Four
    // a second, so that the waiting notice takes a dozen lost in a row, not three: a burst of loss
    // (a flood filling the socket on a busy machine) is not a gone opponent.
    static constexpr std::uint32_t kKeepAliveMs = 250;
    // Machines that found they disagree wait no longer for each other's summary of the match.
    static constexpr std::uint32_t kSummaryWaitMs = kQuitWaitMs / 2;

    enum class Phase : std::uint8_t { Connecting, Selecting, Playing, Results, Ended };

    // `hostRules` count on the host only; a guest plays the host's. `code`: for a host, the code a
    // joiner must bring (none: any joiner may play); for a guest, the code it brings.
    Session(Link& link, Role role, const PlayerName& localName, const RuleSettings& hostRules,
            const JoinCode& code = {});

    // Once a frame before anything else: the link's events and the messages that came, the
    // timeouts. `nowMs` is real time.
    void update(std::uint32_t nowMs);

    Phase phase() const { return phase_; }
    SessionEnd end() const { return end_; }
    Role role() const { return role_; }
    std::uint64_t id() const { return session_; }  // 0 until the session is open
    int localSide() const { return role_ == Role::Host ? 0 : 1; }
    const PlayerName& localName() const { return localName_; }
    const PlayerName& remoteName() const { return remoteName_; }
    const Versions& remoteVersions() const { return remoteVersions_; }
    const RuleSettings& rules() const { return rules_; }
    std::uint32_t pingMs() const { return link_.pingMs(); }
    // Nothing heard for kNoticeMs while connected: the screens say that they wait.
    bool waiting() const { return waiting_; }
    // While waiting: whole seconds left before the session gives up, counted up (so 10 .. 1).
    std::uint32_t secondsBeforeGivingUp() const;

    // The character select: this side's cursor (sent when it changes). A choice made stands.
    void select(int character, int handicap, bool chosen);
    const Select& localSelect() const { return localSelect_; }
    const Select& remoteSelect() const { return remoteSelect_; }
    MatchSetup setup() const;

    // Play: `round` has been set up from setup(); the rollback starts at its frame 0.
    void startRound(MatchRound& round);
    // One tick of play with this side's buttons. False when this side holds back this tick (it is
    // as far ahead as a rollback reaches, or ahead in time of the other side): `events` is empty.
    bool tick(std::uint8_t localButtons, RoundEvents& events);
    // Newly confirmed frames of the round, in order (see Rollback::drainConfirmed).
    template <class Take>
    void drainConfirmed(Take take) {
        if (!rollback_) return;
        rollback_->drainConfirmed([&](const Rollback::Confirmed& c) {
            if (phase_ != Phase::Playing) return;  // frames played past the round's end
            keepChecksum(c);
            if (c.roundOver) roundOver();
            take(c);
        });
    }
    const Rollback* rollback() const { return rollback_ ? &*rollback_ : nullptr; }

    // After a round: this side's choice; both Rematch plays again, a character change by either
    // goes back to the select, Quit by either ends the session.
    void choose(NextChoice choice);
    std::optional<NextChoice> localChoice() const { return localChoice_; }
    std::optional<NextChoice> remoteChoice() const { return remoteChoice_; }
    int roundNumber() const { return roundNumber_; }
    int roundsPlayed() const { return roundsPlayed_; }  // rounds played to their end

    // Ends the session for both sides.
    void leave(SessionEnd why = SessionEnd::LocalQuit);

    struct Counters {
        std::uint32_t dropped = 0;  // messages of another session or out of place
        std::uint32_t desyncs = 0;
        std::uint32_t heldBack = 0;  // ticks this side waited
    };
    // Where the two matches were found to differ: the frame, both sides' checksums after it and
    // both sides' summaries of the match there (the other side's as far as it came). Once one is
    // found, play stands and each side sends the other its summary; the session ends with Desync
    // when the other side's has come, or after kSummaryWaitMs without it.
    const Disagreement& disagreement() const { return disagreement_; }
    const Counters& counters() const { return counters_; }

private:
    void handle(const Message& message);
    void endSoon(SessionEnd why);
    void sendMessage(Channel channel, const Message& message);
    void sendInputs();
    void finish(SessionEnd why);
    void keepChecksum(const Rollback::Confirmed& c);
    void compareChecksums();
    // The two matches differ after `frame` (the earliest frame either side names stands).
    void disagree(int frame);
    void roundOver();
    void settleChoices();

    Link& link_;
    Role role_;
    Phase phase_ = Phase::Connecting;
    SessionEnd end_ = SessionEnd::None;
    SessionEnd pendingEnd_ = SessionEnd::None;
    std::uint32_t resultsSinceMs_ = 0;
    PlayerName localName_, remoteName_;
    JoinCode code_;
    Versions remoteVersions_;
    RuleSettings rules_;
    std::uint64_t session_ = 0;
    std::uint64_t localSeedHalf_ = 0, remoteSeedHalf_ = 0;
    std::uint32_t nowMs_ = 0, lastHeardMs_ = 0, lastSentMs_ = 0;
    bool waiting_ = false;
    bool linked_ = false;  // the link has been connected once

    Select localSelect_, remoteSelect_;
    std::optional<NextChoice> localChoice_, remoteChoice_;
    int roundNumber_ = 0;
    int roundsPlayed_ = 0;

    MatchRound* round_ = nullptr;
    std::optional<Rollback> rollback_;
    std::uint32_t remoteFrame_ = 0;  // the newest frame the other side said it stood at
    int peerKnows_ = 0;              // frames of this side's buttons the other side has
    bool sentFromGap_ = false;
    int ticksSinceHeldBack_ = 0;
    struct Kept {
        int frame = -1;
        std::uint32_t value = 0;
    };
    std::array<Kept, kKeptChecksums> localSums_{}, remoteSums_{};
    Counters counters_;
    Disagreement disagreement_;
    std::uint32_t disagreedAtMs_ = 0;
};

}  // namespace net
