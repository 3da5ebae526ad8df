/*
 * Builds two forms from the trainer's units and one shared table of handlers, which write what
 * they see into a single global Recorder. The forms differ only in the first repeat timer's
 * period: 0 in one, 10 ms in the other. Fetching a form also notes it in `loading`, through which
 * the handlers find their windows, so a form has to be fetched before its events are raised. Tests
 * read the Recorder afterwards and reset it before the next window.
 */
#include "tests/support/recording_form.h"

#include <array>

#include "app/trainer_window.h"
#include "platform/backend.h"

namespace testforms {

namespace {

using platform::Event;
using platform::EventArgs;
using platform::EventBinding;
using platform::EventResult;
using platform::UnitKind;

constexpr std::int32_t kWatchdogMs = 20000;

// The form last fetched, null until then; Handle dereferences it without a test.
const platform::Form* loading = nullptr;

platform::NativeHandle Handle(platform::UnitId unit) {
  return platform::UnitHandle(*loading, unit);
}

EventResult OnCreated(const EventArgs&) {
  Recorder& r = recorder();
  ++r.created;
  // Each flag starts true and is combined with every unit it concerns, so a single unit that fails
  // turns it false for good. If the event never comes, they stay false as the Recorder set them.
  r.createdSawUnits = r.createdSawLabelsShown = r.createdSawTimersHidden = true;
  for (platform::UnitId u = 0; u < static_cast<platform::UnitId>(loading->units.size()); ++u) {
    const platform::NativeHandle window = Handle(u);
    r.createdSawUnits = r.createdSawUnits && backend::Exists(window);
    const UnitKind kind = loading->units[u].kind;
    if (kind == UnitKind::Label) {
      r.createdSawLabelsShown = r.createdSawLabelsShown && backend::ShownByItself(window);
    } else if (kind == UnitKind::Timer) {
      r.createdSawTimersHidden = r.createdSawTimersHidden && !backend::ShownByItself(window);
    }
  }
  r.createdSawWindowHidden = !backend::ShownByItself(Handle(app::TrainerWindow));
  // Runs last because it may destroy the window, and the flags above are read from live windows.
  if (r.onCreated) r.onCreated();
  return std::nullopt;
}

// Pairs are kept flat: events (1, 2) and (3, 4) leave 1, 2, 3, 4. The result is read after the
// callback, which may therefore still change it.
EventResult OnFeedback(const EventArgs& a) {
  recorder().feedback.insert(recorder().feedback.end(), {a.value[0], a.value[1]});
  if (recorder().onFeedback) recorder().onFeedback();
  return recorder().feedbackResult;
}

// Counted apart from `feedback`, so an event that reaches the wrong label can be told.
EventResult OnCreditLineFeedback(const EventArgs&) {
  ++recorder().creditLineFeedback;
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
  // Equality asks for the destruction once; a tick after the third would only raise the count,
  // which a test expecting 3 then notices.
  if (++recorder().periodic == 3) DestroyWindowFromHandler();
  return std::nullopt;
}

EventResult OnWatchdog(const EventArgs&) {
  recorder().watchdogFired = true;
  DestroyWindowFromHandler();
  return std::nullopt;
}

// Both forms use this table. In the recording form OnTick is bound too, but stays quiet until a
// test gives its timer a period.
constexpr std::array kBindings{
    EventBinding{app::TrainerWindow, Event::Created, &OnCreated},
    EventBinding{app::TrainerWindow, Event::CloseQuery, &OnCloseQuery},
    EventBinding{app::KeyList, Event::Feedback, &OnFeedback},
    EventBinding{app::CreditLine, Event::Feedback, &OnCreditLineFeedback},
    EventBinding{app::KeyList, Event::DoubleClick, &OnDoubleClick},
    EventBinding{app::FirstRepeatTimer, Event::Periodic, &OnTick},
    EventBinding{app::SecondRepeatTimer, Event::Periodic, &OnWatchdog},
};

// Works on a copy, so the trainer's own form keeps its periods. The size 6 is repeated in the
// arrays below and has to follow the trainer's units.
std::array<platform::UnitDef, 6> Units(std::int32_t tickMs) {
  std::array<platform::UnitDef, 6> units{};
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = app::trainerWindow.units[i];
  units[app::FirstRepeatTimer].timerPeriodMs = tickMs;
  units[app::SecondRepeatTimer].timerPeriodMs = kWatchdogMs;
  return units;
}

// At namespace scope: built before any test runs, not while one is under way.
const std::array<platform::UnitDef, 6> kRecordingUnits = Units(0);
const std::array<platform::UnitDef, 6> kTickingUnits = Units(10);
// Objects in one file are built from the top down, so the unit arrays must stand above the forms
// made from them.
const platform::Form kRecordingForm{kRecordingUnits, kBindings, app::trainerWindow.gradient,
                                    app::trainerWindow.window};
const platform::Form kTickingForm{kTickingUnits, kBindings, app::trainerWindow.gradient,
                                  app::trainerWindow.window};
Recorder theRecorder;

}  // namespace

Recorder& recorder() { return theRecorder; }

// Clears the callbacks and the handlers' results too, so a test sets those after the reset.
void ResetRecorder() { theRecorder = Recorder{}; }

// Call it before loading, as the created event is raised while the window loads and already uses
// `loading`.
const platform::Form& RecordingForm() {
  loading = &kRecordingForm;
  return kRecordingForm;
}

const platform::Form& TickingForm() {
  loading = &kTickingForm;
  return kTickingForm;
}

// Once the window is gone its handle is 0, and a second call does nothing.
void DestroyWindowFromHandler() {
  if (const auto window = Handle(app::TrainerWindow)) backend::Destroy(window);
}

}  // namespace testforms
