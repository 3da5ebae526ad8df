// The runtime against the real user32 and gdi32, in what is Windows' own: the window's frame,
// classes, styles, icons and font, its texts read back, messages sent while it is built, what a
// double click's result does to its message, the labels' pixels, and how the process ends. What
// every backend keeps alike runs here too, from tests/support/runtime_contract.cpp.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/exit_routine.h"
#include "platform/gradient.h"
#include "platform/win32/win32.h"
#include "tests/support/recording_form.h"
#include "tests/support/runtime_contract.h"
#include "tests/win32/render.h"

namespace {

using testforms::recorder;

HWND Hwnd(platform::NativeHandle handle) { return reinterpret_cast<HWND>(handle); }

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

class Runtime : public testforms::RuntimeTest {
 protected:
  HWND Window() const { return Hwnd(window_); }
  HWND UnitHwnd(platform::UnitId unit) const { return Hwnd(Unit(unit)); }
};

TEST_F(Runtime, WindowIsCentredWithTheFormsOuterSizeAndFixedFrame) {
  const platform::UnitDef& def = Load().units[app::TrainerWindow];
  const HWND window = Window();
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - def.width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - def.height) / 2);
  EXPECT_EQ(outer.right - outer.left, def.width);
  EXPECT_EQ(outer.bottom - outer.top, def.height);

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD));
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_EQ(GetClassLongW(window, GCL_STYLE),
            static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowUnicode(window));

  // Both icons come from the executable's own 32 x 32 image, not the system's default.
  const auto big = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  const auto small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  const HICON fallback = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_NE(big, fallback);
  EXPECT_NE(small, fallback);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(big, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(Runtime, UnitsArePlainChildWindowsAndATimerOfPeriodZeroStartsNoSystemTimer) {
  const auto& form = Load();
  for (platform::UnitId unit = 1; unit < static_cast<platform::UnitId>(form.units.size()); ++unit) {
    SCOPED_TRACE(std::string(form.units[unit].name));
    const LONG style = GetWindowLongW(UnitHwnd(unit), GWL_STYLE) & ~WS_VISIBLE;
    EXPECT_EQ(style, WS_CHILD | WS_CLIPSIBLINGS);
    EXPECT_EQ(GetWindowLongW(UnitHwnd(unit), GWL_EXSTYLE), 0);
  }
  EXPECT_EQ(GetClassLongW(UnitHwnd(app::KeyList), GCL_STYLE),
            static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongW(UnitHwnd(app::FirstRepeatTimer), GCL_STYLE),
            static_cast<DWORD>(CS_DBLCLKS));
  // Period 0: no timer was started, so there is none to kill.
  EXPECT_FALSE(KillTimer(UnitHwnd(app::FirstRepeatTimer), 1000));
}

TEST_F(Runtime, TextsReadBackExactlyThroughTheWideFunctions) {
  Load();
  EXPECT_EQ(TextOf(Window()), L"Vantrope修改器V1.0  By：Ketterly");
  EXPECT_EQ(TextOf(UnitHwnd(app::CreditLine)), L"制作人：By:Ketterly");
  EXPECT_EQ(TextOf(UnitHwnd(app::Note)), L"开户功能是按F1 F2 不是1 2");
  EXPECT_EQ(TextOf(UnitHwnd(app::KeyList)),
            L"1得到神秘武器    \r\n2装甲全满   \r\n3体力全满   \r\n4通缉级别变为0 \r\n"
            L"5得到一辆坦克   \r\n6附近车辆爆炸   \r\n7得到最快的跑车 \r\n8得到拉力赛车    \r\n"
            L"9变成黑手党成员");
}

// A hook that fires a label's feedback message while the window is still being built.
HHOOK loadingHook = nullptr;
LRESULT CALLBACK SendFeedbackWhileLoading(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && msg->message == WM_SHOWWINDOW) {
    wchar_t cls[32] = {};
    GetClassNameW(msg->hwnd, cls, 32);
    if (std::wstring(cls) == L"VantropeLabel") {
      SendMessageW(msg->hwnd, platform::win32::kHotkeyFeedbackMessage, 5, 6);
      PostMessageW(msg->hwnd, platform::win32::kHotkeyFeedbackMessage, 7, 8);
    }
  }
  return CallNextHookEx(loadingHook, code, wParam, lParam);
}

TEST_F(Runtime, EventsRaisedWhileLoadingAreDroppedNotQueued) {
  loadingHook =
      SetWindowsHookExW(WH_CALLWNDPROC, SendFeedbackWhileLoading, nullptr, GetCurrentThreadId());
  ASSERT_NE(loadingHook, nullptr);
  Load();
  UnhookWindowsHookEx(loadingHook);
  EXPECT_TRUE(recorder().feedback.empty());
  testforms::backend::HandlePending();  // a posted one was dispatched during loading, not kept
  EXPECT_TRUE(recorder().feedback.empty());
  // Once loaded, the same message raises the event.
  SendMessageW(UnitHwnd(app::KeyList), platform::win32::kHotkeyFeedbackMessage, 33001, -5);
  EXPECT_EQ(recorder().feedback, (std::vector<std::int32_t>{33001, -5}));
}

// Counts what actually gets dispatched to a label, behind the runtime's own procedure.
int dispatchedDoubleClicks = 0;
WNDPROC labelProc = nullptr;
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDBLCLK) ++dispatchedDoubleClicks;
  return CallWindowProcW(labelProc, h, m, w, l);
}

TEST_F(Runtime, ADoubleClickHandlerResultOfZeroKeepsTheMessageFromDispatch) {
  Load();
  labelProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      UnitHwnd(app::KeyList), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  struct Case {
    platform::EventResult result;
    int dispatched;
  };
  for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
    SCOPED_TRACE(*c.result);
    dispatchedDoubleClicks = 0;
    recorder().doubleClick.clear();
    recorder().doubleClickResult = c.result;
    testforms::backend::DoubleClick(Unit(app::KeyList), 3, 4, 0);
    testforms::backend::HandlePending();
    EXPECT_EQ(recorder().doubleClick, (std::vector<std::int32_t>{3, 4, 0}));
    EXPECT_EQ(dispatchedDoubleClicks, c.dispatched);
  }
}

TEST_F(Runtime, LabelsPaintTheGradientOverTheirOwnHeightAndTheirTextWhereItBelongs) {
  const auto& form = Load();
  for (platform::UnitId unit : {app::KeyList, app::CreditLine, app::Note}) {
    SCOPED_TRACE(std::string(form.units[unit].name));
    const testrender::Rendered r = testrender::Render(UnitHwnd(unit));
    ASSERT_EQ(r.height, form.units[unit].height);
    // The right-most column holds no text: every row is the rule's colour.
    for (int y = 0; y < r.height; ++y) {
      const platform::Rgb expected = platform::GradientRow(form.gradient, r.height, y);
      ASSERT_EQ(r.At(r.width - 1, y), expected) << "row " << y;
    }
    const auto [firstInk, lastInk] = testrender::InkRows(r);
    ASSERT_GE(firstInk, 0) << "no text drawn";
    if (unit == app::KeyList) {
      EXPECT_LT(firstInk, 8);   // the key list starts at the top
      EXPECT_GT(lastInk, 100);  // and runs down over several lines
    } else {
      const int middle = r.height / 2;  // one line, centred vertically
      EXPECT_GT(firstInk, middle - 16);
      EXPECT_LT(lastInk, middle + 16);
    }
  }
  // The key list is one row shorter and starts a row lower: its colours lag its neighbours' by a
  // row.
  const int keyListHeight = form.units[app::KeyList].height;
  EXPECT_EQ(platform::GradientRow(form.gradient, keyListHeight, keyListHeight - 1),
            form.gradient.back());
}

// The English key list in its own face and size: each line ends inside the strip the credit line
// leaves it, with room to spare. Fonts and boxes scale alike with the display, so a tenth to
// spare at 96 DPI keeps the lines inside at 150 % and 200 % whatever the hinting rounds.
TEST_F(Runtime, TheEnglishKeyListFitsItsStripWithRoomToSpare) {
  app::PrepareTrainerWindow({trainer::Language::English});
  const platform::Form english{
      app::trainerWindow.units, {}, app::trainerWindow.gradient, app::trainerWindow.window};
  Load(english);
  const testrender::Rendered r = testrender::Render(UnitHwnd(app::KeyList));
  app::PrepareTrainerWindow({});
  ASSERT_FALSE(r.pixels.empty());
  int lastInkColumn = -1;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (testrender::IsDark(r.At(x, y)) && x > lastInkColumn) lastInkColumn = x;
    }
  }
  const int strip = english.units[app::CreditLine].left;
  EXPECT_GT(lastInkColumn, strip / 2) << "no text drawn";
  EXPECT_LT(lastInkColumn, strip * 9 / 10) << "the widest line ends at column " << lastInkColumn;
  const auto [firstInk, lastInk] = testrender::InkRows(r);
  EXPECT_LT(lastInk, r.height) << "all nine lines inside the label";
  EXPECT_GT(lastInk, 100);
}

// ---- The end of the process, in a child process of this test executable ----

std::wstring SelfPath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

std::wstring MarkerPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + name + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(path.c_str());
  return path;
}

std::string ReadMarker(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[64];
    size_t n = fread(buffer, 1, sizeof buffer, f);
    text.assign(buffer, n);
    fclose(f);
  }
  return text;
}

// `argument`: a third, for the scenarios that take one.
PROCESS_INFORMATION StartChild(const std::wstring& scenario, const std::wstring& marker,
                               const std::wstring& argument = L"") {
  std::wstring cmd = L"\"" + SelfPath() + L"\" --child=" + scenario + L" \"" + marker + L"\"";
  if (!argument.empty()) cmd += L" \"" + argument + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  return pi;
}

DWORD WaitExit(const PROCESS_INFORMATION& pi) {
  DWORD code = 0xDEAD;
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(ProcessEnd, ClosingEndsTheLoopWithExitCodeZeroAndCallsTheExitRoutineOnce) {
  const std::wstring marker = MarkerPath(L"vt-end-");
  const PROCESS_INFORMATION pi = StartChild(L"close", marker);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(WaitExit(pi), 0u);
  // c: created event, x: exit routine; nothing after the exit routine.
  EXPECT_EQ(ReadMarker(marker), "cx");
  DeleteFileW(marker.c_str());
}

struct FindBox {
  DWORD pid;
  HWND box;
};

BOOL CALLBACK FindMessageBox(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindBox*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[16] = {};
  GetClassNameW(w, cls, 16);
  if (pid == f->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(w)) f->box = w;
  return f->box == nullptr;
}

TEST(ProcessEnd, AUnitThatCannotBeCreatedReportsAndExitsWithMinusOne) {
  const std::wstring marker = MarkerPath(L"vt-fail-");
  const PROCESS_INFORMATION pi = StartChild(L"fail", marker);
  ASSERT_NE(pi.hProcess, nullptr);
  FindBox find{pi.dwProcessId, nullptr};
  for (int i = 0; i < 300 && !find.box; ++i) {
    Sleep(50);
    EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&find));
  }
  ASSERT_NE(find.box, nullptr) << "no message box";
  EXPECT_EQ(GetWindow(find.box, GW_OWNER), nullptr);
  PostMessageW(find.box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitExit(pi), static_cast<DWORD>(-1));
  EXPECT_EQ(ReadMarker(marker), "");  // neither the created event nor the exit routine ran
  DeleteFileW(marker.c_str());
}

// ---- The claim to replace a running trainer, between processes of one session ----

// Waits up to 30 s for a child to have written `size` bytes to its marker; what it wrote.
std::string AwaitMarker(const std::wstring& path, std::size_t size) {
  std::string text;
  for (int i = 0; i < 600 && (text = ReadMarker(path)).size() < size; ++i) Sleep(50);
  return text;
}

// One process at a time holds it: another is refused it while the holder runs, and takes it
// once the holder has ended, in order or not (killed mid-replacement, say). Each child writes 1
// or 0 for its claim and, once it holds it, for asking again; a holder then waits to be let go.
TEST(ReplacementClaim, OneProcessAtATimeHoldsItUntilItEnds) {
  struct Case {
    const char* holderEnds;
    bool killed;
  };
  const Case cases[] = {{"in order", false}, {"killed", true}};
  for (const Case& c : cases) {
    const std::wstring release =
        L"Local\\vt-claim-release-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
    ASSERT_NE(letGo, nullptr);
    const std::wstring first = MarkerPath(L"vt-claim-first-");
    const std::wstring second = MarkerPath(L"vt-claim-second-");
    const std::wstring third = MarkerPath(L"vt-claim-third-");

    const PROCESS_INFORMATION holder = StartChild(L"claim", first, release);
    ASSERT_NE(holder.hProcess, nullptr);
    EXPECT_EQ(AwaitMarker(first, 2), "11") << c.holderEnds << ": the first takes it and keeps it";
    EXPECT_EQ(WaitExit(StartChild(L"claim", second, release)), 0u);
    EXPECT_EQ(ReadMarker(second), "0") << c.holderEnds << ": refused while the first holds it";

    if (c.killed) TerminateProcess(holder.hProcess, 9);
    SetEvent(letGo);
    EXPECT_EQ(WaitExit(holder), c.killed ? 9u : 0u) << c.holderEnds;
    EXPECT_EQ(WaitExit(StartChild(L"claim", third, release)), 0u);
    EXPECT_EQ(ReadMarker(third), "11") << c.holderEnds << ": taken once the first has ended";

    CloseHandle(letGo);
    for (const std::wstring& marker : {first, second, third}) DeleteFileW(marker.c_str());
  }
}

// ---- Child scenarios ----

std::wstring childMarker;
std::wstring childArgument;

void Mark(const char* what) {
  if (FILE* f = _wfopen(childMarker.c_str(), L"ab")) {
    fputs(what, f);
    fclose(f);
  }
}

platform::EventResult MarkCreated(const platform::EventArgs&) {
  Mark("c");
  return std::nullopt;
}

constexpr platform::EventBinding kChildBindings[] = {
    {app::TrainerWindow, platform::Event::Created, &MarkCreated}};

int windowsCreated = 0;
HHOOK cbtHook = nullptr;
LRESULT CALLBACK FailFourthWindow(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && ++windowsCreated == 4)
    return 1;  // the window, the note, the credit line, the key list
  return CallNextHookEx(cbtHook, code, wParam, lParam);
}

// Takes the replacement claim and says whether it got it; a holder asks again, says so too, and
// keeps it until the event named by the child's argument is set.
int ClaimAndHold() {
  platform::InitRuntime();
  if (!platform::ClaimReplacement()) {
    Mark("0");
    return 0;
  }
  Mark(platform::ClaimReplacement() ? "11" : "10");
  const HANDLE letGo = OpenEventW(SYNCHRONIZE, FALSE, childArgument.c_str());
  if (!letGo) return 1;
  WaitForSingleObject(letGo, 30000);
  CloseHandle(letGo);
  return 0;
}

int RunChild(const std::wstring& scenario) {
  static const platform::Form form{app::trainerWindow.units, kChildBindings,
                                   app::trainerWindow.gradient, app::trainerWindow.window};
  if (scenario == L"claim") return ClaimAndHold();
  platform::InitRuntime();
  platform::SetExitRoutine([] { Mark("x"); });
  if (scenario == L"fail") {
    cbtHook = SetWindowsHookExW(WH_CBT, FailFourthWindow, nullptr, GetCurrentThreadId());
  }
  platform::LoadStartupWindow(form);
  PostMessageW(reinterpret_cast<HWND>(platform::UnitHandle(form, app::TrainerWindow)), WM_CLOSE, 0,
               0);
  platform::RunMessageLoop();
  return platform::FinishRuntime();
}

}  // namespace

int main(int argc, char** argv) {
  int wargc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  if (wargc >= 3 && std::wstring(wargv[1]).rfind(L"--child=", 0) == 0) {
    childMarker = wargv[2];
    if (wargc >= 4) childArgument = wargv[3];
    return RunChild(std::wstring(wargv[1]).substr(8));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
