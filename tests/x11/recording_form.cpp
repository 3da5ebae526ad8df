/*
 * Builds variants of the trainer window whose handlers write what they observe into one shared
 * recorder. RecordingForm and TickingForm each return such a form and point the shared `loading`
 * at it. Handlers and DestroyWindowFromHandler find native windows through that pointer, so one of
 * the two must be called first.
 */
#include "tests/x11/recording_form.h"

#include <X11/Xlib.h>

#include <array>

#include "app/trainer_window.h"
#include "platform/runtime.h"
#include "platform/x11/x11.h"

namespace testforms {

namespace {

using platform::Binding;
using platform::Event;
using platform::EventArgs;
using platform::EventResult;

constexpr std::int32_t kWatchdogMs = 20000;

const platform::Form* loading = nullptr;

// Returns -1 when the unit has no window or the query fails. X map states start at 0 (IsUnmapped),
// so a result >= 0 means the window exists.
int MapState(platform::UnitId unit) {
  XWindowAttributes a;
  const auto window = static_cast<Window>(platform::UnitHandle(*loading, unit));
  if (!window || !XGetWindowAttributes(platform::x11::CurrentDisplay(), window, &a)) return -1;
  return a.map_state;
}

EventResult OnCreated(const EventArgs&) {
  Recorder& r = recorder();
  ++r.created;
  r.createdSawUnits = true;
  for (platform::UnitId u = 0; u < static_cast<platform::UnitId>(loading->units.size()); ++u) {
    r.createdSawUnits = r.createdSawUnits && MapState(u) >= 0;
  }
  // A mapped child of an unmapped window is "unviewable": mapped, but not on the screen yet.
  r.createdSawLabelsMapped = MapState(app::KeyList) == IsUnviewable &&
                             MapState(app::CreditLine) == IsUnviewable &&
                             MapState(app::Note) == IsUnviewable;
  // A missing timer window gives -1, not IsUnmapped, so this also fails if one was never created.
  r.createdSawTimersUnmapped =
      MapState(app::QuiltboxTimer) == IsUnmapped && MapState(app::MarbleGateTimer) == IsUnmapped;
  r.createdSawWindowUnmapped = MapState(app::TrainerWindow) == IsUnmapped;
  // Runs last, so the hook can read the finished observations.
  if (r.onCreated) r.onCreated();
  return std::nullopt;
}

EventResult OnFeedback(const EventArgs& a) {
  // Values are stored flat, two per event: after three events the vector holds six entries.
  recorder().feedback.insert(recorder().feedback.end(), {a.value[0], a.value[1]});
  if (recorder().onFeedback) recorder().onFeedback();
  return std::nullopt;
}

EventResult OnDoubleClick(const EventArgs& a) {
  recorder().doubleClick.insert(recorder().doubleClick.end(), {a.value[0], a.value[1], a.value[2]});
  return std::nullopt;
}

EventResult OnCloseQuery(const EventArgs&) {
  ++recorder().closeQueries;
  return std::nullopt;
}

EventResult OnTick(const EventArgs&) {
  // Testing for exactly 3 means a later tick, the fourth say, does not request destruction again.
  if (++recorder().periodic == 3) DestroyWindowFromHandler();
  return std::nullopt;
}

// Ends a run still open after 20000 ms; the flag tells that ending from a normal one.
EventResult OnWatchdog(const EventArgs&) {
  recorder().watchdogFired = true;
  DestroyWindowFromHandler();
  return std::nullopt;
}

constexpr std::array kBindings{
    Binding{app::TrainerWindow, Event::Created, &OnCreated},
    Binding{app::TrainerWindow, Event::CloseQuery, &OnCloseQuery},
    Binding{app::KeyList, Event::Feedback, &OnFeedback},
    Binding{app::KeyList, Event::DoubleClick, &OnDoubleClick},
    Binding{app::QuiltboxTimer, Event::Periodic, &OnTick},
    Binding{app::MarbleGateTimer, Event::Periodic, &OnWatchdog},
};

std::array<platform::UnitDef, 6> Units(std::int32_t tickMs) {
  std::array<platform::UnitDef, 6> units{};
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = app::trainerWindow.units[i];
  units[app::QuiltboxTimer].timerPeriodMs = tickMs;
  units[app::MarbleGateTimer].timerPeriodMs = kWatchdogMs;
  return units;
}

}  // namespace

Recorder& recorder() {
  static Recorder r;
  return r;
}

// Assigns in place, so references to the recorder stay valid. Hooks are reset too, so install them
// afterwards.
void ResetRecorder() { recorder() = Recorder{}; }

const platform::Form& RecordingForm() {
  static const auto units = Units(0);
  static const platform::Form form{units, kBindings, app::trainerWindow.gradient,
                                   app::trainerWindow.window};
  // Runs on every call, unlike the static initialisers, so switching back to this form redirects
  // the handlers.
  loading = &form;
  return form;
}

const platform::Form& TickingForm() {
  static const auto units = Units(10);
  static const platform::Form form{units, kBindings, app::trainerWindow.gradient,
                                   app::trainerWindow.window};
  loading = &form;
  return form;
}

// Does nothing if the window has no handle, but `loading` must already be set.
void DestroyWindowFromHandler() {
  if (const auto window = platform::UnitHandle(*loading, app::TrainerWindow)) {
    XDestroyWindow(platform::x11::CurrentDisplay(), static_cast<Window>(window));
  }
}

}  // namespace testforms
