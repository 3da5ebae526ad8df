#include "platform/pointer.h"
#include "platform/x11/x11.h"

namespace platform {

NativeHandle WindowUnderCursor() {
  Display* display = x11::CurrentDisplay();
  if (!display) return 0;
  // Down from the root through the mapped child that holds the pointer at each level: the last
  // one is the innermost window there (a window manager's frame is only a step on the way).
  Window window = DefaultRootWindow(display);
  for (int depth = 0; depth < 64; ++depth) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return 0;
    if (child == None) break;
    window = child;
  }
  return static_cast<NativeHandle>(window);  // the root itself over the bare desktop
}

}  // namespace platform
