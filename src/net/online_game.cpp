/*
 * Runs one network game from start to goodbye. Both host and join first close whatever was
 * running, open a link, and hand it to begin, which clears the old notice and record and creates
 * the session over it. update then drives the session each frame, copies its figures into the
 * record and turns its end into a notice. close tears things down in a fixed order and moves a
 * link that is still connected or leaving into closing_, where later updates service it until the
 * goodbye is through or its time runs out.
 */
#include "net/online_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "data/game_settings.h"
#include "data/language.h"
#include "data/replay_file.h"

namespace net {

std::string endNotice(SessionEnd end, const Versions& local, const Versions& remote) {
    switch (end) {
        case SessionEnd::None:
        case SessionEnd::LocalQuit: return {};
        case SessionEnd::RemoteQuit: return tr("相手が対戦をやめました。");
        case SessionEnd::Lost: return tr("相手との接続が切れました。");
        case SessionEnd::TimedOut: return tr("相手から応答がありません。対戦を終わります。");
        case SessionEnd::Desync: return tr("２台の試合が食い違いました。リプレイを保存して終わります。");
        case SessionEnd::Busy: return tr("相手はほかの人と対戦中です。");
        case SessionEnd::BadData: return tr("相手から読めないデータが届きました。");
        case SessionEnd::NoAnswer: return {};  // said with the address, by the online game
        case SessionEnd::WrongCode: return tr("参加コードが違います。相手の画面のコードを確かめてください。");
        case SessionEnd::VersionMismatch: {
            // The other side's text is shown only where it is a version; where both programs are
            // the same version, what differs is named: the protocol.
            const auto named = [&](const Versions& v) {
                // Text that is no presentable version is replaced by a word for "unknown", so raw
                // text from the other machine does not reach the screen.
                const auto shown = shownVersion(v.program);
                std::string name = shown ? std::string(*shown) : std::string(tr("不明"));
                if (local.program == remote.program) {
                    char protocol[64];
                    std::snprintf(protocol, sizeof protocol, tr("（通信方式 %u）"), unsigned(v.protocol));
                    name += protocol;
                }
                return name;
            };
            char text[240];
            std::snprintf(text, sizeof text, tr("バージョンが違います（こちら %s／相手 %s）。"),
                          named(local).c_str(), named(remote).c_str());
            return text;
        }
    }
    return {};
}

bool OnlineGame::host(std::uint16_t port, std::optional<JoinCode> code) {
    close();
    // The last game's link may still hold the port while it says goodbye.
    closing_.reset();
    settings_ = loadOnlineSettings();
    // The caller's code comes first, then the fixed one if it was set, and a fresh one otherwise.
    code_ = code ? *code : fixedCode_.size > 0 ? fixedCode_ : freshJoinCode();
    auto link = EnetLink::host(port, timeouts, code_);
    if (!link) {
        char text[120];
        std::snprintf(text, sizeof text, tr("ポート %u を開けませんでした。"), unsigned(port));
        notice_ = text;
        return false;
    }
    port_ = port;
    // The link is stored after close() has run, since close() would take it for the old game's
    // link and shut it down.
    ownLink_ = std::move(link);
    begin(*ownLink_, Role::Host, code_);
    beacon_ = std::make_unique<BeaconSender>(Beacon{settings_.name, localVersions().program, port});
    mapping_.start(port);
    return true;
}

bool OnlineGame::join(const JoinAddress& address, const JoinCode& code) {
    close();
    code_ = code;
    settings_ = loadOnlineSettings();
    auto link = EnetLink::join(address.host.data(), address.port, timeouts);
    if (!link) {
        notice_ = tr("接続を始められませんでした。");
        return false;
    }
    port_ = address.port;
    ownLink_ = std::move(link);
    begin(*ownLink_, Role::Guest, code_);
    // Set after begin, which clears the target.
    target_ = std::string(address.host.data()) + ':' + std::to_string(address.port);
    return true;
}

void OnlineGame::begin(std::unique_ptr<Link> link, Role role, const JoinCode& code) {
    // The old game must be gone before the new link is stored, or close() would end the new one.
    close();
    ownLink_ = std::move(link);
    begin(*ownLink_, role, code);
}

// Does not close a running game or take ownership: the caller must do the first beforehand and
// keep the link alive as long as the session uses it.
void OnlineGame::begin(Link& link, Role role, const JoinCode& code) {
    code_ = code;
    notice_.clear();
    target_.clear();
    returnToPage_ = false;
    record_ = Record{};
    // The host's rule page stands for both; a guest's own is not sent.
    RuleSettings rules;
    // The settings are clamped to the ranges a replay can hold before they are narrowed to small
    // integers, so an odd settings value cannot wrap into another one.
    rules.pattern = std::uint8_t(std::clamp(gameSettings.blockPattern, 0, kReplayPatternCount - 1));
    rules.music = std::uint8_t(std::clamp(gameSettings.bgmNumber, 0, kReplayTrackCount - 1));
    rules.abilities = gameSettings.abilitiesOn != 0 ? 1 : 0;
    rules.attackRate = std::uint16_t(
        std::clamp(gameSettings.attackRate, kMinReplayAttackRate, kMaxReplayAttackRate));
    session_.emplace(link, role, settings_.name, rules, code);
}

void OnlineGame::takeRecord() {
    if (!session_) return;
    // Without a rollback the earlier figures stay, and a ping of 0 does not overwrite the last
    // measured one, so the record stays useful after the session ends.
    if (const Rollback* r = session_->rollback()) {
        record_.rollbacks = std::uint32_t(r->rollbacks);
        record_.maxRollback = std::uint32_t(r->maxRollback);
        record_.frames = std::uint32_t(r->frame());
    }
    record_.desyncs = session_->counters().desyncs;
    if (session_->pingMs() > 0) record_.pingMs = session_->pingMs();
    record_.end = session_->end();
}

// Counts from the first call. The 32 bits wrap after about 49 days, which is why times are
// compared by unsigned difference.
std::uint32_t OnlineGame::clockMs() {
    static const auto start = std::chrono::steady_clock::now();
    const auto since = std::chrono::steady_clock::now() - start;
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void OnlineGame::update() {
    if (session_ || closing_) update(clockMs());
}

void OnlineGame::update(std::uint32_t nowMs) {
    // Comes before the session test, because a goodbye usually has to go on when no session is
    // left.
    serviceClosing(nowMs);
    if (!session_) return;
    session_->update(nowMs);
    // The beacon calls only while nobody has joined.
    if (beacon_ && session_->phase() == Session::Phase::Connecting) beacon_->tick(nowMs);
    takeRecord();
    // An ended session stays in place, so the empty notice is what keeps the text from being built
    // again each frame. Clearing the notice before close() brings it back on the next update.
    if (session_->phase() == Session::Phase::Ended && notice_.empty()) {
        if (session_->end() == SessionEnd::NoAnswer) {
            char text[320];
            std::snprintf(text, sizeof text, tr("%s で応答するゲームはありませんでした。"), target_.c_str());
            notice_ = text;
        } else {
            notice_ = endNotice(session_->end(), localVersions(), session_->remoteVersions());
        }
    }
}

void OnlineGame::close() {
    if (session_) {
        returnToPage_ = true;
        // Leaving comes before the record is taken, so that the record holds the session's final
        // end; both need the session and so precede its reset.
        session_->leave();
        takeRecord();
    }
    // The session goes before the link it runs over.
    session_.reset();
    beacon_.reset();
    mapping_.stop();
    // The link lives on a moment, so that the goodbye reaches the other side.
    if (ownLink_ && (ownLink_->connected() || ownLink_->leaving())) {
        // Replaces, and so destroys, an earlier link still saying goodbye. A link passed to begin
        // by reference is not in ownLink_ and stays with its owner.
        closing_ = std::move(ownLink_);
        closingSinceMs_ = clockMs();
    }
    ownLink_.reset();
}

bool OnlineGame::serviceClosing(std::uint32_t nowMs) {
    if (!closing_) return false;
    closing_->service(nowMs);
    // Events are read only to empty the queue; with the session gone nobody acts on them.
    LinkEvent event;
    while (closing_->poll(event)) {
    }
    const bool said = !closing_->connected() && !closing_->leaving();
    // Ends when the link is neither connected nor leaving, or 1000 ms after close(), whichever is
    // first, so an unresponsive other side cannot hold it open.
    if (said || nowMs - closingSinceMs_ >= kGoodbyeMs) closing_.reset();
    return closing_ != nullptr;
}

// Blocks the caller, for about a second at most given that limit.
void OnlineGame::finishClosing() {
    while (serviceClosing(clockMs())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace net
