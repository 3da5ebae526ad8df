#include "trainer/type_code.h"

#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace trainer {

void TypeCode(std::string_view code) {
  // The window under the cursor is looked up but not aimed at: the keys go to the focus.
  (void)platform::WindowUnderCursor();
  const std::size_t length = code.size();
  for (std::size_t i = 0; i < length; ++i) {
    platform::PressKey(code.substr(i, 1));
  }
}

}  // namespace trainer
