// The online page driven frame by frame: typed text through the kit, the fields that take it,
// hosting until a friend joins, joining by a typed address or a game heard on the local network,
// the list of games heard (scrolled, under a flood of forged ones, with versions, in its columns),
// a bad address refused, the settings file, and the notice of an ended online game said once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "data/language.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "frontend/menu/online_page.h"
#include "net/discovery.h"
#include "net/online_game.h"
#include "net/sim_network.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "support/beacon_from.h"
#include "support/screen_test.h"
#include "ui/fitted_text.h"
#include "ui/input.h"
#include "ui/name_boxes.h"
#include "ui/screen_fonts.h"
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

// The longest names a player can have, in every place the screens draw one: cut to the place's
// width on a whole character with an ellipsis, whole when they fit, in either language's face.
TEST(NameBoxes, TheLongestNamesStayWithinEveryBoxTheyAreDrawnIn) {
    kit::headless::enable();
    ASSERT_EQ(kit::initialiseKit(), 0);
    ui::ScreenFonts fonts;
    fonts.load();
    const int small = fonts.small.get(), large = fonts.large.get();
    const std::string longest[] = {std::string(net::kMaxNameBytes, 'W'), "鬱鬱鬱鬱鬱鬱鬱鬱",
                                   "ＷＷＷＷＷＷＷＷ", "W鬱W鬱W鬱W鬱W鬱W鬱", std::string(64, 'm') + ":65535"};
    const struct {
        int font, width;
    } places[] = {{small, ui::name_boxes::kPlayColumn},
                  {large, ui::name_boxes::kPauseLine},
                  {small, ui::name_boxes::kSelectPanel},
                  {small, ui::name_boxes::kResultPanel},
                  {large, ui::name_boxes::kConnectingLine}};
    const auto width = [](int font, std::string_view s) {
        return kit::textWidthFormattedWithFont(font, "%.*s", int(s.size()), s.data());
    };
    int cut = 0;
    for (const char* latin : {static_cast<const char*>(nullptr), kLatinFace}) {
        kit::setLatinTextFace(latin);
        for (const auto& place : places) {
            for (const std::string& name : longest) {
                char out[ui::FittedText::kCapacity];
                const std::string_view fitted = ui::fitToWidth(name, place.font, place.width, out);
                EXPECT_LE(width(place.font, fitted), place.width) << name << " in " << place.width;
                EXPECT_TRUE(net::validUtf8Text(fitted)) << fitted;
                if (width(place.font, name) <= place.width) {
                    EXPECT_EQ(fitted, name);
                    continue;
                }
                ++cut;
                ASSERT_GE(fitted.size(), 3u);
                EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
                EXPECT_EQ(name.rfind(fitted.substr(0, fitted.size() - 3), 0), 0u) << "a start of the name";
            }
        }
    }
    EXPECT_GT(cut, 0);  // some of these names are wider than some boxes: the cut is what keeps them in
    // A kept fit follows its text.
    ui::FittedText kept;
    EXPECT_STREQ(kept.fit("ab", small, 100), "ab");
    EXPECT_STREQ(kept.fit(std::string(24, 'W'), small, 40),
                 ui::FittedText().fit(std::string(24, 'W'), small, 40));
    EXPECT_STREQ(kept.fit("ab", small, 100), "ab");
    kit::setLatinTextFace(nullptr);
    fonts = {};
    kit::shutdownKit();
}

class OnlinePageTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        menu = std::make_unique<C_Menu>();
        attach(*menu, SCENE_MENU);
        page().discoveryPort = 0;  // a port of the test's own, never the shared one
    }
    void TearDown() override {
        online.close();
        online.clearNotice();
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
            online.update();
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
    EXPECT_FALSE(online.active());
}

TEST_F(OnlinePageTest, ATypedAddressIsJoinedFromThePageWhichWaitsUntilAGameAnswers) {
    // Nobody at the address: the page says it is connecting, then that no game answered there.
    const UdpPort nobody(true);
    online.timeouts.connectMs = 300;
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    tap(kA);
    type("zz");  // a host name: letters are text here, not buttons
    for (int i = 0; i < 2; ++i) tap(kBackspace);
    EXPECT_EQ(page().view(), menu::OnlineView::Typing);
    const std::string target = "127.0.0.1:" + std::to_string(nobody.port);
    type(target.c_str());
    tap(kEnter);
    // Then the host's join code: one that cannot be is refused on the page, and typed again.
    EXPECT_FALSE(online.active());
    EXPECT_EQ(page().view(), menu::OnlineView::Typing);
    type("k3m7o");
    tap(kEnter);
    EXPECT_FALSE(online.active());
    EXPECT_STRNE(page().message(), "");
    EXPECT_EQ(page().view(), menu::OnlineView::Typing);
    for (int i = 0; i < 5; ++i) tap(kBackspace);
    type("k3m7x");
    tap(kEnter);
    ASSERT_TRUE(online.active());
    EXPECT_EQ(online.session()->role(), net::Role::Guest);
    EXPECT_EQ(page().view(), menu::OnlineView::Connecting);
    EXPECT_EQ(online.target(), target);
    runUntilLeft(400);
    EXPECT_EQ(sceneId, SCENE_MENU);
    EXPECT_EQ(page().view(), menu::OnlineView::Joining);
    EXPECT_FALSE(online.active());
    EXPECT_NE(std::string(page().message()).find(target), std::string::npos) << page().message();
    EXPECT_TRUE(menu->notice.empty());  // said on the page, once

    EXPECT_EQ(online.code().view(), "K3M7X");

    // B gives a join up at once.
    tap(kA);
    for (std::size_t i = 0; i < target.size(); ++i) tap(kBackspace);
    type(target.c_str());
    tap(kEnter);
    type("K3M7X");
    tap(kEnter);
    ASSERT_EQ(page().view(), menu::OnlineView::Connecting);
    tap(kB);
    EXPECT_FALSE(online.active());
    EXPECT_EQ(page().view(), menu::OnlineView::Joining);

    // A game there: once it lets this side in, the menu leaves for the select.
    const UdpPort free(false);
    net::OnlineGame hostGame;
    ASSERT_TRUE(hostGame.host(free.port));
    tap(kA);
    for (std::size_t i = 0; i < target.size(); ++i) tap(kBackspace);
    type(("127.0.0.1:" + std::to_string(free.port)).c_str());
    tap(kEnter);
    type(std::string(hostGame.code().view()).c_str());
    tap(kEnter);
    ASSERT_EQ(page().view(), menu::OnlineView::Connecting);
    runUntilLeft(2000, &hostGame);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);
    EXPECT_EQ(online.session()->phase(), net::Session::Phase::Selecting);
    hostGame.close();
}

TEST_F(OnlinePageTest, ABadAddressIsRefusedWithAMessageAndThePageStays) {
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    tap(kA);
    type("127.0.0.1:99999");
    tap(kEnter);
    EXPECT_FALSE(online.active());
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
    EXPECT_EQ(page().view(), menu::OnlineView::Typing);  // the host's join code
    type("K3M7X");
    tap(kEnter);
    ASSERT_TRUE(online.active());
    EXPECT_EQ(online.port(), gamePort.port);
    EXPECT_EQ(page().view(), menu::OnlineView::Connecting);
}

// Eight forged games are heard before the real one, and forty machines' worth more after it (more
// than the list holds): the real game is listed and reached by scrolling, and the cursor stays on
// it as the forged games fall silent and leave the list.
TEST_F(OnlinePageTest, AFloodOfForgedGamesLeavesTheRealOneReachableByScrolling) {
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    ASSERT_TRUE(page().listener() && page().listener()->ready());
    const std::uint16_t listening = page().listener()->port();
    const net::Beacon forged{net::PlayerName::from("にせもの"), net::VersionText::from("9.99"), 7360};
    const UdpPort gamePort(false);
    const net::Beacon real{net::PlayerName::from("ルネ"), net::localVersions().program, gamePort.port};
    for (int machine = 2; machine <= 9; ++machine) ASSERT_TRUE(sendBeaconFrom(machine, forged, listening));
    ASSERT_TRUE(sendBeaconFrom(10, real, listening));
    frame(*menu);
    for (int machine = 11; machine <= 50; ++machine) {
        for (std::uint16_t port = 1; port <= 3; ++port)
            ASSERT_TRUE(sendBeaconFrom(machine, {forged.name, forged.version, port}, listening));
        frame(*menu);
    }
    ASSERT_EQ(page().listener()->hosts().size(), net::kMaxHeardHosts);
    ASSERT_EQ(page().listener()->hosts()[8].name, real.name);

    for (int k = 0; k < 9; ++k) tap(kDown);
    EXPECT_EQ(page().joinCursor(), 9);
    EXPECT_EQ(page().firstShownHost(), 9 - menu::OnlinePage::kVisibleHosts);
    for (int k = 0; k < 9; ++k) tap(kUp);
    EXPECT_EQ(page().firstShownHost(), 0);
    for (int k = 0; k < 9; ++k) tap(kDown);

    // Five seconds: the real game answers each second; the forged ones were heard once.
    for (int i = 0; i < 300; ++i) {
        if (i % 50 == 0) {
            ASSERT_TRUE(sendBeaconFrom(10, real, listening));
        }
        kit::headless::advanceClock(17);
        frame(*menu);
    }
    ASSERT_EQ(page().listener()->hosts().size(), 1u);
    EXPECT_EQ(page().joinCursor(), 1);
    EXPECT_EQ(page().firstShownHost(), 0);
    tap(kA);
    type("K3M7X");
    tap(kEnter);
    ASSERT_TRUE(online.active());
    EXPECT_EQ(online.port(), gamePort.port);
}

// The list drawn: a game of our version in white, of another in grey, a version text that is no
// version as "?" alone, and a name too long for its column cut before the address's column.
TEST_F(OnlinePageTest, EachGameShowsItsVersionGreyedWhenItCannotBeJoinedAndItsNameWithinItsColumn) {
    using Page = menu::OnlinePage;
    openPage();
    moveTo(menu::ONLINE_JOIN);
    tap(kA);
    ASSERT_TRUE(page().listener() && page().listener()->ready());
    const net::PlayerName name = net::PlayerName::from("ルネ");
    const net::VersionText ours = net::localVersions().program;
    const net::Beacon games[] = {
        {name, ours, 7360},
        {name, net::VersionText::from("1.40"), 7360},
        {name, net::VersionText::from("evil.example.in:7462"), 7360},
        {net::PlayerName::from(std::string(net::kMaxNameBytes, 'W')), ours, 7360},
    };
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(sendBeaconFrom(2 + k, games[k], page().listener()->port()));
        frame(*menu);
    }
    ASSERT_EQ(page().listener()->hosts().size(), 4u);
    kit::clearScreen(nullptr);
    menu->draw();
    kit::flipScreen();
    const std::vector<std::uint32_t>& picture = kit::headless::presentedFrame();
    // Pixels of exactly `colour` in columns [x1, x2) of the list's row `row`.
    const auto count = [&](int row, int x1, int x2, kit::Colour colour) {
        int n = 0;
        const int top = Page::kHeardY + Page::kHeardPitch * row;
        for (int y = top; y < top + Page::kHeardPitch - 4; ++y)
            for (int x = x1; x < x2; ++x) n += (picture[std::size_t(y * 640 + x)] & 0xFFFFFF) == colour;
        return n;
    };
    constexpr kit::Colour kWhite = 0xFFFFFF, kGrey = 0x9F9F9F;
    const int versionLeft = Page::kHeardVersionRight - Page::kHeardVersionWidth;
    const int versionRight = Page::kHeardVersionRight + 2;
    EXPECT_GT(count(0, versionLeft, versionRight, kWhite), 0);
    EXPECT_EQ(count(1, versionLeft, versionRight, kWhite), 0);
    EXPECT_GT(count(1, versionLeft, versionRight, kGrey), 0);
    EXPECT_GT(count(1, Page::kHeardNameX, Page::kHeardNameX + Page::kHeardNameWidth, kGrey), 0);
    const int unknownLeft = Page::kHeardVersionRight - kit::textWidthFormattedWithFont(menu->font(), "?");
    EXPECT_GT(count(2, unknownLeft, versionRight, kGrey), 0);
    EXPECT_EQ(count(2, versionLeft, unknownLeft - 1, kGrey), 0);
    EXPECT_GT(count(3, Page::kHeardNameX, Page::kHeardNameX + Page::kHeardNameWidth, kWhite), 0);
    EXPECT_EQ(count(3, Page::kHeardNameX + Page::kHeardNameWidth + 1, Page::kHeardAddressX, kWhite), 0);
}

TEST_F(OnlinePageTest, HostingWaitsOnThePageUntilAFriendJoinsThenLeavesForTheSelect) {
    const UdpPort free(false);
    ASSERT_TRUE(net::saveOnlineSettings({free.port, net::PlayerName::from("host")}));
    openPage();
    tap(kA);
    ASSERT_EQ(page().view(), menu::OnlineView::Hosting);
    ASSERT_TRUE(online.active());
    EXPECT_EQ(online.session()->role(), net::Role::Host);
    EXPECT_EQ(online.port(), free.port);
    frames(*menu, 30);
    EXPECT_EQ(sceneId, SCENE_MENU);  // nobody yet

    net::OnlineGame friendGame;
    net::JoinAddress address;
    std::snprintf(address.host.data(), address.host.size(), "127.0.0.1");
    address.port = free.port;
    const net::JoinCode code = online.code();
    EXPECT_TRUE(net::validJoinCode(code.view())) << "a code of its own for every hosting";
    ASSERT_TRUE(friendGame.join(address, code));
    runUntilLeft(2000, &friendGame);
    EXPECT_EQ(sceneId, SCENE_CHARA_SELECT);
    EXPECT_EQ(gameSettings.mode, MODE_VERSUS);
    EXPECT_EQ(online.session()->phase(), net::Session::Phase::Selecting);
    friendGame.close();
}

TEST_F(OnlinePageTest, HostingStopsWithBAndAPortInUseIsSaidOnThePage) {
    const UdpPort taken(true);
    ASSERT_TRUE(net::saveOnlineSettings({taken.port, net::PlayerName::from("host")}));
    openPage();
    tap(kA);
    EXPECT_EQ(page().view(), menu::OnlineView::Rows);
    EXPECT_FALSE(online.active());
    EXPECT_NE(std::string(page().message()).find(std::to_string(taken.port)), std::string::npos);
    EXPECT_EQ(online.notice(), "");  // said here, not again by the menu

    const UdpPort free(false);
    ASSERT_TRUE(net::saveOnlineSettings({free.port, net::PlayerName::from("host")}));
    frame(*menu);
    menu->enterPage(menu::PAGE_ONLINE);
    frames(*menu, kFadeFrames);
    tap(kA);
    ASSERT_TRUE(online.active());
    tap(kB);
    EXPECT_FALSE(online.active());
    EXPECT_EQ(page().view(), menu::OnlineView::Rows);
    EXPECT_NE(page().listener(), nullptr);  // listening again
}

TEST_F(OnlinePageTest, TheEndOfAnOnlineGameIsSaidOnceAndHoldsThePageMeanwhile) {
    const UdpPort taken(true);
    EXPECT_FALSE(online.host(taken.port));  // leaves a notice
    auto again = std::make_unique<C_Menu>();
    attach(*again, SCENE_MENU);
    EXPECT_FALSE(again->notice.empty());
    EXPECT_EQ(online.notice(), "");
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

TEST_F(OnlinePageTest, AnEndedSessionComesBackToTheOnlinePageWithItsNoticeAlone) {
    // A session with a machine of its own in this process, which then leaves.
    net::SimNetwork network{5, {20, 0}, {20, 0}};
    net::Session other{network.b(), net::Role::Guest, net::PlayerName::from("other"), {}};
    online.begin(network.a(), net::Role::Host);
    std::uint32_t now = 0;
    const auto run = [&](net::Session::Phase until) {
        for (int i = 0; i < 200 && online.session()->phase() != until; ++i) {
            now += 17;
            online.update(now);
            other.update(now);
        }
        ASSERT_EQ(online.session()->phase(), until);
    };
    run(net::Session::Phase::Selecting);
    other.leave();
    run(net::Session::Phase::Ended);
    ASSERT_FALSE(online.notice().empty());
    online.close();
    gameSettings.mode = MODE_VERSUS;  // as the online screens leave it
    auto back = std::make_unique<C_Menu>();
    attach(*back, SCENE_MENU);
    EXPECT_EQ(back->page, menu::PAGE_ONLINE);
    EXPECT_FALSE(back->notice.empty());
    frames(*back, kFadeFrames);
    // The notice stands on a box of its own: the page's description under it (another for each
    // row) does not show through.
    const auto board = [&](int row) {
        back->list.cursor = row;
        back->draw();
        kit::flipScreen();
        const auto& shown = kit::headless::presentedFrame();
        std::vector<std::uint32_t> pixels;
        for (int y = menu::kNoticeBoxY1; y < menu::kNoticeBoxY2; ++y)
            for (int x = menu::kNoticeBoxX1; x < menu::kNoticeBoxX2; ++x)
                pixels.push_back(shown[std::size_t(y * 640 + x)]);
        return pixels;
    };
    EXPECT_EQ(board(menu::ONLINE_HOST), board(menu::ONLINE_PORT));
    // A menu opened after that starts as usual.
    auto later = std::make_unique<C_Menu>();
    attach(*later, SCENE_MENU);
    EXPECT_EQ(later->page, menu::PAGE_RULES);
}

}  // namespace
