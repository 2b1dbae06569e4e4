#include "net/protocol.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "build_config.h"
#include "data/replay_file.h"
#include "field/character_table.h"
#include "net/wire.h"

namespace net {

namespace {

using wire::printableAscii;
using wire::Reader;
using wire::Writer;

// Values the game itself produces; anything else on the wire is refused.
constexpr int kLeaveReasonCount = 4, kNextChoiceCount = 3, kRefuseReasonCount = 2;

// Each kind's fields, in wire order, for writing and reading alike.
void fields(Writer& w, const Versions& v) {
    w.text(v.program);
    w.number(v.rules);
    w.number(v.protocol);
}
void fields(Reader& r, Versions& v) {
    v.program = r.text<kMaxVersionText>(printableAscii);
    v.rules = r.number<std::uint32_t>();
    v.protocol = r.number<std::uint16_t>();
}
void fields(Writer& w, const RuleSettings& s) {
    w.number(s.pattern);
    w.number(s.music);
    w.number(s.abilities);
    w.number(s.attackRate);
}
void fields(Reader& r, RuleSettings& s) {
    s.pattern = r.ranged<std::uint8_t>(0, kReplayPatternCount - 1);
    s.music = r.ranged<std::uint8_t>(0, kReplayTrackCount - 1);
    s.abilities = r.ranged<std::uint8_t>(0, 1);
    s.attackRate = r.ranged<std::uint16_t>(kMinReplayAttackRate, kMaxReplayAttackRate);
}

void body(Writer& w, const Hello& m) {
    fields(w, m.versions);
    w.number(m.seedHalf);
    w.text(m.name);
}
void body(Reader& r, Hello& m) {
    fields(r, m.versions);
    m.seedHalf = r.number<std::uint64_t>();
    m.name = r.text<kMaxNameBytes>(validUtf8Text);
}
void body(Writer& w, const Welcome& m) {
    w.number(m.session);
    w.number(m.seedHalf);
    w.text(m.name);
    fields(w, m.rules);
}
void body(Reader& r, Welcome& m) {
    m.session = r.number<std::uint64_t>();
    m.seedHalf = r.number<std::uint64_t>();
    m.name = r.text<kMaxNameBytes>(validUtf8Text);
    fields(r, m.rules);
}
void body(Writer& w, const Refuse& m) {
    fields(w, m.versions);
    w.number(std::uint8_t(m.reason));
}
void body(Reader& r, Refuse& m) {
    fields(r, m.versions);
    m.reason = r.choice<RefuseReason>(kRefuseReasonCount);
}
void body(Writer& w, const Inputs& m) {
    w.number(m.session);
    w.number(m.frame);
    w.number(m.count);
    if (m.count < 1 || m.count > kMaxInputRun) w.ok = false;
    for (std::uint16_t b : m.run()) w.number(b);
    w.number(m.ack);
    w.number(m.currentFrame);
}
void body(Reader& r, Inputs& m) {
    m.session = r.number<std::uint64_t>();
    m.frame = r.number<std::uint32_t>();
    m.count = r.ranged<std::uint8_t>(1, kMaxInputRun);
    if (m.count > m.frame + std::uint64_t(1)) r.ok = false;  // a run reaching before frame 0
    if (!r.ok) return;
    for (std::size_t i = 0; i < m.count; ++i) m.buttons[i] = r.number<std::uint16_t>();
    m.ack = r.number<std::uint32_t>();
    m.currentFrame = r.number<std::uint32_t>();
}
void body(Writer& w, const Checksum& m) {
    w.number(m.session);
    w.number(m.frame);
    w.number(m.value);
}
void body(Reader& r, Checksum& m) {
    m.session = r.number<std::uint64_t>();
    m.frame = r.number<std::uint32_t>();
    m.value = r.number<std::uint64_t>();
}
void body(Writer& w, const Select& m) {
    w.number(m.session);
    w.number(m.character);
    w.number(m.handicap);
    w.number(std::uint8_t(m.chosen));
}
void body(Reader& r, Select& m) {
    m.session = r.number<std::uint64_t>();
    m.character = r.ranged<std::uint8_t>(0, field::kCharacterCount - 1);
    m.handicap = r.ranged<std::uint8_t>(0, kMaxReplayHandicap);
    m.chosen = r.flag();
}
void body(Writer& w, const Pause& m) {
    w.number(m.session);
    w.number(std::uint8_t(m.paused));
}
void body(Reader& r, Pause& m) {
    m.session = r.number<std::uint64_t>();
    m.paused = r.flag();
}
void body(Writer& w, const Next& m) {
    w.number(m.session);
    w.number(std::uint8_t(m.choice));
}
void body(Reader& r, Next& m) {
    m.session = r.number<std::uint64_t>();
    m.choice = r.choice<NextChoice>(kNextChoiceCount);
}
void body(Writer& w, const Leave& m) {
    w.number(m.session);
    w.number(std::uint8_t(m.reason));
}
void body(Reader& r, Leave& m) {
    m.session = r.number<std::uint64_t>();
    m.reason = r.choice<LeaveReason>(kLeaveReasonCount);
}
template <typename Stamp>
void stampBody(Writer& w, const Stamp& m) {
    w.number(m.session);
    w.number(m.stamp);
}
template <typename Stamp>
void stampBody(Reader& r, Stamp& m) {
    m.session = r.number<std::uint64_t>();
    m.stamp = r.number<std::uint32_t>();
}
void body(Writer& w, const Ping& m) { stampBody(w, m); }
void body(Reader& r, Ping& m) { stampBody(r, m); }
void body(Writer& w, const Pong& m) { stampBody(w, m); }
void body(Reader& r, Pong& m) { stampBody(r, m); }

// Reads the message of kind I when `kind` is I, else tries the next kind.
template <std::size_t I = 0>
std::optional<Message> readKind(std::uint8_t kind, Reader& r) {
    if constexpr (I == std::variant_size_v<Message>) {
        return std::nullopt;
    } else {
        if (kind != I) return readKind<I + 1>(kind, r);
        std::variant_alternative_t<I, Message> m;
        body(r, m);
        if (!r.atEnd()) return std::nullopt;
        return Message(std::in_place_index<I>, m);
    }
}

template <typename T, std::size_t I = 0>
constexpr std::uint8_t kindOf() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, T>)
        return std::uint8_t(I);
    else
        return kindOf<T, I + 1>();
}

void header(Writer& w, std::uint8_t kind) {
    w.bytes(kMagic.data(), kMagic.size());
    w.number(kProtocolVersion);
    w.number(kind);
}

}  // namespace

template <std::size_t N>
FixedText<N> FixedText<N>::from(std::string_view text) {
    FixedText t;
    const std::string_view fit = utf8Prefix(text, N);
    std::memcpy(t.bytes.data(), fit.data(), fit.size());
    t.size = std::uint8_t(fit.size());
    return t;
}
template struct FixedText<kMaxVersionText>;
template struct FixedText<kMaxNameBytes>;

bool validUtf8Text(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
        i += extra + 1;
    }
    return true;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

Versions localVersions() {
    Versions v;
    v.program = VersionText::from(build_config::kVersion);
    v.rules = std::uint32_t(kRulesVersion);
    v.protocol = kProtocolVersion;
    return v;
}

bool operator==(const Inputs& a, const Inputs& b) {
    return a.session == b.session && a.frame == b.frame && a.count == b.count && a.ack == b.ack &&
           a.currentFrame == b.currentFrame && std::ranges::equal(a.run(), b.run());
}

std::optional<std::uint64_t> sessionOf(const Message& message) {
    return std::visit(
        [](const auto& m) -> std::optional<std::uint64_t> {
            if constexpr (requires { m.session; })
                return m.session;
            else
                return std::nullopt;
        },
        message);
}

std::size_t encode(const Message& message, std::span<std::uint8_t> out) {
    Writer w(out);
    header(w, std::uint8_t(message.index()));
    std::visit([&w](const auto& m) { body(w, m); }, message);
    return w.length();
}

std::optional<Message> decode(std::span<const std::uint8_t> packet) {
    if (packet.size() > kMaxPacket) return std::nullopt;
    Reader r(packet);
    r.expect(kMagic);
    if (r.number<std::uint16_t>() != kProtocolVersion) return std::nullopt;
    const std::uint8_t kind = r.number<std::uint8_t>();
    if (!r.ok) return std::nullopt;
    return readKind(kind, r);
}

std::optional<Versions> peekVersions(std::span<const std::uint8_t> packet) {
    if (packet.size() > kMaxPacket) return std::nullopt;
    Reader r(packet);
    r.expect(kMagic);
    r.number<std::uint16_t>();
    const std::uint8_t kind = r.number<std::uint8_t>();
    if (kind != kindOf<Hello>() && kind != kindOf<Refuse>()) return std::nullopt;
    Versions v;
    fields(r, v);
    if (!r.ok) return std::nullopt;
    return v;
}

}  // namespace net
