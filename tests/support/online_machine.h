// A machine of an online test: a session, its round and replay, and a player who chooses at
// random in the select and presses away in play.
#pragma once

#include <optional>
#include <vector>

#include "match/replay_recorder.h"
#include "net/session.h"

using net::Session;

// A player on one machine: held directions and B for stretches, presses now and then; after the
// end, A to confirm. `pauseAt` > 0: Start at that frame, and play on 40 ticks later.
struct Player {
    kit::RandomState random;
    std::uint8_t held = 0;
    int pauseAt = 0;
    int pausedTicks = 0;
    std::uint8_t buttons(const MatchRound& round, int side) {
        if (round.phase == PLAY_PAUSED) {
            if (round.pauser != side + 1) return 0;
            return ++pausedTicks >= 40 ? BUTTON_RESUME : 0;
        }
        if (round.phase == PLAY_ENDED) return random.upTo(3) == 0 ? BUTTON_LAUNCH : 0;
        if (pauseAt > 0 && round.playFrames == pauseAt && round.phase == PLAY_RUNNING) {
            pauseAt = 0;
            return BUTTON_PAUSE;
        }
        if (random.upTo(20) == 0)
            held = std::uint8_t(random.upTo(31) & (BUTTON_RISE | BUTTON_LEFT | BUTTON_RIGHT));
        return std::uint8_t(held | (random.upTo(10) == 0 ? BUTTON_LAUNCH : 0));
    }
};

struct Machine {
    Machine(net::Link& link, net::Role role, const net::RuleSettings& rules)
        : own(std::in_place, link, role, net::PlayerName::from(role == net::Role::Host ? "ホスト" : "guest"),
              rules),
          session(*own) {}
    // Plays a session that lives elsewhere (an online game's); its owner updates it.
    explicit Machine(Session& elsewhere) : session(elsewhere) {}
    std::optional<Session> own;
    Session& session;
    MatchRound round{2};
    Player player;
    ReplayRecorder recorder;
    std::vector<Rollback::Confirmed> confirmed;
    bool over = false;
    RoundStanding standing;
    int rounds = 0;
    bool thinking = false;  // takes its time in the select

    void frame(std::uint32_t now) {
        session.update(now);
        act();
    }
    // What the player does this frame in the session as it stands.
    void act() {
        switch (session.phase()) {
            case Session::Phase::Selecting:
                if (thinking) break;
                if (!session.localSelect().chosen) {
                    session.select(int(player.random.upTo(11)), int(player.random.upTo(6)) - 3, true);
                } else if (session.remoteSelect().chosen) {
                    const net::MatchSetup setup = session.setup();
                    ReplayRecording rec;
                    rec.setup = net::roundSetupOf(setup);
                    round.setUp(rec.setup);
                    recorder.begin(rec, round.random);
                    recorder.beginPlay(0, round.random);
                    session.startRound(round);
                    confirmed.clear();
                    over = false;
                }
                break;
            case Session::Phase::Playing: {
                RoundEvents events;
                session.tick(player.buttons(round, session.localSide()), events);
                session.drainConfirmed([&](const Rollback::Confirmed& c) {
                    confirmed.push_back(c);
                    recorder.record(c.phaseBefore, c.buttons);
                    if (c.roundOver) {
                        over = true;
                        standing = c.standing;
                        rounds += 1;
                    }
                });
                break;
            }
            default: break;
        }
    }
};
