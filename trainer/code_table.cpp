/*
 * Defines two mutable globals, both zero before any constructor runs.
 */
#include "trainer/code_table.h"

namespace trainer {

constinit std::array<std::int32_t, kSlotCount> hotkeyIds{};
constinit std::int32_t visibilityState = 0;

}  // namespace trainer
