#pragma once
// The cheat codes and the digit key that types each.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace trainer {

struct CodeRow {
  int slot;
  char key;  // the top-row digit key
  platform::HotkeyKey hotkeyKey;
  std::string_view code;  // capital letters A-Z only
};

// Keys 1-6, then 8 and 9: key 7 has no code.
inline constexpr std::array<CodeRow, 8> kCodeTable{{
    {1, '1', 0x31, "FLAMINGOJAR"},
    {2, '2', 0x32, "MARBLEGATEWHISTLES"},
    {3, '3', 0x33, "QUILTBOX"},
    {4, '4', 0x34, "CRISPWAFFLES"},
    {5, '5', 0x35, "GOBLET"},
    {6, '6', 0x36, "TORNADO"},
    {7, '8', 0x38, "HUMMINGBIRDSWEEPCLOUD"},
    {8, '9', 0x39, "PUMPKINLANTERNSGLOWDIM"},
}};

inline constexpr std::string_view kNinthCode = "SILVERCOMPASSPOINTSOUT";

// Slots 1-8 are the table's rows; slot 9 types the ninth code and slot 10 shows or hides the
// window. No registration fills slots 9 and 10, so no key reaches them.
inline constexpr int kNinthCodeSlot = 9;
inline constexpr int kToggleSlot = 10;
inline constexpr int kSlotCount = 10;

}  // namespace trainer
