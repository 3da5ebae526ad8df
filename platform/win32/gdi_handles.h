#pragma once
// Owners for the GDI and USER handles the runtime makes, so no path leaks one.

// Part of win32.h, which sets up <windows.h> for the backend before it includes this.
#include <windows.h>

namespace platform::win32 {

// How long an owner lives. Scope: it releases what it holds when it goes. Process: it lives in
// the runtime's state, as long as the process, which ends without static destructors (the
// process entry is the program's own); the runtime releases it when the window goes, and the
// system takes back whatever is left when the process ends.
enum class Lifetime { Scope, Process };

template <typename Handle, BOOL(WINAPI* Release)(Handle), Lifetime kLifetime = Lifetime::Scope>
class Owned {
 public:
  constexpr Owned() = default;
  explicit Owned(Handle h) : handle_(h) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  ~Owned() requires(kLifetime == Lifetime::Scope) { reset(); }
  ~Owned() = default;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  constexpr void reset() {
    if (handle_) Release(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
};

inline BOOL WINAPI DeleteFont(HFONT f) { return DeleteObject(f); }
using OwnedFont = Owned<HFONT, DeleteFont>;
using OwnedIcon = Owned<HICON, DestroyIcon>;
using OwnedMenu = Owned<HMENU, DestroyMenu>;
using ProcessFont = Owned<HFONT, DeleteFont, Lifetime::Process>;
using ProcessIcon = Owned<HICON, DestroyIcon, Lifetime::Process>;

// BeginPaint/EndPaint as a scope.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { EndPaint(hwnd_, &ps_); }
  HDC dc() const { return dc_; }
  const RECT& dirty() const { return ps_.rcPaint; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC for a scope and puts the old one back.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  ~SelectScope() {
    if (old_) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace platform::win32
