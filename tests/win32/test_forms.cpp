/*
 * Supplies forms built on the trainer window's own units, with handlers that write what they see
 * into one shared recorder. A test asks for a form, has the runtime load it, and then reads the
 * recorder; the handlers also take their results from there. Asking for a form also makes it the
 * one the handlers look up windows in.
 */
#include "tests/win32/test_forms.h"

#include <array>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/trainer_window.h"
#include "platform/runtime.h"

namespace testforms {

namespace {

using platform::Binding;
using platform::Event;
using platform::EventArgs;
using platform::EventResult;

HWND Handle(const platform::Form& form, platform::UnitId unit) {
  return reinterpret_cast<HWND>(platform::UnitHandle(form, unit));
}

// Handlers are given only the event's arguments, so they find their form here. It is null until a
// form has been requested, and the last one requested wins.
const platform::Form* loading = nullptr;

EventResult OnCreated(const EventArgs&) {
  Recorder& r = recorder();
  ++r.created;
  const auto& form = *loading;
  r.createdSawUnits = true;
  for (platform::UnitId u = 0; u < static_cast<platform::UnitId>(form.units.size()); ++u) {
    // One missing window turns this false for good, whatever the later units give.
    r.createdSawUnits = r.createdSawUnits && IsWindow(Handle(form, u));
  }
  // A label counts as visible only when its parent is; ask for its own style bit instead.
  r.createdSawLabelsShown =
      (GetWindowLongW(Handle(form, app::KeyList), GWL_STYLE) & WS_VISIBLE) &&
      (GetWindowLongW(Handle(form, app::CreditLine), GWL_STYLE) & WS_VISIBLE) &&
      (GetWindowLongW(Handle(form, app::Note), GWL_STYLE) & WS_VISIBLE);
  r.createdSawWindowHidden = !IsWindowVisible(Handle(form, app::TrainerWindow));
  // Comes last, since the checks above need the windows still alive.
  if (r.closeOnCreated) DestroyWindow(Handle(form, app::TrainerWindow));
  return std::nullopt;
}

EventResult OnFeedback(const EventArgs& a) {
  // Two values are added per message, so two messages leave four entries in order.
  recorder().feedback.push_back(a.value[0]);
  recorder().feedback.push_back(a.value[1]);
  return recorder().feedbackResult;
}

EventResult OnVoidFeedback(const EventArgs&) {
  ++recorder().voidFeedback;
  return std::nullopt;
}

EventResult OnDoubleClick(const EventArgs& a) {
  recorder().doubleClick.insert(recorder().doubleClick.end(), {a.value[0], a.value[1], a.value[2]});
  return recorder().doubleClickResult;
}

EventResult OnCloseQuery(const EventArgs&) {
  ++recorder().closeQueries;
  return std::nullopt;
}

EventResult OnTick(const EventArgs&) {
  // Equality, not at least, so a fourth tick posts no second close. Posting lets this handler
  // return before the close is handled.
  if (++recorder().periodic == 3)
    PostMessageW(Handle(*loading, app::TrainerWindow), WM_CLOSE, 0, 0);
  return std::nullopt;
}

constexpr std::array kBindings{
    Binding{app::TrainerWindow, Event::Created, &OnCreated},
    Binding{app::TrainerWindow, Event::CloseQuery, &OnCloseQuery},
    Binding{app::KeyList, Event::Feedback, &OnFeedback},
    Binding{app::CreditLine, Event::Feedback, &OnVoidFeedback},
    Binding{app::KeyList, Event::DoubleClick, &OnDoubleClick},
    Binding{app::QuiltboxTimer, Event::Periodic, &OnTick},
};

// Works on a copy, so the short period never reaches the real window's units.
std::array<platform::UnitDef, 6> TickingUnits() {
  std::array<platform::UnitDef, 6> units{};
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = app::trainerWindow.units[i];
  units[app::QuiltboxTimer].timerPeriodMs = 10;
  return units;
}

}  // namespace

Recorder& recorder() {
  static Recorder r;
  return r;
}

// Assigning a fresh value also puts the chosen handler results back to their defaults.
void ResetRecorder() { recorder() = Recorder{}; }

const platform::Form& RecordingForm() {
  static const platform::Form form{app::trainerWindow.units, kBindings, app::trainerWindow.gradient,
                                   app::trainerWindow.window};
  loading = &form;
  return form;
}

const platform::Form& TickingForm() {
  static const auto units = TickingUnits();
  static const platform::Form form{units, kBindings, app::trainerWindow.gradient,
                                   app::trainerWindow.window};
  // Outside the static's initialiser, so it happens on every call and not just the first.
  loading = &form;
  return form;
}

}  // namespace testforms
