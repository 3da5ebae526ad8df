#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

HICON LoadFormIcon(const char* resource, int size) {
  if (!resource) return nullptr;
  wchar_t name[64] = {};
  for (int i = 0; i < 63 && resource[i]; ++i) name[i] = static_cast<unsigned char>(resource[i]);
  return static_cast<HICON>(LoadImageW(TheRuntime().instance, name, IMAGE_ICON, size, size, 0));
}

void SetWindowIcons(HWND hwnd, const WindowSettings& settings) {
  Runtime& rt = TheRuntime();
  rt.bigIcon = ProcessIcon(LoadFormIcon(settings.iconResource, GetSystemMetrics(SM_CXICON)));
  rt.smallIcon = ProcessIcon(LoadFormIcon(settings.iconResource, GetSystemMetrics(SM_CXSMICON)));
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
  return LibraryFunction<Function>(GetModuleHandleW(L"user32.dll"), name);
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
  Runtime& rt = TheRuntime();
  const DWORD style = kWindowStyle;
  const int x = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), def.width);
  const int y = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), def.height);
  const auto caption = WideText::FromFormBytes(def.text);
  HWND hwnd = CreateWindowExW(0, kWindowClass, caption.c_str(), style, x, y, def.width, def.height,
                              nullptr, nullptr, rt.instance, nullptr);
  if (!hwnd) return nullptr;
  rt.units[0].hwnd = hwnd;
  MarkInstanceWindow(hwnd);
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
  Runtime& rt = TheRuntime();
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (rt.dpi == kBaseDpi) return stock;
  if (!rt.scaledStock) {
    LOGFONTW lf{};
    if (!GetObjectW(stock, sizeof lf, &lf)) return stock;
    lf.lfHeight = ScaleForDpi(MulDiv(lf.lfHeight, kBaseDpi, ScreenDpi()), rt.dpi);
    lf.lfWidth = 0;
    rt.scaledStock = ProcessFont(CreateFontIndirectW(&lf));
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
  Runtime& rt = TheRuntime();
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
  const auto face = WideText::FromFormBytes(wanted.face);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  state.ownFont = ProcessFont(CreateFontIndirectW(&lf));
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
      state.ownFont = ProcessFont(CreateFontIndirectW(&lf));
    }
  }
  return state.ownFont ? state.ownFont.get() : stock;
}

bool CreateChild(HWND parent, UnitId unit, const UnitDef& def) {
  Runtime& rt = TheRuntime();
  UnitState& state = rt.units[unit];
  const wchar_t* cls = def.kind == UnitKind::Timer ? kTimerClass : kLabelClass;
  if (def.kind == UnitKind::Label) state.text = WideText::FromFormBytes(def.text);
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

}  // namespace

bool BuildWindow(const Form& form) {
  Runtime& rt = TheRuntime();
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

void ChangeDpi(HWND hwnd, int dpi, const RECT& suggested) {
  Runtime& rt = TheRuntime();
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

}  // namespace platform::win32
