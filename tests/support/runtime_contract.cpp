// The runtime against the real window system, in words every backend shares: the window it builds
// from the trainer's form, when it raises events, what its loop does with input, and how the loop
// ends. Each backend's runtime test program runs these; testforms::backend does the rest.

#include "tests/support/runtime_contract.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "tests/support/recording_form.h"

namespace testforms {

void RuntimeTest::SetUp() {
  if (!backend::Available()) GTEST_SKIP() << "no window system to test against";
  ResetRecorder();
  platform::InitRuntime();
  started_ = true;
}

void RuntimeTest::TearDown() {
  if (!started_) return;
  backend::EndTest(window_);
  platform::FinishRuntime();
}

const platform::Form& RuntimeTest::Load(const platform::Form& form) {
  form_ = &form;
  platform::LoadStartupWindow(form);
  window_ = Unit(app::TrainerWindow);
  return form;
}

namespace {

using platform::NativeHandle;
using platform::ScreenPoint;
using platform::UnitId;

const platform::UnitDef& kKeyList = app::trainerWindow.units[app::KeyList];
const platform::UnitDef& kCreditLine = app::trainerWindow.units[app::CreditLine];
const platform::UnitDef& kNote = app::trainerWindow.units[app::Note];

class RuntimeContract : public RuntimeTest {};

TEST_F(RuntimeContract, EveryUnitSitsAtItsPlaceStackedInFormOrderAndEachPointShowsTheTopmost) {
  const platform::Form& form = Load();
  EXPECT_TRUE(backend::OnScreen(window_));
  // Form order is stacking order: the units after the window, from the top down.
  std::vector<NativeHandle> units;
  for (UnitId unit = 1; unit < static_cast<UnitId>(form.units.size()); ++unit) {
    units.push_back(Unit(unit));
  }
  EXPECT_EQ(backend::UnitsTopDown(window_), units);
  for (UnitId unit = 1; unit < static_cast<UnitId>(form.units.size()); ++unit) {
    const platform::UnitDef& def = form.units[unit];
    SCOPED_TRACE(std::string(def.name));
    const platform::UnitBox place = backend::PlaceOf(Unit(unit));
    EXPECT_EQ(place, (platform::UnitBox{def.left, def.top, def.width, def.height}))
        << place.left << "," << place.top << " " << place.width << " x " << place.height;
    // Labels show; timers are only names for their events.
    const bool label = def.kind == platform::UnitKind::Label;
    EXPECT_EQ(backend::ShownByItself(Unit(unit)), label);
    EXPECT_EQ(backend::OnScreen(Unit(unit)), label);
  }

  struct PointCase {
    ScreenPoint client;
    UnitId owner;  // 0: the window itself
  };
  // Each label's uncovered strip, corner to corner, and the window's own strips around them.
  const int keyListBottom = kKeyList.top + kKeyList.height - 1;
  const int labelsBottom = kNote.top + kNote.height - 1;
  const int clientWidth = backend::ClientSize(window_).x;
  const PointCase points[] = {
      {{kKeyList.left, kKeyList.top}, app::KeyList},
      {{kCreditLine.left - 1, keyListBottom}, app::KeyList},
      {{kCreditLine.left, kCreditLine.top}, app::CreditLine},
      {{kNote.left - 1, labelsBottom}, app::CreditLine},
      {{kNote.left, kNote.top}, app::Note},
      {{clientWidth - 1, labelsBottom}, app::Note},
      {{0, kKeyList.top - 1}, 0},
      {{kCreditLine.left - 1, kKeyList.top - 1}, 0},
      {{(kCreditLine.left + kNote.left) / 2, labelsBottom + 1}, 0},
  };
  for (const PointCase& p : points) {
    EXPECT_EQ(backend::UnitAt(window_, p.client), p.owner ? Unit(p.owner) : 0)
        << p.client.x << "," << p.client.y;
  }
}

TEST_F(RuntimeContract, CreatedRunsOnceWithEveryUnitBuiltAndTheLabelsShownWhileTheWindowIsNot) {
  Load();
  EXPECT_EQ(recorder().created, 1);
  EXPECT_TRUE(recorder().createdSawUnits);
  EXPECT_TRUE(recorder().createdSawLabelsShown);
  EXPECT_TRUE(recorder().createdSawTimersHidden);
  EXPECT_TRUE(recorder().createdSawWindowHidden);
  EXPECT_TRUE(backend::OnScreen(window_));
}

TEST_F(RuntimeContract, AWindowDestroyedByItsCreatedEventIsNeverShownAndLeavesTheLoopNothingToDo) {
  NativeHandle seen = 0;
  recorder().onCreated = [&] {
    seen = Unit(app::TrainerWindow);
    DestroyWindowFromHandler();
  };
  Load();
  ASSERT_NE(seen, 0u);
  EXPECT_EQ(window_, 0u);
  EXPECT_FALSE(backend::Exists(seen));
  platform::RunMessageLoop();  // returns at once: no window is alive
  EXPECT_FALSE(recorder().watchdogFired);

  // Nor did it leave the next loop a reason to end early: the next window's loop runs until that
  // window goes.
  ResetRecorder();
  Load(TickingForm());
  platform::RunMessageLoop();
  EXPECT_EQ(recorder().periodic, 3);
}

TEST_F(RuntimeContract, FeedbackReachesTheLabelsHandlerWithItsValuesAndGivesBackItsResult) {
  Load();
  recorder().feedbackResult = 77;
  EXPECT_EQ(backend::RaiseFeedback(Unit(app::KeyList), 33001, -5), 77);
  EXPECT_EQ(recorder().feedback, (std::vector<std::int32_t>{33001, -5}));
  // A handler that gives no result answers 0.
  EXPECT_EQ(backend::RaiseFeedback(Unit(app::CreditLine), 1, 2), 0);
  EXPECT_EQ(recorder().creditLineFeedback, 1);
}

struct CloseCase {
  const char* name;
  bool closeRequest;       // else Esc
  std::int32_t modifiers;  // held with Esc
  bool closes;
};

constexpr CloseCase kCloseCases[] = {
    {"Esc", false, 0, true},
    {"Ctrl+Esc", false, platform::kModifierCtrl, false},
    {"Shift+Esc", false, platform::kModifierShift, false},
    {"Alt+Esc", false, platform::kModifierAlt, false},
    {"close request", true, 0, true},
};

TEST_F(RuntimeContract, EscAndTheCloseRequestCloseTheWindowButEscWithAModifierDoesNot) {
  for (const CloseCase& c : kCloseCases) {
    // Esc counts wherever it reaches the window: the window itself or one of its units.
    for (const UnitId at : {UnitId{app::TrainerWindow}, UnitId{app::KeyList}}) {
      if (c.closeRequest && at != app::TrainerWindow) continue;
      SCOPED_TRACE(std::string(c.name) + (at == app::KeyList ? " at the key list" : ""));
      ResetRecorder();
      Load();
      const NativeHandle window = window_;
      if (c.closeRequest) {
        backend::RequestClose(window);
      } else {
        backend::PressEscape(Unit(at), c.modifiers);
      }
      backend::HandlePending();
      EXPECT_EQ(backend::Exists(window), !c.closes);
      EXPECT_EQ(Unit(app::TrainerWindow) != 0, !c.closes);
      EXPECT_EQ(recorder().closeQueries, c.closes ? 1 : 0);
      if (!c.closes) {
        backend::RequestClose(window);
        backend::HandlePending();
        ASSERT_FALSE(backend::Exists(window));
        EXPECT_EQ(recorder().closeQueries, 1);
      }
    }
  }
}

TEST_F(RuntimeContract, ClosingTheWindowEndsTheLoop) {
  for (const CloseCase& c : kCloseCases) {
    if (!c.closes) continue;
    SCOPED_TRACE(c.name);
    ResetRecorder();
    Load();
    if (c.closeRequest) {
      backend::RequestClose(window_);
    } else {
      backend::PressEscape(window_, c.modifiers);
    }
    platform::RunMessageLoop();
    EXPECT_FALSE(recorder().watchdogFired);
    EXPECT_FALSE(backend::Exists(window_));
    EXPECT_EQ(Unit(app::TrainerWindow), 0u);
  }
}

TEST_F(RuntimeContract, ATimerWithAPeriodRaisesItsEventFromTheLoopTillTheWindowGoesBehindItsBack) {
  Load(TickingForm());
  platform::RunMessageLoop();  // the third tick destroys the window, as another program could
  EXPECT_EQ(recorder().periodic, 3);
  EXPECT_FALSE(recorder().watchdogFired);
  EXPECT_FALSE(backend::Exists(window_));
  EXPECT_EQ(Unit(app::TrainerWindow), 0u);
}

TEST_F(RuntimeContract, ATimersNewPeriodStartsAStoppedOne) {
  // Every 10 ms: its third tick ends the loop.
  recorder().onCreated = [] {
    platform::SetTimerPeriod(RecordingForm(), app::FirstRepeatTimer, 10);
  };
  Load(RecordingForm());
  platform::RunMessageLoop();
  EXPECT_EQ(recorder().periodic, 3);
  EXPECT_FALSE(recorder().watchdogFired);
}

TEST_F(RuntimeContract, APeriodOfZeroStopsARunningTimer) {
  // Only the watchdog, brought forward to 300 ms, ends the loop.
  recorder().onCreated = [] {
    platform::SetTimerPeriod(TickingForm(), app::FirstRepeatTimer, 0);
    platform::SetTimerPeriod(TickingForm(), app::SecondRepeatTimer, 300);
  };
  Load(TickingForm());
  platform::RunMessageLoop();
  EXPECT_EQ(recorder().periodic, 0);
  EXPECT_TRUE(recorder().watchdogFired);
}

TEST_F(RuntimeContract, ALabelDrawsANewTextInPlaceOfItsOwnAndItsOwnAgain) {
  Load(RecordingForm());
  backend::HandlePending();
  const platform::NativeHandle keyList = Unit(app::KeyList);
  const std::vector<std::uint32_t> own = backend::Drawn(keyList);
  ASSERT_FALSE(own.empty());
  platform::SetUnitText(*form_, app::KeyList, "F5 iddqd\r\nF6 {Enter}money{Enter}");
  backend::HandlePending();
  const std::vector<std::uint32_t> changed = backend::Drawn(keyList);
  EXPECT_EQ(changed.size(), own.size());
  EXPECT_NE(changed, own);
  platform::SetUnitText(*form_, app::KeyList, form_->units[app::KeyList].text);
  backend::HandlePending();
  EXPECT_EQ(backend::Drawn(keyList), own);
  // A timer has no text: asked to take one, it stays as it is, and so does the window.
  platform::SetUnitText(*form_, app::FirstRepeatTimer, "x");
  backend::HandlePending();
  EXPECT_TRUE(backend::Exists(window_));
  EXPECT_EQ(backend::Drawn(keyList), own);
}

struct DoubleClickCase {
  const char* name;
  UnitId label;
  int x, y;
  std::int32_t modifiers;
  std::vector<std::int32_t> raised;  // x, y, modifiers of the key list's event; none: no event
};

TEST_F(RuntimeContract, ADoubleClickRaisesTheLabelsEventWithItsPlaceAndTheModifiersHeld) {
  using platform::kModifierAlt;
  using platform::kModifierCtrl;
  using platform::kModifierShift;
  Load();
  const DoubleClickCase cases[] = {
      {"nothing held", app::KeyList, 3, 4, 0, {3, 4, 0}},
      {"Ctrl and Alt held", app::KeyList, 3, 4, kModifierCtrl | kModifierAlt, {3, 4, 1 + 4}},
      {"Shift held", app::KeyList, 3, 4, kModifierShift, {3, 4, 2}},
      // Places come as Windows gives them: 16 bits, unsigned.
      {"left of the label", app::KeyList, -1, 20, kModifierCtrl | kModifierAlt, {65535, 20, 5}},
      {"on the credit line, whose double click does nothing", app::CreditLine, 3, 4, 0, {}},
  };
  for (const DoubleClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder().doubleClick.clear();
    backend::DoubleClick(Unit(c.label), c.x, c.y, c.modifiers);
    backend::HandlePending();
    EXPECT_EQ(recorder().doubleClick, c.raised);
    EXPECT_TRUE(backend::Exists(window_));
  }
}

struct PointerCase {
  const char* name;
  ScreenPoint client;
  int secondDelayMs;
  std::vector<std::int32_t> raised;
};

TEST_F(RuntimeContract, RealDoubleClicksReachOnlyTheUncoveredKeyList) {
  Load();
  // Client points; the key list reports its own coordinates, a row up from the window's.
  const int below = kNote.top + kNote.height + 3;
  const PointerCase cases[] = {
      {"key list", {10, 50}, 0, {10, 50 - kKeyList.top, 0}},
      {"credit line", {kCreditLine.left + 10, 50}, 0, {}},
      {"note line", {kNote.left + 84, 50}, 0, {}},
      {"row above the key list", {10, kKeyList.top - 1}, 0, {}},
      {"band below the labels", {10, below}, 0, {}},
      {"slow second click", {20, 60}, 600, {}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder().doubleClick.clear();
    backend::Click(window_, c.client);
    backend::Click(window_, c.client, c.secondDelayMs);
    backend::HandlePending();
    EXPECT_EQ(recorder().doubleClick, c.raised);
  }
}

TEST_F(RuntimeContract, SetVisibleHidesAndShowsTheWindowWithoutDestroyingIt) {
  const platform::Form& form = Load();
  platform::SetVisible(form, app::TrainerWindow, false);
  EXPECT_FALSE(backend::OnScreen(window_));
  // Its units stay, shown in a window that is not.
  EXPECT_TRUE(backend::Exists(Unit(app::KeyList)));
  EXPECT_TRUE(backend::ShownByItself(Unit(app::KeyList)));
  EXPECT_FALSE(backend::OnScreen(Unit(app::KeyList)));
  platform::SetVisible(form, app::TrainerWindow, true);
  EXPECT_TRUE(backend::OnScreen(window_));
}

}  // namespace

}  // namespace testforms
