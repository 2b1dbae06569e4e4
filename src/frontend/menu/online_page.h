// The online page, opened from the versus page: open a game and wait for a friend (the addresses
// to give them shown meanwhile), join a game heard on the local network or at a typed address,
// the port and the name for online play (kept in their own file), and back. Once a game is
// joined, or a friend has joined the one opened, the menu leaves for the character select.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "frontend/menu/page.h"
#include "net/discovery.h"
#include "net/online_settings.h"
#include "net/transport.h"
#include "ui/cursor_list.h"
#include "ui/fitted_text.h"
#include "ui/text_field.h"

namespace menu {

enum OnlineRow : int { ONLINE_HOST, ONLINE_JOIN, ONLINE_PORT, ONLINE_NAME, ONLINE_BACK, ONLINE_ROW_COUNT };

enum class OnlineView {
    Rows,        // the page's rows
    Joining,     // the typed address and the games heard on the local network
    Hosting,     // a game opened, waiting for the friend
    Connecting,  // a join on its way to the game at an address
    Typing,      // a field takes the keyboard (over the rows or the join list)
};

class OnlinePage : public Page {
public:
    // Games heard on the local network shown at once; the list scrolls through the rest.
    static constexpr int kVisibleHosts = 5;
    static constexpr int kMaxLocalAddresses = 4;
    // Where the list draws a game heard: its rows, and the columns of its name, its address and
    // (right-aligned) its version, each within its width.
    static constexpr int kHeardY = 146, kHeardPitch = 32;
    static constexpr int kHeardNameX = 70, kHeardNameWidth = 200;
    static constexpr int kHeardAddressX = 280, kHeardAddressWidth = 236;
    static constexpr int kHeardVersionRight = 604, kHeardVersionWidth = 76;

    OnlinePage();
    ~OnlinePage() override;
    int rowCount() const override { return ONLINE_ROW_COUNT; }
    // Reads the settings and starts listening for games on the local network.
    void enter(C_Menu& menu) override;
    void act(C_Menu& menu) override;
    void leave(C_Menu& menu) override;
    void draw(const C_Menu& menu) const override;
    // A field takes the keyboard: the exit key gives up the typing instead of ending the game.
    bool takesExitKey() const override { return view_ == OnlineView::Typing; }

    OnlineView view() const { return view_; }
    // The field being typed in, the address to join, the settings as the page holds them.
    const ui::TextField& typing() const;
    const ui::TextField& address() const { return address_; }
    const net::OnlineSettings& settings() const { return settings_; }
    // The line that says what went wrong last (empty when nothing did).
    const char* message() const { return message_.data(); }
    // The listener for games on the local network while the page is open (null if none could be had).
    const net::HostListener* listener() const { return listener_.get(); }
    // The rows of the join list: 0 the typed address, 1.. the games heard.
    int joinCursor() const { return joinList.cursor; }
    // The first game heard that the list shows; it scrolls to keep the cursor's game in sight.
    int firstShownHost() const { return firstShownHost_; }

    // Where the page listens for games (tests listen on a port of their own).
    std::uint16_t discoveryPort = net::kDiscoveryPort;

private:
    enum class Field { Address, Port, Name, Code };

    void actRows(C_Menu& menu);
    void actJoining(C_Menu& menu);
    void actHosting(C_Menu& menu);
    void actConnecting(C_Menu& menu);
    // Ends the online game from this page, which is where an ended game returns to anyway.
    void closeGame(C_Menu& menu);
    void actTyping(C_Menu& menu);
    void startHosting(C_Menu& menu);
    void startJoining(C_Menu& menu, const char* host, std::uint16_t port);
    // Asks for the host's join code before joining `host`.
    void askCode(const char* host, std::uint16_t port);
    void joinTyped(C_Menu& menu);
    void beginTyping(Field field);
    void finishTyping(C_Menu& menu);
    void saveSettings(C_Menu& menu);
    void say(const char* text);
    void sayNotice(C_Menu& menu);
    int heardHosts() const;
    void followChosenHost();
    void showChosenHost();
    ui::TextField& field(Field which);

    void drawRows(const C_Menu& menu) const;
    void drawJoining(const C_Menu& menu) const;
    void drawHosting(const C_Menu& menu) const;
    void drawConnecting(const C_Menu& menu) const;
    void drawTypingHelp(const C_Menu& menu) const;

    OnlineView view_ = OnlineView::Rows;
    OnlineView typingOver_ = OnlineView::Rows;
    Field typed_ = Field::Address;
    ui::TextField address_;
    ui::TextField port_;
    ui::TextField name_;
    ui::TextField code_;
    net::JoinAddress codeFor_;  // the game the code being typed is for
    ui::CursorList joinList;
    // The game the join list's cursor is on, so that the cursor stays on it while others come and go.
    std::array<char, 16> chosenAddress_{};
    std::uint16_t chosenPort_ = 0;
    int firstShownHost_ = 0;
    net::OnlineSettings settings_;
    std::unique_ptr<net::HostListener> listener_;
    std::array<std::array<char, 16>, kMaxLocalAddresses> localAddresses_{};
    int localAddressCount_ = 0;
    std::array<char, 160> message_{};
    ui::FittedText target_;
    mutable std::array<std::array<ui::FittedText, 3>, kVisibleHosts> heardFits_;
};

}  // namespace menu
