/*
 * Turns the login name or a two-line text file into the port and name used for online play, and
 * writes them back in the same form. Loading starts from complete defaults and replaces each field
 * only when its own line passes the checks, so a bad port does not cost a good name. The line
 * order, port then name, is shared by loading and saving and must change in both.
 */
#include "net/online_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/kit.h"

namespace net {

namespace {

// The file is two short lines; anything longer was not written by the game.
constexpr std::size_t kFileLimit = 128;

// The length of the UTF-8 sequence a byte starts (1 for a byte that starts none).
std::size_t sequenceLength(unsigned char lead) {
    // Judges by the lead byte alone: 0xE2 gives 3, a stray 0x80 gives 1. Whether the sequence is
    // valid is left to the caller.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

std::string_view loginName() {
    static std::array<char, 256> name{};
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 1024> buffer{};
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        entry.pw_name) {
        // pw_name points into the local buffer, so it is copied to static storage that outlives
        // the return. A cut at 255 bytes may split a character, whose remains sanitisedName drops.
        std::snprintf(name.data(), name.size(), "%s", entry.pw_name);
        return name.data();
    }
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable)) return value;
    return {};
}

// The next line of `text` from `at` (without its end of line), moving `at` past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return {};
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // This may land one past the end of the text; the check at the top then yields an empty line.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

PlayerName sanitisedName(std::string_view text) {
    std::array<char, kMaxNameBytes> kept{};
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])),
                                            text.size() - i);
        const std::string_view character = text.substr(i, length);
        const bool whole = validUtf8Text(character);
        // After a bad sequence only one byte is skipped, so a valid character right behind a
        // broken lead byte is still kept.
        i += whole ? length : 1;
        if (!whole) continue;
        if (size + length > kMaxNameBytes) break;
        for (char c : character) kept[size++] = c;
    }
    // Trimming follows the cut, so a space left last by the cut goes too.
    std::string_view name(kept.data(), size);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return PlayerName::from(name.empty() ? std::string_view(kFallbackName) : name);
}

OnlineSettings defaultOnlineSettings() {
    OnlineSettings s;
    s.name = sanitisedName(loginName());
    return s;
}

OnlineSettings loadOnlineSettings() {
    OnlineSettings s = defaultOnlineSettings();
    std::vector<unsigned char> bytes;
    // The extra byte lets an overlong file be told from one of exactly kFileLimit bytes.
    if (!kit::readFile(kOnlineSettingsPath, bytes, kFileLimit + 1) || bytes.size() > kFileLimit) return s;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t at = 0;
    const std::string_view portLine = nextLine(text, at);
    unsigned port = 0;
    const auto [end, fault] = std::from_chars(portLine.data(), portLine.data() + portLine.size(), port);
    // The whole line must be digits: "7360x" stops early and keeps the default port.
    if (fault == std::errc() && end == portLine.data() + portLine.size() && port >= 1 && port <= 65535)
        s.port = std::uint16_t(port);
    const std::string_view name = nextLine(text, at);
    if (!name.empty() && name.size() <= kMaxNameBytes && validUtf8Text(name)) s.name = PlayerName::from(name);
    return s;
}

bool saveOnlineSettings(const OnlineSettings& settings) {
    std::array<char, kFileLimit> text{};
    const int n = std::snprintf(text.data(), text.size(), "%u\n%.*s\n", unsigned(settings.port),
                                int(settings.name.size), settings.name.bytes.data());
    return n > 0 && kit::writeFileAtomic(kOnlineSettingsPath, text.data(), std::size_t(n));
}

}  // namespace net
