// The online game the screens share while it lasts: the link, the session over it and, for a
// host, the router's port and the beacon the local network hears. Begun from the online page or
// the command line, serviced once a frame by the frame loop, closed from any screen. What ended
// the last session stays as a notice for the menu to show. The program keeps one, which the frame
// loop hands to every screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/discovery.h"
#include "net/online_settings.h"
#include "net/port_mapping.h"
#include "net/session.h"
#include "net/transport.h"

namespace net {

class OnlineGame {
public:
    // Starts hosting on `port` for a joiner that brings `code` (a fresh one when none is given):
    // false when the port cannot be had (the notice says so).
    bool host(std::uint16_t port, std::optional<JoinCode> code = std::nullopt);
    // Starts joining `address` with the host's code: false when no socket can be opened.
    bool join(const JoinAddress& address, const JoinCode& code);
    // Both, on a link made elsewhere (tests join two games over a simulated network); `code` as
    // the session takes it.
    void begin(Link& link, Role role, const JoinCode& code = {});
    // Both, on a link made elsewhere that the game then owns like its own.
    void begin(std::unique_ptr<Link> link, Role role, const JoinCode& code = {});

    bool active() const { return session_.has_value(); }
    Session* session() { return session_ ? &*session_ : nullptr; }
    const Session* session() const { return session_ ? &*session_ : nullptr; }
    // Once a frame: the link, the session, the beacon; the session's end becomes the notice.
    // Network time is real time, whatever clock the frames run on.
    void update();
    void update(std::uint32_t nowMs);
    // Leaves (telling the other side) and lets everything go; the link lives on until the goodbye
    // has reached the other side (update services it, whatever screen shows), for kGoodbyeMs at
    // most.
    void close();
    // Waits for that goodbye, at the program's end.
    void finishClosing();
    // True while a closed link still says goodbye.
    bool closing() const { return closing_ != nullptr; }
    static constexpr std::uint32_t kGoodbyeMs = 1000;

    const OnlineSettings& settings() const { return settings_; }
    // How long links of this game wait (tests shorten them).
    LinkTimeouts timeouts;
    // For a host: the port it listens on, the public address once the router gives one.
    std::uint16_t port() const { return port_; }
    // The code a host asks of its joiner (to show), or a guest brings.
    const JoinCode& code() const { return code_; }
    // The code every hosting asks for instead of a fresh one (runepo-headless --code, for scripted
    // runs of two games); none: fresh each time.
    void fixCode(const JoinCode& code) { fixedCode_ = code; }
    const PortMapping& portMapping() const { return mapping_; }
    // Why the last session ended, in the game's words; empty while none did.
    const std::string& notice() const { return notice_; }
    // Frames a screen shows the notice of an ended session before it leaves for the menu.
    static constexpr int kEndNoticeFrames = 180;
    void clearNotice() { notice_.clear(); }
    // Where a join goes, as "ADDRESS:PORT" (empty for a host).
    const std::string& target() const { return target_; }
    // True once after a session was closed: the menu then opens on the online page, where it began.
    bool takeReturnToPage() { return std::exchange(returnToPage_, false); }

    // What the last session came to, for reports.
    struct Record {
        std::uint32_t rollbacks = 0, maxRollback = 0, desyncs = 0, frames = 0, pingMs = 0;
        SessionEnd end = SessionEnd::None;
    };
    const Record& record() const { return record_; }

private:
    void takeRecord();
    // True while a closed link still says goodbye.
    bool serviceClosing(std::uint32_t nowMs);
    static std::uint32_t clockMs();

    OnlineSettings settings_;
    std::unique_ptr<Link> ownLink_;
    std::unique_ptr<Link> closing_;
    std::uint32_t closingSinceMs_ = 0;
    std::optional<Session> session_;
    std::unique_ptr<BeaconSender> beacon_;
    PortMapping mapping_;
    std::uint16_t port_ = 0;
    JoinCode code_, fixedCode_;
    std::string notice_;
    std::string target_;
    bool returnToPage_ = false;
    Record record_;
};

// The notice for a session that ended so, naming the other side's versions where they differ.
std::string endNotice(SessionEnd end, const Versions& local, const Versions& remote);

}  // namespace net
