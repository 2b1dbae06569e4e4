#include "net/session.h"

#include <algorithm>
#include <random>

#include "data/music_choice.h"
#include "data/replay_file.h"
#include "field/character_table.h"

namespace net {

namespace {

constexpr int kFrameMs = 1000 / 60;
// A side this many frames ahead of where the other side stands now holds back a tick, at most
// once every kHoldBackPitch ticks, so that both come to agree without a visible stop.
constexpr int kAheadFrames = 2;
constexpr int kHoldBackPitch = 6;

std::uint64_t freshRandom() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}

// A well-mixed 64-bit value (splitmix64's finaliser).
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

RoundSetup roundSetupOf(const MatchSetup& setup) {
    RoundSetup round;
    round.rules.abilitiesOn = setup.rules.abilities != 0;
    round.rules.attackRate = setup.rules.attackRate;
    round.rules.blockPattern = setup.rules.pattern;
    round.rules.gameMode = MODE_VERSUS;
    round.seed = setup.seed;
    kit::RandomState cells;
    cells.seed(setup.seed);
    for (std::size_t i = 0; i < 2; ++i) {
        int character = setup.characters[i];
        if (character == field::kRandomCharacter) character = cells.upTo(field::kRandomCharacter - 1);
        round.players[i] = {character, setup.handicaps[i], false, 0};
    }
    return round;
}

int roundMusic(const MatchSetup& setup) {
    if (setup.rules.music != kRandomTrack) return setup.rules.music;
    // A generator of its own, apart from the round's, so that the pick moves nothing of play.
    kit::RandomState random;
    random.seed(int(mix(std::uint64_t(std::uint32_t(setup.seed)) ^ 0x6d75736963ull) % 0x7fffffff));
    constexpr UserMusicValues kGameTracksOnly = {kUnavailable, kUnavailable, kUnavailable, kUnavailable,
                                                 kUnavailable};
    return pickPlayTrackNumber(kRandomTrack, kGameTracksOnly, random);
}

Session::Session(Link& link, Role role, const PlayerName& localName, const RuleSettings& hostRules,
                 const JoinCode& code)
    : link_(link), role_(role), localName_(localName), code_(code), rules_(hostRules),
      localSeedHalf_(freshRandom()) {
    if (role_ == Role::Host) session_ = freshRandom() | 1;  // 0 is no session
}

void Session::sendMessage(Channel channel, const Message& message) {
    std::array<std::uint8_t, kMaxPacket> packet{};
    const std::size_t size = encode(message, packet);
    if (size > 0 && link_.send(channel, {packet.data(), size})) lastSentMs_ = nowMs_;
}

void Session::finish(SessionEnd why) {
    if (phase_ == Phase::Ended) return;
    end_ = why;
    phase_ = Phase::Ended;
    waiting_ = false;
}

void Session::leave(SessionEnd why) {
    if (phase_ == Phase::Ended) return;
    if (session_ != 0) {
        const LeaveReason reason = why == SessionEnd::Desync    ? LeaveReason::Desync
                                   : why == SessionEnd::BadData ? LeaveReason::BadData
                                                                : LeaveReason::Quit;
        sendMessage(Channel::Reliable, Leave{session_, reason});
    }
    link_.disconnect();
    link_.service(nowMs_);  // the goodbye leaves this frame, whatever the screen does next
    finish(why);
}

void Session::endSoon(SessionEnd why) {
    // Machines that found they disagree end so, however the other side goes.
    if (disagreement_.frame >= 0) why = SessionEnd::Desync;
    if (pendingEnd_ == SessionEnd::None) pendingEnd_ = why;
}

void Session::update(std::uint32_t nowMs) {
    nowMs_ = nowMs;
    if (phase_ == Phase::Ended) {
        // The link still carries a goodbye or a refusal out; nothing it brings is heard any more.
        link_.service(nowMs);
        LinkEvent ignored;
        while (link_.poll(ignored)) {
        }
        return;
    }
    // The other side's end waits one frame, so that a round whose last buttons came with it can
    // still be played to its end.
    if (pendingEnd_ != SessionEnd::None) {
        link_.disconnect();
        finish(pendingEnd_);
        return;
    }
    link_.service(nowMs);
    LinkEvent event;
    while (phase_ != Phase::Ended && link_.poll(event)) {
        switch (event.type) {
            case LinkEvent::Type::Connected:
                lastHeardMs_ = nowMs;
                linked_ = true;
                if (role_ == Role::Guest)
                    sendMessage(Channel::Reliable, Hello{localVersions(), localSeedHalf_, localName_, code_});
                break;
            case LinkEvent::Type::Disconnected:
                // A join whose link never came up found no game there: not a connection lost.
                endSoon(role_ == Role::Guest && !linked_ ? SessionEnd::NoAnswer : SessionEnd::Lost);
                break;
            case LinkEvent::Type::RefusedJoiner: break;
            case LinkEvent::Type::Received: {
                lastHeardMs_ = nowMs;
                waiting_ = false;
                const std::optional<Message> message = decode(event.data());
                if (!message) {
                    // A refusal from a machine of another protocol still names its versions.
                    if (const auto versions = peekVersions(event.data()); versions && session_ == 0) {
                        remoteVersions_ = *versions;
                        link_.disconnect();
                        finish(SessionEnd::VersionMismatch);
                    } else {
                        counters_.dropped += 1;
                    }
                    break;
                }
                const auto id = sessionOf(*message);
                if (id && (session_ == 0 || *id != session_) && !std::holds_alternative<Welcome>(*message)) {
                    counters_.dropped += 1;  // another session's, or one not yet opened
                    break;
                }
                handle(*message);
                break;
            }
        }
    }
    if (phase_ == Phase::Ended) return;
    if (disagreement_.frame >= 0) {
        if (disagreement_.there.parts == StateSummary::kWhole || nowMs - disagreedAtMs_ >= kSummaryWaitMs)
            leave(SessionEnd::Desync);
        return;
    }
    if (!link_.connected()) return;
    const std::uint32_t silent = nowMs - lastHeardMs_;
    waiting_ = silent >= kNoticeMs;
    if (silent >= kGiveUpMs) leave(SessionEnd::TimedOut);
    if (session_ != 0 && phase_ != Phase::Ended && nowMs - lastSentMs_ >= kKeepAliveMs)
        sendMessage(Channel::Unreliable, Ping{session_, nowMs});
    if (phase_ != Phase::Results || !rollback_) return;
    // After a round, this side's last frames go on until the other side has them all, so that it
    // reaches the end of the round too; a quit waits for that (or gives up after a while).
    const bool peerHasAll = peerKnows_ >= rollback_->frame();
    if (!peerHasAll) sendInputs();
    if (localChoice_ == NextChoice::Quit && (peerHasAll || nowMs - resultsSinceMs_ >= kQuitWaitMs))
        leave(SessionEnd::LocalQuit);
}

std::uint32_t Session::secondsBeforeGivingUp() const {
    const std::uint32_t silent = std::min(nowMs_ - lastHeardMs_, kGiveUpMs);
    return (kGiveUpMs - silent + 999) / 1000;
}

void Session::handle(const Message& message) {
    if (const auto* hello = std::get_if<Hello>(&message)) {
        if (role_ != Role::Host || session_ == 0 || phase_ != Phase::Connecting) {
            counters_.dropped += 1;
            return;
        }
        // A real link turns such joiners away itself and goes on waiting (EnetLink); one that
        // does not ends the session here.
        remoteVersions_ = hello->versions;
        if (const auto refusal = refusalOf(*hello, code_)) {
            sendMessage(Channel::Reliable, Refuse{localVersions(), *refusal});
            link_.disconnect();
            finish(*refusal == RefuseReason::WrongCode ? SessionEnd::WrongCode : SessionEnd::VersionMismatch);
            return;
        }
        remoteName_ = hello->name;
        remoteSeedHalf_ = hello->seedHalf;
        sendMessage(Channel::Reliable, Welcome{session_, localSeedHalf_, localName_, rules_});
        phase_ = Phase::Selecting;
    } else if (const auto* welcome = std::get_if<Welcome>(&message)) {
        if (role_ != Role::Guest || session_ != 0 || welcome->session == 0) {
            counters_.dropped += 1;
            return;
        }
        session_ = welcome->session;
        remoteVersions_ = localVersions();
        remoteName_ = welcome->name;
        remoteSeedHalf_ = welcome->seedHalf;
        rules_ = welcome->rules;
        phase_ = Phase::Selecting;
    } else if (const auto* refuse = std::get_if<Refuse>(&message)) {
        if (role_ != Role::Guest || session_ != 0) return;
        remoteVersions_ = refuse->versions;
        link_.disconnect();
        finish(refuse->reason == RefuseReason::Busy        ? SessionEnd::Busy
               : refuse->reason == RefuseReason::WrongCode ? SessionEnd::WrongCode
                                                           : SessionEnd::VersionMismatch);
    } else if (const auto* inputs = std::get_if<Inputs>(&message)) {
        // Inputs of another round (one before a rematch, late) are never this round's.
        if (!rollback_ || inputs->round != std::uint16_t(roundNumber_)) return;
        peerKnows_ = std::max(peerKnows_, int(inputs->ack));
        if (phase_ != Phase::Playing) return;
        const auto run = inputs->run();
        const int first = int(inputs->frame) - int(run.size()) + 1;
        for (std::size_t i = 0; i < run.size(); ++i)
            rollback_->receive(first + int(i), std::uint8_t(run[i] & 0xff));
        remoteFrame_ = std::max(remoteFrame_, inputs->currentFrame);
    } else if (const auto* sum = std::get_if<Checksum>(&message)) {
        if (sum->round != std::uint16_t(roundNumber_)) return;
        Kept& k = remoteSums_[std::size_t(sum->frame / Rollback::kChecksumFrames) % kKeptChecksums];
        k = {int(sum->frame), std::uint32_t(sum->value)};
        compareChecksums();
    } else if (const auto* match = std::get_if<MatchSummary>(&message)) {
        // Only this round's, like its checksums; one of an earlier frame than this side's stands.
        if (!rollback_ || match->round != std::uint16_t(roundNumber_)) {
            counters_.dropped += 1;
            return;
        }
        disagree(int(match->frame));
        if (int(match->frame) != disagreement_.frame) return;
        disagreement_.there.take(*match);
        if (match->stateFrame == match->frame) disagreement_.remote = match->checksum;
    } else if (const auto* part = std::get_if<FieldSummary>(&message)) {
        if (!rollback_ || part->round != std::uint16_t(roundNumber_)) {
            counters_.dropped += 1;
            return;
        }
        disagree(int(part->frame));
        if (int(part->frame) == disagreement_.frame) disagreement_.there.take(*part);
    } else if (const auto* select = std::get_if<Select>(&message)) {
        if (phase_ != Phase::Selecting) return;
        remoteSelect_ = *select;
    } else if (const auto* next = std::get_if<Next>(&message)) {
        // A side that finished the round first may choose before this one has seen its end.
        if (phase_ != Phase::Results && phase_ != Phase::Playing) return;
        remoteChoice_ = next->choice;
        if (phase_ == Phase::Results) settleChoices();
    } else if (const auto* leave = std::get_if<Leave>(&message)) {
        endSoon(leave->reason == LeaveReason::Desync ? SessionEnd::Desync : SessionEnd::RemoteQuit);
    } else if (const auto* ping = std::get_if<Ping>(&message)) {
        sendMessage(Channel::Unreliable, Pong{session_, ping->stamp});
    }
}

void Session::select(int character, int handicap, bool chosen) {
    if (phase_ != Phase::Selecting || localSelect_.chosen) return;
    Select next{session_, std::uint8_t(character), std::int8_t(handicap), chosen};
    if (next == localSelect_) return;
    localSelect_ = next;
    sendMessage(Channel::Reliable, next);
}

MatchSetup Session::setup() const {
    MatchSetup s;
    const std::uint64_t host = role_ == Role::Host ? localSeedHalf_ : remoteSeedHalf_;
    const std::uint64_t guest = role_ == Role::Host ? remoteSeedHalf_ : localSeedHalf_;
    // The same on both machines, and another for every round of the session.
    s.seed = int(mix(host ^ mix(guest + std::uint64_t(roundNumber_))) % 0x7fffffff);
    s.rules = rules_;
    const Select& hostSelect = role_ == Role::Host ? localSelect_ : remoteSelect_;
    const Select& guestSelect = role_ == Role::Host ? remoteSelect_ : localSelect_;
    s.characters = {hostSelect.character, guestSelect.character};
    s.handicaps = {hostSelect.handicap, guestSelect.handicap};
    return s;
}

void Session::startRound(MatchRound& round) {
    round_ = &round;
    rollback_.emplace(round, localSide());
    rollback_->start();
    remoteFrame_ = 0;
    peerKnows_ = 0;
    ticksSinceHeldBack_ = 0;
    localSums_.fill(Kept{});
    remoteSums_.fill(Kept{});
    localChoice_.reset();
    remoteChoice_.reset();
    phase_ = Phase::Playing;
}

bool Session::tick(std::uint8_t localButtons, RoundEvents& events) {
    events = RoundEvents{};
    if (phase_ != Phase::Playing || !rollback_ || disagreement_.frame >= 0) return false;
    // Where the other side stands now: its last word plus the half round trip since.
    const int remoteNow = int(remoteFrame_) + int(link_.pingMs()) / 2 / kFrameMs;
    const bool ahead = rollback_->frame() - remoteNow >= kAheadFrames && rollback_->frame() > 0;
    ticksSinceHeldBack_ += 1;
    bool hold = !rollback_->canAdvance() || waiting_;
    if (!hold && ahead && ticksSinceHeldBack_ >= kHoldBackPitch) hold = true;
    if (hold) {
        ticksSinceHeldBack_ = 0;
        counters_.heldBack += 1;
    } else {
        events = rollback_->advance(localButtons);
    }
    sendInputs();
    return !hold;
}

void Session::sendInputs() {
    const int played = rollback_->frame();
    if (played == 0) return;
    // The newest frames; and every other tick, when the other side's word of what it has lies
    // further back than one run, the run from there: a gap it never filled would stop it for good.
    int first = std::max(0, played - int(kMaxInputRun));
    sentFromGap_ = !sentFromGap_ && peerKnows_ < first;
    if (sentFromGap_) first = peerKnows_;
    Inputs inputs;
    inputs.session = session_;
    inputs.round = std::uint16_t(roundNumber_);
    inputs.count = std::uint8_t(std::min<int>(int(kMaxInputRun), played - first));
    inputs.frame = std::uint32_t(first + inputs.count - 1);
    for (int i = 0; i < inputs.count; ++i)
        inputs.buttons[std::size_t(i)] = rollback_->localButtons(first + i);
    inputs.ack = std::uint32_t(rollback_->remoteKnownUpTo() + 1);  // frames known of the other side
    inputs.currentFrame = std::uint32_t(played);
    sendMessage(Channel::Unreliable, inputs);
}

void Session::keepChecksum(const Rollback::Confirmed& c) {
    if (!c.hasChecksum) return;
    localSums_[std::size_t(c.frame / Rollback::kChecksumFrames) % kKeptChecksums] = {c.frame, c.checksum};
    sendMessage(Channel::Reliable,
                Checksum{session_, std::uint16_t(roundNumber_), std::uint32_t(c.frame), c.checksum});
    compareChecksums();
}

void Session::compareChecksums() {
    int earliest = -1;
    for (std::size_t i = 0; i < kKeptChecksums; ++i) {
        const Kept &mine = localSums_[i], &theirs = remoteSums_[i];
        if (mine.frame < 0 || mine.frame != theirs.frame || mine.value == theirs.value) continue;
        if (earliest < 0 || mine.frame < earliest) earliest = mine.frame;
    }
    if (earliest >= 0) disagree(earliest);
}

void Session::disagree(int frame) {
    if (phase_ == Phase::Ended || !rollback_) return;
    Disagreement& d = disagreement_;
    if (d.frame >= 0 && frame >= d.frame) return;
    if (d.frame < 0) {
        counters_.desyncs += 1;
        disagreedAtMs_ = nowMs_;
    }
    const auto kept = [frame](const std::array<Kept, kKeptChecksums>& sums) {
        const Kept& k = sums[std::size_t(frame / Rollback::kChecksumFrames) % kKeptChecksums];
        return k.frame == frame ? k.value : 0;
    };
    d.frame = frame;
    d.local = kept(localSums_);
    d.remote = kept(remoteSums_);
    d.there = {};  // the other side's of a later frame would not stand beside this one
    // This side's round after that frame, or the nearest still kept; the round as it stands now
    // when none is.
    int stateFrame = frame;
    const RoundState* state = rollback_->checkedState(frame, stateFrame);
    RoundState now;
    if (state == nullptr) {
        now = round_->saveRound();
        state = &now;
        stateFrame = std::max(0, rollback_->frame() - 1);
    }
    d.here = summarize(*state, session_, std::uint16_t(roundNumber_), frame, stateFrame);
    sendMessage(Channel::Reliable, d.here.match);
    for (const FieldSummary& f : d.here.fields) sendMessage(Channel::Reliable, f);
}

void Session::roundOver() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Results;
    roundsPlayed_ += 1;
    resultsSinceMs_ = nowMs_;
    if (remoteChoice_) settleChoices();
}

void Session::choose(NextChoice choice) {
    if (phase_ != Phase::Results || localChoice_) return;
    localChoice_ = choice;
    sendMessage(Channel::Reliable, Next{session_, choice});
    settleChoices();
}

void Session::settleChoices() {
    const auto is = [&](NextChoice c) { return localChoice_ == c || remoteChoice_ == c; };
    // A quit of this side is made in update, once the other side has this round's last frames.
    if (remoteChoice_ == NextChoice::Quit) {
        leave(SessionEnd::RemoteQuit);
        return;
    }
    if (localChoice_ == NextChoice::Quit) return;
    if (is(NextChoice::ChangeCharacter)) {
        roundNumber_ += 1;
        localSelect_ = remoteSelect_ = Select{};
        localChoice_.reset();
        remoteChoice_.reset();
        rollback_.reset();
        phase_ = Phase::Selecting;
        return;
    }
    if (localChoice_ == NextChoice::Rematch && remoteChoice_ == NextChoice::Rematch) {
        roundNumber_ += 1;
        rollback_.reset();
        phase_ = Phase::Selecting;  // with both choices standing: the screen starts the round
    }
}

}  // namespace net
