/*
 * Each owner frees its resource in its destructor, through unique_ptr where the handle alone is
 * enough and through Owned where the release call also needs the Display. Owned only borrows that
 * Display, so it must be emptied or destroyed before the OwnedDisplay closes the connection.
 */
#pragma once
// Owners for the X, Xft and fontconfig resources the backend makes, so no path leaks one.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <memory>

namespace platform::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using OwnedDisplay = std::unique_ptr<Display, DisplayCloser>;

// A server-side resource that needs its display to be released.
template <typename Handle, void (*Release)(Display*, Handle)>
class Owned {
 public:
  constexpr Owned() = default;
  Owned(Display* display, Handle handle) : display_(display), handle_(handle) {}
  // Deleting the copies also rules out moves, so a handle leaves only through release().
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  // The caller must free the returned handle; the destructor then finds zero and does nothing.
  Handle release() {
    const Handle handle = handle_;
    handle_ = Handle{};
    return handle;
  }
  // Zeroing the handle makes a second reset, or the destructor after it, harmless.
  void reset() {
    if (handle_ != Handle{}) Release(display_, handle_);
    handle_ = Handle{};
  }

 private:
  Display* display_ = nullptr;
  Handle handle_{};
};

// XFreePixmap and XFreeGC return int, so these wrappers give Owned the void function its template
// parameter requires.
inline void FreePixmap(Display* d, Pixmap p) { XFreePixmap(d, p); }
inline void FreeGc(Display* d, GC gc) { XFreeGC(d, gc); }
inline void CloseFont(Display* d, XftFont* f) { XftFontClose(d, f); }

using OwnedPixmap = Owned<Pixmap, FreePixmap>;
using OwnedGc = Owned<GC, FreeGc>;
using OwnedFont = Owned<XftFont*, CloseFont>;

struct XftDrawDestroyer {
  void operator()(XftDraw* draw) const { XftDrawDestroy(draw); }
};
using OwnedDraw = std::unique_ptr<XftDraw, XftDrawDestroyer>;

struct ModifierMapFree {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};
using OwnedModifierMap = std::unique_ptr<XModifierKeymap, ModifierMapFree>;

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
template <typename T>
using XMemory = std::unique_ptr<T, XFreeDeleter>;

}  // namespace platform::x11
