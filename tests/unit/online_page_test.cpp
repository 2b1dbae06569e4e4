// The online page driven frame by frame: typed text through the kit, the fields that take it,
// hosting until a friend joins, joining by a typed address or a game heard on the local network,
// a bad address refused, the settings file, and the notice of an ended online game said once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/online_page.h"
#include "net/discovery.h"
#include "net/online_game.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/screen_test.h"
#include "ui/input.h"
#include "ui/text_field.h"

namespace {

constexpr int kA = kit::KEY_Z, kB = kit::KEY_X, kUp = kit::KEY_UP, kDown = kit::KEY_DOWN;
constexpr int kEnter = kit::KEY_RETURN, kBackspace = kit::KEY_BACKSPACE;
constexpr int kFadeFrames = 51;

// A UDP port nobody uses now (held open while `keep` is true, so that nobody else can have it).
struct UdpPort {
    int socket = -1;
    std::uint16_t port = 0;
    explicit UdpPort(bool keep) {
        socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        if (!keep) release();
    }
    void release() {
        if (socket >= 0) ::close(socket);
        socket = -1;
    }
    ~UdpPort() { release(); }
};

// ---- typed text --------------------------------------------------------------------------------

TEST(TypedText, TheKitTakesTextOnlyWhileAskedAndCutsOnWholeCharacters) {
    kit::headless::enable();
    ASSERT_EQ(kit::initialiseKit(), 0);
    char out[64];
    kit::headless::typeText("zx");
    EXPECT_EQ(kit::typedText(out, sizeof out), 0);  // play keys type nothing
    kit::setTextInput(true);
    kit::headless::typeText("1.2");
    kit::headless::typeText("名前");
    EXPECT_EQ(kit::typedText(out, sizeof out), 9);
    EXPECT_STREQ(out, "1.2名前");
    EXPECT_EQ(kit::typedText(out, sizeof out), 0);  // read once
    kit::headless::typeText("ab名");
    EXPECT_EQ(kit::typedText(out, 5), 2);  // "名" would not fit whole
    EXPECT_STREQ(out, "ab");
    kit::setTextInput(false);
    kit::shutdownKit();
}

TEST(TextField, EachKindTakesItsCharactersUpToItsLength) {
    struct Case {
        ui::TextKind kind;
        std::size_t max;
        const char* typed;
        const char* kept;
    } cases[] = {
        {ui::TextKind::Address, 64, "game-1.example.org:7360", "game-1.example.org:7360"},
        {ui::TextKind::Address, 64, "a b/c@d#", "abcd"},
        {ui::TextKind::Digits, 5, "7a3-6x01234", "73601"},
        {ui::TextKind::Name, 24, "ルネ Runepo\t!", "ルネ Runepo!"},
        {ui::TextKind::Name, 7, "ルネポ", "ルネ"},     // a third character would pass 7 bytes
        {ui::TextKind::Name, 24, "\xE3\x83 x", " x"},  // a broken sequence is left out
    };
    for (const Case& c : cases) {
        ui::TextField field(c.kind, c.max);
        InputState input;
        std::snprintf(input.typed, sizeof input.typed, "%s", c.typed);
        field.edit(input);
        EXPECT_EQ(field.text(), c.kept) << c.typed;
    }
}

TEST(TextField, BackspaceTakesWholeCharactersAndRepeatsWhileHeld) {
    ui::TextField field(ui::TextKind::Name, 64);
    field.set("abcdefgh名");
    InputState input;
    input.key[kBackspace] = 1;
    std::vector<std::size_t> sizes;
    for (int held = 1; held <= 15; ++held) {
        field.edit(input);
        sizes.push_back(field.text().size());
    }
    // Frame 1 takes "名" (three bytes), then 12 and 15 take one letter each.
    EXPECT_EQ(sizes.front(), 8u);
    EXPECT_EQ(sizes[10], 8u);
    EXPECT_EQ(sizes[11], 7u);
    EXPECT_EQ(sizes.back(), 6u);
}

// ---- the page ----------------------------------------------------------------------------------

class OnlinePageTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        menu = std::make_unique<C_Menu>();
        attach(*menu, SCENE_MENU);
        page().discoveryPort = 0;  // a port of the test's own, never the shared one
    }
    void TearDown() override {
        net::onlineGame().close();
        net::onlineGame().clearNotice();
        kit::setTextInput(false);
        menu.reset();
        ScreenTest::TearDown();
    }
    menu::OnlinePage& page() { return static_cast<menu::OnlinePage&>(menu->pageObject(menu::PAGE_ONLINE)); }
    void tap(int key) {
        frame(*menu, {key});
        frame(*menu);
    }
    // Text as the keyboard types it, in one frame.
    void type(const char* text) {
        std::snprintf(input.typed, sizeof input.typed, "%s", text);
        frame(*menu);
        input.typed[0] = 0;
    }
    // From the main page through the versus page's online item.
    void openPage() {
        frames(*menu, kFadeFrames);
        tap(kDown);
        tap(kA);
        frames(*menu, 2 * kFadeFrames);
        tap(kDown);
        tap(kDown);
        tap(kA);
        frames(*menu, 2 * kFadeFrames);
        ASSERT_EQ(menu->page, menu::PAGE_ONLINE);
        ASSERT_TRUE(menu->shown());
    }
    void moveTo(int row) {
        while (menu->cursor() != row) tap(kDown);
    }
    // Runs frames (the online game serviced as the loop does) until the menu leaves or `limit`.
    void runUntilLeft(int limit, net::OnlineGame* other = nullptr) {
        for (int i = 0; i < limit && sceneId == SCENE_MENU; ++i) {
            net::onlineGame().update();
            if (other) other->update();
            frame(*menu);
            if (sceneId == SCENE_MENU) usleep(2000);
        }
    }

    std::unique_ptr<C_Menu> menu;
};

TEST_F(OnlinePageTest, TypedPortAndNameAreSavedAndABadPortIsRefused) {
    openPage();
    moveTo(menu::ONLINE_PORT);
    tap(kA);
    ASSERT_EQ(page().view(), menu::OnlineView::Typing);
    for (int i = 0; i < 4; ++i) tap(kBackspace);
    type("0");
    tap(kEnter);
    EXPECT_STRNE(page().message(), "");
    EXPECT_FALSE(dir.exists("SaveData/NetData.dat"));
    EXPECT_EQ(page().settings().port, net::kDefaultPort);

    tap(kA);
    for (int i = 0; i < 4; ++i) tap(kBackspace);
    type("7411");
    tap(kEnter);
    tap(kDown);
    tap(kA);
    for (int i = 0; i < 30; ++i) tap(kBackspace);
    type("ルネ");
    tap(kEnter);
    EXPECT_STREQ(page().message(), "");
    EXPECT_EQ(dir.read("SaveData/NetData.dat"), "7411\nルネ\n");
    EXPECT_EQ(net::loadOnlineSettings().port, 7411);
}

// Escape gives up the typing as the pad's B does (the loop leaves the press to the page while a
// field takes the keyboard); on the rows it is the loop's again.
TEST_F(OnlinePageTest, EscapeGivesUpTypingAndIsTheGamesOwnKeyElsewhere) {
    openPage();
    EXPECT_FALSE(menu->takesExitKey());
    moveTo(menu::ONLINE_NAME);
    tap(kA);
    ASSERT_EQ(page().view(), menu::OnlineView::Typing);
    EXPECT_TRUE(menu->takesExitKey());
    type("zz");
    tap(kit::KEY_ESCAPE);
    ASSERT_EQ(page().view(), menu::OnlineView::Rows);
    EXPECT_FALSE(menu->takesExitKey());
    EXPECT_EQ(page().typing().text(), page().settings().name.view()) << "the typed name is given up";
    EXPECT_FALSE(dir.exists("SaveData/NetData.dat"));

    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    tap(kA);
    ASSERT_EQ(page().view(), menu::OnlineView::Typing);
    EXPECT_TRUE(menu->takesExitKey());
    tap(kit::KEY_ESCAPE);
    EXPECT_EQ(page().view(), menu::OnlineView::Joining);
    EXPECT_FALSE(menu->takesExitKey());
    EXPECT_FALSE(net::onlineGame().active());
}

TEST_F(OnlinePageTest, ATypedAddressIsJoinedAndTheMenuLeavesForTheSelect) {
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    tap(kA);
    type("zz");  // a host name: letters are text here, not buttons
    for (int i = 0; i < 2; ++i) tap(kBackspace);
    EXPECT_EQ(page().view(), menu::OnlineView::Typing);
    type("127.0.0.1:9");
    tap(kEnter);
    ASSERT_TRUE(net::onlineGame().active());
    EXPECT_EQ(net::onlineGame().session()->role(), net::Role::Guest);
    EXPECT_EQ(net::onlineGame().port(), 9);
    frames(*menu, kFadeFrames + 1);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);
}

TEST_F(OnlinePageTest, ABadAddressIsRefusedWithAMessageAndThePageStays) {
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    tap(kA);
    type("127.0.0.1:99999");
    tap(kEnter);
    EXPECT_FALSE(net::onlineGame().active());
    EXPECT_STRNE(page().message(), "");
    EXPECT_EQ(page().view(), menu::OnlineView::Joining);
    frames(*menu, 2 * kFadeFrames);
    EXPECT_EQ(sceneId, SCENE_MENU);
    // B leaves the list, and again the page, for the versus page.
    tap(kB);
    tap(kB);
    frames(*menu, kFadeFrames + 1);
    EXPECT_EQ(menu->page, menu::PAGE_VERSUS);
}

TEST_F(OnlinePageTest, AGameHeardOnTheLocalNetworkIsListedAndJoined) {
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    ASSERT_NE(page().listener(), nullptr);
    ASSERT_TRUE(page().listener()->ready());
    const UdpPort gamePort(false);
    net::BeaconSender beacon({net::PlayerName::from("ルネ"), net::localVersions().program, gamePort.port},
                             "127.0.0.1", page().listener()->port());
    beacon.tick(0);
    for (int i = 0; i < 200 && page().listener()->hosts().empty(); ++i) {
        usleep(1000);
        frame(*menu);
    }
    ASSERT_EQ(page().listener()->hosts().size(), 1u);
    EXPECT_EQ(page().listener()->hosts()[0].name.view(), "ルネ");
    tap(kDown);
    EXPECT_EQ(page().joinCursor(), 1);
    tap(kA);
    ASSERT_TRUE(net::onlineGame().active());
    EXPECT_EQ(net::onlineGame().port(), gamePort.port);
    frames(*menu, kFadeFrames + 1);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
}

TEST_F(OnlinePageTest, HostingWaitsOnThePageUntilAFriendJoinsThenLeavesForTheSelect) {
    const UdpPort free(false);
    ASSERT_TRUE(net::saveOnlineSettings({free.port, net::PlayerName::from("host")}));
    openPage();
    tap(kA);
    ASSERT_EQ(page().view(), menu::OnlineView::Hosting);
    ASSERT_TRUE(net::onlineGame().active());
    EXPECT_EQ(net::onlineGame().session()->role(), net::Role::Host);
    EXPECT_EQ(net::onlineGame().port(), free.port);
    frames(*menu, 30);
    EXPECT_EQ(sceneId, SCENE_MENU);  // nobody yet

    net::OnlineGame friendGame;
    net::JoinAddress address;
    std::snprintf(address.host.data(), address.host.size(), "127.0.0.1");
    address.port = free.port;
    ASSERT_TRUE(friendGame.join(address));
    runUntilLeft(2000, &friendGame);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);
    EXPECT_EQ(net::onlineGame().session()->phase(), net::Session::Phase::Selecting);
    friendGame.close();
}

TEST_F(OnlinePageTest, HostingStopsWithBAndAPortInUseIsSaidOnThePage) {
    const UdpPort taken(true);
    ASSERT_TRUE(net::saveOnlineSettings({taken.port, net::PlayerName::from("host")}));
    openPage();
    tap(kA);
    EXPECT_EQ(page().view(), menu::OnlineView::Rows);
    EXPECT_FALSE(net::onlineGame().active());
    EXPECT_NE(std::string(page().message()).find(std::to_string(taken.port)), std::string::npos);
    EXPECT_EQ(net::onlineGame().notice(), "");  // said here, not again by the menu

    const UdpPort free(false);
    ASSERT_TRUE(net::saveOnlineSettings({free.port, net::PlayerName::from("host")}));
    frame(*menu);
    menu->enterPage(menu::PAGE_ONLINE);
    frames(*menu, kFadeFrames);
    tap(kA);
    ASSERT_TRUE(net::onlineGame().active());
    tap(kB);
    EXPECT_FALSE(net::onlineGame().active());
    EXPECT_EQ(page().view(), menu::OnlineView::Rows);
    EXPECT_NE(page().listener(), nullptr);  // listening again
}

TEST_F(OnlinePageTest, TheEndOfAnOnlineGameIsSaidOnceAndHoldsThePageMeanwhile) {
    const UdpPort taken(true);
    EXPECT_FALSE(net::onlineGame().host(taken.port));  // leaves a notice
    auto again = std::make_unique<C_Menu>();
    attach(*again, SCENE_MENU);
    EXPECT_FALSE(again->notice.empty());
    EXPECT_EQ(net::onlineGame().notice(), "");
    frames(*again, kFadeFrames);
    frame(*again, {kDown});
    frame(*again);
    EXPECT_EQ(again->cursor(), 0);  // the page waits for the notice
    frame(*again, {kA});
    frame(*again);
    EXPECT_TRUE(again->notice.empty());
    EXPECT_FALSE(again->decided);
    frame(*again, {kDown});
    EXPECT_EQ(again->cursor(), 1);
    auto third = std::make_unique<C_Menu>();
    attach(*third, SCENE_MENU);
    EXPECT_TRUE(third->notice.empty());
}

}  // namespace
