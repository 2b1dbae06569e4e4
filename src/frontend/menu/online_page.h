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
#include "ui/cursor_list.h"
#include "ui/text_field.h"

namespace menu {

enum OnlineRow : int { ONLINE_HOST, ONLINE_JOIN, ONLINE_PORT, ONLINE_NAME, ONLINE_BACK, ONLINE_ROW_COUNT };

enum class OnlineView {
    Rows,     // the page's rows
    Joining,  // the typed address and the games heard on the local network
    Hosting,  // a game opened, waiting for the friend
    Typing,   // a field takes the keyboard (over the rows or the join list)
};

class OnlinePage : public Page {
public:
    // Games heard on the local network beyond this many are not listed.
    static constexpr int kShownHosts = 5;
    static constexpr int kMaxLocalAddresses = 4;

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

    // Where the page listens for games (tests listen on a port of their own).
    std::uint16_t discoveryPort = net::kDiscoveryPort;

private:
    enum class Field { Address, Port, Name };

    void actRows(C_Menu& menu);
    void actJoining(C_Menu& menu);
    void actHosting(C_Menu& menu);
    void actTyping(C_Menu& menu);
    void startHosting(C_Menu& menu);
    void startJoining(C_Menu& menu, const char* host, std::uint16_t port);
    void joinTyped(C_Menu& menu);
    void beginTyping(Field field);
    void finishTyping(C_Menu& menu);
    void saveSettings(C_Menu& menu);
    void say(const char* text);
    void sayNotice();
    int shownHosts() const;
    ui::TextField& field(Field which);

    void drawRows(const C_Menu& menu) const;
    void drawJoining(const C_Menu& menu) const;
    void drawHosting(const C_Menu& menu) const;
    void drawTypingHelp(const C_Menu& menu) const;

    OnlineView view_ = OnlineView::Rows;
    OnlineView typingOver_ = OnlineView::Rows;
    Field typed_ = Field::Address;
    ui::TextField address_;
    ui::TextField port_;
    ui::TextField name_;
    ui::CursorList joinList;
    net::OnlineSettings settings_;
    std::unique_ptr<net::HostListener> listener_;
    std::array<std::array<char, 16>, kMaxLocalAddresses> localAddresses_{};
    int localAddressCount_ = 0;
    std::array<char, 160> message_{};
};

}  // namespace menu
