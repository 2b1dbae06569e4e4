// Two sessions of the real match code joined by a simulated network that delays, jitters, loses,
// duplicates and reorders: whatever the line does, both machines play the same match, keep the
// same replay, and that replay plays the match again.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/replay_file.h"
#include "match/replay_recorder.h"
#include "match/replay_runner.h"
#include "net/session.h"
#include "net/sim_network.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/headless_kit_test.h"
#include "support/online_machine.h"
#include "support/temp_workdir.h"

namespace {

using net::Session;

// Joins two `Machine` objects through a `SimNetwork` and steps them with a hand-kept clock, 17 ms
// a frame, so a run depends on its seeds and not on real time. `playSession` draws the line, the
// rules and the pauses from one seed, plays the rounds, compares what both sides confirmed and
// recorded, and adds the findings to an `Outcome` that the big test checks at the end. The later
// tests use `run` to bring two machines into a phase, then break one thing: a score, the line, a
// message or a version. They read the result from the sessions' phase, end reason, counters and
// disagreement. The clock is passed on from step to step, because timeouts are measured against
// it.
net::RuleSettings someRules(kit::RandomState& r) {
    net::RuleSettings rules;
    rules.pattern = std::uint8_t(r.upTo(6));
    rules.abilities = std::uint8_t(r.upTo(1));
    rules.attackRate = std::uint16_t(50 + r.upTo(100));
    return rules;
}

// Totals over all sessions of a test. The first three show that the hard conditions really
// occurred, so they are checked for being large enough. The second row counts failures, and each
// of those has to stay zero.
struct Outcome {
    int rounds = 0, rollbacks = 0, pausedFrames = 0;
    int desyncs = 0, differingFrames = 0, replaysDiffering = 0, replaysNotReproducing = 0, unfinished = 0;
};

// One session of `rounds` rounds under conditions drawn from `seed`.
void playSession(int seed, int rounds, Outcome& out) {
    // One generator feeds the round trip, jitter, loss and rules in this order, so a session
    // number names one fixed set of conditions. A draw added in between shifts those after it and
    // changes what every seed tests.
    kit::RandomState r;
    r.seed(seed);
    const int roundTrip = r.upTo(300);
    net::SimConditions line;
    // The same conditions serve both directions, so each gets half the round trip: a draw of 200
    // becomes 100 ms out and 100 ms back.
    line.delayMs = std::uint32_t(roundTrip / 2);
    line.jitterMs = std::uint32_t(r.upTo(40));
    // Dividing by 100.0 keeps the fraction. A draw of 15 gives a loss of 0.15, where an integer
    // division would give 0 and a line that loses nothing.
    line.loss = r.upTo(15) / 100.0;
    line.duplicate = 0.02;
    line.reorder = 0.05;
    net::SimNetwork network(std::uint64_t(seed), line, line);
    const net::RuleSettings rules = someRules(r);
    Machine host(network.a(), net::Role::Host, rules), guest(network.b(), net::Role::Guest, rules);
    // The two players get different seeds, so they press different buttons: session 5 uses 16 and
    // 17. Session 6 goes on with 19 and 20, so no two sessions share a player.
    host.player.random.seed(seed * 3 + 1);
    guest.player.random.seed(seed * 3 + 2);
    // Remainder 0 lets the host pause and remainder 1 the guest, while 2 and 3 play without a
    // pause set here. That covers pauses from either side of the line.
    if (seed % 4 == 0) host.player.pauseAt = 300;
    if (seed % 4 == 1) guest.player.pauseAt = 200;

    std::uint32_t now = 0;
    // The sum makes the loop wait for the slower machine as well. The 20000 ticks, 340 seconds of
    // simulated time, stop a session that hangs; it is then counted as unfinished below.
    for (int tick = 0; tick < 20000 && host.rounds + guest.rounds < 2 * rounds; ++tick, now += 17) {
        host.frame(now);
        guest.frame(now);
        // `localChoice` is tested first so that a machine chooses once per result. In a session of
        // three rounds the choice is a rematch after the first and second and to quit after the
        // third.
        for (Machine* m : {&host, &guest})
            if (m->session.phase() == Session::Phase::Results && !m->session.localChoice())
                m->session.choose(m->rounds < rounds ? net::NextChoice::Rematch : net::NextChoice::Quit);
        if (host.session.phase() == Session::Phase::Ended && guest.session.phase() == Session::Phase::Ended)
            break;
        // One machine can finish a round some ticks before the other, because the last inputs
        // still have to cross the line. Comparing waits until both are over and have counted the
        // same number of rounds, so round 1 of one side is not held against round 2 of the other.
        if (host.over && guest.over && host.rounds == guest.rounds) {
            // The round's last confirmed frames and its replay, compared side by side.
            if (host.confirmed.size() != guest.confirmed.size()) out.differingFrames += 1;
            out.rounds += 1;
            // Counting the host's frames is enough here: a guest that differs shows up in the
            // comparison below.
            for (const auto& c : host.confirmed) out.pausedFrames += c.phaseBefore == PLAY_PAUSED;
            // Stops at the shorter list. A difference in length has already been counted once, and
            // reading on would run past the end of one of them.
            for (std::size_t i = 0; i < std::min(host.confirmed.size(), guest.confirmed.size()); ++i) {
                const auto &a = host.confirmed[i], &b = guest.confirmed[i];
                // Buttons show that both sides used the same inputs and the checksum that the
                // inputs led to the same state. Either could differ while the other agrees.
                if (a.frame != b.frame || a.buttons != b.buttons || a.checksum != b.checksum)
                    out.differingFrames += 1;
            }
            const Replay& ha = host.recorder.replay();
            const Replay& gb = guest.recorder.replay();
            if (ha.buttons != gb.buttons || ha.playFrames != gb.playFrames ||
                ha.endedFrames != gb.endedFrames || ha.seed != gb.seed)
                out.replaysDiffering += 1;
            // The runner gets a copy, and the recorder's own replay stays as it was recorded.
            Replay replay = ha;
            ReplayRunner runner;
            runner.start(replay, false);
            // The body is empty because `step` does the work and returns false once the replay has
            // run out.
            while (runner.step()) {
            }
            const RoundStanding ran = runner.round.standing();
            // Score and frames must come out as they stood in the live match. This catches a
            // replay that both machines recorded alike but that does not lead back to the same
            // round.
            if (ran.score != host.standing.score || ran.score2 != host.standing.score2 ||
                ran.frames != host.standing.frames)
                out.replaysNotReproducing += 1;
            // Cleared so that the round just compared is not compared again on the next tick while
            // the machines sit in the results.
            host.over = guest.over = false;
        }
    }
    // Adds both sides' counters, so one parting can count twice. Only zero matters to the test.
    out.desyncs += int(host.session.counters().desyncs + guest.session.counters().desyncs);
    // `rollback()` gives null when a session has none, so a session that never got into play adds
    // nothing here instead of crashing the test.
    for (const Machine* m : {&host, &guest})
        if (m->session.rollback()) out.rollbacks += m->session.rollback()->rollbacks;
    if (host.rounds < rounds || guest.rounds < rounds) out.unfinished += 1;
}

using OnlineSession = HeadlessKitTest;

// Under the address sanitizer a quarter of them: it looks for memory faults, which the first
// sessions meet as well as the last.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSessions = 250;
#else
// The expected rounds and paused frames scale with this number, but the bound of 10000 rollbacks
// does not: it asks for more than 10 a session at 1000 and more than 40 at 250.
constexpr int kSessions = 1000;
#endif

TEST_F(OnlineSession, AThousandMatchesOverABadLinePlayTheSameOnBothMachines) {
    Outcome out;
    for (int seed = 1; seed <= kSessions; ++seed) {
        SCOPED_TRACE(seed);
        // Every fiftieth session plays three rounds, which takes it through two rematches.
        playSession(seed, seed % 50 == 0 ? 3 : 1, out);
    }
    EXPECT_EQ(out.desyncs, 0);
    EXPECT_EQ(out.differingFrames, 0);
    EXPECT_EQ(out.replaysDiffering, 0);
    EXPECT_EQ(out.replaysNotReproducing, 0);
    EXPECT_EQ(out.unfinished, 0);
    // Each long session adds two rounds to its first: 1000 + 20 * 2 = 1040, or 250 + 5 * 2 = 260
    // for the shorter run.
    EXPECT_EQ(out.rounds, kSessions + kSessions / 50 * 2) << "every session played its rounds";
    EXPECT_GT(out.pausedFrames, kSessions / 4 * 40) << "a quarter of them paused for 40 frames or more";
    EXPECT_GT(out.rollbacks, 10000);
}

}  // namespace

namespace {

// Runs both machines for `ticks` frames of real time from `now`.
void run(Machine& host, Machine& guest, std::uint32_t& now, int ticks) {
    // `now` is a reference and is left at the next unused tick, so a following call goes on
    // without a jump or a repeat. 60 ticks are 1020 ms, about a second.
    for (int i = 0; i < ticks; ++i, now += 17) {
        host.frame(now);
        guest.frame(now);
    }
}

// Both machines in play; then the guest's match parts from the host's: its field 1 scores one
// point the host's does not.
struct Parted {
    // The body runs after the members below are built, so the machines are ready here. It uses
    // EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit Parted(std::uint64_t seed) : network(seed, {20, 5}, {20, 5}) {
        run(host, guest, now, 400);
        EXPECT_EQ(guest.session.phase(), Session::Phase::Playing);
        guest.round.field1.score += 1;  // a rule the other machine does not share
    }
    // Must stay above the machines: members are built in the order of declaration, and both take
    // their link from the network. They are also destroyed in reverse, so the network outlives
    // them.
    net::SimNetwork network;
    Machine host{network.a(), net::Role::Host, {}}, guest{network.b(), net::Role::Guest, {}};
    std::uint32_t now = 0;
};

// Tells whether the report's line for `label` carries the mark. The newline before and the space
// after keep a label from matching inside a line or as the start of a longer word. A label that is
// not found gives false, the same as a line without a mark.
bool lineMarked(const std::string& text, const std::string& label) {
    const std::size_t at = text.find("\n" + label + " ");
    if (at == std::string::npos) return false;
    // With the newline before the label at 10 and the next one at 40, this takes 29 characters
    // from 11, the line without either newline. On a last line with no newline, `substr` stops at
    // the end of the text.
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    return line.find("<- differs") != std::string::npos;
}

TEST_F(OnlineSession, MachinesThatNoLongerAgreeStopWithADesyncAndEachKeepsTheOthersState) {
    Parted p(5);
    run(p.host, p.guest, p.now, 200);
    EXPECT_EQ(p.host.session.end(), net::SessionEnd::Desync);
    EXPECT_EQ(p.guest.session.end(), net::SessionEnd::Desync);
    const net::Disagreement &h = p.host.session.disagreement(), &g = p.guest.session.disagreement();
    ASSERT_GE(h.frame, 0);
    EXPECT_EQ(h.frame, g.frame);
    // Frames count from 0 and checksums are compared once per interval, so a disagreement can only
    // fall on the interval's last frame. An interval of 60 would give 59, 119 and so on.
    EXPECT_EQ((h.frame + 1) % Rollback::kChecksumFrames, 0);
    EXPECT_NE(h.local, h.remote);
    // Seen from the other side, local and remote change places. Both sides must hold the same two
    // checksums, or they would be reporting different partings.
    EXPECT_EQ(h.local, g.remote);
    EXPECT_EQ(h.remote, g.local);
    // Runs the checks in both directions: what a machine received as the other's state must be
    // complete and equal to what that other machine holds as its own.
    for (const auto& [mine, theirs] : {std::pair{&h, &g}, std::pair{&g, &h}}) {
        EXPECT_EQ(mine->there.parts, net::StateSummary::kWhole);
        EXPECT_EQ(mine->there.match, theirs->here.match);
        EXPECT_EQ(mine->there.fields, theirs->here.fields);
        EXPECT_EQ(mine->here.match.stateFrame, std::uint32_t(h.frame))
            << "the state of the frame they parted at";
        EXPECT_EQ(mine->here.match.checksum, mine->local);
    }
    // Exactly the one point that `Parted` added, so nothing else has moved the score before the
    // frame the states were taken at.
    EXPECT_EQ(g.here.fields[0].score, h.here.fields[0].score + 1);

    // The report lays both side by side and marks what differs, and only that.
    const std::string text = net::reportText(h, p.host.session.localSide());
    EXPECT_NE(text.find("state there after frame " + std::to_string(h.frame)), std::string::npos) << text;
    // The two sums are marked along with the score because they take it in. The next list holds
    // values that the extra point does not touch.
    for (const char* part : {"round checksum", "field 1 score", "field 1 all"})
        EXPECT_TRUE(lineMarked(text, part)) << part;
    for (const char* part : {"random state", "field 1 cells", "field 1 hp", "field 2 score", "field 2 all"})
        EXPECT_FALSE(lineMarked(text, part)) << part;
    EXPECT_EQ(text.find("  <\n"), std::string::npos) << "the cells agree";
}

TEST_F(OnlineSession, AMachineWhoseOtherSideSaysNothingMoreEndsWithItsOwnStateAlone) {
    Parted p(8);
    // The line goes dead the moment the first machine finds the two apart: no summary crosses it.
    Machine* first = nullptr;
    // The machines are stepped one by one here, not through `run`, so the line can be cut between
    // them in the very tick in which one notices.
    for (int i = 0; i < 400 && first == nullptr; ++i, p.now += 17) {
        for (Machine* m : {&p.host, &p.guest}) {
            m->frame(p.now);
            if (first == nullptr && m->session.disagreement().frame >= 0) {
                first = m;
                p.network.sever();
            }
        }
    }
    ASSERT_NE(first, nullptr);
    // The loop above advanced the clock once more after the find. If it came at 6970, `p.now` is
    // 6987 by now, and taking 17 off gives the moment the wait began.
    const std::uint32_t since = p.now - 17;
    while (first->session.phase() != Session::Phase::Ended && p.now - since < 5000) {
        first->frame(p.now);
        p.now += 17;
    }
    EXPECT_EQ(first->session.end(), net::SessionEnd::Desync);
    // One tick of slack is for a wait that runs out between two frames, the other for the step
    // added after the frame that ended the session.
    EXPECT_LE(p.now - since, Session::kSummaryWaitMs + 2 * 17);
    const net::Disagreement& d = first->session.disagreement();
    EXPECT_EQ(d.there.parts, 0);
    const std::string text = net::reportText(d, first->session.localSide());
    EXPECT_NE(text.find("the other machine's state did not arrive"), std::string::npos) << text;
    EXPECT_FALSE(lineMarked(text, "field 1 score"));
}

// A summary of another session or of another round (one late from before a rematch) never starts
// a disagreement, and play goes on.
TEST_F(OnlineSession, SummariesOfAnotherSessionOrRoundAreDropped) {
    net::SimNetwork network(12, {20, 5}, {20, 5});
    Machine host(network.a(), net::Role::Host, {}), guest(network.b(), net::Role::Guest, {});
    std::uint32_t now = 0;
    run(host, guest, now, 300);
    ASSERT_EQ(host.session.phase(), Session::Phase::Playing);
    const std::uint64_t id = host.session.id();
    net::FieldSummary field;
    field.frame = 59;
    // Two match summaries and two field summaries, each kind once with a foreign session id and
    // once with round 1 while round 0 is being played. The elements are built from left to right,
    // so the second lambda puts the right id back and leaves the round as the only thing wrong.
    const net::Message strays[] = {
        net::MatchSummary{id + 1, 0, 59},
        net::MatchSummary{id, 1, 59},
        [&] {
            field.session = id + 1;
            return net::Message(field);
        }(),
        [&] {
            field.session = id;
            field.round = 1;
            return net::Message(field);
        }(),
    };
    // Taken just before the strays go out, so that the check below counts these four alone.
    const std::uint32_t droppedBefore = host.session.counters().dropped;
    for (const net::Message& m : strays) {
        std::array<std::uint8_t, net::kMaxPacket> packet{};
        const std::size_t size = net::encode(m, packet);
        ASSERT_GT(size, 0u);
        // Sent straight over the guest's link, past its session, so the host receives them as if
        // the guest had said so.
        network.b().send(net::Channel::Reliable, {packet.data(), size});
    }
    run(host, guest, now, 30);
    EXPECT_EQ(host.session.counters().dropped, droppedBefore + 4);
    EXPECT_EQ(host.session.disagreement().frame, -1);
    EXPECT_EQ(host.session.phase(), Session::Phase::Playing);
}

TEST_F(OnlineSession, ALineThatGoesSilentShowsTheNoticeThenEndsTheSession) {
    net::SimNetwork network(6, {30, 0}, {30, 0});
    Machine host(network.a(), net::Role::Host, {}), guest(network.b(), net::Role::Guest, {});
    std::uint32_t now = 0;
    run(host, guest, now, 400);
    ASSERT_EQ(host.session.phase(), Session::Phase::Playing);
    network.sever();
    const int frameThen = host.session.rollback()->frame();
    // The silence is checked in three steps: after 2.04 s there is no notice yet, after 4.08 s
    // both sides show it, and by 11.22 s both have ended.
    run(host, guest, now, 60 * 2);
    EXPECT_FALSE(host.session.waiting());
    // Without the other side's inputs a machine can only run ahead as far as it could still roll
    // back, and then it has to stand.
    EXPECT_LE(host.session.rollback()->frame(), frameThen + Rollback::kMaxRollback) << "the game stands";
    run(host, guest, now, 60 * 2);
    EXPECT_TRUE(host.session.waiting());
    EXPECT_TRUE(guest.session.waiting());
    run(host, guest, now, 60 * 7);
    EXPECT_EQ(host.session.end(), net::SessionEnd::TimedOut);
    EXPECT_EQ(guest.session.end(), net::SessionEnd::TimedOut);
}

// Nothing to send while a player thinks: the line is kept alive all the same, and a choice made
// after half a minute still starts the round.
TEST_F(OnlineSession, APlayerWhoTakesTheirTimeInTheSelectIsNotTakenForGone) {
    net::SimNetwork network(8, {40, 10, 0.1}, {40, 10, 0.1});
    Machine host(network.a(), net::Role::Host, {}), guest(network.b(), net::Role::Guest, {});
    host.thinking = guest.thinking = true;
    std::uint32_t now = 0;
    // 1800 ticks are 30.6 s, far longer than the silence that ends a session in the test above.
    run(host, guest, now, 60 * 30);
    for (const Machine* m : {&host, &guest}) {
        EXPECT_EQ(m->session.phase(), Session::Phase::Selecting);
        EXPECT_FALSE(m->session.waiting());
    }
    host.thinking = guest.thinking = false;
    run(host, guest, now, 120);
    EXPECT_EQ(host.session.phase(), Session::Phase::Playing);
    EXPECT_EQ(guest.session.phase(), Session::Phase::Playing);
}

TEST_F(OnlineSession, AJoinerOfOtherVersionsIsRefusedAndBothVersionsAreKnown) {
    net::SimNetwork network(7);
    Machine host(network.a(), net::Role::Host, {});
    net::Link& joiner = network.b();
    net::Hello hello{net::localVersions(), 1, net::PlayerName::from("old"), {}};
    // One version number off is enough to be refused; the rest of the greeting is as a matching
    // joiner would send it.
    hello.versions.rules += 1;
    std::array<std::uint8_t, net::kMaxPacket> packet{};
    const std::size_t size = net::encode(hello, packet);
    std::uint32_t now = 0;
    std::optional<net::Refuse> refused;
    for (int i = 0; i < 10; ++i, now += 17) {
        host.session.update(now);
        joiner.service(now);
        net::LinkEvent e;
        // The greeting waits for the connected event, as the link has to be up before anything is
        // sent. Draining the queue on each tick lets the refusal be picked up whenever it arrives.
        while (joiner.poll(e)) {
            if (e.type == net::LinkEvent::Type::Connected)
                joiner.send(net::Channel::Reliable, {packet.data(), size});
            if (e.type == net::LinkEvent::Type::Received)
                if (const auto m = net::decode(e.data()); m && std::holds_alternative<net::Refuse>(*m))
                    refused = std::get<net::Refuse>(*m);
        }
    }
    EXPECT_EQ(host.session.end(), net::SessionEnd::VersionMismatch);
    EXPECT_EQ(host.session.remoteVersions().rules, hello.versions.rules);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, net::RefuseReason::VersionMismatch);
    // The refusal carries the host's versions and the host keeps the joiner's, so either side can
    // tell the player which of the two differs.
    EXPECT_TRUE(refused->versions == net::localVersions());
}

}  // namespace

namespace {

TEST_F(OnlineSession, ACharacterChangeByOneSideTakesBothBackToTheSelectAndPlayGoesOn) {
    net::SimNetwork network(9, {25, 5}, {25, 5});
    Machine host(network.a(), net::Role::Host, {}), guest(network.b(), net::Role::Guest, {});
    host.player.random.seed(3);
    guest.player.random.seed(4);
    std::uint32_t now = 0;
    bool changed = false;
    for (int tick = 0; tick < 20000 && host.rounds + guest.rounds < 4; ++tick, now += 17) {
        host.frame(now);
        guest.frame(now);
        // `changed` limits this to the first result. Without it the guest would ask for another
        // character again after the second round.
        if (guest.session.phase() == Session::Phase::Results && !guest.session.localChoice() && !changed) {
            guest.session.choose(net::NextChoice::ChangeCharacter);
            changed = true;
        }
        // The guest's choice alone has to move both machines on, so the host must still be without
        // a choice of its own while it shows the first result.
        if (changed && host.session.phase() == Session::Phase::Results && host.rounds == 1) {
            EXPECT_FALSE(host.session.localChoice()) << "the host never chose";
        }
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(host.rounds, 2);
    EXPECT_EQ(guest.rounds, 2);
    // Rounds are numbered from 0. The second one being 1 shows that going back to the select does
    // not start the count again.
    EXPECT_EQ(host.session.roundNumber(), 1);
    EXPECT_EQ(host.session.end(), net::SessionEnd::None);
}

}  // namespace
