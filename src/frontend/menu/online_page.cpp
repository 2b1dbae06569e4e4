#include "frontend/menu/online_page.h"

#include "data/language.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "data/game_settings.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "net/online_game.h"
#include "net/transport.h"
#include "ui/input.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

constexpr const char* kRowNames[ONLINE_ROW_COUNT] = {"ゲームを開いて待つ", "ゲームに参加する", "ポート番号",
                                                     "名前", "戻る"};
constexpr Lines kRowLines[ONLINE_ROW_COUNT] = {
    {"ゲームを開いて、相手が参加するのを待ちます。", "待っている間、相手に伝えるアドレスを表示します。"},
    {"ローカルネットワークで見つかったゲームか、アドレスを入力して", "相手のゲームに参加します。"},
    {"ゲームを開く時と、アドレスだけで参加する時のポート番号です。", "Ａボタンで入力します。"},
    {"対戦相手に表示される、あなたの名前です。", "Ａボタンで入力します。"},
    {kBackLine},
};

// The panel over the menu's background, above the description board.
constexpr int kPanelX1 = 20, kPanelY1 = 8, kPanelX2 = 620, kPanelY2 = 352, kPanelOpacity = 160;
constexpr int kTitleX = 40, kTitleY = 20;
constexpr int kLabelX = 70, kArrowX = 46, kValueX = 300;
constexpr int kFirstRowY = 70, kRowPitch = 44;
constexpr int kJoinAddressY = 64, kHeardHeadY = 112, kFirstHeardY = 146, kHeardPitch = 32,
              kHeardAddressX = 330;
constexpr kit::Colour kGrey = 0x9F9F9F, kGreyShadow = 0x3F3F3F;

constexpr std::uint16_t kMaxPortDigits = 5;

void drawPanel() {
    kit::setBlendMode(1, kPanelOpacity);
    kit::drawBox(kPanelX1, kPanelY1, kPanelX2, kPanelY2, 0x000000, 1);
    kit::setBlendMode(0, 0);
}

void drawLine(int x, int y, const char* text, int font, bool chosen) {
    ui::drawShadowedText(x, y, text, font, chosen ? kChosenColour : ui::kWhite,
                         chosen ? kChosenShadow : ui::kShadowGrey);
}

}  // namespace

OnlinePage::OnlinePage()
    : address_(ui::TextKind::Address, 64), port_(ui::TextKind::Digits, kMaxPortDigits),
      name_(ui::TextKind::Name, net::kMaxNameBytes), joinList(1, ui::Ends::Wrap, ui::kQuickRepeat) {}

OnlinePage::~OnlinePage() {
    if (view_ == OnlineView::Typing) kit::setTextInput(false);
}

void OnlinePage::enter(C_Menu& menu) {
    view_ = OnlineView::Rows;
    joinList.cursor = 0;
    joinList.sounds = menu.list.sounds;
    message_[0] = 0;
    settings_ = net::loadOnlineSettings();
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", unsigned(settings_.port));
    port_.set(digits);
    name_.set(settings_.name.view());
    listener_ = std::make_unique<net::HostListener>(discoveryPort);
}

const ui::TextField& OnlinePage::typing() const {
    return typed_ == Field::Address ? address_ : typed_ == Field::Port ? port_ : name_;
}

ui::TextField& OnlinePage::field(Field which) {
    return which == Field::Address ? address_ : which == Field::Port ? port_ : name_;
}

void OnlinePage::say(const char* text) { std::snprintf(message_.data(), message_.size(), "%s", text); }

// What the online game says went wrong, taken from it so that the menu does not say it again.
void OnlinePage::sayNotice() {
    say(net::onlineGame().notice().c_str());
    net::onlineGame().clearNotice();
}

int OnlinePage::shownHosts() const {
    return listener_ ? std::min(int(listener_->hosts().size()), kShownHosts) : 0;
}

void OnlinePage::act(C_Menu& menu) {
    if (listener_) listener_->poll(std::uint32_t(kit::nowMs()));
    switch (view_) {
        case OnlineView::Rows: return actRows(menu);
        case OnlineView::Joining: return actJoining(menu);
        case OnlineView::Hosting: return actHosting(menu);
        case OnlineView::Typing: return actTyping(menu);
    }
}

void OnlinePage::actRows(C_Menu& menu) {
    if (menu.aPressed()) {
        switch (menu.cursor()) {
            case ONLINE_HOST: return startHosting(menu);
            case ONLINE_JOIN:
                view_ = OnlineView::Joining;
                joinList.cursor = 0;
                message_[0] = 0;
                menu.list.playConfirm();
                return;
            case ONLINE_PORT:
            case ONLINE_NAME:
                beginTyping(menu.cursor() == ONLINE_PORT ? Field::Port : Field::Name);
                menu.list.playConfirm();
                return;
            default: return menu.goBack();
        }
    }
    if (menu.bPressed()) {
        menu.list.cursor = ONLINE_BACK;
        return menu.goBack();
    }
    menu.list.up(menu.heldFrames(ROW_UP));
    menu.list.down(menu.heldFrames(ROW_DOWN));
}

void OnlinePage::actJoining(C_Menu& menu) {
    joinList.count = 1 + shownHosts();
    joinList.cursor = std::min(joinList.cursor, joinList.count - 1);
    if (menu.aPressed()) {
        if (joinList.cursor == 0) {
            beginTyping(Field::Address);
            menu.list.playConfirm();
            return;
        }
        const net::HeardHost& heard = listener_->hosts()[std::size_t(joinList.cursor - 1)];
        return startJoining(menu, heard.address.data(), heard.port);
    }
    if (menu.bPressed()) {
        view_ = OnlineView::Rows;
        message_[0] = 0;
        menu.list.playCancel();
        return;
    }
    joinList.up(menu.heldFrames(ROW_UP));
    joinList.down(menu.heldFrames(ROW_DOWN));
}

void OnlinePage::actHosting(C_Menu& menu) {
    const net::Session* session = net::onlineGame().session();
    if (session == nullptr || session->phase() == net::Session::Phase::Ended) {
        net::onlineGame().close();
        view_ = OnlineView::Rows;
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        return sayNotice();
    }
    // The friend is in: both go on to the character select.
    if (session->phase() != net::Session::Phase::Connecting) return menu.choose();
    if (menu.bPressed()) {
        net::onlineGame().close();
        view_ = OnlineView::Rows;
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        menu.list.playCancel();
    }
}

// While a field takes the keyboard its keys are no buttons: Enter or the pad's A ends the typing,
// the exit key (Escape) or the pad's B gives it up.
void OnlinePage::actTyping(C_Menu& menu) {
    const InputState& input = menu.inputState();
    field(typed_).edit(input);
    if (ui::TextField::enterPressed(input) || input.padTriggered(ROW_A, 1)) return finishTyping(menu);
    if (input.triggered(ROW_EXIT, 1) || input.padTriggered(ROW_B, 1)) {
        kit::setTextInput(false);
        view_ = typingOver_;
        if (typed_ == Field::Port) port_.set(std::to_string(settings_.port));
        if (typed_ == Field::Name) name_.set(settings_.name.view());
        menu.list.playCancel();
    }
}

void OnlinePage::beginTyping(Field which) {
    typingOver_ = view_;
    view_ = OnlineView::Typing;
    typed_ = which;
    message_[0] = 0;
    kit::setTextInput(true);
}

void OnlinePage::finishTyping(C_Menu& menu) {
    kit::setTextInput(false);
    view_ = typingOver_;
    switch (typed_) {
        case Field::Address: return joinTyped(menu);
        case Field::Port: {
            unsigned value = 0;
            const std::string_view text = port_.text();
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
                port_.set(std::to_string(settings_.port));
                say(tr("ポート番号は１～６５５３５の数で入力してください。"));
                menu.list.playCancel();
                return;
            }
            port_.set(std::to_string(value));
            if (value == settings_.port) return menu.list.playConfirm();
            settings_.port = std::uint16_t(value);
            return saveSettings(menu);
        }
        case Field::Name: {
            const net::PlayerName name = net::sanitisedName(name_.text());
            name_.set(name.view());
            if (name == settings_.name) return menu.list.playConfirm();
            settings_.name = name;
            return saveSettings(menu);
        }
    }
}

void OnlinePage::saveSettings(C_Menu& menu) {
    if (net::saveOnlineSettings(settings_)) return menu.list.playConfirm();
    say(tr("設定を保存できませんでした。"));
    menu.list.playCancel();
}

void OnlinePage::startHosting(C_Menu& menu) {
    message_[0] = 0;
    // The page's own listener would only hear this game's beacon.
    listener_.reset();
    if (!net::onlineGame().host(settings_.port)) {
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        sayNotice();
        menu.list.playCancel();
        return;
    }
    localAddressCount_ = 0;
    for (const std::string& address : net::localAddresses()) {
        if (localAddressCount_ == kMaxLocalAddresses) break;
        std::snprintf(localAddresses_[localAddressCount_++].data(), localAddresses_[0].size(), "%s",
                      address.c_str());
    }
    view_ = OnlineView::Hosting;
    menu.list.playConfirm();
}

void OnlinePage::startJoining(C_Menu& menu, const char* host, std::uint16_t port) {
    net::JoinAddress address;
    std::snprintf(address.host.data(), address.host.size(), "%s", host);
    address.port = port;
    if (!net::onlineGame().join(address)) {
        sayNotice();
        menu.list.playCancel();
        return;
    }
    // The character select says it is connecting, and comes back here should it fail.
    menu.choose();
}

void OnlinePage::joinTyped(C_Menu& menu) {
    const auto address = net::parseJoinAddress(address_.text(), settings_.port);
    if (!address) {
        say(tr("アドレスが正しくありません。（例：192.168.1.10:7360）"));
        menu.list.playCancel();
        return;
    }
    startJoining(menu, address->host.data(), address->port);
}

void OnlinePage::leave(C_Menu& menu) {
    listener_.reset();
    if (menu.cancelled) return menu.carryOut({.page = PAGE_VERSUS});
    gameSettings.mode = MODE_VERSUS;
    menu.leaveFor(SCENE_CHARA_SELECT);
}

// ---- drawing -----------------------------------------------------------------------------------

void OnlinePage::draw(const C_Menu& menu) const {
    drawPanel();
    const OnlineView shown = view_ == OnlineView::Typing ? typingOver_ : view_;
    switch (shown) {
        case OnlineView::Joining: drawJoining(menu); break;
        case OnlineView::Hosting: drawHosting(menu); break;
        default: drawRows(menu); break;
    }
    menu.drawTextBoard();
    if (view_ == OnlineView::Typing) {
        drawTypingHelp(menu);
    } else if (view_ == OnlineView::Rows) {
        menu.drawDescription(kRowLines[menu.cursor()]);
    } else if (view_ == OnlineView::Joining) {
        if (joinList.cursor == 0) {
            menu.drawDescription("相手のアドレスを入力して参加します。", 0);
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY + kDescriptionPitch, menu.font(), ui::kWhite,
                                   tr("例：192.168.1.10:%u（ポート番号は省けます）"),
                                   unsigned(settings_.port));
        } else {
            menu.drawDescription("このゲームに参加します。", 0);
        }
        menu.drawDescription("Ｂボタンで戻る", 2);
    } else {
        menu.drawDescription("アドレスとポート番号を、相手に伝えてください。", 0);
        const net::MappingState mapping = net::onlineGame().portMapping().state();
        if (mapping == net::MappingState::NoRouter || mapping == net::MappingState::Refused)
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY + kDescriptionPitch, menu.font(), ui::kWhite,
                                   tr("外から参加するには、ルーターでポート%uを開いてください。"),
                                   unsigned(net::onlineGame().port()));
        menu.drawDescription("Ｂボタンでやめる", 2);
    }
    if (message_[0])
        ui::drawShadowedText(kDescriptionX, kDescriptionY + 3 * kDescriptionPitch, message_.data(),
                             menu.font(), kPink, kPinkShadow);
}

void OnlinePage::drawRows(const C_Menu& menu) const {
    const int font = menu.font();
    ui::drawShadowedText(kTitleX, kTitleY, tr("オンライン対戦"), font, kChosenColour, kChosenShadow);
    for (int row = 0; row < ONLINE_ROW_COUNT; ++row) {
        const int y = kFirstRowY + kRowPitch * row;
        const bool chosen = row == menu.cursor();
        drawLine(kLabelX, y, tr(kRowNames[row]), font, chosen);
        if (chosen) ui::drawShadowedText(kArrowX, y, "▶", font);
    }
    const bool typing = view_ == OnlineView::Typing;
    const auto value = [&](int row, const ui::TextField& text, Field which) {
        const int y = kFirstRowY + kRowPitch * row;
        const bool editing = typing && typed_ == which;
        ui::drawShadowedFormat(kValueX, y, font, editing ? kChosenColour : ui::kWhite, "%s%s", text.c_str(),
                               editing ? "_" : "");
    };
    value(ONLINE_PORT, port_, Field::Port);
    value(ONLINE_NAME, name_, Field::Name);
}

void OnlinePage::drawJoining(const C_Menu& menu) const {
    const int font = menu.font();
    ui::drawShadowedText(kTitleX, kTitleY, tr("参加するゲームを選んでください"), font, kChosenColour,
                         kChosenShadow);
    const bool typing = view_ == OnlineView::Typing;
    const bool onAddress = joinList.cursor == 0;
    drawLine(kLabelX, kJoinAddressY, tr("アドレス："), font, onAddress);
    if (onAddress) ui::drawShadowedText(kArrowX, kJoinAddressY, "▶", font);
    if (typing || !address_.empty())
        ui::drawShadowedFormat(kLabelX + 110, kJoinAddressY, font, typing ? kChosenColour : ui::kWhite,
                               "%s%s", address_.c_str(), typing ? "_" : "");
    else
        ui::drawShadowedText(kLabelX + 110, kJoinAddressY, tr("Ａボタンで入力"), font, kGrey, kGreyShadow);
    ui::drawShadowedText(kTitleX, kHeardHeadY, tr("ローカルネットワークで見つかったゲーム"),
                         menu.smallFont());
    const int count = shownHosts();
    if (count == 0)
        ui::drawShadowedText(kLabelX, kFirstHeardY, tr("（探しています…）"), font, kGrey, kGreyShadow);
    for (int k = 0; k < count; ++k) {
        const net::HeardHost& heard = listener_->hosts()[std::size_t(k)];
        const int y = kFirstHeardY + kHeardPitch * k;
        const bool chosen = joinList.cursor == k + 1;
        if (chosen) ui::drawShadowedText(kArrowX, y, "▶", font);
        ui::drawShadowedFormat(kLabelX, y, font, chosen ? kChosenColour : ui::kWhite, "%.*s",
                               int(heard.name.size), heard.name.bytes.data());
        ui::drawShadowedFormat(kHeardAddressX, y, font, chosen ? kChosenColour : ui::kWhite, "%s:%u",
                               heard.address.data(), unsigned(heard.port));
    }
}

void OnlinePage::drawHosting(const C_Menu& menu) const {
    const int font = menu.font();
    const net::OnlineGame& online = net::onlineGame();
    const unsigned port = online.port();
    ui::drawShadowedText(kTitleX, kTitleY, tr("相手が参加するのを待っています…"), font, kChosenColour,
                         kChosenShadow);
    ui::drawShadowedText(kTitleX, 64, tr("このネットワークのアドレス"), menu.smallFont());
    for (int k = 0; k < localAddressCount_; ++k)
        ui::drawShadowedFormat(kLabelX, 92 + 30 * k, font, ui::kWhite, "%s:%u", localAddresses_[k].data(),
                               port);
    if (localAddressCount_ == 0)
        ui::drawShadowedText(kLabelX, 92, tr("（ネットワークにつながっていません）"), font, kGrey,
                             kGreyShadow);
    ui::drawShadowedText(kTitleX, 230, tr("インターネットのアドレス"), menu.smallFont());
    switch (online.portMapping().state()) {
        case net::MappingState::Mapped:
            ui::drawShadowedText(kLabelX, 258, online.portMapping().publicAddress().data(), font);
            break;
        case net::MappingState::NoRouter:
            ui::drawShadowedText(kLabelX, 258, tr("ルーターから応答がありませんでした。"), font, kPink,
                                 kPinkShadow);
            break;
        case net::MappingState::Refused:
            ui::drawShadowedText(kLabelX, 258, tr("ルーターがポートを開きませんでした。"), font, kPink,
                                 kPinkShadow);
            break;
        default:
            ui::drawShadowedText(kLabelX, 258, tr("ルーターに問い合わせています…"), font, kGrey, kGreyShadow);
            break;
    }
}

void OnlinePage::drawTypingHelp(const C_Menu& menu) const {
    constexpr const char* kWhat[] = {"相手のアドレスを入力してください。（例：192.168.1.10:7360）",
                                     "ポート番号を入力してください。（１～６５５３５）",
                                     "名前を入力してください。"};
    menu.drawDescription(kWhat[int(typed_)], 0);
    menu.drawDescription("Enterキーで決定、BackSpaceキーで１文字消します。", 1);
    menu.drawDescription("Ｅｓｃキーか、ゲームパッドのＢボタンで入力をやめます。", 2);
}

}  // namespace menu
