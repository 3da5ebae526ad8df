#include <array>

#include "platform/exit_routine.h"
#include "platform/geometry.h"
#include "platform/backend.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

using win32::OwnedFont;
using win32::OwnedIcon;

constexpr wchar_t kWindowClass[] = L"VantropeForm";
constexpr wchar_t kLabelClass[] = L"VantropeLabel";
constexpr wchar_t kTimerClass[] = L"VantropeTimer";
constexpr UINT_PTR kTimerId = 1000;
// Per session, as one user's desktop has one set of hotkeys to share.
constexpr wchar_t kInstanceMutex[] = L"Local\\vantrope-trainer";
constexpr wchar_t kShowMessageName[] = L"vantrope-trainer-show";
// Marks the running instance's window among any others of the class, e.g. a test's.
constexpr wchar_t kInstanceProperty[] = L"vantrope-trainer-instance";
constexpr DWORD kFindInstanceMs = 5000;
constexpr std::size_t kMaxUnits = 16;

struct UnitState {
  HWND hwnd = nullptr;
  win32::WideText text;  // labels: decoded once, painted often
  OwnedFont ownFont;     // labels with a face of their own
  HFONT font = nullptr;
};

struct Runtime {
  HINSTANCE instance = nullptr;
  const Form* form = nullptr;
  std::array<UnitState, kMaxUnits> units{};
  OwnedIcon bigIcon, smallIcon;
  HFONT windowFont = nullptr;
  int dpi = kBaseDpi;     // the window's display scale, as the system last said
  OwnedFont scaledStock;  // the stock font's face at the window's scale, away from 96 DPI
  bool eventsEnabled = false;
  bool loopEntered = false;
  bool holdsInstance = false;
  UINT showMessage = 0;  // a second start's request to show the window
  int exitCode = 0;
};
constinit Runtime rt;

HWND MainWindow() { return rt.units[0].hwnd; }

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

HFONT MakeLabelFont(UnitState& state, const UnitDef& def);

// The window went to a monitor of another scale: the size the system suggests, and the units
// and their fonts laid out again for the new scale.
void ChangeDpi(HWND hwnd, int dpi, const RECT& suggested) {
  rt.dpi = dpi;
  rt.scaledStock.reset();
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (UnitId unit = 1; unit < static_cast<UnitId>(rt.form->units.size()); ++unit) {
    UnitState& state = rt.units[unit];
    const UnitDef& def = rt.form->units[unit];
    if (!state.hwnd) continue;
    const UnitBox box = ScaleBoxForDpi({def.left, def.top, def.width, def.height}, dpi);
    MoveWindow(state.hwnd, box.left, box.top, box.width, box.height, FALSE);
    if (def.kind == UnitKind::Label) {
      state.ownFont.reset();
      state.font = MakeLabelFont(state, def);
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const UnitId unit = UnitOf(hwnd);
  if (message == rt.showMessage && rt.showMessage && unit == 0 && IsFormWindow(hwnd)) {
    // Shown again if hidden; the second start allowed this process to take the foreground.
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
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
      // loop's orderly end: the exit routine runs now (only once, whatever follows).
      if (wParam && IsFormWindow(hwnd)) RunExitRoutineOnce();
      return 0;
    case WM_NCDESTROY:
      if (IsFormWindow(hwnd)) {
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

HICON LoadFormIcon(const char* resource, int size) {
  if (!resource) return nullptr;
  wchar_t name[64] = {};
  for (int i = 0; i < 63 && resource[i]; ++i) name[i] = static_cast<unsigned char>(resource[i]);
  return static_cast<HICON>(LoadImageW(rt.instance, name, IMAGE_ICON, size, size, 0));
}

void SetWindowIcons(HWND hwnd, const WindowSettings& settings) {
  rt.bigIcon = OwnedIcon(LoadFormIcon(settings.iconResource, GetSystemMetrics(SM_CXICON)));
  rt.smallIcon = OwnedIcon(LoadFormIcon(settings.iconResource, GetSystemMetrics(SM_CXSMICON)));
  // Without an icon of its own the window takes the system's application icon.
  const HICON fallback = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  const HICON big = rt.bigIcon ? rt.bigIcon.get() : fallback;
  const HICON small = rt.smallIcon ? rt.smallIcon.get() : big;
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Function>
Function User32Function(const char* name) {
  return win32::LibraryFunction<Function>(GetModuleHandleW(L"user32.dll"), name);
}

// The screen's scale, for systems that know no other.
int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

// The window's scale: its monitor's where the system tells it (Windows 10 and later), else the
// screen's.
int WindowDpi(HWND hwnd) {
  static constinit DpiForWindowFunction dpiForWindow = nullptr;
  static constinit bool looked = false;
  if (!looked) {
    dpiForWindow = User32Function<DpiForWindowFunction>("GetDpiForWindow");
    looked = true;
  }
  const UINT dpi = dpiForWindow ? dpiForWindow(hwnd) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

// The frame the system puts around a client area at `dpi`: its widths on each side.
RECT FrameAt(int dpi) {
  RECT frame{0, 0, 0, 0};
  if (const auto adjust = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi")) {
    if (adjust(&frame, kWindowStyle, FALSE, 0, static_cast<UINT>(dpi))) return frame;
  }
  // Without the system's help: its frame at the screen's scale, scaled.
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  const int screen = ScreenDpi();
  return RECT{MulDiv(frame.left, dpi, screen), MulDiv(frame.top, dpi, screen),
              MulDiv(frame.right, dpi, screen), MulDiv(frame.bottom, dpi, screen)};
}

// The outer size for `dpi`: the client area the form's outer size leaves at 96 DPI, scaled, with
// the frame at `dpi` around it, so the text never loses room to a frame grown with the scale.
SIZE OuterSizeAt(const UnitDef& def, int dpi) {
  const RECT frame96 = FrameAt(kBaseDpi), frame = FrameAt(dpi);
  const UnitBox client = ScaleBoxForDpi({0, 0, def.width - (frame96.right - frame96.left),
                                         def.height - (frame96.bottom - frame96.top)},
                                        dpi);
  return SIZE{client.width + frame.right - frame.left, client.height + frame.bottom - frame.top};
}

HWND CreateMainWindow(const UnitDef& def) {
  const DWORD style = kWindowStyle;
  const int x = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), def.width);
  const int y = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), def.height);
  const auto caption = win32::WideText::FromFormBytes(def.text);
  HWND hwnd = CreateWindowExW(0, kWindowClass, caption.c_str(), style, x, y, def.width, def.height,
                              nullptr, nullptr, rt.instance, nullptr);
  if (!hwnd) return nullptr;
  rt.units[0].hwnd = hwnd;
  if (rt.holdsInstance) SetPropW(hwnd, kInstanceProperty, reinterpret_cast<HANDLE>(1));
  RECT outer;
  GetWindowRect(hwnd, &outer);
  if (outer.right - outer.left != def.width || outer.bottom - outer.top != def.height) {
    SetWindowPos(hwnd, nullptr, 0, 0, def.width, def.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Away from 96 DPI the form's size is the client area it gives at 96, scaled, and the window
  // is centred again at that size.
  rt.dpi = WindowDpi(hwnd);
  rt.scaledStock.reset();
  if (rt.dpi != kBaseDpi) {
    const SIZE size = OuterSizeAt(def, rt.dpi);
    SetWindowPos(hwnd, nullptr, CentredOrigin(GetSystemMetrics(SM_CXSCREEN), size.cx),
                 CentredOrigin(GetSystemMetrics(SM_CYSCREEN), size.cy), size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return hwnd;
}

// The stock GUI font at the window's scale: at 96 DPI the stock font itself; elsewhere its face
// and style at its 96-DPI height scaled (the system made it for the screen's scale).
HFONT StockFontAtDpi() {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (rt.dpi == kBaseDpi) return stock;
  if (!rt.scaledStock) {
    LOGFONTW lf{};
    if (!GetObjectW(stock, sizeof lf, &lf)) return stock;
    lf.lfHeight = ScaleForDpi(MulDiv(lf.lfHeight, kBaseDpi, ScreenDpi()), rt.dpi);
    lf.lfWidth = 0;
    rt.scaledStock = OwnedFont(CreateFontIndirectW(&lf));
  }
  return rt.scaledStock ? rt.scaledStock.get() : stock;
}

// The cell height of `font`, one line of text in it.
int LineHeight(HFONT font) {
  const HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  TEXTMETRICW metrics{};
  const HGDIOBJ previous = SelectObject(screen, font);
  const bool measured = GetTextMetricsW(screen, &metrics) != FALSE;
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return measured ? static_cast<int>(metrics.tmHeight) : 0;
}

int LineCount(std::string_view text) {
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

HFONT MakeLabelFont(UnitState& state, const UnitDef& def) {
  const FontSpec& wanted = def.font;
  const HFONT stock = StockFontAtDpi();
  if (wanted.face.empty()) return stock;
  LOGFONTW lf{};
  lf.lfHeight = ScaleForDpi(wanted.height, rt.dpi);
  lf.lfWeight = wanted.weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  const auto face = win32::WideText::FromFormBytes(wanted.face);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  state.ownFont = OwnedFont(CreateFontIndirectW(&lf));
  // A face that stands in for the form's (Wine's for SimSun, say) may space its lines wider than
  // the form's face does, and the last lines would fall off the label: the lines then get the
  // cell height that fits them all in. The form's own face fits as it is.
  if (state.ownFont && def.layout == TextLayout::WrappedFromTop) {
    const int lines = LineCount(def.text);
    const int room = ScaleBoxForDpi({def.left, def.top, def.width, def.height}, rt.dpi).height;
    // A positive height asks for the cell's height rather than the characters'; a font may
    // round it up, so it is asked again a pixel smaller until the lines fit.
    for (int cell = room / lines;
         cell > 1 && state.ownFont && LineHeight(state.ownFont.get()) * lines > room; --cell) {
      lf.lfHeight = cell;
      state.ownFont = OwnedFont(CreateFontIndirectW(&lf));
    }
  }
  return state.ownFont ? state.ownFont.get() : stock;
}

bool CreateChild(HWND parent, UnitId unit, const UnitDef& def) {
  UnitState& state = rt.units[unit];
  const wchar_t* cls = def.kind == UnitKind::Timer ? kTimerClass : kLabelClass;
  if (def.kind == UnitKind::Label) state.text = win32::WideText::FromFormBytes(def.text);
  const UnitBox box = ScaleBoxForDpi({def.left, def.top, def.width, def.height}, rt.dpi);
  state.hwnd = CreateWindowExW(0, cls, state.text.c_str(), WS_CHILD | WS_CLIPSIBLINGS, box.left,
                               box.top, box.width, box.height, parent, nullptr, rt.instance,
                               reinterpret_cast<void*>(static_cast<LONG_PTR>(unit)));
  if (!state.hwnd) return false;
  if (def.kind == UnitKind::Label) state.font = MakeLabelFont(state, def);
  if (def.kind == UnitKind::Timer && def.timerPeriodMs > 0) {
    SetTimer(state.hwnd, kTimerId, static_cast<UINT>(def.timerPeriodMs), nullptr);
  }
  return true;
}

bool BuildWindow(const Form& form) {
  if (form.units.empty() || form.units.size() > kMaxUnits) return false;
  HWND window = CreateMainWindow(form.units[0]);
  if (!window) return false;
  SetWindowIcons(window, form.window);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);

  for (UnitId unit = 1; unit < static_cast<UnitId>(form.units.size()); ++unit) {
    if (!CreateChild(window, unit, form.units[unit])) return false;
  }
  // Form order is stacking order: the first unit on top, each later one just below the last.
  HWND above = HWND_TOP;
  for (UnitId unit = 1; unit < static_cast<UnitId>(form.units.size()); ++unit) {
    SetWindowPos(rt.units[unit].hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = rt.units[unit].hwnd;
  }
  for (UnitId unit = 1; unit < static_cast<UnitId>(form.units.size()); ++unit) {
    if (form.units[unit].kind == UnitKind::Label && form.units[unit].visible) {
      ShowWindow(rt.units[unit].hwnd, SW_SHOWNA);
    }
  }
  return true;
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

void InitRuntime() {
  rt.instance = GetModuleHandleW(nullptr);
  RegisterClass(kWindowClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, &WindowProc);
  RegisterClass(kLabelClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, &LabelProc);
  RegisterClass(kTimerClass, CS_DBLCLKS, &TimerProc);
  rt.showMessage = RegisterWindowMessageW(kShowMessageName);
}

bool ClaimInstance() {
  // The handle stays open for the life of the process; the system closes it at the end.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  // Without a mutex at all nothing tells instances apart: this start runs as before.
  rt.holdsInstance = mutex != nullptr;
  return true;
}

bool ShowRunningInstance() {
  if (!rt.showMessage) return false;
  // The running instance may still be building its window: looked for again for a while.
  const DWORD start = GetTickCount();
  do {
    for (HWND w = FindWindowExW(nullptr, nullptr, kWindowClass, nullptr); w;
         w = FindWindowExW(nullptr, w, kWindowClass, nullptr)) {
      if (!GetPropW(w, kInstanceProperty)) continue;
      DWORD process = 0;
      GetWindowThreadProcessId(w, &process);
      // Windows lets a process take the foreground only from one that has it, as this start may.
      AllowSetForegroundWindow(process);
      return PostMessageW(w, rt.showMessage, 0, 0) != FALSE;
    }
    Sleep(50);
  } while (GetTickCount() - start < kFindInstanceMs);
  return false;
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
  if (IsWindow(MainWindow())) {
    Raise(0, Event::PositionChanged);
    Raise(0, Event::SizeChanged);
  }
  if (IsWindow(MainWindow())) ShowWindow(MainWindow(), SW_SHOW);
}

void RunMessageLoop() {
  if (!IsWindow(MainWindow())) return;
  rt.loopEntered = true;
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
  WatchForeground(nullptr, nullptr);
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
}

}  // namespace platform
