// Two machines' rounds joined by a slow, lossy line: each plays its own buttons at once, predicts
// the other's and goes back when they arrive. Both must play the same match, frame for frame.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "data/replay_file.h"
#include "match/rollback.h"

namespace {

void setUpVersus(MatchRound& round, int seed) {
    RoundSetup setup;
    setup.rules.gameMode = MODE_VERSUS;
    setup.seed = seed;
    setup.players = {RoundPlayer{.character = seed % 11, .comLevel = 9},
                     RoundPlayer{.character = (seed / 11) % 11, .comLevel = 9}};
    round.setUp(setup);
}

// A player's buttons: held directions and B for stretches, presses now and then; never Start.
struct ScriptedPlayer {
    kit::RandomState random;
    std::uint8_t held = 0;
    std::uint8_t next() {
        if (random.upTo(20) == 0)
            held = std::uint8_t(random.upTo(31) & (BUTTON_RISE | BUTTON_LEFT | BUTTON_RIGHT));
        return std::uint8_t(held | (random.upTo(12) == 0 ? BUTTON_LAUNCH : 0));
    }
};

// One side: its round, its rollback and what it confirmed.
struct Side {
    MatchRound round{2};
    Rollback rollback;
    ScriptedPlayer player;
    std::vector<Rollback::Confirmed> confirmed;
    explicit Side(int side) : rollback(round, side) {}
};

// A one-way line: every message is the sender's last few frames of buttons, delivered after a
// delay with jitter, sometimes lost, duplicated or overtaken.
struct Line {
    struct Packet {
        int due;
        int newest;
        std::vector<std::uint8_t> buttons;
    };
    int delay = 0, jitter = 0, lossPercent = 0;
    kit::RandomState random;
    std::deque<Packet> inFlight;

    void send(int now, const Rollback& from) {
        if (random.upTo(99) < lossPercent) return;
        Packet p{now + delay + (jitter ? random.upTo(jitter) : 0), from.frame() - 1, {}};
        for (int f = std::max(0, p.newest - 15); f <= p.newest; ++f)
            p.buttons.push_back(from.localButtons(f));
        inFlight.push_back(p);
        if (random.upTo(30) == 0) inFlight.push_back(p);  // duplicated
    }
    void deliver(int now, Rollback& to) {
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            const int first = it->newest + 1 - int(it->buttons.size());
            for (std::size_t i = 0; i < it->buttons.size(); ++i) to.receive(first + int(i), it->buttons[i]);
            it = inFlight.erase(it);
        }
    }
};

struct Conditions {
    int delay, jitter, loss;
};

// Plays `frames` frames of real time (one per tick on each side) and returns both sides.
void playOver(const Conditions& c, int seed, int frames, Side& a, Side& b) {
    for (Side* s : {&a, &b}) {
        setUpVersus(s->round, seed);
        s->rollback.start();
    }
    a.player.random.seed(seed * 2 + 1);
    b.player.random.seed(seed * 2 + 2);
    Line ab, ba;
    for (Line* l : {&ab, &ba}) {
        l->delay = c.delay;
        l->jitter = c.jitter;
        l->lossPercent = c.loss;
        l->random.seed(seed + (l == &ab ? 100 : 200));
    }
    for (int now = 0; now < frames; ++now) {
        ab.deliver(now, b.rollback);
        ba.deliver(now, a.rollback);
        for (Side* s : {&a, &b}) {
            if (s->round.phase == PLAY_PAUSED || s->round.phase == PLAY_LEAVING) continue;
            if (s->rollback.canAdvance()) s->rollback.advance(s->player.next());
            s->rollback.drainConfirmed([&](const Rollback::Confirmed& f) { s->confirmed.push_back(f); });
        }
        ab.send(now, a.rollback);
        ba.send(now, b.rollback);
    }
    // The line goes quiet: everything still in flight arrives and both sides settle.
    for (int now = frames; now < frames + 400; ++now) {
        ab.deliver(now, b.rollback);
        ba.deliver(now, a.rollback);
        ab.send(now, a.rollback);
        ba.send(now, b.rollback);
        for (Side* s : {&a, &b}) {
            // Up to the frame the other side stands on, and any frame late buttons changed
            // played again.
            if (s->rollback.frame() < std::max(a.rollback.frame(), b.rollback.frame()) ||
                s->rollback.replayPending())
                s->rollback.advance(0);
            s->rollback.drainConfirmed([&](const Rollback::Confirmed& f) { s->confirmed.push_back(f); });
        }
    }
}

TEST(Rollback, BothSidesPlayTheSameMatchUnderDelayLossAndJitter) {
    const Conditions table[] = {{0, 0, 0}, {3, 0, 0}, {9, 3, 5}, {5, 2, 15}, {15, 0, 0}, {2, 12, 10}};
    int seed = 1;
    for (const Conditions& c : table) {
        SCOPED_TRACE(testing::Message()
                     << "delay " << c.delay << " jitter " << c.jitter << " loss " << c.loss);
        Side a(0), b(1);
        playOver(c, seed++, 1500, a, b);
        const std::size_t common = std::min(a.confirmed.size(), b.confirmed.size());
        ASSERT_GT(common, 600u);
        EXPECT_EQ(a.confirmed.size(), b.confirmed.size());
        int differing = 0, checksums = 0;
        for (std::size_t i = 0; i < common; ++i) {
            const auto &x = a.confirmed[i], &y = b.confirmed[i];
            if (x.frame != y.frame || x.buttons != y.buttons || x.phaseBefore != y.phaseBefore ||
                x.checksum != y.checksum)
                ++differing;
            checksums += x.hasChecksum;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GE(checksums, 15);
        if (a.rollback.frame() == b.rollback.frame()) {
            EXPECT_EQ(checksum(a.round.saveRound()), checksum(b.round.saveRound()));
        }
        if (c.delay >= 3) {
            EXPECT_GT(a.rollback.rollbacks + b.rollback.rollbacks, 0);
        }
        EXPECT_LE(a.rollback.maxRollback, Rollback::kMaxRollback);
    }
}

// Late buttons that differ from their prediction arrive while the local side waits (it may not
// run further ahead): the frames they change are handed on only once played again, never with
// the checksum, phase and end of the prediction.
TEST(Rollback, FramesALateButtonChangesAreConfirmedOnlyOncePlayedAgain) {
    constexpr int kKnown = 285, kChecked = 299;  // past the count-down; a checksum frame
    static_assert((kChecked + 1) % Rollback::kChecksumFrames == 0);
    MatchRound straight{2};
    setUpVersus(straight, 7);
    Side a(0);
    setUpVersus(a.round, 7);
    a.rollback.start();
    const auto take = [&](const Rollback::Confirmed& c) { a.confirmed.push_back(c); };
    for (int f = 0; f <= kChecked; ++f) {
        const std::uint8_t remote = f < kKnown ? 0 : BUTTON_LEFT;
        if (f < kKnown) a.rollback.receive(f, remote);
        ASSERT_TRUE(a.rollback.canAdvance()) << f;
        a.rollback.advance(0);
        straight.advance({0, remote});
    }
    a.rollback.drainConfirmed(take);
    ASSERT_EQ(a.confirmed.back().frame, kKnown - 1);
    EXPECT_FALSE(a.rollback.canAdvance()) << "as far ahead as a rollback reaches";

    for (int f = kKnown; f <= kChecked; ++f) a.rollback.receive(f, BUTTON_LEFT);
    a.rollback.drainConfirmed(take);
    EXPECT_EQ(a.confirmed.back().frame, kKnown - 1) << "handed on before they were played again";

    a.rollback.advance(0);
    a.rollback.drainConfirmed(take);
    ASSERT_EQ(a.confirmed.back().frame, kChecked);
    ASSERT_TRUE(a.confirmed.back().hasChecksum);
    EXPECT_EQ(a.confirmed.back().checksum, checksum(straight.saveRound()));
}

// What a screen does with each frame it shows: the fields' animation and counters move on.
void showFrame(MatchRound& round, const RoundEvents& events) {
    round.field1.animate(events.fieldStep);
    round.field2.animate(events.fieldStep);
    round.field1.present(round.phase);
    round.field2.present(round.phase);
}

// The pictures' own counters of both fields: faces, blinks and the counters running to their values.
std::vector<int> presentation(const MatchRound& round) {
    std::vector<int> all;
    for (const PlayerField* f : {&round.field1, &round.field2})
        all.insert(all.end(), {f->faceCell, f->faceFrameCounter, f->blinkClock, f->faceState,
                               f->shownScore[0], f->shownScore[1], f->shownIncoming, f->drawnIncoming});
    return all;
}

// Frames played again after late buttons are not shown again: what the fields show comes out as
// in a round played straight. The remote player only walks the launcher, so that the predicted
// frames differ from the true ones in nothing the pictures follow (no stack, score or danger).
TEST(Rollback, FramesPlayedAgainDoNotMoveWhatTheFieldsShow) {
    MatchRound straight{2};
    setUpVersus(straight, 7);
    Side a(0);
    setUpVersus(a.round, 7);
    a.rollback.start();
    std::deque<std::pair<int, std::uint8_t>> late;  // the remote buttons, six frames late
    for (int f = 0; f < 900; ++f) {
        constexpr std::uint8_t kWalk[3] = {0, BUTTON_LEFT, BUTTON_RIGHT};
        const std::uint8_t buttons = f < MatchRound::kCountdownFrames ? 0 : kWalk[(f / 17) % 3];
        late.emplace_back(f, buttons);
        while (!late.empty() && late.front().first <= f - 6) {
            a.rollback.receive(late.front().first, late.front().second);
            late.pop_front();
        }
        ASSERT_TRUE(a.rollback.canAdvance()) << f;
        showFrame(a.round, a.rollback.advance(0));
        showFrame(straight, straight.advance({0, buttons}));
    }
    ASSERT_GT(a.rollback.rollbacks, 10);
    EXPECT_EQ(presentation(a.round), presentation(straight));
}

}  // namespace
