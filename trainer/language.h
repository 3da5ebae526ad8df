#pragma once

#include <cstdint>

namespace trainer {

// The language of the window's texts and of the caption's notes.
enum class Language : std::uint8_t { Chinese, English };

}  // namespace trainer
