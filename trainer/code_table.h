#pragma once
// The cheat codes, and the top-row digit keys that type them when the player binds none.

#include <array>
#include <string_view>

#include "platform/backend.h"

namespace trainer {

// Every code the trainer knows, in the key list's order; capital letters A-Z only.
inline constexpr std::array<std::string_view, 9> kCodes{
    "FLAMINGOJAR",
    "MARBLEGATEWHISTLES",
    "QUILTBOX",
    "CRISPWAFFLES",
    "GOBLET",
    "TORNADO",
    "HUMMINGBIRDSWEEPCLOUD",
    "PUMPKINLANTERNSGLOWDIM",
    "SILVERCOMPASSPOINTSOUT",
};

// A top-row digit key and the code it types by default.
struct DigitCode {
  platform::HotkeyKey key;
  std::string_view code;
};

// Keys 1-6, then 8 and 9: key 7 has no code, and the last code has no key.
inline constexpr std::array<DigitCode, 8> kDigitCodes{{
    {'1', kCodes[0]},
    {'2', kCodes[1]},
    {'3', kCodes[2]},
    {'4', kCodes[3]},
    {'5', kCodes[4]},
    {'6', kCodes[5]},
    {'8', kCodes[6]},
    {'9', kCodes[7]},
}};

}  // namespace trainer
