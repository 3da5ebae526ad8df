#pragma once
// A list of at most N items, kept in place: the trainer allocates nothing.

#include <array>
#include <cstddef>
#include <span>

namespace trainer {

template <typename T, std::size_t N>
struct FixedList {
  std::array<T, N> items{};
  std::size_t count = 0;

  std::span<const T> View() const { return {items.data(), count}; }
  // False when the list is full.
  constexpr bool Add(const T& item) {
    if (count == items.size()) return false;
    items[count++] = item;
    return true;
  }
};

}  // namespace trainer
