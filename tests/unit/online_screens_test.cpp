// The online play screen against a second machine in the same process, joined by a simulated
// network: the other side's pause shows here, and machines that stop agreeing end the session with
// the round's replay and a report kept.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/replay_file.h"
#include "data/replay_store.h"
#include "modes/online_play.h"
#include "net/online_game.h"
#include "net/sim_network.h"
#include "support/screen_test.h"

namespace {

class OnlineScreens : public ScreenTest {
protected:
    void TearDown() override {
        online.close();
        ScreenTest::TearDown();
    }
    // Both sides through the handshake and the select: this process's game hosts, `guest` joins.
    void meet(net::Session& guest) {
        online.begin(network.a(), net::Role::Host);
        for (int i = 0; i < 30; ++i) tick(guest);
        ASSERT_EQ(guest.phase(), net::Session::Phase::Selecting);
        online.session()->select(3, 0, true);
        guest.select(5, 2, true);
        for (int i = 0; i < 30; ++i) tick(guest);
        ASSERT_TRUE(online.session()->remoteSelect().chosen);
    }
    void tick(net::Session& guest) {
        now += 17;
        online.update(now);
        guest.update(now);
    }
    // One frame of both machines in play; the guest presses `buttons`.
    void playFrame(C_OnlinePlay& screen, net::Session& guest, std::uint8_t buttons) {
        tick(guest);
        frame(screen);
        RoundEvents events;
        guest.tick(buttons, events);
        guest.drainConfirmed([](const Rollback::Confirmed&) {});
    }

    net::SimNetwork network{11, {40, 5}, {40, 5}};
    std::uint32_t now = 0;
    // The other machine: a bare session and its round, with no screen.
    net::Session guest{network.b(), net::Role::Guest, net::PlayerName::from("guest"), {}};
    MatchRound guestRound{2};
};

TEST_F(OnlineScreens, TheOtherSidesPauseShowsHereAndPlayGoesOnWhenItResumes) {
    meet(guest);
    C_OnlinePlay screen;
    attach(screen, SCENE_ONLINE_PLAY);
    guestRound.setUp(net::roundSetupOf(guest.setup()));
    guest.startRound(guestRound);
    EXPECT_EQ(screen.round.field2.character, guestRound.field2.character);
    for (int i = 0; i < 400; ++i) playFrame(screen, guest, 0);
    EXPECT_EQ(guest.end(), net::SessionEnd::None) << "the two machines play the same round";
    ASSERT_EQ(screen.round.phase, PLAY_RUNNING);
    playFrame(screen, guest, BUTTON_PAUSE);
    for (int i = 0; i < 20; ++i) playFrame(screen, guest, 0);
    EXPECT_EQ(screen.round.phase, PLAY_PAUSED);
    EXPECT_EQ(screen.round.pauser, 2);
    const int standing = screen.round.playFrames;
    playFrame(screen, guest, BUTTON_RESUME);
    for (int i = 0; i < 30; ++i) playFrame(screen, guest, 0);
    EXPECT_EQ(screen.round.phase, PLAY_RUNNING);
    EXPECT_GT(screen.round.playFrames, standing);
}

TEST_F(OnlineScreens, BothMachinesPlayTheSameMusicForARandomTrack) {
    gameSettings.bgmNumber = 0;  // the host's rule: a random track
    meet(guest);
    C_OnlinePlay screen;
    attach(screen, SCENE_ONLINE_PLAY);
    const int track = net::roundMusic(guest.setup());
    EXPECT_GE(track, 1);
    EXPECT_LE(track, 10);  // one every copy of the game has
    EXPECT_EQ(screen.round.sounds.bgmNumber, track);
    // Another round of the session (another seed) may draw another; both machines draw alike.
    std::set<int> drawn;
    net::MatchSetup setup = guest.setup();
    for (int seed = 1; seed <= 40; ++seed) {
        setup.seed = seed;
        drawn.insert(net::roundMusic(setup));
    }
    EXPECT_GT(drawn.size(), 3u);
    setup.rules.music = 7;
    EXPECT_EQ(net::roundMusic(setup), 7);  // a chosen track stands
}

TEST_F(OnlineScreens, MachinesThatDisagreeLeaveTheReplayAndAReport) {
    meet(guest);
    C_OnlinePlay screen;
    attach(screen, SCENE_ONLINE_PLAY);
    guestRound.setUp(net::roundSetupOf(guest.setup()));
    guest.startRound(guestRound);
    for (int i = 0; i < 400; ++i) playFrame(screen, guest, 0);
    guestRound.field2.score += 5;  // the other machine plays by other rules from here
    for (int i = 0; i < 200 + net::OnlineGame::kEndNoticeFrames && sceneId == SCENE_ONLINE_PLAY; ++i)
        playFrame(screen, guest, 0);
    EXPECT_EQ(guest.end(), net::SessionEnd::Desync);
    EXPECT_EQ(sceneId, SCENE_MENU);
    Replay kept;
    ASSERT_EQ(loadLatestReplay(kept), ReplayStatus::Ok);
    EXPECT_EQ(kept.result.outcome, ReplayOutcome::Disconnected);
    std::vector<std::filesystem::path> reports;
    for (const auto& e : std::filesystem::directory_iterator(kReplayFolder))
        if (e.path().filename().string().rfind("Desync_", 0) == 0) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    // Both machines' states where they parted, the other one's score set apart.
    std::ifstream file(reports[0]);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(text.find("state there after frame"), std::string::npos) << text;
    const std::size_t score = text.find("\nfield 2 score");
    ASSERT_NE(score, std::string::npos);
    EXPECT_NE(text.substr(score, text.find('\n', score + 1) - score).find("<- differs"), std::string::npos);
}

}  // namespace
