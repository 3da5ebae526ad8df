// The floor with text: the minimal window (minimal_window.cpp) showing the trainer form's three
// texts as the trainer shows them, and nothing more. The same code page 936 bytes decoded to
// UTF-16 before the window shows, the key list in its own font ("宋体", 16 px character
// height) and the other two in the stock GUI font, drawn with DrawTextW with the labels'
// rectangles and layouts. No child windows, no gradient, no icon, no hotkeys: what this costs
// beyond the bare window is what showing the Chinese text costs, and what the trainer costs
// beyond this is its own.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/form_texts.h"
#include "floor_window.h"

namespace {

// The form's own texts: the floor shows exactly what the trainer shows.
constexpr const char* kKeyList = app::form_texts::kKeyList.data();
constexpr const char* kCredit = app::form_texts::kCredit.data();
constexpr const char* kNote = app::form_texts::kNote.data();
constexpr const char* kKeyListFace = app::form_texts::kKeyListFace.data();

struct Text {
  const char* bytes;
  RECT rect;  // the label's place in the client area
  UINT flags;
  bool ownFont;
  wchar_t wide[256];
  int size;
};

// Bottom of the trainer's stacking order first, so each text is drawn over the ones below it.
Text texts[] = {
    {kKeyList, {0, 1, 376, 152}, DT_NOCLIP | DT_WORDBREAK | DT_VCENTER, true, {}, 0},
    {kCredit, {120, 0, 248, 152}, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER, false, {}, 0},
    {kNote, {216, 0, 376, 152}, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER, false, {}, 0},
};
HFONT keyListFont = nullptr;

void Decode(Text& text) {
  text.size = MultiByteToWideChar(936, 0, text.bytes, -1, text.wide, 256) - 1;
  if (text.size < 0) text.size = 0;
}

HFONT MakeKeyListFont() {
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  MultiByteToWideChar(936, 0, kKeyListFace, -1, lf.lfFaceName, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  const HGDIOBJ old = SelectObject(dc, stock);
  for (Text& text : texts) {
    SelectObject(dc, text.ownFont && keyListFont ? keyListFont : stock);
    DrawTextW(dc, text.wide, text.size, &text.rect, text.flags);
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it
    case WM_PAINT:
      Paint(hwnd);
      return 0;
  }
  return floor_window::QuitWithWindow(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!floor_window::RegisterFloorClass(instance, Proc, L"VtMinimalText", nullptr)) return 1;

  // Before the window shows, as the trainer does with its labels.
  for (Text& text : texts) Decode(text);
  keyListFont = MakeKeyListFont();

  if (!floor_window::ShowCentred(instance, L"VtMinimalText", L"Minimal text")) return 1;
  const int status = floor_window::RunMessageLoop();
  if (keyListFont) DeleteObject(keyListFont);
  return status;
}
