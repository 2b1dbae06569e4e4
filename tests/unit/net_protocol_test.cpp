// The online packets, the discovery beacon, typed join addresses and the online settings file:
// what is accepted comes back byte for byte, and everything else is refused or falls back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "field/play_state.h"
#include "net/discovery.h"
#include "net/online_settings.h"
#include "net/protocol.h"
#include "net/transport.h"
#include "support/stored_files_fixture.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// encode returns how many bytes it wrote, and 0 for a message it refuses, which becomes an empty
// packet here.
Bytes packetOf(const net::Message& m) {
    Bytes out(net::kMaxPacket);
    out.resize(net::encode(m, out));
    return out;
}

// A text of any bytes, as a damaged or hostile peer might send it.
template <std::size_t N>
net::FixedText<N> rawText(const std::string& bytes) {
    // Fills the fields directly, because PlayerName::from and its like cut and tidy the text. The
    // size is taken from the input even if it is more than N, but no more than N bytes are copied.
    net::FixedText<N> t;
    t.size = std::uint8_t(bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < N; ++i) t.bytes[i] = bytes[i];
    return t;
}

// `frame` is the last frame of the run: three buttons at frame 20 cover frames 18 to 20. A run
// longer than frame + 1 would reach before frame 0 and is refused. It must also fit the buttons
// array, as the copy does not check.
net::Inputs inputsOf(std::uint32_t frame, std::initializer_list<std::uint16_t> run) {
    net::Inputs in;
    in.session = 0x1122334455667788ull;
    in.round = 513;
    in.frame = frame;
    in.count = std::uint8_t(run.size());
    std::copy(run.begin(), run.end(), in.buttons.begin());
    // For frames below 3 this wraps round to a huge unsigned number, which the packet carries like
    // any other.
    in.ack = frame - 3;
    in.currentFrame = frame + 1;
    return in;
}

net::MatchSummary sampleMatchSummary() {
    // Nearly all values differ, so two fields swapped on the way would show in the comparison.
    return {42, 3, 1259, 1199, 0xA1B2C3D4, 1000, PLAY_PAUSED, 0, 2, 5000, 0x12345678};
}

net::FieldSummary sampleFieldSummary() {
    net::FieldSummary f;
    f.session = 42;
    f.round = 3;
    f.frame = 1259;
    f.field = 1;
    // 37 is odd, so the byte pattern repeats only after 256 cells and a cell packed in the wrong
    // place shows up.
    for (std::size_t i = 0; i < f.cells.size(); ++i) f.cells[i] = std::uint8_t(i * 37);
    f.cellsSum = 0xFFFFFFFF;
    // The largest value a signed 32-bit score can have.
    f.score = 2147483647;
    f.chain = 19;
    f.level = 1;
    f.incoming = 60;
    f.outgoing = 0;
    // Negative zero equals zero when compared, so a lost sign shows only when the encoded bytes
    // are compared.
    f.hp = -0.0;
    f.fieldSum = 7;
    return f;
}

net::Hello sampleHello() {
    // No code, so the packet ends in a code length of 0. The malformed cases below rely on that
    // last byte.
    return {net::localVersions(), 0xDEADBEEFCAFEF00Dull, net::PlayerName::from("るねぽ好き"), {}};
}

TEST(NetProtocol, EveryKindSurvivesAnEncodeAndDecodeByteForByte) {
    const net::Message samples[] = {
        sampleHello(),
        net::Welcome{42, 7, net::PlayerName::from("Host"), {6, 16, 0, 500}},
        net::Refuse{net::localVersions(), net::RefuseReason::VersionMismatch},
        inputsOf(1000, {1, 2, 4, 8, 16, 31, 0, 0xFFFF, 3, 5, 9, 17, 1, 1, 1, 2}),
        inputsOf(0, {7}),
        net::Checksum{42, 3, 600, 0xFFFFFFFFFFFFFFFFull},
        net::Select{42, 11, -9, true},
        net::Pause{42, true},
        net::Next{42, net::NextChoice::Quit},
        net::Leave{42, net::LeaveReason::BadData},
        net::Ping{42, 123456},
        net::Pong{42, 0xFFFFFFFFu},
        sampleMatchSummary(),
        sampleFieldSummary(),
        net::Hello{net::localVersions(), 1, net::PlayerName::from("x"), *net::parseJoinCode("k3m7x")},
        net::Refuse{net::localVersions(), net::RefuseReason::WrongCode},
    };
    // Sized from the variant itself, so a kind of message added later without a sample here fails
    // the count at the end.
    std::vector<bool> kindSeen(std::variant_size_v<net::Message>);
    for (const net::Message& m : samples) {
        SCOPED_TRACE(m.index());
        kindSeen[m.index()] = true;
        const Bytes bytes = packetOf(m);
        // The header takes 7 bytes: four of magic, two for the protocol version and one for the
        // kind. Every kind carries something more.
        ASSERT_GT(bytes.size(), 7u);
        ASSERT_LE(bytes.size(), net::kMaxPacket);
        const auto back = net::decode(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, m);
        // Encoding again catches what operator== cannot see, such as the sign of the negative zero
        // in the field summary.
        EXPECT_EQ(packetOf(*back), bytes);
        // Too small a buffer is refused whole, never written past.
        Bytes tight(bytes.size() - 1);
        // One byte short is the tightest case, and the result is 0, not a shortened packet.
        EXPECT_EQ(net::encode(m, tight), 0u);
    }
    EXPECT_EQ(std::count(kindSeen.begin(), kindSeen.end(), false), 0);
    // By position in the list: entry 3 is the first run of inputs, and entry 0 is a Hello, which
    // comes before there is a session.
    EXPECT_EQ(net::sessionOf(samples[3]), 0x1122334455667788ull);
    EXPECT_FALSE(net::sessionOf(samples[0]).has_value());
}

TEST(NetProtocol, MalformedPacketsAreRefused) {
    const Bytes inputs = packetOf(inputsOf(20, {1, 2, 3}));
    const Bytes select = packetOf(net::Select{42, 3, 2, false});
    const Bytes welcome = packetOf(net::Welcome{42, 7, net::PlayerName::from("Host"), {1, 2, 1, 100}});
    // A Welcome ends with its rules in 5 bytes: one each for pattern, music and abilities, and two
    // for the attack rate.
    const std::size_t header = 7, welcomeRules = welcome.size() - 5;
    // Overwrites bytes of a copy without changing its length, so `at` plus the new bytes must stay
    // inside the packet.
    auto patched = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> with) {
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    const Bytes match = packetOf(sampleMatchSummary());
    const Bytes fieldSummary = packetOf(sampleFieldSummary());
    // A field summary: the session, round, frame and field, the cells, their sum, then the counts.
    const std::size_t fieldCounts = header + 15 + net::kPackedCells + 4, fieldHp = fieldCounts + 20;
    auto withHp = [&](double hp) {
        std::uint8_t bits[8];
        // Takes the double's bytes as they lie in memory, which match the packet on a
        // little-endian machine.
        std::memcpy(bits, &hp, sizeof bits);
        return patched(fieldSummary, fieldHp,
                       {bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7]});
    };
    // A Hello whose name is any bytes: the name's length byte follows the versions and the seed.
    const Bytes hello = packetOf(sampleHello());
    // One length byte and the program's version text, then 4 + 2 bytes of further versions and 8
    // of the seed.
    const std::size_t helloName = header + 1 + net::localVersions().program.size + 4 + 2 + 8;
    auto withName = [&](const std::string& name) {
        // Keeps everything before the name and writes a new name and an empty code behind it, so
        // only the name can be at fault.
        Bytes b(hello.begin(), hello.begin() + long(helloName));
        b.push_back(std::uint8_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);  // no code
        return b;
    };
    // A Hello that brings `code` as its bytes.
    auto withCode = [&](const std::string& code) {
        // Drops the 0 that stands for "no code" and puts the new length and characters in its
        // place.
        Bytes b(hello.begin(), hello.end() - 1);
        b.push_back(std::uint8_t(code.size()));
        b.insert(b.end(), code.begin(), code.end());
        return b;
    };
    // Numbers are little-endian in the packet: F5 01 is 0x01F5 = 501, one above the highest attack
    // rate, and F6 as a signed byte is -10. A patch of 0x80 on the last byte of a four-byte number
    // sets its top bit. Most cases sit just outside a limit, to pin down where it lies.
    const struct {
        const char* what;
        Bytes packet;
    } cases[] = {
        {"empty", {}},
        {"only the magic", Bytes(inputs.begin(), inputs.begin() + 4)},
        {"one byte short", Bytes(inputs.begin(), inputs.end() - 1)},
        {"one byte over",
         [&] {
             // Even one spare byte is refused, so a packet is never longer than its message.
             Bytes b = inputs;
             b.push_back(0);
             return b;
         }()},
        {"longer than any packet", Bytes(net::kMaxPacket + 1, 0)},
        {"wrong magic", patched(inputs, 0, {'R', 'N', 'P', 'X'})},
        {"older protocol", patched(inputs, 4, {std::uint8_t(net::kProtocolVersion - 1), 0})},
        {"newer protocol", patched(inputs, 4, {std::uint8_t(net::kProtocolVersion + 1), 0})},
        {"unknown kind", patched(inputs, 6, {std::uint8_t(std::variant_size_v<net::Message>)})},
        {"kind 255", patched(inputs, 6, {255})},
        {"no buttons", patched(inputs, header + 14, {0})},
        {"more buttons than a run", patched(inputs, header + 14, {17})},
        {"a run reaching before frame 0", patched(inputs, header + 10, {1, 0, 0, 0})},
        {"character past the grid", patched(select, header + 8, {12})},
        {"handicap 10", patched(select, header + 9, {10})},
        {"handicap -10", patched(select, header + 9, {0xF6})},
        {"chosen neither 0 nor 1", patched(select, header + 10, {2})},
        {"pause flag 2", patched(packetOf(net::Pause{42, false}), header + 8, {2})},
        {"unknown result choice", patched(packetOf(net::Next{42, {}}), header + 8, {3})},
        {"unknown leave reason", patched(packetOf(net::Leave{42, {}}), header + 8, {4})},
        {"unknown refuse reason",
         [] {
             // The reason is the last byte of a Refuse, and 3 is one the decoder does not know.
             Bytes b = packetOf(net::Refuse{net::localVersions(), {}});
             b.back() = 3;
             return b;
         }()},
        {"pattern 7", patched(welcome, welcomeRules, {7})},
        {"music 17", patched(welcome, welcomeRules + 1, {17})},
        {"abilities 2", patched(welcome, welcomeRules + 2, {2})},
        {"attack rate 0", patched(welcome, welcomeRules + 3, {0, 0})},
        {"attack rate 501", patched(welcome, welcomeRules + 3, {0xF5, 0x01})},
        {"empty name", withName("")},
        {"name of 25 bytes", withName(std::string(25, 'a'))},
        {"name with a stray byte", withName("ab\xFF")},
        {"name cut inside a character", withName("ab\xE3\x81")},
        {"name with an overlong slash", withName("\xC0\xAF")},
        {"name with a surrogate", withName("\xED\xA0\x80")},
        {"name with a control character", withName("a\nb")},
        {"name with a C1 control", withName("a\xC2\x85")},
        {"version text not ASCII", patched(hello, header + 1, {0xE3})},
        {"code of four", withCode("K3M7")},
        {"code of six", withCode("K3M7XA")},
        {"code with a zero", withCode("K3M70")},
        {"code in small letters", withCode("k3m7x")},
        {"code with a space", withCode("K3 7X")},
        {"code cut short",
         [&] {
             // The length byte still says 5 while only four characters follow.
             Bytes b = withCode("K3M7X");
             b.pop_back();
             return b;
         }()},
        {"summary frame past the frames a match counts", patched(match, header + 13, {0x80})},
        {"summary state frame past them", patched(match, header + 17, {0x80})},
        {"summary phase 4", patched(match, header + 26, {4})},
        {"summary phase -3", patched(match, header + 26, {0xFD})},
        {"summary count-down 241", patched(match, header + 27, {241, 0})},
        {"summary pauser 3", patched(match, header + 29, {3})},
        {"summary of field 3", patched(fieldSummary, header + 14, {2})},
        {"negative score", patched(fieldSummary, fieldCounts, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative chain", patched(fieldSummary, fieldCounts + 4, {0, 0, 0, 0x80})},
        {"level 0", patched(fieldSummary, fieldCounts + 8, {0, 0, 0, 0})},
        {"negative incoming", patched(fieldSummary, fieldCounts + 12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative outgoing", patched(fieldSummary, fieldCounts + 16, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"HP not a number", withHp(std::numeric_limits<double>::quiet_NaN())},
        {"HP infinite", withHp(-std::numeric_limits<double>::infinity())},
        {"HP past any field's", withHp(net::kMaxSummaryHp * 2)},
        {"summary one byte short", Bytes(fieldSummary.begin(), fieldSummary.end() - 1)},
    };
    // Every case runs even if one fails, and `what` names the one that did.
    for (const auto& c : cases) EXPECT_FALSE(net::decode(c.packet).has_value()) << c.what;
    // The bases themselves are good, so each case failed for its own fault.
    for (const Bytes& good : {inputs, select, welcome, hello, withName("ok"), withCode("K3M7X"), match,
                              fieldSummary, withHp(-12.5)})
        EXPECT_TRUE(net::decode(good).has_value());
}

TEST(NetProtocol, NothingIsEncodedThatWouldBeRefused) {
    // encode keeps the same limits as decode, so a fault on the sending side shows there and not
    // as a packet the peer throws away. Each message starts from a good one and breaks a single
    // rule.
    net::Hello noName = sampleHello();
    noName.name = {};
    net::Hello badName = sampleHello();
    badName.name = rawText<net::kMaxNameBytes>("a\xFF");
    net::Hello badCode = sampleHello();
    // Right in length and in capitals, but the letter O is not used in codes.
    badCode.code = rawText<net::kJoinCodeLength>("K3M7O");
    net::Welcome badRules{1, 2, net::PlayerName::from("h"), {}};
    badRules.rules.attackRate = 0;
    net::Inputs noButtons = inputsOf(10, {1});
    noButtons.count = 0;
    // Frame 100 leaves room for the whole run, so the count alone is what gets it refused.
    net::Inputs tooMany = inputsOf(100, {1});
    tooMany.count = net::kMaxInputRun + 1;
    net::FieldSummary negativeScore = sampleFieldSummary(), noHp = sampleFieldSummary();
    negativeScore.score = -1;
    noHp.hp = std::numeric_limits<double>::quiet_NaN();
    net::MatchSummary unknownPhase = sampleMatchSummary();
    unknownPhase.phase = 9;
    const net::Message refused[] = {
        noName,
        badName,
        badCode,
        badRules,
        noButtons,
        tooMany,
        inputsOf(1, {1, 2, 3}),
        net::Select{1, 12, 0, false},
        net::Leave{1, net::LeaveReason(9)},
        negativeScore,
        noHp,
        unknownPhase,
    };
    // Room for the largest packet, so a result of 0 cannot come from a buffer that is too small.
    std::array<std::uint8_t, net::kMaxPacket> out{};
    for (const net::Message& m : refused) EXPECT_EQ(net::encode(m, out), 0u) << m.index();
}

TEST(NetProtocol, TheVersionsOfAnotherProtocolCanStillBeNamed) {
    net::Versions theirs = net::localVersions();
    // The text also differs from ours, so getting it back shows that it was read from the packet
    // and not filled in from the local versions.
    theirs.program = net::VersionText::from("9.99");
    theirs.protocol = net::kProtocolVersion + 1;
    for (const net::Message& m : {net::Message(net::Hello{theirs, 1, net::PlayerName::from("x"), {}}),
                                  net::Message(net::Refuse{theirs, net::RefuseReason::Busy})}) {
        Bytes b = packetOf(m);
        // Byte 4 is the low byte of the protocol version in the header, right after the four bytes
        // of magic.
        b[4] = std::uint8_t(theirs.protocol);
        b.insert(b.end(), {1, 2, 3});  // fields a newer protocol added
        // A full decode must fail, while the versions at the front can still be read, so a player
        // can be told which version the other side has.
        EXPECT_FALSE(net::decode(b).has_value());
        EXPECT_EQ(net::peekVersions(b), theirs);
    }
    // A good packet, but of a kind that carries no versions.
    EXPECT_FALSE(net::peekVersions(packetOf(net::Ping{1, 2})).has_value());
    // Ends with a text length of 5 and none of the 5 bytes behind it.
    EXPECT_FALSE(net::peekVersions(Bytes{'R', 'N', 'P', 'N', 1, 0, 0, 5}).has_value());
}

TEST(NetProtocol, JoinCodesAreReadAsTypedAndAHostJudgesAHelloByThem) {
    // Small letters, spaces and hyphens are all forgiven, and each spelling gives the same five
    // capitals.
    for (const char* typed : {"K3M7X", "k3m7x", " k3-m7x ", "K3M 7X"})
        EXPECT_EQ(net::parseJoinCode(typed), net::JoinCode::from("K3M7X")) << typed;
    // Here the input is wrong and not just untidy: too short, too long, a letter codes do not use,
    // a stray sign, or full-width letters that only look right.
    for (const char* typed : {"", "K3M7", "K3M7XA", "K3M7O", "K3M7X!", "ＫＡＭＹＸ"})
        EXPECT_FALSE(net::parseJoinCode(typed).has_value()) << typed;
    const net::JoinCode a = net::freshJoinCode(), b = net::freshJoinCode(), c = net::freshJoinCode();
    for (const net::JoinCode& code : {a, b, c}) EXPECT_TRUE(net::validJoinCode(code.view())) << code.view();
    // Two equal codes could happen by chance, so this fails only if all three are the same.
    EXPECT_FALSE(a == b && b == c) << "fresh each time";

    const net::JoinCode code = *net::parseJoinCode("K3M7X");
    net::Hello hello{net::localVersions(), 1, net::PlayerName::from("x"), code};
    EXPECT_EQ(net::refusalOf(hello, code), std::nullopt);
    EXPECT_EQ(net::refusalOf(hello, {}), std::nullopt);  // a host without a code takes anyone
    // One character off is already a wrong code.
    hello.code = *net::parseJoinCode("K3M7Y");
    EXPECT_EQ(net::refusalOf(hello, code), net::RefuseReason::WrongCode);
    // A joiner without any code gets the same answer as one with a wrong code.
    hello.code = {};
    EXPECT_EQ(net::refusalOf(hello, code), net::RefuseReason::WrongCode);
    // The code is still missing, yet the answer is now about the versions: they are compared
    // first, since a right code would not help players whose games differ.
    hello.versions.rules += 1;
    EXPECT_EQ(net::refusalOf(hello, code), net::RefuseReason::VersionMismatch);
}

TEST(NetProtocol, OnlyAVersionIsShownAsOne) {
    // Looser than isVersionText, which accepts digits and dots only: a short suffix after a hyphen
    // may be shown, as in "1.53-beta2".
    for (const char* v : {"1.52", "2", "10.0.3", "1.53-beta2", "9.99"})
        EXPECT_EQ(net::shownVersion(net::VersionText::from(v)), std::string_view(v)) << v;
    // Nine letters after the hyphen are too many, and an empty suffix or one with a space is
    // refused, so no free text can be shown as a version.
    for (const char* v : {"there 9.99", "1.", ".1", "1..2", "1.2.3.4.5", "123456", "1.52-", "1.52-a b",
                          "1.52-abcdefghi", "v1.52", "1,52", "1.52 (latest, free)"})
        EXPECT_FALSE(net::shownVersion(net::VersionText::from(v)).has_value()) << v;
}

// The fuzz target's seeds are packets of this protocol (the older protocol's Hello only names its
// versions), so that the fuzzer starts from what the decoder accepts.
TEST(NetProtocol, TheFuzzSeedsAreOfThisProtocol) {
    int seeds = 0;
    // RUNEPO_SOURCE has to be a string literal, because it is joined to the path while compiling.
    for (const auto& entry : std::filesystem::directory_iterator(RUNEPO_SOURCE "/fuzz/corpus/net")) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
        // The file name decides what is expected: "beacon" must read as a beacon, a name ending in
        // "_protocol2" must fail to decode but still tell its versions, and anything else must
        // decode in full.
        if (name == "beacon")
            EXPECT_TRUE(net::decodeBeacon(bytes).has_value()) << name;
        else if (name.ends_with("_protocol2"))
            EXPECT_TRUE(!net::decode(bytes) && net::peekVersions(bytes)) << name;
        else
            EXPECT_TRUE(net::decode(bytes).has_value()) << name;
        ++seeds;
    }
    // An empty or thinned-out folder would pass the loop above, so a minimum is asked for: as many
    // files as there are kinds of message, and three more.
    EXPECT_GE(seeds, int(std::variant_size_v<net::Message>) + 3);
}

TEST(NetProtocol, TextsAreCutOnWholeCharacters) {
    // 9 characters of 3 bytes each: only 8 fit in a name.
    const net::PlayerName name = net::PlayerName::from("あいうえおかきくけ");
    // 9 characters are 27 bytes and a name holds 24, so the ninth is left out whole.
    EXPECT_EQ(name.view(), "あいうえおかきく");
    // The last character takes 4 bytes and would end at byte 6. With a limit of 5 it goes
    // completely and "ab" is left, not a broken piece of it.
    EXPECT_EQ(net::utf8Prefix("ab\xF0\x9F\x98\x80", 5), "ab");
    EXPECT_EQ(net::utf8Prefix("abc", 5), "abc");
    // Mixes characters of one, two, three and four bytes.
    EXPECT_TRUE(net::validUtf8Text("Ünïcødé 名前 \xF0\x9F\x98\x80"));
    // These four bytes would stand for U+110000, one past the last code point.
    EXPECT_FALSE(net::validUtf8Text("\xF4\x90\x80\x80"));  // above U+10FFFF
}

TEST(NetBeacon, RoundTripsAndRefusesWhatIsNotABeacon) {
    const net::Beacon beacon{net::PlayerName::from("ホスト"), net::VersionText::from("1.52"), 7360};
    std::array<std::uint8_t, net::kMaxBeacon> out{};
    const std::size_t size = net::encodeBeacon(beacon, out);
    // Checked before the buffer is cut to this size, as 0 would mean the beacon was refused.
    ASSERT_GT(size, 0u);
    const Bytes bytes(out.begin(), out.begin() + long(size));
    ASSERT_EQ(net::decodeBeacon(bytes), beacon);
    // In a beacon the magic is at 0 to 3, its version at 4, the port at 5 and 6, the name's length
    // at 7 and its first byte at 8.
    auto patched = [&](std::size_t at, std::uint8_t v) {
        Bytes b = bytes;
        b[at] = v;
        return b;
    };
    const Bytes bad[] = {
        {},
        Bytes(bytes.begin(), bytes.end() - 1),
        [&] {
            Bytes b = bytes;
            // Trailing bytes make a beacon invalid, just as they do a game packet.
            b.push_back('x');
            return b;
        }(),
        patched(0, 'X'),
        patched(4, net::kBeaconVersion + 1),
        [&] {
            // Both bytes have to be cleared: 7360 is 0x1CC0, and with the low byte alone at 0 it
            // would still be the valid port 0x1C00.
            Bytes b = patched(5, 0);
            b[6] = 0;
            return b;
        }(),                        // port 0
        patched(8, 0x01),           // a control character in the name
        packetOf(net::Ping{1, 2}),  // a game packet is no beacon
    };
    for (const Bytes& b : bad) EXPECT_FALSE(net::decodeBeacon(b).has_value());
}

TEST(NetJoinAddress, TypedAddressesAndPorts) {
    // An address without a port gets the default one, 7360. A written port must be a whole number
    // from 1 to 65535. A name may begin with a digit, as "3com.example" does, but "10.0.0.zz"
    // counts as a mistyped address.
    const struct {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"192.168.1.20", true, "192.168.1.20", 7360},
        {"192.168.1.20:7000", true, "192.168.1.20", 7000},
        {"game-box.local:65535", true, "game-box.local", 65535},
        {"", false, "", 0},
        {":7000", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:70x", false, "", 0},
        {"host name", false, "", 0},
        {"host;rm", false, "", 0},
        {"a:1:2", false, "", 0},
        // Numbers that are not an address are refused at once, not looked up as a name.
        {"10.0.0.zz", false, "", 0},
        {"192.168.1", false, "", 0},
        {"256.1.1.1", false, "", 0},
        {"1.2.3.4.5", false, "", 0},
        {"a..b", false, "", 0},
        {"-box.local", false, "", 0},
        {"localhost:7400", true, "localhost", 7400},
        {"3com.example", true, "3com.example", 7360},
    };
    for (const auto& c : cases) {
        const auto parsed = net::parseJoinAddress(c.text, net::kDefaultPort);
        // An ASSERT, because the lines below read the parsed value and must not run without one.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_STREQ(parsed->host.data(), c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
    // One character more than the 253 a DNS name may have.
    EXPECT_FALSE(net::parseJoinAddress(std::string(254, 'a'), 1).has_value());
}

using OnlineSettingsFile = StoredFilesFixture;

TEST_F(OnlineSettingsFile, SavedSettingsComeBackAndTheDefaultsNameThePlayer) {
    // Nothing has been saved yet, so this is what a first start gets.
    const net::OnlineSettings fresh = net::loadOnlineSettings();
    EXPECT_EQ(fresh, net::defaultOnlineSettings());
    EXPECT_EQ(fresh.port, net::kDefaultPort);
    EXPECT_TRUE(net::validUtf8Text(fresh.name.view()));
    EXPECT_GT(fresh.name.size, 0);
    EXPECT_FALSE(dir.exists(net::kOnlineSettingsPath));  // reading never writes

    // The name holds both a full-width and a plain space, and neither may be trimmed or split when
    // it is read back. At 17 bytes it fits within the 24.
    const net::OnlineSettings mine{40000, net::PlayerName::from("ぷよ　太郎 2")};
    ASSERT_TRUE(net::saveOnlineSettings(mine));
    EXPECT_EQ(net::loadOnlineSettings(), mine);
}

TEST_F(OnlineSettingsFile, BadFilesGiveDefaultsFieldByFieldAndAreNeverRewritten) {
    // Taken while there is no file, to compare the fallbacks with.
    const net::OnlineSettings d = net::defaultOnlineSettings();
    // Each line falls back alone: "0" loses the port but keeps Bob, and a name that is too long
    // keeps port 7002. Only the huge file is refused as a whole, although its first two lines are
    // good. The s suffix on the garbage keeps the bytes after its zero, where a plain literal
    // would end.
    const struct {
        const char* what;
        std::string bytes;
        std::uint16_t port;
        std::string name;
    } cases[] = {
        {"empty", "", d.port, std::string(d.name.view())},
        {"garbage", "\xFF\xFE\x00garbage"s, d.port, std::string(d.name.view())},
        {"port only", "7000", 7000, std::string(d.name.view())},
        {"Windows line ends", "7001\r\nBob\r\n", 7001, "Bob"},
        {"port 0", "0\nBob\n", d.port, "Bob"},
        {"port too large", "65536\nBob\n", d.port, "Bob"},
        {"port with letters", "70x\nBob\n", d.port, "Bob"},
        {"negative port", "-1\nBob\n", d.port, "Bob"},
        {"name too long", "7002\n" + std::string(25, 'n') + "\n", 7002, std::string(d.name.view())},
        {"name with a stray byte", "7003\nB\x80ob\n", 7003, std::string(d.name.view())},
        {"huge", "7004\nBob\n" + std::string(4096, ' '), d.port, std::string(d.name.view())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(net::kOnlineSettingsPath, c.bytes);
        const net::OnlineSettings s = net::loadOnlineSettings();
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.name.view(), c.name);
        // Compared byte for byte after loading, so a player who mistyped something can still find
        // and correct it.
        EXPECT_EQ(dir.read(net::kOnlineSettingsPath), c.bytes);
    }
    // A folder in the file's place: defaults, and a save that fails leaves it be.
    std::filesystem::remove(dir.path() / net::kOnlineSettingsPath);
    // The file has to be removed first, as a folder cannot be made where a file of that name
    // stands.
    std::filesystem::create_directories(dir.path() / net::kOnlineSettingsPath);
    EXPECT_EQ(net::loadOnlineSettings(), d);
    // The save reports its failure through its result, and the folder is still there afterwards.
    EXPECT_FALSE(net::saveOnlineSettings(d));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / net::kOnlineSettingsPath));
}

TEST(OnlineSettingsName, LoginNamesAreMadeShowable) {
    // Bytes that are not valid UTF-8 and control characters are dropped, spaces at the ends are
    // trimmed, and if nothing is left the fallback name is used. One literal is split in pieces
    // because b and c are hex digits and would otherwise be read as part of the escape before
    // them.
    const struct {
        std::string login;
        std::string name;
    } cases[] = {
        {"alice", "alice"},
        {"", net::kFallbackName},
        {"\x01\x02\x7F", net::kFallbackName},
        {"  bob  ", "bob"},
        {"a\xFF"
         "b\xC0\xAF"
         "c",
         "abc"},
        {"たなかたろうさんのなまえ", "たなかたろうさん"},  // 12 characters of 3 bytes; 8 fit
        {std::string(30, 'x'), std::string(24, 'x')},
    };
    // The result is cut to 24 bytes on a whole character, as PlayerName::from does.
    for (const auto& c : cases) EXPECT_EQ(net::sanitisedName(c.login).view(), c.name) << c.login;
}

}  // namespace
