#pragma once
// The cheat codes, the digit key that types each, and the identifiers their hotkeys received.

#include <array>
#include <cstdint>
#include <string_view>

namespace trainer {

struct CodeRow {
  int slot;
  char key;  // the top-row digit key
  std::uint32_t virtualKey;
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

// Slot k lives at index k - 1; 0 means "no hotkey".
extern std::array<std::int32_t, kSlotCount> hotkeyIds;

// 0 before the first toggle, then 1 after hiding and 2 after showing.
extern std::int32_t visibilityState;

}  // namespace trainer
