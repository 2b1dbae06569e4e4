/*
 * Turns a round into a Replay and back into the setup it began from. The recorder expects begin
 * after the fields' set-up, beginPlay at the end of load, one record per frame, then finish, which
 * adds the result and stores the encoded replay. Two flags steer this: recording_ lets a round be
 * finished once, and full_ marks a round too long to keep.
 */
#include "match/replay_recorder.h"

#include "data/music_choice.h"
#include "data/replay_store.h"
#include "field/character_table.h"
#include "field/com_tables.h"
#include "match/play_round.h"
#include "platform/kit.h"

// The reader refuses what lies outside the ranges the screens can set; they must agree.
static_assert(kReplayComLevelCount == field::kComLevelCount);
static_assert(kReplayCharacterCount == field::kCharacterCount - 1);
static_assert(kReplayTrackCount == kTrackNumberCount);

// The counterpart of begin: a field added to one must be carried by the other, or the replayed
// round starts differently from the recorded one.
RoundSetup roundSetupOf(const Replay& replay) {
    RoundSetup setup;
    setup.rules.abilitiesOn = replay.abilitiesOn != 0;
    setup.rules.attackRate = replay.attackRate;
    setup.rules.blockPattern = replay.blockPattern;
    setup.rules.gameMode = GameMode(replay.mode);
    setup.rules.survivalWins = replay.survivalWins;
    setup.seed = replay.seed;
    const bool two = twoFieldMode(replay.mode);
    for (std::size_t i = 0; i < 2; ++i) {
        const ReplayPlayer& p = replay.players[i];
        // A one-field round is never a COM's.
        setup.players[i] = {p.character, p.handicap, two && p.isCom != 0, p.comLevel};
    }
    // Other modes start from 0, whatever score the replay holds.
    setup.startScore = replay.mode == MODE_SURVIVAL ? replay.startScore : 0;
    return setup;
}

// With HP 0 and 0 the result is BothOut, 30 and 0 gives Player1Won, and 0 and 30 gives Player2Won.
// KnockedOut is left for when both still have HP.
ReplayOutcome twoPlayerOutcome(int hp1, int hp2) {
    if (hp2 == 0) return hp1 > 0 ? ReplayOutcome::Player1Won : ReplayOutcome::BothOut;
    if (hp1 == 0) return ReplayOutcome::Player2Won;
    return ReplayOutcome::KnockedOut;
}

// Outcomes other than a player's win return the counts unchanged: {2, 1} becomes {3, 1} after
// Player1Won and stays {2, 1} after BothOut.
std::array<int, 2> winsAfter(std::array<int, 2> before, ReplayOutcome outcome) {
    if (outcome == ReplayOutcome::Player1Won) before[0] += 1;
    if (outcome == ReplayOutcome::Player2Won) before[1] += 1;
    return before;
}

void ReplayRecorder::begin(const ReplayRecording& recording, const kit::RandomState& matchRandom) {
    // The buffers reserved by an earlier round of the same screen are kept.
    auto buttons = std::move(replay_.buttons);
    // A fresh Replay also clears the frame counts and the result of the round before.
    replay_ = Replay{};
    replay_.buttons = std::move(buttons);
    const RoundSetup& setup = recording.setup;
    replay_.mode = setup.rules.gameMode;
    replay_.abilitiesOn = setup.rules.abilitiesOn ? 1 : 0;
    replay_.attackRate = setup.rules.attackRate;
    replay_.blockPattern = setup.rules.blockPattern;
    replay_.survivalWins = setup.rules.survivalWins;
    replay_.seed = setup.seed;
    // A one-field round keeps the second player empty.
    const int players = twoFieldMode(setup.rules.gameMode) ? 2 : 1;
    for (int i = 0; i < players; ++i) {
        const RoundPlayer& p = setup.players[std::size_t(i)];
        replay_.players[std::size_t(i)] = {p.handicap, std::uint8_t(p.isCom ? 1 : 0), p.comLevel,
                                           std::max(0, p.character)};
    }
    replay_.startScore = setup.startScore;
    replay_.earlierFrames = recording.earlierFrames;
    replay_.p1WinsBefore = recording.p1WinsBefore;
    replay_.p2WinsBefore = recording.p2WinsBefore;
    // Runs after the mode and players are filled in, because replayKeepsButtons decides from
    // replay_. Reserving the longest length here keeps recordFrame from allocating during play.
    for (int i = 0; i < 2; ++i) {
        replay_.buttons[i].clear();
        if (replayKeepsButtons(replay_, i)) replay_.buttons[i].reserve(kMaxReplayFrames);
    }
    drawsAtSetUp_ = matchRandom.draws;
    recording_ = true;
    full_ = false;
}

void ReplayRecorder::beginPlay(int bgmNumber, const kit::RandomState& matchRandom) {
    // Only the draws made between begin and now are stored; the runner repeats that number so its
    // generator reaches the same point before play.
    replay_.drawsAfterSetUp = matchRandom.draws - drawsAtSetUp_;
    replay_.bgmNumber = bgmNumber;
}

void ReplayRecorder::recordFrame(const std::array<std::uint8_t, 2>& buttons) {
    // Exactly kMaxReplayFrames frames fit. The next one sets full_, and from then on play frames
    // are dropped and finish stores nothing.
    if (!recording_ || full_) return;
    if (replay_.playFrames >= kMaxReplayFrames) {
        full_ = true;
        return;
    }
    replay_.playFrames += 1;
    for (int i = 0; i < 2; ++i)
        if (replayKeepsButtons(replay_, i)) replay_.buttons[i].push_back(buttons[i] & kAllReplayButtons);
}

void ReplayRecorder::finish(const RoundStanding& standing, ReplayOutcome outcome, int rankList,
                            int rankPlace) {
    // The flag is cleared before the full_ test, so a second call does nothing, even after a round
    // that was too long.
    if (!recording_) return;
    recording_ = false;
    if (full_) return;
    ReplayResult& r = replay_.result;
    r.score = standing.score;
    r.score2 = standing.score2;
    r.frames = standing.frames;
    r.bestChain = standing.bestChain;
    r.outcome = outcome;
    // Worked out from the counts kept at begin, with the same function the runner uses, so both
    // results can be compared.
    const auto wins = winsAfter({replay_.p1WinsBefore, replay_.p2WinsBefore}, outcome);
    r.p1Wins = wins[0];
    r.p2Wins = wins[1];
    // A store that cannot keep it tells the player why.
    storeReplay(encodeReplay(replay_), rankList, rankPlace);
}
