#pragma once

#include <string_view>

namespace trainer {

// Types `code` as one key press and release per character into whichever window has the
// keyboard focus, in one burst.
void TypeCode(std::string_view code);

}  // namespace trainer
