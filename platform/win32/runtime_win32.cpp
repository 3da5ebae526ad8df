#include <type_traits>

#include "platform/exit_routine.h"
#include "platform/win32/win32.h"

namespace platform {

using namespace win32;

namespace {

constexpr wchar_t kShowMessageName[] = L"vantrope-trainer-show";
constexpr wchar_t kEndMessageName[] = L"vantrope-trainer-end";

// Lives as long as the process, which ends with no static destructors run: the runtime
// releases what it holds when its window goes.
constinit Runtime rt;
static_assert(std::is_trivially_destructible_v<Runtime>);

UnitId UnitOf(HWND hwnd) {
  return hwnd ? static_cast<UnitId>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : -1;
}

bool IsFormWindow(HWND hwnd) {
  const UnitId unit = UnitOf(hwnd);
  return rt.form && unit >= 0 && static_cast<std::size_t>(unit) < rt.form->units.size() &&
         rt.units[unit].hwnd == hwnd;
}

EventResult Raise(UnitId unit, Event event, EventArgs args = {}) {
  return RaiseEvent(rt.form, rt.eventsEnabled, unit, event, args);
}

std::int32_t ModifierState() {
  std::int32_t state = 0;
  if (GetKeyState(VK_CONTROL) < 0) state += kModifierCtrl;
  if (GetKeyState(VK_SHIFT) < 0) state += kModifierShift;
  if (GetKeyState(VK_MENU) < 0) state += kModifierAlt;
  return state;
}

UINT DrawFlags(TextLayout layout) {
  // DT_VCENTER without DT_SINGLELINE does nothing, so wrapped text starts at the top.
  return layout == TextLayout::WrappedFromTop ? DT_NOCLIP | DT_WORDBREAK | DT_VCENTER
                                              : DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
}

void PaintLabel(HDC dc, HWND hwnd, UnitId unit, const RECT& dirty) {
  const UnitDef& def = rt.form->units[unit];
  const UnitState& state = rt.units[unit];
  RECT client;
  GetClientRect(hwnd, &client);
  if (!win32::PaintGradient(dc, client.right, client.bottom, dirty.top, dirty.bottom,
                            rt.form->gradient)) {
    FillRect(dc, &dirty, GetSysColorBrush(COLOR_BTNFACE));
  }
  win32::SelectScope font(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, state.text.c_str(), state.text.size(), &client, DrawFlags(def.layout));
}

void ForgetUnit(UnitId unit) {
  UnitState& state = rt.units[unit];
  state.hwnd = nullptr;
  state.font = nullptr;
  state.ownFont.reset();
  state.text.reset();
}

LRESULT CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const UnitId unit = UnitOf(hwnd);
  if (message == rt.showMessage && rt.showMessage && unit == 0 && IsFormWindow(hwnd)) {
    // Shown again if hidden; the second start allowed this process to take the foreground.
    ShowWindow(hwnd, SW_SHOW);
    if (!SetForegroundWindow(hwnd)) {
      // The system's foreground lock kept it back (a start from some launchers and terminals
      // has no right to hand the foreground on): its taskbar button shows where it is.
      FLASHWINFO flash{sizeof flash, hwnd, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
      FlashWindowEx(&flash);
    }
    return 0;
  }
  if (unit == 0 && IsFormWindow(hwnd) && HandleIconMessage(hwnd, message, wParam, lParam)) {
    return 0;
  }
  if (message == rt.endMessage && rt.endMessage && unit == 0 && IsFormWindow(hwnd)) {
    // An elevated start takes over: closed as Esc closes it, so no key is left held down.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it; erasing first would only flicker
    case WM_PAINT: {
      win32::PaintScope paint(hwnd);
      FillRect(paint.dc(), &paint.dirty(), GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    case WM_DPICHANGED:
      if (IsFormWindow(hwnd) && unit == 0) {
        ChangeDpi(hwnd, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      }
      break;
    case WM_SETFONT:
      rt.windowFont = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(rt.windowFont);
    case WM_CLOSE:
      if (!Refused(Raise(unit, Event::CloseQuery))) DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return Refused(Raise(unit, Event::CloseQuery)) ? FALSE : TRUE;
    case WM_ENDSESSION:
      // The session ends and the process with it, any time after this returns, without the
      // loop's orderly end: the exit routine runs now (only once, whatever follows), and the
      // icon goes, or the shell would show it until the pointer passed over it.
      if (wParam && IsFormWindow(hwnd)) {
        RemoveNotificationIcon();
        RunExitRoutineOnce();
      }
      return 0;
    case WM_NCDESTROY:
      if (IsFormWindow(hwnd)) {
        RemoveNotificationIcon();
        RemovePropW(hwnd, kInstanceProperty);
        ForgetUnit(unit);
        rt.bigIcon.reset();
        rt.smallIcon.reset();
        rt.scaledStock.reset();
        // The last window of the program is gone: end the loop, if it is running.
        if (rt.loopEntered) PostQuitMessage(0);
      }
      break;
  }
  return CommonMessage(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const UnitId unit = UnitOf(hwnd);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (IsFormWindow(hwnd)) {
        win32::PaintScope paint(hwnd);
        PaintLabel(paint.dc(), hwnd, unit, paint.dirty());
        return 0;
      }
      break;
    case WM_PRINTCLIENT:  // lets a label be rendered into any DC, e.g. a bitmap
      if (IsFormWindow(hwnd)) {
        RECT client;
        GetClientRect(hwnd, &client);
        PaintLabel(reinterpret_cast<HDC>(wParam), hwnd, unit, client);
        return 0;
      }
      break;
    case win32::kHotkeyFeedbackMessage: {
      EventArgs args{{static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam), 0}};
      return Raise(unit, Event::Feedback, args).value_or(0);
    }
    case WM_NCDESTROY:
      if (IsFormWindow(hwnd)) ForgetUnit(unit);
      break;
  }
  return CommonMessage(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const UnitId unit = UnitOf(hwnd);
  if (message == WM_TIMER && wParam == kTimerId) {
    Raise(unit, Event::Periodic);
    return 0;
  }
  if (message == WM_NCDESTROY && IsFormWindow(hwnd)) ForgetUnit(unit);
  return CommonMessage(hwnd, message, wParam, lParam);
}

void RegisterClass(const wchar_t* name, UINT style, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = rt.instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// Dispatches what is already queued while events are off, so nothing reaches a handler.
void DispatchWaiting() {
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (quit) PostQuitMessage(quitCode);  // not ours to swallow
}

[[noreturn]] void FailStartup() {
  if (MainWindow()) DestroyWindow(MainWindow());
  MessageBoxW(nullptr, L"The start-up window could not be loaded.", L"Start-up failed",
              MB_OK | MB_ICONERROR);
  ExitProcess(static_cast<UINT>(-1));
}

// The loop's look at a message before dispatch; true when it has been dealt with.
bool Preview(const MSG& msg) {
  if (msg.message == WM_LBUTTONDBLCLK && IsFormWindow(msg.hwnd)) {
    EventArgs args{{static_cast<std::int32_t>(LOWORD(msg.lParam)),
                    static_cast<std::int32_t>(HIWORD(msg.lParam)), ModifierState()}};
    return Refused(Raise(UnitOf(msg.hwnd), Event::DoubleClick, args));
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && rt.form &&
      rt.form->window.escCloses && MainWindow() &&
      (msg.hwnd == MainWindow() || IsChild(MainWindow(), msg.hwnd)) && ModifierState() == 0) {
    SendMessageW(MainWindow(), WM_CLOSE, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

Runtime& win32::TheRuntime() { return rt; }

void InitRuntime() {
  rt.instance = GetModuleHandleW(nullptr);
  RegisterClass(kWindowClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, &WindowProc);
  RegisterClass(kLabelClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, &LabelProc);
  RegisterClass(kTimerClass, CS_DBLCLKS, &TimerProc);
  rt.showMessage = RegisterWindowMessageW(kShowMessageName);
  rt.endMessage = RegisterWindowMessageW(kEndMessageName);
}

void LoadStartupWindow(const Form& form) {
  rt.form = &form;
  rt.loopEntered = false;
  rt.eventsEnabled = false;
  DispatchWaiting();
  if (!BuildWindow(form)) FailStartup();
  DispatchWaiting();
  rt.eventsEnabled = true;

  Raise(0, Event::Created);
  if (IsWindow(MainWindow()) && form.units[0].visible) ShowWindow(MainWindow(), SW_SHOW);
}

void RunMessageLoop() {
  if (!IsWindow(MainWindow())) return;
  rt.loopEntered = true;
  win32::WatchCommandEnd(MainWindow());
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return;
    if (Preview(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  rt.exitCode = static_cast<int>(msg.wParam);
}

int FinishRuntime() {
  RemoveNotificationIcon();
  WatchForeground(nullptr, nullptr);
  win32::StopWatchingCommandEnd();
  rt.eventsEnabled = false;
  rt.form = nullptr;
  RunExitRoutineOnce();
  UnregisterClassW(kWindowClass, rt.instance);
  UnregisterClassW(kLabelClass, rt.instance);
  UnregisterClassW(kTimerClass, rt.instance);
  return rt.exitCode;
}

void ShowNotice(Notice kind, std::string_view title, std::string_view text) {
  const auto wideTitle = win32::WideText::FromFormBytes(title);
  const auto wideText = win32::WideText::FromUtf8(text);
  const UINT icon = kind == Notice::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK | icon);
}

NativeHandle UnitHandle(const Form& form, UnitId unit) {
  if (&form != rt.form || unit < 0 || static_cast<std::size_t>(unit) >= form.units.size()) {
    return 0;
  }
  return reinterpret_cast<NativeHandle>(rt.units[unit].hwnd);
}

void SetVisible(const Form& form, UnitId unit, bool visible) {
  if (const NativeHandle h = UnitHandle(form, unit)) {
    ShowWindow(win32::ToHwnd(h), visible ? SW_SHOW : SW_HIDE);
  }
}

bool IsVisible(const Form& form, UnitId unit) {
  const NativeHandle h = UnitHandle(form, unit);
  return h && IsWindowVisible(win32::ToHwnd(h));
}

void SetUnitText(const Form& form, UnitId unit, std::string_view text) {
  const HWND hwnd = win32::ToHwnd(UnitHandle(form, unit));
  if (!hwnd || form.units[unit].kind != UnitKind::Label) return;
  rt.units[unit].text = win32::WideText::FromFormBytes(text);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetTimerPeriod(const Form& form, UnitId unit, std::int32_t periodMs) {
  const HWND hwnd = win32::ToHwnd(UnitHandle(form, unit));
  if (!hwnd || form.units[unit].kind != UnitKind::Timer) return;
  // The same identifier replaces the timer's period and starts it again from now.
  if (periodMs > 0) {
    SetTimer(hwnd, win32::kTimerId, static_cast<UINT>(periodMs), nullptr);
  } else {
    KillTimer(hwnd, win32::kTimerId);
  }
}

void SetCaptionNote(const Form& form, UnitId window, std::string_view note) {
  const HWND hwnd = win32::ToHwnd(UnitHandle(form, window));
  if (!hwnd) return;
  const auto caption = win32::WideText::FromFormBytes(form.units[window].text);
  const auto wideNote = win32::WideText::FromUtf8(note);
  const SIZE_T size = static_cast<SIZE_T>(caption.size()) + static_cast<SIZE_T>(wideNote.size());
  auto* joined = static_cast<wchar_t*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (size + 1) * sizeof(wchar_t)));
  if (!joined) return;
  const win32::WideText text(joined, static_cast<int>(size));
  CopyMemory(joined, caption.c_str(), static_cast<SIZE_T>(caption.size()) * sizeof(wchar_t));
  CopyMemory(joined + caption.size(), wideNote.c_str(),
             static_cast<SIZE_T>(wideNote.size()) * sizeof(wchar_t));
  SetWindowTextW(hwnd, text.c_str());
  RefreshIconTip();
}

}  // namespace platform
