// The messages two machines exchange in online play and their wire form: little-endian, every
// packet a 4-byte magic, the protocol version and a kind, then the kind's fixed fields. Texts are a
// length byte and that many bytes. The decoder trusts nothing: a packet that is short, long, of
// another protocol, of an unknown kind, with a value out of its range or with bad text is refused,
// and an accepted packet encodes back to the very same bytes. Nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "field/block_grid.h"

namespace net {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'R', 'N', 'P', 'N'};
// Raised whenever a message changes; machines of different protocols refuse each other.
inline constexpr std::uint16_t kProtocolVersion = 3;
// No packet of the game is longer; links drop longer ones unread.
inline constexpr std::size_t kMaxPacket = 160;
// An input packet repeats the sender's latest buttons, up to this many frames of them.
inline constexpr std::size_t kMaxInputRun = 16;
inline constexpr std::size_t kMaxVersionText = 32;
inline constexpr std::size_t kMaxNameBytes = 24;
// A field's cells in a summary: two a byte.
inline constexpr std::size_t kPackedCells = std::size_t(field::kColumns * field::kRows + 1) / 2;
// The largest HP a summary carries either way; a field's never comes near it.
inline constexpr double kMaxSummaryHp = 1e6;

// Up to N bytes of text with their length. Names are UTF-8 without control characters;
// version texts are printable ASCII.
template <std::size_t N>
struct FixedText {
    std::uint8_t size = 0;
    std::array<char, N> bytes{};

    std::string_view view() const { return {bytes.data(), size}; }
    // The longest whole-character prefix of `text` that fits (bytes past it stay zero).
    static FixedText from(std::string_view text);
    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
};
using VersionText = FixedText<kMaxVersionText>;
using PlayerName = FixedText<kMaxNameBytes>;

// The code a host gives its friend and a joiner must bring to take the seat: short to type and to
// read aloud, of letters and digits that are not taken for one another (no 0/O, 1/I/L, 2/Z, 5/S,
// 6/G, 8/B, U/V, Q). Empty: none.
inline constexpr std::string_view kJoinCodeAlphabet = "ACDEFHJKMNPRTWXY3479";
inline constexpr std::size_t kJoinCodeLength = 5;
using JoinCode = FixedText<kJoinCodeLength>;
// Exactly kJoinCodeLength characters of the alphabet.
bool validJoinCode(std::string_view text);
// A code as a player types or says it: either case, spaces and hyphens left out; nothing when it is
// not one.
std::optional<JoinCode> parseJoinCode(std::string_view typed);
// A new code from the system's randomness, for a host that starts waiting.
JoinCode freshJoinCode();
// The version text of another machine, fit to show: only a version (digits and dots, and at most a
// short tag after a hyphen); nothing when the text is anything else.
std::optional<std::string_view> shownVersion(const VersionText& text);
// Where the numbers of a version text end ("1.52": one to four numbers of one to five digits,
// joined by dots); npos when the text does not begin with such numbers.
std::size_t versionNumbersEnd(std::string_view text);

// Well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF) without control
// characters; the check names and typed texts pass.
bool validUtf8Text(std::string_view text);
// The longest prefix of `text` of at most `maxBytes` bytes that ends on a whole character.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// What a machine must share with its opponent to play the same match. The program's version leads
// Hello and Refuse in every protocol, so a machine can name an older or newer opponent's versions
// (peekVersions) even where it cannot read the rest of the message.
struct Versions {
    VersionText program;
    std::uint32_t rules = 0;
    std::uint16_t protocol = kProtocolVersion;
    friend bool operator==(const Versions&, const Versions&) = default;
};
// This build's versions.
Versions localVersions();

// The host's rule page as the guest plays it.
struct RuleSettings {
    std::uint8_t pattern = 0;        // block pattern 0..6 (0 random)
    std::uint8_t music = 0;          // track 0..16 (0 random, 16 none)
    std::uint8_t abilities = 1;      // 0 or 1
    std::uint16_t attackRate = 100;  // 1..500, as a replay keeps it
    friend bool operator==(const RuleSettings&, const RuleSettings&) = default;
};

// Joiner to host: who is asking, its half of the match's seed and the host's code it brings.
struct Hello {
    Versions versions;
    std::uint64_t seedHalf = 0;
    PlayerName name;
    JoinCode code;  // none, or a valid code
    friend bool operator==(const Hello&, const Hello&) = default;
};
// Host to joiner: the session is open.
struct Welcome {
    std::uint64_t session = 0;
    std::uint64_t seedHalf = 0;
    PlayerName name;
    RuleSettings rules;
    friend bool operator==(const Welcome&, const Welcome&) = default;
};
enum class RefuseReason : std::uint8_t { Busy = 0, VersionMismatch = 1, WrongCode = 2 };
// Host to joiner: no session, with the host's versions so that the joiner can name both sides'.
struct Refuse {
    Versions versions;
    RefuseReason reason = RefuseReason::Busy;
    friend bool operator==(const Refuse&, const Refuse&) = default;
};
// The sender's buttons of frames frame - count + 1 .. frame (newest last), what it has received of
// the peer's (ack) and where its own match stands (for time sync). Sent unreliably; each packet
// repeats enough of the past that a lost one costs nothing.
struct Inputs {
    std::uint64_t session = 0;
    std::uint16_t round = 0;  // the session's round the frames belong to
    std::uint32_t frame = 0;
    std::uint8_t count = 1;
    std::array<std::uint16_t, kMaxInputRun> buttons{};
    std::uint32_t ack = 0;
    std::uint32_t currentFrame = 0;
    std::span<const std::uint16_t> run() const { return {buttons.data(), count}; }
    friend bool operator==(const Inputs& a, const Inputs& b);
};
// A checksum of the match after a frame, to find machines that no longer agree.
struct Checksum {
    std::uint64_t session = 0;
    std::uint16_t round = 0;
    std::uint32_t frame = 0;
    std::uint64_t value = 0;
    friend bool operator==(const Checksum&, const Checksum&) = default;
};
// The sender's cursor in the character select.
struct Select {
    std::uint64_t session = 0;
    std::uint8_t character = 0;  // a cell of the grid, the random cell included
    std::int8_t handicap = 0;    // -9..9
    bool chosen = false;
    friend bool operator==(const Select&, const Select&) = default;
};
struct Pause {
    std::uint64_t session = 0;
    bool paused = false;
    friend bool operator==(const Pause&, const Pause&) = default;
};
enum class NextChoice : std::uint8_t { Rematch = 0, ChangeCharacter = 1, Quit = 2 };
// The sender's choice on the result screen.
struct Next {
    std::uint64_t session = 0;
    NextChoice choice = NextChoice::Rematch;
    friend bool operator==(const Next&, const Next&) = default;
};
enum class LeaveReason : std::uint8_t { Quit = 0, Desync = 1, TimedOut = 2, BadData = 3 };
// The sender ends the session.
struct Leave {
    std::uint64_t session = 0;
    LeaveReason reason = LeaveReason::Quit;
    friend bool operator==(const Leave&, const Leave&) = default;
};
// A time stamp the peer echoes in a Pong.
struct Ping {
    std::uint64_t session = 0;
    std::uint32_t stamp = 0;
    friend bool operator==(const Ping&, const Ping&) = default;
};
struct Pong {
    std::uint64_t session = 0;
    std::uint32_t stamp = 0;
    friend bool operator==(const Pong&, const Pong&) = default;
};

// Once two machines' checksums after `frame` differ, each sends its own match as it stood there,
// for both to report the two side by side: the round in one packet and each field in another.
// What is too large to send whole goes as an FNV-1a checksum of it, so that a report can still
// name the part that differs.
struct MatchSummary {
    std::uint64_t session = 0;
    std::uint16_t round = 0;
    std::uint32_t frame = 0;       // the frame after which the checksums differed
    std::uint32_t stateFrame = 0;  // the frame after which the state was taken: `frame`, or the
                                   // nearest one still kept when `frame` no longer was
    std::uint32_t checksum = 0;    // of the whole round
    std::uint32_t playFrame = 0;
    std::int8_t phase = 0;  // the round's PlayState
    std::uint16_t countdown = 0;
    std::uint8_t pauser = 0;  // 0, or the field that paused
    std::uint32_t randomDraws = 0;
    std::uint32_t randomSum = 0;  // of the match generator's whole state
    friend bool operator==(const MatchSummary&, const MatchSummary&) = default;
};
struct FieldSummary {
    std::uint64_t session = 0;
    std::uint16_t round = 0;
    std::uint32_t frame = 0;  // as in the MatchSummary
    std::uint8_t field = 0;   // 0 or 1
    // Column by column from the top, the earlier cell in the low half of a byte; 15 stands for
    // any value above 14.
    std::array<std::uint8_t, kPackedCells> cells{};
    std::uint32_t cellsSum = 0;  // of the cells as they are
    std::int32_t score = 0, chain = 0, level = 1, incoming = 0, outgoing = 0;
    double hp = 0;
    std::uint32_t fieldSum = 0;  // of the field's whole state and its COM memory
    friend bool operator==(const FieldSummary&, const FieldSummary&) = default;
};

// Why a host that asks for `code` (none: any joiner) turns `hello` away; nothing when it takes it.
std::optional<RefuseReason> refusalOf(const Hello& hello, const JoinCode& code);

// The kinds in wire order: a message's kind byte is its index here.
using Message = std::variant<Hello, Welcome, Refuse, Inputs, Checksum, Select, Pause, Next, Leave, Ping, Pong,
                             MatchSummary, FieldSummary>;

// The session a message belongs to; none for Hello and Refuse, which come before one.
std::optional<std::uint64_t> sessionOf(const Message& message);

// The packet of `message` written to the front of `out`; its length, or 0 when `out` is too short.
std::size_t encode(const Message& message, std::span<std::uint8_t> out);
// The message of a whole packet, or nothing when the packet is not exactly one valid message.
std::optional<Message> decode(std::span<const std::uint8_t> packet);
// The versions at the front of a Hello or Refuse of any protocol version: what a machine can tell
// of an opponent it cannot otherwise understand.
std::optional<Versions> peekVersions(std::span<const std::uint8_t> packet);

}  // namespace net
