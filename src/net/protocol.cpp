/*
 * Turns messages into packets and packets back into messages through one set of layout overloads,
 * which name a kind's fields once for the writer and the reader alike. encode writes a header
 * carrying the variant's index and then visits the layout of the message held; decode reads that
 * header and lets readKind build the alternative with the same index. Since both directions run
 * the same overload, reordering or retyping a field changes both at once, and with them the wire
 * form. The text helpers further down supply the checks the layouts pass to the reader, and the
 * join code and version rules used when a joiner is judged.
 */
#include "net/protocol.h"

#include <algorithm>
#include <concepts>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "build_config.h"
#include "data/replay_file.h"
#include "field/character_table.h"
#include "match/match_round.h"
#include "net/wire.h"

namespace net {

namespace {

using wire::printableAscii;
using wire::Reader;
using wire::Writer;

// Values the game itself produces; anything else on the wire is refused.
constexpr int kLeaveReasonCount = 4, kNextChoiceCount = 3, kRefuseReasonCount = 3;

// Each kind's fields in wire order, for writing (IO = Writer) and reading (IO = Reader) alike.
template <typename IO>
void layout(IO& io, Versions& v) {
    // peekVersions runs this same layout on packets of other protocols, so a change here also
    // decides which foreign versions can still be named.
    io.text(v.program, printableAscii);
    io.number(v.rules);
    io.number(v.protocol);
}
template <typename IO>
void layout(IO& io, RuleSettings& s) {
    // Both bounds are inclusive, hence the count less one. The word template is needed because
    // io's type depends on IO; without it the < would be parsed as a comparison.
    io.template ranged<std::uint8_t>(s.pattern, 0, kReplayPatternCount - 1);
    io.template ranged<std::uint8_t>(s.music, 0, kReplayTrackCount - 1);
    io.template ranged<std::uint8_t>(s.abilities, 0, 1);
    io.template ranged<std::uint16_t>(s.attackRate, kMinReplayAttackRate, kMaxReplayAttackRate);
}
template <typename IO>
void layout(IO& io, Hello& m) {
    layout(io, m.versions);
    io.number(m.seedHalf);
    io.text(m.name, validUtf8Text);
    // The code: a length byte, 0 or kJoinCodeLength, and its characters.
    io.number(m.code.size);
    io.check(m.code.size == 0 || m.code.size == kJoinCodeLength);
    // The loop below indexes a five-byte array by a size taken from the wire, so a length such as
    // 200 has to stop here.
    if (!io.ok) return;
    for (std::size_t i = 0; i < m.code.size; ++i) io.number(m.code.bytes[i]);
    // An empty code is let through separately, because validJoinCode accepts only the full length.
    io.check(m.code.size == 0 || validJoinCode(m.code.view()));
}
template <typename IO>
void layout(IO& io, Welcome& m) {
    io.number(m.session);
    io.number(m.seedHalf);
    io.text(m.name, validUtf8Text);
    layout(io, m.rules);
}
template <typename IO>
void layout(IO& io, Refuse& m) {
    layout(io, m.versions);
    io.choice(m.reason, kRefuseReasonCount);
}
template <typename IO>
void layout(IO& io, Inputs& m) {
    io.number(m.session);
    io.number(m.round);
    io.number(m.frame);
    io.template ranged<std::uint8_t>(m.count, 1, kMaxInputRun);
    // With frame 2 a run may hold at most 3 entries, for frames 0, 1 and 2. The sum is made in 64
    // bits so that the highest 32-bit frame does not wrap to 0 and refuse every count.
    io.check(m.count <= m.frame + std::uint64_t(1));  // no run reaches before frame 0
    // A count above kMaxInputRun would carry the loop past the end of buttons, so a failed check
    // leaves before it.
    if (!io.ok) return;
    for (std::size_t i = 0; i < m.count; ++i) io.number(m.buttons[i]);
    io.number(m.ack);
    io.number(m.currentFrame);
}
template <typename IO>
void layout(IO& io, Checksum& m) {
    io.number(m.session);
    io.number(m.round);
    io.number(m.frame);
    io.number(m.value);
}
template <typename IO>
void layout(IO& io, Select& m) {
    io.number(m.session);
    io.template ranged<std::uint8_t>(m.character, 0, field::kCharacterCount - 1);
    io.template ranged<std::int8_t>(m.handicap, -kMaxReplayHandicap, kMaxReplayHandicap);
    io.flag(m.chosen);
}
template <typename IO>
void layout(IO& io, Pause& m) {
    io.number(m.session);
    io.flag(m.paused);
}
template <typename IO>
void layout(IO& io, Next& m) {
    io.number(m.session);
    io.choice(m.choice, kNextChoiceCount);
}
template <typename IO>
void layout(IO& io, Leave& m) {
    io.number(m.session);
    io.choice(m.reason, kLeaveReasonCount);
}
// Ping and Pong: a session and a time stamp.
template <typename IO, typename Stamp>
requires std::same_as<Stamp, Ping> || std::same_as<Stamp, Pong>
void layout(IO& io, Stamp& m) {
    io.number(m.session);
    io.number(m.stamp);
}

template <typename IO>
void layout(IO& io, MatchSummary& m) {
    // Frames travel unsigned, but the session converts a summary's frame to int; this ceiling
    // keeps that conversion from turning negative.
    constexpr auto kMaxFrame = std::uint32_t(std::numeric_limits<std::int32_t>::max());
    io.number(m.session);
    io.number(m.round);
    io.template ranged<std::uint32_t>(m.frame, 0, kMaxFrame);
    io.template ranged<std::uint32_t>(m.stateFrame, 0, kMaxFrame);
    io.number(m.checksum);
    io.template ranged<std::uint32_t>(m.playFrame, 0, kMaxFrame);
    // The two states serve as the lowest and highest accepted values, so a PlayState added outside
    // that span would be refused until the bounds move.
    io.template ranged<std::int8_t>(m.phase, PLAY_LEAVING_FROM_PAUSE, PLAY_ENDED);
    io.template ranged<std::uint16_t>(m.countdown, 0, MatchRound::kCountdownFrames);
    io.template ranged<std::uint8_t>(m.pauser, 0, 2);
    io.number(m.randomDraws);
    io.number(m.randomSum);
}
template <typename IO>
void layout(IO& io, FieldSummary& m) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    io.number(m.session);
    io.number(m.round);
    io.template ranged<std::uint32_t>(m.frame, 0, std::uint32_t(kMax));
    io.template ranged<std::uint8_t>(m.field, 0, 1);
    // No range is needed: each half of the byte is a cell value from 0 to 15, so every byte is
    // acceptable.
    for (std::uint8_t& pair : m.cells) io.number(pair);
    io.number(m.cellsSum);
    // What the rules keep: no count below zero, levels from 1.
    io.template ranged<std::int32_t>(m.score, 0, kMax);
    io.template ranged<std::int32_t>(m.chain, 0, kMax);
    io.template ranged<std::int32_t>(m.level, 1, kMax);
    io.template ranged<std::int32_t>(m.incoming, 0, kMax);
    io.template ranged<std::int32_t>(m.outgoing, 0, kMax);
    io.real(m.hp, kMaxSummaryHp);
    io.number(m.fieldSum);
}

// Reads the message of kind I when `kind` is I, else tries the next kind.
template <std::size_t I = 0>
std::optional<Message> readKind(std::uint8_t kind, Reader& r) {
    // Ends the recursion for an unknown kind: with 13 alternatives, a kind byte of 13 or more gets
    // here. It must be if constexpr, since naming an alternative past the last one would not
    // compile.
    if constexpr (I == std::variant_size_v<Message>) {
        return std::nullopt;
    } else {
        if (kind != I) return readKind<I + 1>(kind, r);
        std::variant_alternative_t<I, Message> m;
        layout(r, m);
        // Fields that all read well are not enough: a packet with bytes left over after them is
        // refused too.
        if (!r.atEnd()) return std::nullopt;
        return Message(std::in_place_index<I>, m);
    }
}

// Finds T's index in Message at compile time, so kind numbers follow the variant's order by
// themselves: kindOf<Refuse>() is 2. A type that is not in Message fails to compile.
template <typename T, std::size_t I = 0>
constexpr std::uint8_t kindOf() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, T>)
        return std::uint8_t(I);
    else
        return kindOf<T, I + 1>();
}

// The protocol number is kept as read, not checked in the layout, so that decode can insist on its
// own while peekVersions takes others.
struct Header {
    std::uint16_t protocol = kProtocolVersion;
    std::uint8_t kind = 0;
};
template <typename IO>
void layout(IO& io, Header& h) {
    io.expect(kMagic);
    io.number(h.protocol);
    io.number(h.kind);
}
// The header at the front of a packet no longer than any of the game's, of any protocol.
std::optional<Header> readHeader(Reader& r, std::span<const std::uint8_t> packet) {
    if (packet.size() > kMaxPacket) return std::nullopt;
    Header h;
    // On success the reader stands just past the kind byte, where decode and peekVersions go on
    // reading from it.
    layout(r, h);
    if (!r.ok) return std::nullopt;
    return h;
}

}  // namespace

template <std::size_t N>
FixedText<N> FixedText<N>::from(std::string_view text) {
    FixedText t;
    const std::string_view fit = utf8Prefix(text, N);
    std::memcpy(t.bytes.data(), fit.data(), fit.size());
    // The prefix is at most N bytes, and the largest N in use is 32, so its length fits the
    // one-byte size.
    t.size = std::uint8_t(fit.size());
    return t;
}
// from is defined in this source file, so other files can link it only for the sizes instantiated
// here; a FixedText of a new size needs its own line.
template struct FixedText<kMaxVersionText>;
template struct FixedText<kMaxNameBytes>;
template struct FixedText<kJoinCodeLength>;

// Lower case and separators fail here; parseJoinCode removes both before it asks.
bool validJoinCode(std::string_view text) {
    return text.size() == kJoinCodeLength && std::ranges::all_of(text, [](char c) {
               return c != 0 && kJoinCodeAlphabet.find(c) != std::string_view::npos;
           });
}

std::optional<JoinCode> parseJoinCode(std::string_view typed) {
    std::array<char, kJoinCodeLength> code{};
    std::size_t length = 0;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // Tested after separators are skipped, so "ac-def " still gives ACDEF, while a sixth real
        // character yields nothing instead of being written past the array.
        if (length == code.size()) return std::nullopt;
        code[length++] = c;
    }
    const std::string_view text(code.data(), length);
    if (!validJoinCode(text)) return std::nullopt;
    return JoinCode::from(text);
}

JoinCode freshJoinCode() {
    std::random_device device;
    std::array<char, kJoinCodeLength> code{};
    // The remainder is 0 to 19, an index into the twenty characters, which makes 3,200,000
    // possible codes.
    for (char& c : code) c = kJoinCodeAlphabet[device() % kJoinCodeAlphabet.size()];
    return JoinCode::from({code.data(), code.size()});
}

std::size_t versionNumbersEnd(std::string_view v) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    // Each pass takes one number and the dot after it. "1.52-beta2" passes 1 and 52 and stops at
    // the hyphen, returning 4. A dot must be followed by a digit: "1." starts a second number that
    // is empty and gives npos, as an empty text does.
    for (int numbers = 1;; ++numbers) {
        const std::size_t from = at;
        while (at < v.size() && digit(v[at])) ++at;
        if (at == from || at - from > 5 || numbers > 4) return std::string_view::npos;
        if (at == v.size() || v[at] != '.') return at;
        ++at;
    }
}

std::optional<std::string_view> shownVersion(const VersionText& text) {
    const std::string_view v = text.view();
    const auto alnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    const std::size_t at = versionNumbersEnd(v);
    if (at == std::string_view::npos) return std::nullopt;
    // Then perhaps a tag: "-beta2".
    if (at < v.size()) {
        // The lengths count the hyphen, so the tag itself has 1 to 8 characters.
        if (v[at] != '-' || v.size() - at < 2 || v.size() - at > 9) return std::nullopt;
        if (!std::all_of(v.begin() + std::ptrdiff_t(at) + 1, v.end(), alnum)) return std::nullopt;
    }
    // The view points into the caller's VersionText and must not outlive it.
    return v;
}

std::optional<RefuseReason> refusalOf(const Hello& hello, const JoinCode& code) {
    // Versions are compared before the code, so a joiner that has both wrong is told of the
    // version mismatch.
    if (!(hello.versions == localVersions())) return RefuseReason::VersionMismatch;
    if (code.size > 0 && !(hello.code == code)) return RefuseReason::WrongCode;
    return std::nullopt;
}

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
        // Lead bytes C0 and C1 could only begin overlong forms, and those above F4 only code
        // points beyond U+10FFFF, so they fall through to the refusal.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its extra bytes must all lie within the text; this keeps the loop
        // below from reading past the end.
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Indexed by the number of extra bytes, this is the least code point that needs such a
        // length. C3 A9 gives 0xE9, which is at least 0x80 and passes; E0 80 80 gives 0, below
        // 0x800, and is refused as overlong.
        constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x80 && cp < 0xA0) return false;  // C1 controls
        i += extra + 1;
    }
    return true;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The text is longer than maxBytes here, so text[end] can be read. For the bytes 61 C3 A9 and
    // a limit of 2, end starts on A9, a continuation byte, and steps back to C3, leaving only the
    // 61.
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

// Written out because a defaulted comparison would also compare the button slots beyond count,
// which are not part of the message.
bool operator==(const Inputs& a, const Inputs& b) {
    return a.session == b.session && a.round == b.round && a.frame == b.frame && a.count == b.count &&
           a.ack == b.ack && a.currentFrame == b.currentFrame && std::ranges::equal(a.run(), b.run());
}

std::optional<std::uint64_t> sessionOf(const Message& message) {
    return std::visit(
        [](const auto& m) -> std::optional<std::uint64_t> {
            // Tests for the field itself, so a new kind with a session member is covered without a
            // change here.
            if constexpr (requires { m.session; })
                return m.session;
            else
                return std::nullopt;
        },
        message);
}

std::size_t encode(const Message& message, std::span<std::uint8_t> out) {
    Writer w(out);
    Header h{kProtocolVersion, std::uint8_t(message.index())};
    layout(w, h);
    Message fields = message;  // the layouts take the fields by reference, for reading as well
    std::visit([&w](auto& m) { layout(w, m); }, fields);
    return w.length();
}

std::optional<Message> decode(std::span<const std::uint8_t> packet) {
    Reader r(packet);
    const std::optional<Header> h = readHeader(r, packet);
    // The layouts describe this protocol alone, so the number is settled before any field is read.
    if (!h || h->protocol != kProtocolVersion) return std::nullopt;
    return readKind(h->kind, r);
}

std::optional<Versions> peekVersions(std::span<const std::uint8_t> packet) {
    Reader r(packet);
    const std::optional<Header> h = readHeader(r, packet);
    // The header's protocol is deliberately not compared, and what follows the versions stays
    // unread. This works across protocols only while the header's form and these two kind numbers,
    // 0 and 2, stay as they are.
    if (!h || (h->kind != kindOf<Hello>() && h->kind != kindOf<Refuse>())) return std::nullopt;
    Versions v;
    layout(r, v);
    if (!r.ok) return std::nullopt;
    return v;
}

}  // namespace net
