// Online games over real sockets on the loopback interface: every way of leaving is heard at once
// by the other side, a refused joiner hears why, a flood of empty datagrams stops nothing, and no
// stranger can take or empty a host's seat.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "net/online_game.h"
#include "net/transport.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/headless_kit_test.h"
#include "support/online_machine.h"
#include "support/temp_workdir.h"

namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point then) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

// One side: the online game (as the frame loop holds it) and the player at its session.
struct Side {
    std::unique_ptr<net::OnlineGame> game = std::make_unique<net::OnlineGame>();
    std::unique_ptr<Machine> player;
    bool thinking = false;  // the player takes their time in the select

    // A frame of the game loop: the online game's update, then what the player does.
    void frame() {
        if (!game) return;
        game->update();
        net::Session* session = game->session();
        if (session == nullptr) return;
        if (!player || &player->session != session) player = std::make_unique<Machine>(*session);
        player->thinking = thinking;
        player->act();
    }
    const net::Session* session() const { return game ? game->session() : nullptr; }
    Session::Phase phase() const { return session() ? session()->phase() : Session::Phase::Ended; }
};

// A host and a guest joined over loopback.
struct Pair {
    Pair() {
        auto link = net::EnetLink::host(0);
        EXPECT_TRUE(link);
        hostPort = link->localPort();
        host.game->begin(std::move(link), net::Role::Host);
        auto joiner = net::EnetLink::join("127.0.0.1", hostPort);
        EXPECT_TRUE(joiner);
        guestPort = joiner->localPort();
        guest.game->begin(std::move(joiner), net::Role::Guest);
    }
    // The port each side's link is bound to.
    std::uint16_t hostPort = 0, guestPort = 0;
    // Frames of both sides, about a millisecond apart, until `done` or `limitMs` pass.
    bool runUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const auto start = Clock::now();
        while (msSince(start) < limitMs) {
            host.frame();
            guest.frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    Side host, guest;
};

using OnlineLink = HeadlessKitTest;

// How long the side left behind may take to hear it: far less than the silence that times out.
constexpr int kHeardWithinMs = 1000;

TEST_F(OnlineLink, EveryWayOfLeavingIsHeardAtOnceAsTheOtherSideLeaving) {
    enum class Way { SelectCancel, PauseQuit, ResultQuit, GameQuitsAtOnce };
    struct Case {
        const char* name;
        Way way;
        bool hostLeaves;
    };
    const Case cases[] = {
        {"B in the character select", Way::SelectCancel, false},
        {"Quit from the pause menu", Way::PauseQuit, true},
        {"Quit on the result screen", Way::ResultQuit, false},
        {"the game quits mid-round", Way::GameQuitsAtOnce, false},
        {"the host's game quits in the select", Way::GameQuitsAtOnce, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        Side& leaver = c.hostLeaves ? pair.host : pair.guest;
        Side& other = c.hostLeaves ? pair.guest : pair.host;
        const bool inSelect = c.way == Way::SelectCancel || (c.way == Way::GameQuitsAtOnce && c.hostLeaves);
        const Session::Phase at = inSelect                   ? Session::Phase::Selecting
                                  : c.way == Way::ResultQuit ? Session::Phase::Results
                                                             : Session::Phase::Playing;
        // The players take their time in the select, or choose and play.
        pair.host.thinking = pair.guest.thinking = inSelect;
        ASSERT_TRUE(pair.runUntil(
            [&] {
                const bool there = leaver.phase() == at && other.phase() == at;
                return there &&
                       (at != Session::Phase::Playing || leaver.session()->rollback()->frame() > 120);
            },
            60000));

        switch (c.way) {
            case Way::SelectCancel: leaver.game->close(); break;
            case Way::PauseQuit:
                leaver.game->session()->leave();
                leaver.game->close();
                break;
            case Way::ResultQuit:
                leaver.game->session()->choose(net::NextChoice::Quit);
                ASSERT_TRUE(pair.runUntil([&] { return leaver.phase() == Session::Phase::Ended; }));
                leaver.game->close();
                break;
            case Way::GameQuitsAtOnce: break;
        }
        // A game that quits says goodbye as the program ends, while the other goes on in its own.
        std::thread quitting;
        std::atomic<int> quitMs{-1};
        const auto left = Clock::now();
        if (c.way == Way::GameQuitsAtOnce)
            quitting = std::thread([game = std::move(leaver.game), &quitMs, left] {
                game->close();
                game->finishClosing();
                quitMs = msSince(left);
            });
        pair.runUntil([&] { return other.phase() == Session::Phase::Ended; }, 3 * kHeardWithinMs);
        EXPECT_LT(msSince(left), kHeardWithinMs);
        if (quitting.joinable()) {
            // The program's end waits until the other side has the goodbye, not for the longest.
            pair.runUntil([&] { return quitMs >= 0; });
            quitting.join();
            EXPECT_LT(quitMs, int(net::OnlineGame::kGoodbyeMs));
        }
        ASSERT_NE(other.session(), nullptr);
        EXPECT_EQ(other.session()->end(), net::SessionEnd::RemoteQuit);
        EXPECT_EQ(other.game->notice(), net::endNotice(net::SessionEnd::RemoteQuit, {}, {}));
        // The leaver's link said its goodbye and went.
        if (leaver.game) {
            EXPECT_TRUE(pair.runUntil([&] { return !leaver.game->closing(); }));
        }
    }
}

// A joiner whose Hello is of other versions is told so before the host lets it go.
TEST_F(OnlineLink, ARefusedJoinerHearsWhy) {
    Side host;
    auto link = net::EnetLink::host(0);
    ASSERT_TRUE(link);
    const std::uint16_t port = link->localPort();
    host.game->begin(std::move(link), net::Role::Host);
    auto joiner = net::EnetLink::join("127.0.0.1", port);
    net::Hello hello{net::localVersions(), 1, net::PlayerName::from("old"), {}};
    hello.versions.rules += 1;
    std::array<std::uint8_t, net::kMaxPacket> packet{};
    const std::size_t size = net::encode(hello, packet);
    std::optional<net::Refuse> refused;
    bool gone = false;
    const auto start = Clock::now();
    while (!gone && msSince(start) < 3000) {
        host.frame();
        // The page closes a game whose session ended, as the hosting page does.
        if (host.session() && host.phase() == Session::Phase::Ended) host.game->close();
        joiner->service(std::uint32_t(msSince(start)));
        net::LinkEvent e;
        while (joiner->poll(e)) {
            if (e.type == net::LinkEvent::Type::Connected)
                joiner->send(net::Channel::Reliable, {packet.data(), size});
            if (e.type == net::LinkEvent::Type::Disconnected) gone = true;
            if (e.type == net::LinkEvent::Type::Received)
                if (const auto m = net::decode(e.data()); m && std::holds_alternative<net::Refuse>(*m))
                    refused = std::get<net::Refuse>(*m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gone);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason, net::RefuseReason::VersionMismatch);
    EXPECT_EQ(refused->versions, net::localVersions());
}

// Empty UDP datagrams from a stranger, `perSecond` to each of `ports`, until stopped; every
// sixteenth is instead longer than ENet reads.
class EmptyFlood {
public:
    EmptyFlood(std::vector<std::uint16_t> ports, int perSecond) {
        thread_ = std::thread([this, ports, perSecond] {
            const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
            const std::vector<std::uint8_t> tooLong(5000, 0x55);
            const auto start = Clock::now();
            long sent = 0;
            while (!stop_) {
                // Catch up with the rate in batches, a millisecond apart.
                const long due = long(msSince(start)) * perSecond / 1000;
                for (; sent < due; ++sent)
                    for (std::uint16_t port : ports) {
                        sockaddr_in to{};
                        to.sin_family = AF_INET;
                        to.sin_port = htons(port);
                        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                        const std::size_t size = sent % 16 == 15 ? tooLong.size() : 0;
                        ::sendto(sock, tooLong.data(), size, 0, reinterpret_cast<const sockaddr*>(&to),
                                 sizeof to);
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sentEach = sent;
            ::close(sock);
        });
    }
    ~EmptyFlood() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long sentEach = 0;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Ten thousand empty datagrams a second to each side for ten seconds, in the select and in play,
// while both sides service their links once a frame as the game does: nobody waits, and play goes on.
// Under the address sanitizer a quarter of the flood (still more than the thousand a second that
// once ended a session), and only the session's going on is checked: that build looks for memory
// faults on the same paths, and on a busy machine its frames stall long enough for the socket's
// buffer to overflow and drop the other side's keep-alives (the waiting notice), and to fall
// behind the game's pace.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFloodPerSecond = 2500;
constexpr bool kPaceIsChecked = false;
#else
constexpr int kFloodPerSecond = 10000;
constexpr bool kPaceIsChecked = true;
#endif

TEST_F(OnlineLink, AFloodOfEmptyDatagramsLeavesTheMatchPlayingOn) {
    constexpr int kFrameMs = 16, kFloodMs = 10000, kPerSecond = kFloodPerSecond;
    Pair pair;
    pair.host.thinking = pair.guest.thinking = true;
    ASSERT_TRUE(pair.runUntil([&] {
        return pair.host.phase() == Session::Phase::Selecting &&
               pair.guest.phase() == Session::Phase::Selecting;
    }));
    // Frames at the game's pace for `ms` under the flood; whether either side ever waited.
    const auto flooded = [&](int ms) {
        EmptyFlood flood({pair.hostPort, pair.guestPort}, kPerSecond);
        bool waited = false;
        const auto start = Clock::now();
        for (int frame = 0; msSince(start) < ms; ++frame) {
            pair.host.frame();
            pair.guest.frame();
            for (const Side* s : {&pair.host, &pair.guest})
                waited = waited || s->session() == nullptr || s->session()->waiting();
            std::this_thread::sleep_until(start + std::chrono::milliseconds((frame + 1) * kFrameMs));
        }
        flood.finish();
        EXPECT_GE(flood.sentEach, long(kPerSecond) * ms / 1000 * 9 / 10) << "the flood was as large as meant";
        return waited && kPaceIsChecked;
    };
    EXPECT_FALSE(flooded(kFloodMs)) << "in the select";
    for (const Side* s : {&pair.host, &pair.guest}) EXPECT_EQ(s->phase(), Session::Phase::Selecting);

    pair.host.thinking = pair.guest.thinking = false;
    ASSERT_TRUE(pair.runUntil([&] {
        return pair.host.phase() == Session::Phase::Playing && pair.guest.phase() == Session::Phase::Playing;
    }));
    const int frameBefore = pair.host.session()->rollback()->frame();
    EXPECT_FALSE(flooded(kFloodMs)) << "in play";
    for (const Side* s : {&pair.host, &pair.guest}) {
        ASSERT_NE(s->session(), nullptr);
        EXPECT_EQ(s->session()->end(), net::SessionEnd::None);
    }
    // A round may end within the ten seconds; till then it went on at nearly the game's pace.
    if (kPaceIsChecked && pair.host.phase() == Session::Phase::Playing) {
        EXPECT_GT(pair.host.session()->rollback()->frame() - frameBefore, kFloodMs / kFrameMs * 3 / 4);
    }
}

// A bare ENet client of the host at `port`: connects, and does no more than it is told.
struct EnetClient {
    explicit EnetClient(std::uint16_t port) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = port;
        peer = enet_host_connect(host, &to, 2, 0);
        enet_host_flush(host);  // the connect leaves; unless serviced, nothing more is said
    }
    ~EnetClient() { enet_host_destroy(host); }
    void service() {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            heard.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
        }
    }
    void send(std::span<const std::uint8_t> bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    ENetHost* host;
    ENetPeer* peer;
    bool connected = false, dropped = false;
    std::vector<std::uint8_t> heard;  // the last packet
};

// A Hello of the protocol before join codes, as such a game sends it.
std::vector<std::uint8_t> olderHello() {
    const std::string_view version = "1.52", name = "older";
    std::vector<std::uint8_t> b = {'R', 'N', 'P', 'N', 2, 0, 0, std::uint8_t(version.size())};
    b.insert(b.end(), version.begin(), version.end());
    const std::uint8_t rest[] = {1, 0, 0, 0, 2, 0, 99, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(name.size())};
    b.insert(b.end(), std::begin(rest), std::end(rest));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A host waiting for its friend meets every kind of stranger first: half-open handshakes, a
// connect that never says Hello, a Hello of other versions, a guest with the wrong code. Each
// costs the host nothing but that stranger, and the friend with the code then takes the seat.
TEST_F(OnlineLink, StrangersCannotTakeOrEmptyTheHostsSeat) {
    const net::JoinCode code = *net::parseJoinCode("K3M7X");
    Side host;
    auto link = net::EnetLink::host(0, {}, code);
    ASSERT_TRUE(link);
    const std::uint16_t port = link->localPort();
    host.game->begin(std::move(link), net::Role::Host, code);
    const auto stillHosting = [&] {
        return host.phase() == Session::Phase::Connecting && host.game->notice().empty();
    };
    // Half-open handshakes: more at once than the host has room for, then four every second.
    std::vector<std::unique_ptr<EnetClient>> halfOpen;
    for (int i = 0; i < 20; ++i) halfOpen.push_back(std::make_unique<EnetClient>(port));
    auto lastCrowd = Clock::now();
    const auto frame = [&] {
        if (msSince(lastCrowd) >= 1000) {
            for (int i = 0; i < 4; ++i) halfOpen.push_back(std::make_unique<EnetClient>(port));
            lastCrowd = Clock::now();
        }
        host.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    const auto runUntil = [&](const std::function<bool()>& done, int limitMs) {
        const auto start = Clock::now();
        while (msSince(start) < limitMs) {
            frame();
            if (done()) return true;
        }
        return false;
    };

    // A connect that never says Hello is let go within a couple of seconds.
    EnetClient silent(port);
    ASSERT_TRUE(runUntil([&] { return silent.service(), silent.connected; }, 2000));
    const auto silentSince = Clock::now();
    EXPECT_TRUE(runUntil([&] { return silent.service(), silent.dropped; }, 5000));
    EXPECT_LT(msSince(silentSince), int(net::LinkTimeouts{}.helloMs) + 1000);
    EXPECT_TRUE(stillHosting());

    // Hellos of other versions, of this protocol and of the one before, are refused with this
    // side's versions, and hosting goes on.
    net::Hello other{net::localVersions(), 1, net::PlayerName::from("there"), code};
    other.versions.program = net::VersionText::from("there 9.99");
    std::array<std::uint8_t, net::kMaxPacket> otherBytes{};
    const std::size_t otherSize = net::encode(other, otherBytes);
    for (const std::vector<std::uint8_t>& hello :
         {std::vector<std::uint8_t>(otherBytes.begin(), otherBytes.begin() + long(otherSize)),
          olderHello()}) {
        ASSERT_TRUE(net::peekVersions(hello).has_value());
        EnetClient older(port);
        ASSERT_TRUE(runUntil([&] { return older.service(), older.connected; }, 2000));
        older.send(hello);
        EXPECT_TRUE(runUntil([&] { return older.service(), older.dropped; }, 3000));
        const auto refusal = net::decode(older.heard);
        ASSERT_TRUE(refusal && std::holds_alternative<net::Refuse>(*refusal));
        EXPECT_EQ(std::get<net::Refuse>(*refusal).reason, net::RefuseReason::VersionMismatch);
        EXPECT_EQ(net::peekVersions(older.heard), net::localVersions()) << "what an older game reads of it";
        EXPECT_TRUE(stillHosting());
    }

    // A guest with the wrong code hears so, and hosting goes on.
    for (const char* brought : {"K3M7Y", ""}) {
        SCOPED_TRACE(brought);
        Side stranger;
        stranger.game->begin(net::EnetLink::join("127.0.0.1", port), net::Role::Guest,
                             net::parseJoinCode(brought).value_or(net::JoinCode{}));
        EXPECT_TRUE(runUntil(
            [&] {
                stranger.frame();
                return stranger.phase() == Session::Phase::Ended;
            },
            3000));
        ASSERT_NE(stranger.session(), nullptr);
        EXPECT_EQ(stranger.session()->end(), net::SessionEnd::WrongCode);
        EXPECT_EQ(stranger.game->notice(), net::endNotice(net::SessionEnd::WrongCode, {}, {}));
        EXPECT_TRUE(stillHosting());
    }

    // The friend with the code takes the seat, half-open handshakes or not.
    Side guest;
    guest.thinking = host.thinking = true;
    guest.game->begin(net::EnetLink::join("127.0.0.1", port), net::Role::Guest, code);
    EXPECT_TRUE(runUntil(
        [&] {
            guest.frame();
            return host.phase() == Session::Phase::Selecting && guest.phase() == Session::Phase::Selecting;
        },
        2000));
    EXPECT_GE(halfOpen.size(), 28u) << "the crowd came all along";
    // Whoever comes now hears that the seat is taken.
    Side late;
    late.game->begin(net::EnetLink::join("127.0.0.1", port), net::Role::Guest, code);
    EXPECT_TRUE(runUntil(
        [&] {
            guest.frame();
            late.frame();
            return late.phase() == Session::Phase::Ended;
        },
        3000));
    EXPECT_EQ(late.session()->end(), net::SessionEnd::Busy);
    EXPECT_EQ(host.phase(), Session::Phase::Selecting);
}

// A stranger who guesses codes is refused every guess past ten a second, the right one too: a
// code cannot be found by trying them all. The friend who comes a second later gets in.
TEST_F(OnlineLink, GuessingJoinCodesGoesNoFasterThanTenASecond) {
    const net::JoinCode code = *net::parseJoinCode("K3M7X");
    auto link = net::EnetLink::host(0, {}, code);
    ASSERT_TRUE(link);
    const std::uint16_t port = link->localPort();
    Side host;
    host.game->begin(std::move(link), net::Role::Host, code);
    // One guess: connects, says Hello with `brought`, and hears the answer.
    const auto guess = [&](const net::JoinCode& brought) -> std::optional<net::Message> {
        std::array<std::uint8_t, net::kMaxPacket> hello{};
        const std::size_t size = net::encode(net::Hello{net::localVersions(), 1, net::PlayerName::from("x"),
                                                        brought},
                                             hello);
        EnetClient stranger(port);
        bool said = false;
        const auto start = Clock::now();
        while (msSince(start) < 2000 && stranger.heard.empty()) {
            host.frame();
            stranger.service();
            if (stranger.connected && !said) {
                stranger.send({hello.data(), size});
                said = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return net::decode(stranger.heard);
    };
    const auto refusedAsWrong = [](const std::optional<net::Message>& m) {
        return m && std::holds_alternative<net::Refuse>(*m) &&
               std::get<net::Refuse>(*m).reason == net::RefuseReason::WrongCode;
    };
    const auto start = Clock::now();
    for (const char* wrong :
         {"AAAAA", "AAAAC", "AAAAD", "AAAAE", "AAAAF", "AAAAH", "AAAAJ", "AAAAK", "AAAAM", "AAAAN"})
        EXPECT_TRUE(refusedAsWrong(guess(*net::parseJoinCode(wrong)))) << wrong;
    ASSERT_LT(msSince(start), 900) << "the guesses came within the second";
    EXPECT_TRUE(refusedAsWrong(guess(code))) << "the eleventh guess is not judged";
    EXPECT_EQ(host.phase(), Session::Phase::Connecting);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Side guest;
    guest.game->begin(net::EnetLink::join("127.0.0.1", port), net::Role::Guest, code);
    const auto joined = Clock::now();
    while (msSince(joined) < 2000 && host.phase() != Session::Phase::Selecting) {
        host.frame();
        guest.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(host.phase(), Session::Phase::Selecting);
}

// The other side's version text is shown only where it is a version.
TEST(OnlineNotice, AVersionIsShownOnlyWhereItIsOne) {
    net::Versions remote = net::localVersions();
    remote.program = net::VersionText::from("there 9.99");
    const std::string garbled = net::endNotice(net::SessionEnd::VersionMismatch, net::localVersions(),
                                               remote);
    EXPECT_EQ(garbled.find("there"), std::string::npos) << garbled;
    remote.program = net::VersionText::from("9.99");
    const std::string newer = net::endNotice(net::SessionEnd::VersionMismatch, net::localVersions(), remote);
    EXPECT_NE(newer.find("9.99"), std::string::npos) << newer;
    // Only the protocol differs: it is named.
    remote = net::localVersions();
    remote.protocol = 2;
    const std::string older = net::endNotice(net::SessionEnd::VersionMismatch, net::localVersions(), remote);
    EXPECT_NE(older.find("2"), std::string::npos) << older;
    EXPECT_NE(older, newer);
}

}  // namespace
