#pragma once
// A window described as data: its units, their places and settings, and the events bound to
// the program's handlers. The runtime builds the native window from this and nothing else.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/geometry.h"

namespace platform {

using UnitId = int;  // index into Form::units; unit 0 is the window itself

enum class UnitKind : std::uint8_t { Window, Label, Timer };

enum class Event : std::uint8_t {
  Created,      // window: once, built but not yet shown
  CloseQuery,   // window: a result of 0 keeps it open
  Feedback,     // label: a hotkey press (identifier, 0), from the hotkey service
  DoubleClick,  // label: x, y, modifier state; a result of 0 keeps the click from dispatch
  Periodic,     // timer
  IconCommand,  // window: the notification icon's click or menu entry (an IconCommand)
};

struct EventArgs {
  std::int32_t value[3] = {0, 0, 0};
};

// A handler "gives no result" by returning nullopt.
using EventResult = std::optional<std::int32_t>;
using EventHandler = EventResult (*)(const EventArgs&);

// Modifier keys as bits, alike wherever they are told: a hotkey's modifiers, the keys held
// down, the state an event reports. Either key of a pair (left or right Ctrl) carries the bit.
inline constexpr std::uint8_t kModifierCtrl = 1;
inline constexpr std::uint8_t kModifierShift = 2;
inline constexpr std::uint8_t kModifierAlt = 4;
inline constexpr std::uint8_t kModifierWin = 8;

struct Rgb {
  std::uint8_t r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// An empty face means the system's stock GUI font.
struct FontSpec {
  std::string_view face;  // code page 936 bytes
  int height = 0;         // negative: character height in pixels
  int weight = 400;
};

enum class TextLayout : std::uint8_t {
  WrappedFromTop,     // several lines, word wrap, left-aligned, from the top
  SingleLineCentred,  // one line, left-aligned, centred vertically
};

struct UnitDef {
  std::string_view name;  // the form's own name for the unit
  UnitKind kind;
  int left, top, width, height;  // window: outer size; others: relative to the client area
  bool visible;
  std::string_view text;  // caption or label text, code page 936 bytes
  FontSpec font{};
  TextLayout layout = TextLayout::WrappedFromTop;
  std::int32_t timerPeriodMs = 0;  // timers run only while this is above 0
};

struct WindowSettings {
  bool escCloses = true;
  const char* iconResource = nullptr;  // the executable's icon group holding the window's icon
};

// An event of a unit and the program's handler for it.
struct EventBinding {
  UnitId unit;
  Event event;
  EventHandler handler;
};

struct Form {
  std::span<const UnitDef> units;  // form order: it is also the stacking order, first on top
  std::span<const EventBinding> bindings;
  std::span<const Rgb> gradient;  // label background colour stops, top to bottom
  WindowSettings window;
};

// A label or timer as it is laid out at `dpi`: its box scaled by its edges, and a font of the
// form's own at the scaled height. The stock font (height 0) stays as it is: each backend knows
// its size at 96 DPI.
constexpr UnitDef ScaledUnit(const UnitDef& def, int dpi) {
  UnitDef scaled = def;
  const UnitBox box = ScaleBoxForDpi({def.left, def.top, def.width, def.height}, dpi);
  scaled.left = box.left;
  scaled.top = box.top;
  scaled.width = box.width;
  scaled.height = box.height;
  scaled.font.height = ScaleForDpi(def.font.height, dpi);
  return scaled;
}

// Runs the handler the form binds to `event` of `unit`; an unbound event gives no result.
inline EventResult CallBound(const Form& form, UnitId unit, Event event, const EventArgs& args) {
  for (const EventBinding& b : form.bindings) {
    if (b.unit == unit && b.event == event) return b.handler(args);
  }
  return std::nullopt;
}

// What every backend's runtime does with an event of its window: the handler bound to it runs
// while the runtime lets events through (not while it builds the window, nor after its end);
// otherwise, or with no form loaded, the event gives no result.
inline EventResult RaiseEvent(const Form* loaded, bool eventsEnabled, UnitId unit, Event event,
                              const EventArgs& args) {
  if (!eventsEnabled || !loaded) return std::nullopt;
  return CallBound(*loaded, unit, event, args);
}

// A result of 0 is how a handler says no: keep the window open, keep the click from dispatch.
constexpr bool Refused(EventResult r) { return r && *r == 0; }

// Adapts a plain handler taking zero to three int32 arguments, returning nothing or an int32,
// to the runtime's uniform handler type: Bind<&DispatchHotkey>.
template <auto Handler>
EventResult Bind(const EventArgs& a) {
  using F = decltype(Handler);
  auto call = [&] {
    if constexpr (std::is_invocable_v<F>) {
      return Handler();
    } else if constexpr (std::is_invocable_v<F, std::int32_t>) {
      return Handler(a.value[0]);
    } else if constexpr (std::is_invocable_v<F, std::int32_t, std::int32_t>) {
      return Handler(a.value[0], a.value[1]);
    } else {
      return Handler(a.value[0], a.value[1], a.value[2]);
    }
  };
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return std::nullopt;
  } else {
    return static_cast<std::int32_t>(call());
  }
}

}  // namespace platform
