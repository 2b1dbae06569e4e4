/*
 * Runs the online page as a small state machine: act() polls the search for local games and hands
 * the frame to the step of the current view_, and draw() shows that view without changing it.
 * Hosting and joining both open a game in menu.online, whose session phase is then watched each
 * frame until it ends, or leaves Connecting and the menu moves on. Typing is a view laid over
 * another: beginTyping() remembers the one beneath in typingOver_, and finishing or giving up
 * returns there. A join passes through askCode() first, whether the game was picked from the list
 * or its address typed. The listener is dropped while hosting, and has to be made anew on the way
 * back to the rows.
 */
#include "frontend/menu/online_page.h"

#include "data/language.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>

#include "data/game_settings.h"
#include "frontend/menu/menu.h"
#include "frontend/menu/menu_layout.h"
#include "net/online_game.h"
#include "net/transport.h"
#include "ui/input.h"
#include "ui/name_boxes.h"
#include "ui/shadowed_text.h"

namespace menu {

namespace {

// Indexed by row number, as is kRowLines, so a new row needs its entry at the same place in both.
// The arrays take their size from ONLINE_ROW_COUNT: an entry left out here would compile and be a
// null pointer.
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
constexpr int kJoinAddressY = 64, kJoinCodeY = 88, kHostCodeY = 306, kHeardHeadY = 112;
// The marks that more games lie above or below the rows shown.
constexpr int kScrollMarkX = 586, kScrollUpY = kHeardHeadY,
              kScrollDownY = OnlinePage::kHeardY + OnlinePage::kHeardPitch * OnlinePage::kVisibleHosts;
// What a game's version shows when its beacon's text is no version.
constexpr char kUnknownVersion[] = "?";
constexpr kit::Colour kGrey = 0x9F9F9F, kGreyShadow = 0x3F3F3F;

// The largest port, 65535, has five digits. The field still admits 65536 to 99999, which
// finishTyping() refuses.
constexpr std::uint16_t kMaxPortDigits = 5;

// What the hosting page says when the router's port could not be had, by the router's state.
constexpr const char* kRouterFailures[] = {
    "",
    "",
    "",
    "ルーターから応答がありませんでした。",
    "ルーターがポートを開きませんでした。",
    "ルーターから使えるアドレスが返りませんでした。",
    "ルーターが時間内に答えませんでした。",
    "ルーターの答えが読めませんでした。",
};
// The texts are picked by int(state), so a state inserted before BadAnswer without a text of its
// own stops the build. A state added behind BadAnswer has to be named here instead.
static_assert(std::size(kRouterFailures) == std::size_t(net::MappingState::BadAnswer) + 1);

// An empty text marks a state that is no failure, so the table alone decides what counts as one.
bool routerFailed(net::MappingState state) { return kRouterFailures[int(state)][0] != '\0'; }

void drawPanel() {
    kit::setBlendMode(1, kPanelOpacity);
    kit::drawBox(kPanelX1, kPanelY1, kPanelX2, kPanelY2, 0x000000, 1);
    // The blend mode stays set until changed, so without this the text drawn after the panel would
    // be blended as well.
    kit::setBlendMode(0, 0);
}

void drawLine(int x, int y, const char* text, int font, bool chosen) {
    ui::drawShadowedText(x, y, text, font, chosen ? kChosenColour : ui::kWhite,
                         chosen ? kChosenShadow : ui::kShadowGrey);
}

// The longest text a list's column fits, in bytes (a name, an address, a version).

}  // namespace

// joinList starts with one row, the typed address, which is there even when no game has been
// heard. Heard game i therefore sits on row i + 1, and the code converts between the two
// throughout.
OnlinePage::OnlinePage()
    : address_(ui::TextKind::Address, 64), port_(ui::TextKind::Digits, kMaxPortDigits),
      name_(ui::TextKind::Name, net::kMaxNameBytes), code_(ui::TextKind::Address, net::kJoinCodeLength + 2),
      joinList(1, ui::Ends::Wrap, ui::kQuickRepeat) {}

// beginTyping() switches the platform's text input on, and that outlives the page. If the page is
// destroyed in the middle of typing, nobody else here would switch it off.
OnlinePage::~OnlinePage() {
    if (view_ == OnlineView::Typing) kit::setTextInput(false);
}

// Starts the page afresh from the stored settings. port_ and name_ are the settings as editable
// text, and are filled again from settings_ whenever an entry is refused or given up. address_ is
// not cleared, so an address typed on an earlier visit is still there.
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
    return typed_ == Field::Address ? address_
           : typed_ == Field::Port  ? port_
           : typed_ == Field::Name  ? name_
                                    : code_;
}

// Code is what remains after the three tests, so a further kind of field needs a test of its own
// or its keys would go into the join code.
ui::TextField& OnlinePage::field(Field which) {
    return which == Field::Address ? address_
           : which == Field::Port  ? port_
           : which == Field::Name  ? name_
                                   : code_;
}

// Copies the text, cut to the size of message_, so the source may go away at once, as the notice
// does in sayNotice(). The message stays on the board until something empties message_[0].
void OnlinePage::say(const char* text) { std::snprintf(message_.data(), message_.size(), "%s", text); }

// What the online game says went wrong, taken from it so that the menu does not say it again.
void OnlinePage::sayNotice(C_Menu& menu) {
    say(menu.online->notice().c_str());
    menu.online->clearNotice();
}

// Zero without a listener, which is the case while hosting. Code that indexes hosts() relies on a
// cursor above 0 implying that the listener exists.
int OnlinePage::heardHosts() const { return listener_ ? int(listener_->hosts().size()) : 0; }

// Keeps the cursor on the game it was on while games above it are forgotten, and in sight.
void OnlinePage::followChosenHost() {
    joinList.count = 1 + heardHosts();
    if (joinList.cursor > 0 && listener_) {
        const std::span<const net::HeardHost> hosts = listener_->hosts();
        // Compared by address and port, since positions shift. With the cursor on row 3 (game 2),
        // forgetting game 0 moves the chosen one to index 1, and the cursor follows it to row 2.
        const auto chosen = std::find_if(hosts.begin(), hosts.end(), [&](const net::HeardHost& h) {
            return h.address == chosenAddress_ && h.port == chosenPort_;
        });
        if (chosen != hosts.end()) joinList.cursor = 1 + int(chosen - hosts.begin());
    }
    // Reached with the old row number when the chosen game itself is gone: the cursor then takes
    // the game that moved into its place, or the last row if there is none. With no games left,
    // count is 1 and the cursor falls back to the address row.
    joinList.cursor = std::min(joinList.cursor, joinList.count - 1);
    showChosenHost();
}

// Notes the game the cursor is on and scrolls the list to show it.
void OnlinePage::showChosenHost() {
    if (joinList.cursor > 0) {
        const int chosen = joinList.cursor - 1;
        const net::HeardHost& heard = listener_->hosts()[std::size_t(chosen)];
        chosenAddress_ = heard.address;
        chosenPort_ = heard.port;
        // Moves the window no further than needed. If four rows were shown, game 6 would allow a
        // first row from 3 to 6: a window starting at 1 moves to 3, one starting at 5 stays. For
        // the first games the lower bound is negative, which the next clamp corrects.
        firstShownHost_ = std::clamp(firstShownHost_, chosen - kVisibleHosts + 1, chosen);
    }
    // Pulls the window back when the list has become shorter, so that no empty rows show below its
    // end. The inner max keeps the upper bound from going below 0 when there are fewer games than
    // rows, as std::clamp requires ordered bounds.
    firstShownHost_ = std::clamp(firstShownHost_, 0, std::max(0, heardHosts() - kVisibleHosts));
}

void OnlinePage::act(C_Menu& menu) {
    // Polled ahead of the view's step, so that the cursor is matched against this frame's games.
    // This also runs while typing or connecting, when the cursor does not follow; actJoining()
    // catches up afterwards.
    if (listener_) listener_->poll(std::uint32_t(kit::nowMs()));
    switch (view_) {
        case OnlineView::Rows: return actRows(menu);
        case OnlineView::Joining: return actJoining(menu);
        case OnlineView::Hosting: return actHosting(menu);
        case OnlineView::Connecting: return actConnecting(menu);
        case OnlineView::Typing: return actTyping(menu);
    }
}

void OnlinePage::closeGame(C_Menu& menu) {
    // The game is closed first and its pending return to this page is then taken. The answer is
    // dropped because the callers here set the next view themselves.
    menu.online->close();
    menu.online->takeReturnToPage();
}

void OnlinePage::actRows(C_Menu& menu) {
    if (menu.aPressed()) {
        switch (menu.cursor()) {
            case ONLINE_HOST: return startHosting(menu);
            case ONLINE_JOIN:
                view_ = OnlineView::Joining;
                joinList.cursor = 0;
                firstShownHost_ = 0;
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
        // B leaves through the same call as A on the back row, so the cursor is put there first
        // and both ways look alike.
        menu.list.cursor = ONLINE_BACK;
        return menu.goBack();
    }
    menu.list.up(menu.heldFrames(ROW_UP));
    menu.list.down(menu.heldFrames(ROW_DOWN));
}

void OnlinePage::actJoining(C_Menu& menu) {
    // Has to come before the A button is looked at: the poll may have removed games, and the row
    // would then index another game or none.
    followChosenHost();
    if (menu.aPressed()) {
        if (joinList.cursor == 0) {
            beginTyping(Field::Address);
            menu.list.playConfirm();
            return;
        }
        const net::HeardHost& heard = listener_->hosts()[std::size_t(joinList.cursor - 1)];
        // A game of another version would refuse us: its row is grey and says so.
        if (!net::joinable(heard)) return menu.list.playCancel();
        askCode(heard.address.data(), heard.port);
        menu.list.playConfirm();
        return;
    }
    if (menu.bPressed()) {
        view_ = OnlineView::Rows;
        message_[0] = 0;
        menu.list.playCancel();
        return;
    }
    joinList.up(menu.heldFrames(ROW_UP));
    joinList.down(menu.heldFrames(ROW_DOWN));
    // Notes the game the cursor has just moved to. Without it, followChosenHost() would find the
    // former game next frame and pull the cursor back.
    showChosenHost();
}

// Waits for a friend. A missing or ended session returns to the rows with the reason shown, any
// phase past Connecting goes on with the menu, and while still connecting B closes the game.
void OnlinePage::actHosting(C_Menu& menu) {
    const net::Session* session = menu.online->session();
    if (session == nullptr || session->phase() == net::Session::Phase::Ended) {
        closeGame(menu);
        view_ = OnlineView::Rows;
        // startHosting() dropped the listener, so both ways back to the rows open a new one and
        // the search begins again.
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        return sayNotice(menu);
    }
    // The friend is in: both go on to the character select.
    if (session->phase() != net::Session::Phase::Connecting) return menu.choose();
    if (menu.bPressed()) {
        closeGame(menu);
        view_ = OnlineView::Rows;
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        menu.list.playCancel();
    }
}

// The page waits with the joiner until the game there has let it in; B gives the join up.
void OnlinePage::actConnecting(C_Menu& menu) {
    const net::Session* session = menu.online->session();
    if (session == nullptr || session->phase() == net::Session::Phase::Ended) {
        closeGame(menu);
        // Goes back to the list and not to the rows. The listener was kept during the attempt, so
        // none has to be made here.
        view_ = OnlineView::Joining;
        menu.list.playCancel();
        return sayNotice(menu);
    }
    if (session->phase() != net::Session::Phase::Connecting) return menu.choose();
    if (menu.bPressed()) {
        closeGame(menu);
        view_ = OnlineView::Joining;
        menu.list.playCancel();
    }
}

// While a field takes the keyboard its keys are no buttons: Enter or the pad's A ends the typing,
// the exit key (Escape) or the pad's B gives it up.
void OnlinePage::actTyping(C_Menu& menu) {
    const InputState& input = menu.inputState();
    // Edited before Enter is tested, so characters that arrive in the same frame as Enter are part
    // of what finishTyping() reads.
    field(typed_).edit(input);
    if (ui::TextField::enterPressed(input) || input.padTriggered(ROW_A, 1)) return finishTyping(menu);
    if (input.triggered(ROW_EXIT, 1) || input.padTriggered(ROW_B, 1)) {
        kit::setTextInput(false);
        view_ = typingOver_;
        // Port and name go back to the values in force. An address keeps what was typed so far,
        // and a code needs no reset because askCode() empties it.
        if (typed_ == Field::Port) port_.set(std::to_string(settings_.port));
        if (typed_ == Field::Name) name_.set(settings_.name.view());
        menu.list.playCancel();
    }
}

// Must not be called while view_ is already Typing: typingOver_ would then hold Typing itself, and
// the page beneath would be lost.
void OnlinePage::beginTyping(Field which) {
    typingOver_ = view_;
    view_ = OnlineView::Typing;
    typed_ = which;
    message_[0] = 0;
    kit::setTextInput(true);
}

void OnlinePage::finishTyping(C_Menu& menu) {
    kit::setTextInput(false);
    // Restored before the switch because a typed address and a refused code both lead to
    // beginTyping() again, which saves view_ as the page to return to.
    view_ = typingOver_;
    switch (typed_) {
        case Field::Address: return joinTyped(menu);
        case Field::Code: {
            const auto code = net::parseJoinCode(code_.text());
            if (!code) {
                beginTyping(Field::Code);  // typed again
                // Said after beginTyping(), which empties the message. The rejected code stays in
                // the field to be corrected.
                say(tr("参加コードは、相手の画面に出ている５文字です。"));
                menu.list.playCancel();
                return;
            }
            return startJoining(menu, codeFor_.host.data(), codeFor_.port);
        }
        case Field::Port: {
            unsigned value = 0;
            const std::string_view text = port_.text();
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Each test catches something else: an empty field gives a conversion error, stray
            // characters leave end short of the text's end, and 0 or 70000 convert but are no
            // port.
            if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
                port_.set(std::to_string(settings_.port));
                say(tr("ポート番号は１～６５５３５の数で入力してください。"));
                menu.list.playCancel();
                return;
            }
            // Written back from the number, so 00080 is shown as 80.
            port_.set(std::to_string(value));
            if (value == settings_.port) return menu.list.playConfirm();
            settings_.port = std::uint16_t(value);
            return saveSettings(menu);
        }
        case Field::Name: {
            // Cleaned before it is compared and stored, and shown in its cleaned form, so the
            // player sees the name as it is kept. A name that comes out equal to the present one
            // is not saved again.
            const net::PlayerName name = net::sanitisedName(name_.text());
            name_.set(name.view());
            if (name == settings_.name) return menu.list.playConfirm();
            settings_.name = name;
            return saveSettings(menu);
        }
    }
}

// When saving fails, the new value stays in settings_ and is used until enter() loads the stored
// settings again.
void OnlinePage::saveSettings(C_Menu& menu) {
    if (net::saveOnlineSettings(settings_)) return menu.list.playConfirm();
    say(tr("設定を保存できませんでした。"));
    menu.list.playCancel();
}

void OnlinePage::startHosting(C_Menu& menu) {
    message_[0] = 0;
    // The page's own listener would only hear this game's beacon.
    listener_.reset();
    if (!menu.online->host(settings_.port)) {
        listener_ = std::make_unique<net::HostListener>(discoveryPort);
        sayNotice(menu);
        menu.list.playCancel();
        return;
    }
    // The addresses are copied once, when hosting begins, so drawHosting() does not have to ask
    // for them each frame. Those beyond kMaxLocalAddresses are left out, and none at all leaves
    // the count at 0, which has its own text there.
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
    // finishTyping() has parsed this same text before it calls, so the empty code is only a
    // fallback. If the join cannot be started, view_ stays on the page that finishTyping()
    // restored, with the notice on it.
    if (!menu.online->join(address, net::parseJoinCode(code_.text()).value_or(net::JoinCode{}))) {
        sayNotice(menu);
        menu.list.playCancel();
        return;
    }
    view_ = OnlineView::Connecting;
    menu.list.playConfirm();
}

void OnlinePage::joinTyped(C_Menu& menu) {
    // The page's own port setting stands in for a port that was not typed. On failure the text
    // stays in address_, ready to be corrected.
    const auto address = net::parseJoinAddress(address_.text(), settings_.port);
    if (!address) {
        say(tr("アドレスが正しくありません。（例：192.168.1.10:7360）"));
        menu.list.playCancel();
        return;
    }
    askCode(address->host.data(), address->port);
    menu.list.playConfirm();
}

// Copies the target into codeFor_ because the code is typed over many frames: the listener may
// forget the heard game meanwhile, and a typed address is a local of joinTyped().
void OnlinePage::askCode(const char* host, std::uint16_t port) {
    std::snprintf(codeFor_.host.data(), codeFor_.host.size(), "%s", host);
    codeFor_.port = port;
    code_.set("");
    beginTyping(Field::Code);
}

// Carries out the way the menu leaves the page: back to the versus page when cancelled, otherwise
// to the character select in versus mode. The game in menu.online is not closed here, so an
// accepted session goes on into the next scene.
void OnlinePage::leave(C_Menu& menu) {
    listener_.reset();
    if (menu.cancelled) return menu.carryOut({.page = PAGE_VERSUS});
    gameSettings.mode = MODE_VERSUS;
    menu.leaveFor(SCENE_CHARA_SELECT);
}

// ---- drawing -----------------------------------------------------------------------------------

void OnlinePage::draw(const C_Menu& menu) const {
    drawPanel();
    // While a field is typed, the page beneath it is still drawn, with the field marked. The
    // description board below goes by view_ itself and shows the typing help instead.
    const OnlineView shown = view_ == OnlineView::Typing ? typingOver_ : view_;
    switch (shown) {
        case OnlineView::Joining: drawJoining(menu); break;
        case OnlineView::Hosting: drawHosting(menu); break;
        case OnlineView::Connecting: drawConnecting(menu); break;
        default: drawRows(menu); break;
    }
    menu.drawTextBoard();
    if (view_ == OnlineView::Typing) {
        drawTypingHelp(menu);
    } else if (view_ == OnlineView::Rows) {
        menu.drawDescription(kRowLines[menu.cursor()]);
    } else if (view_ == OnlineView::Joining) {
        // The cursor can lie beyond the list for one frame: when typing or connecting returns to
        // this view, the listener has been polled but followChosenHost() has not run yet. The
        // bound is therefore tested before hosts() is indexed.
        if (joinList.cursor == 0) {
            menu.drawDescription("相手のアドレスを入力して参加します。", 0);
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY + kDescriptionPitch, menu.font(), ui::kWhite,
                                   tr("例：192.168.1.10:%u（ポート番号は省けます）"),
                                   unsigned(settings_.port));
        } else if (joinList.cursor > heardHosts() ||
                   net::joinable(listener_->hosts()[std::size_t(joinList.cursor - 1)])) {
            menu.drawDescription("このゲームに参加します。", 0);
        } else {
            menu.drawDescription("バージョンが違うため、このゲームには参加できません。", 0);
        }
        menu.drawDescription("Ｂボタンで戻る", 2);
    } else if (view_ == OnlineView::Connecting) {
        menu.drawDescription("相手のゲームの返事を待っています。", 0);
        menu.drawDescription("Ｂボタンでやめる", 2);
    } else {
        menu.drawDescription("アドレスとポート番号、参加コードを相手に伝えてください。", 0);
        if (routerFailed(menu.online->portMapping().state()))
            ui::drawShadowedFormat(kDescriptionX, kDescriptionY + kDescriptionPitch, menu.font(), ui::kWhite,
                                   tr("外から参加するには、ルーターでポート%uを開いてください。"),
                                   unsigned(menu.online->port()));
        menu.drawDescription("Ｂボタンでやめる", 2);
    }
    // Drawn on the fourth line, at 380 + 3 * 20 = 440. The descriptions above use the first three
    // at most, so a message can stand beside any of them.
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
        // The field being edited takes the chosen colour and a trailing underscore as its caret;
        // the other keeps its plain value.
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
    const bool typingAddress = typing && typed_ == Field::Address;
    if (typingAddress || !address_.empty())
        ui::drawShadowedFormat(kLabelX + 110, kJoinAddressY, font, typingAddress ? kChosenColour : ui::kWhite,
                               "%s%s", address_.c_str(), typingAddress ? "_" : "");
    else
        ui::drawShadowedText(kLabelX + 110, kJoinAddressY, tr("Ａボタンで入力"), font, kGrey, kGreyShadow);
    if (typing && typed_ == Field::Code)
        ui::drawShadowedFormat(kLabelX, kJoinCodeY, font, kChosenColour, tr("参加コード：%s_"),
                               code_.c_str());
    ui::drawShadowedText(kTitleX, kHeardHeadY, tr("ローカルネットワークで見つかったゲーム"),
                         menu.smallFont());
    const int count = heardHosts();
    if (count == 0) ui::drawShadowedText(kLabelX, kHeardY, tr("（探しています…）"), font, kGrey, kGreyShadow);
    // The rows shown, as act() scrolled them (a game forgotten since may have shortened the list).
    const int first = std::clamp(firstShownHost_, 0, std::max(0, count - kVisibleHosts));
    // Fewer rows than fit when the list is short, and 0 when it is empty, so the loop does not run
    // without a listener.
    const int shown = std::min(count - first, kVisibleHosts);
    for (int row = 0; row < shown; ++row) {
        const net::HeardHost& heard = listener_->hosts()[std::size_t(first + row)];
        const int y = kHeardY + kHeardPitch * row;
        const bool chosen = joinList.cursor == first + row + 1;
        // A game of another version cannot be joined: grey, chosen or not.
        const bool open = net::joinable(heard);
        const kit::Colour colour = !open ? kGrey : chosen ? kChosenColour : ui::kWhite;
        const kit::Colour shadow = !open ? kGreyShadow : chosen ? kChosenShadow : ui::kShadowGrey;
        if (chosen) ui::drawShadowedText(kArrowX, y, "▶", font);
        // Each column cut to its width, measured again only when the row shows another game.
        std::array<ui::FittedText, 3>& fits = heardFits_[std::size_t(row)];
        ui::drawShadowedText(kHeardNameX, y, fits[0].fit(heard.name.view(), font, kHeardNameWidth), font,
                             colour, shadow);
        // The longest dotted IPv4 address with its port takes 15 + 1 + 5 = 21 characters, which
        // fits with the terminator; anything longer would be cut.
        char address[24];
        std::snprintf(address, sizeof address, "%s:%u", heard.address.data(), unsigned(heard.port));
        ui::drawShadowedText(kHeardAddressX, y, fits[1].fit(address, font, kHeardAddressWidth), font, colour,
                             shadow);
        const std::string_view version = net::isVersionText(heard.version.view()) ? heard.version.view()
                                                                                  : kUnknownVersion;
        // Measured after fitting, since the column is aligned on its right edge: a text 40 wide
        // starts 40 left of kHeardVersionRight.
        const char* shownVersion = fits[2].fit(version, font, kHeardVersionWidth);
        ui::drawShadowedText(kHeardVersionRight - kit::textWidthFormattedWithFont(font, "%s", shownVersion),
                             y, shownVersion, font, colour, shadow);
    }
    if (first > 0) ui::drawShadowedText(kScrollMarkX, kScrollUpY, "▲", menu.smallFont());
    if (first + shown < count) ui::drawShadowedText(kScrollMarkX, kScrollDownY, "▼", menu.smallFont());
}

void OnlinePage::drawHosting(const C_Menu& menu) const {
    const int font = menu.font();
    const net::OnlineGame& online = *menu.online;
    const unsigned port = online.port();
    ui::drawShadowedText(kTitleX, kTitleY, tr("相手が参加するのを待っています…"), font, kChosenColour,
                         kChosenShadow);
    ui::drawShadowedText(kTitleX, 64, tr("このネットワークのアドレス"), menu.smallFont());
    // Address k stands at 92 + 30 * k and the next heading at 230. Index 4 lands at 212 and index
    // 5 at 242, past the heading, which limits how far kMaxLocalAddresses can grow.
    for (int k = 0; k < localAddressCount_; ++k)
        ui::drawShadowedFormat(kLabelX, 92 + 30 * k, font, ui::kWhite, "%s:%u", localAddresses_[k].data(),
                               port);
    if (localAddressCount_ == 0)
        ui::drawShadowedText(kLabelX, 92, tr("（ネットワークにつながっていません）"), font, kGrey,
                             kGreyShadow);
    // The size is passed as the precision, so the code's bytes need no terminator.
    ui::drawShadowedFormat(kTitleX, kHostCodeY, font, kChosenColour, tr("参加コード：%.*s"),
                           int(online.code().size), online.code().bytes.data());
    ui::drawShadowedText(kTitleX, 230, tr("インターネットのアドレス"), menu.smallFont());
    // A state that is neither Mapped, Idle nor Asking takes its text from kRouterFailures, so it
    // needs a text there or the line stays blank.
    const net::MappingState mapping = online.portMapping().state();
    if (mapping == net::MappingState::Mapped)
        ui::drawShadowedText(kLabelX, 258, online.portMapping().publicAddress().data(), font);
    else if (mapping == net::MappingState::Idle || mapping == net::MappingState::Asking)
        ui::drawShadowedText(kLabelX, 258, tr("ルーターに問い合わせています…"), font, kGrey, kGreyShadow);
    else
        ui::drawShadowedText(kLabelX, 258, tr(kRouterFailures[int(mapping)]), font, kPink, kPinkShadow);
}

void OnlinePage::drawConnecting(const C_Menu& menu) const {
    const int font = menu.font();
    ui::drawShadowedText(kTitleX, kTitleY, tr(kRowNames[ONLINE_JOIN]), font, kChosenColour, kChosenShadow);
    char line[320];
    std::snprintf(line, sizeof line, tr("%s に接続しています…"),
                  target_.fit(menu.online->target(), font, ui::name_boxes::kConnectingLine));
    ui::drawShadowedText(kLabelX, kJoinAddressY, line, font);
}

void OnlinePage::drawTypingHelp(const C_Menu& menu) const {
    constexpr const char* kWhat[] = {"相手のアドレスを入力してください。（例：192.168.1.10:7360）",
                                     "ポート番号を入力してください。（１～６５５３５）",
                                     "名前を入力してください。",
                                     "相手の画面に出ている参加コードを入力してください。"};
    // Indexed by the field's number, so these texts have to keep the order of Field: address,
    // port, name, code.
    menu.drawDescription(kWhat[int(typed_)], 0);
    menu.drawDescription("Enterキーで決定、BackSpaceキーで１文字消します。", 1);
    menu.drawDescription("Ｅｓｃキーか、ゲームパッドのＢボタンで入力をやめます。", 2);
}

}  // namespace menu
