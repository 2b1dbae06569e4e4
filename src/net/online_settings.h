// The player's settings for online play, kept in a file of their own: the port a hosted game
// listens on and the name shown to the opponent. A missing or damaged file gives the defaults
// field by field, and the file is only ever written when the player changes a setting.
#pragma once

#include <cstdint>
#include <string_view>

#include "net/protocol.h"

namespace net {

inline constexpr char kOnlineSettingsPath[] = "SaveData/NetData.dat";
inline constexpr std::uint16_t kDefaultPort = 7360;
// The name of a player whose login name leaves nothing to show.
inline constexpr char kFallbackName[] = "Player";

struct OnlineSettings {
    std::uint16_t port = kDefaultPort;
    PlayerName name = PlayerName::from(kFallbackName);
    friend bool operator==(const OnlineSettings&, const OnlineSettings&) = default;
};

// `text` with every byte that is not part of a printable UTF-8 character left out, cut to the
// name's length on a character boundary; the fallback name when nothing is left.
PlayerName sanitisedName(std::string_view text);
// The defaults: the default port and the user's login name, sanitised.
OnlineSettings defaultOnlineSettings();
OnlineSettings loadOnlineSettings();
// False when the file could not be written (the old one is then untouched).
bool saveOnlineSettings(const OnlineSettings& settings);

}  // namespace net
