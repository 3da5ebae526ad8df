// A long run in one process: many repaints and hotkey presses must leave the GDI and USER
// handle tables as they were. Wine reports no handle counts, so a leak shows the way it would
// hurt a user: new fonts, brushes and DCs can no longer be made and the labels stop painting.
// The run first takes all but a few GDI handles itself, so a leak runs the table dry within a few
// thousand paints instead of the tens of thousands a full table would take.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/gradient.h"
#include "tests/win32/render.h"
#include "trainer/trainer.h"

namespace {

HWND Unit(platform::UnitId unit) {
  return reinterpret_cast<HWND>(platform::UnitHandle(app::trainerWindow, unit));
}

// Every GDI handle the process can still get but `headroom`, given back when it goes.
class GdiHoard {
 public:
  explicit GdiHoard(std::size_t headroom) {
    // A system that never ran out would never end this: it stops at a count no table reaches.
    while (brushes_.size() < kNoLimit) {
      HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
      if (!brush) break;
      brushes_.push_back(brush);
    }
    for (std::size_t i = 0; i < headroom && !brushes_.empty(); ++i) Release();
  }
  GdiHoard(const GdiHoard&) = delete;
  GdiHoard& operator=(const GdiHoard&) = delete;
  ~GdiHoard() {
    while (!brushes_.empty()) Release();
  }
  // False when the system handed out handles without end: then no leak could run it dry.
  bool FoundTheLimit() const {
    return !brushes_.empty() && brushes_.size() < kNoLimit - kHeadroomAtMost;
  }

  static constexpr std::size_t kNoLimit = 1'000'000;
  static constexpr std::size_t kHeadroomAtMost = 10'000;

 private:
  void Release() {
    DeleteObject(brushes_.back());
    brushes_.pop_back();
  }
  std::vector<HBRUSH> brushes_;
};

void DrainQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TEST(LongRun, RepaintsAndHotkeyPressesLeaveEveryHandleTableUsable) {
  platform::InitRuntime();
  platform::LoadStartupWindow(app::trainerWindow);  // the real form, handlers and hotkeys
  const HWND window = Unit(app::TrainerWindow);
  const HWND labels[] = {Unit(app::KeyList), Unit(app::CreditLine), Unit(app::Note)};
  const std::span<const trainer::RegisteredKey> keys = app::ProgramTrainer().Keys();
  ASSERT_EQ(keys.size(), 8u);
  ASSERT_NE(keys[0].id, 0) << "the hotkeys were not registered";

  // A paint or a press that leaks one handle in four runs out of these well within the run.
  constexpr std::size_t kHeadroom = 256;
  constexpr int kPaintsPerLabel = 1'000;
  constexpr int kPresses = 1'000;
  const GdiHoard hoard(kHeadroom);
  ASSERT_TRUE(hoard.FoundTheLimit()) << "the GDI handle table never ran out";

  for (int i = 0; i < 3 * kPaintsPerLabel; ++i) {
    RedrawWindow(labels[i % 3], nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // Each press types its code into whatever has the focus; the letters come back to this
  // thread's queue when that is the trainer itself, so keep the queue short.
  for (int i = 0; i < kPresses; ++i) {
    SendMessageW(window, WM_HOTKEY, static_cast<WPARAM>(keys[i % 8].id), 0);
    if (i % 20 == 0) DrainQueue();
  }
  DrainQueue();

  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lstrcpyW(lf.lfFaceName, L"宋体");
  HFONT font = CreateFontIndirectW(&lf);
  EXPECT_NE(font, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_NE(brush, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_NE(dc, nullptr);
  HWND extra =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(extra, nullptr);
  if (font) DeleteObject(font);
  if (brush) DeleteObject(brush);
  if (dc) DeleteDC(dc);
  if (extra) DestroyWindow(extra);

  // The key list still paints its exact gradient and its text from the top-left corner.
  const testrender::Rendered keyList = testrender::Render(labels[0]);
  ASSERT_FALSE(keyList.pixels.empty());
  for (int y = 0; y < keyList.height; ++y) {
    ASSERT_EQ(keyList.At(keyList.width - 1, y),
              platform::GradientRow(app::trainerWindow.gradient, keyList.height, y))
        << "row " << y;
  }
  const auto [firstInk, lastInk] = testrender::InkRows(keyList);
  EXPECT_GE(firstInk, 0);
  EXPECT_LT(firstInk, 8);
  EXPECT_GT(lastInk, 100);
  DestroyWindow(window);
  platform::FinishRuntime();
}

}  // namespace
