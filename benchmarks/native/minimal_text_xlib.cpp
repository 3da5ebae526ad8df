// The native floor with text: the minimal Xlib window (minimal_xlib.cpp) showing the trainer
// form's three texts as the native trainer shows them, and nothing more. The same code page 936
// bytes converted to UTF-8 with iconv, the fonts asked of fontconfig through Xft with the
// trainer's patterns (the key list's face at 16 px, the other two in the 12 px sans-serif that
// stands in for the stock GUI font, both preferring a face that covers Chinese), drawn with Xft
// into the window's background before it is mapped, as the trainer draws its labels. No label
// windows, no gradient, no icon, no hotkeys: what this costs beyond the bare window is what
// fontconfig and Xft cost, and what the trainer costs beyond this is its own. It links the XTest
// and RandR libraries as the trainer does (see CMakeLists.txt) without calling them: loading
// them is the floor's lot as much as the trainer's.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "app/form_texts.h"
#include "floor_xlib.h"

namespace {

constexpr unsigned kWidth = 374, kHeight = 159;
constexpr char kName[] = "VtMinimalTextXlib";

// The form's own texts: the floor shows exactly what the trainer shows.
using app::form_texts::kCredit;
using app::form_texts::kKeyList;
using app::form_texts::kKeyListFace;
using app::form_texts::kNote;

std::string Utf8(std::string_view bytes) {
  std::string out;
  const iconv_t cd = iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  char* o = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  return std::string(buffer, o);
}

XftFont* OpenFont(Display* d, const std::string& family, double pixels) {
  const int screen = DefaultScreen(d);
  if (XftFont* font = XftFontOpen(d, screen, XFT_FAMILY, XftTypeString, family.c_str(), FC_LANG,
                                  XftTypeString, "zh-cn", XFT_PIXEL_SIZE, XftTypeDouble, pixels,
                                  XFT_WEIGHT, XftTypeInteger, FcWeightFromOpenType(400), nullptr)) {
    return font;
  }
  return XftFontOpen(d, screen, XFT_PIXEL_SIZE, XftTypeDouble, pixels, nullptr);
}

void DrawUtf8(XftDraw* draw, const XftColor* colour, XftFont* font, int x, int y,
              std::string_view text) {
  if (text.empty()) return;
  XftDrawStringUtf8(draw, colour, font, x, y, reinterpret_cast<const FcChar8*>(text.data()),
                    static_cast<int>(text.size()));
}

// One line, centred vertically in a label of `height` at (left, top).
void DrawCentred(XftDraw* draw, const XftColor* colour, XftFont* font, int left, int top,
                 int height, std::string_view text) {
  const int lineHeight = font->ascent + font->descent;
  DrawUtf8(draw, colour, font, left, top + (height - lineHeight) / 2 + font->ascent, text);
}

// From the label's top-left corner, one line per line break, `step` pixels apart.
void DrawLines(XftDraw* draw, const XftColor* colour, XftFont* font, int left, int top, int step,
               std::string_view text) {
  int baseline = top + font->ascent;
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n");
    DrawUtf8(draw, colour, font, left, baseline, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1);
    baseline += step;
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  Atom deleteWindow;
  const Window window = floor_xlib::CreateCentred(display, kWidth, kHeight, kName, &deleteWindow);

  // The texts go into the window's background before it is mapped; the server repaints from it.
  Visual* visual = DefaultVisual(display, screen);
  const Colormap colormap = DefaultColormap(display, screen);
  const Pixmap face = XCreatePixmap(display, window, kWidth, kHeight,
                                    static_cast<unsigned>(DefaultDepth(display, screen)));
  const GC gc = XCreateGC(display, face, 0, nullptr);
  XSetForeground(display, gc, 0xf0f0f0);  // button face, as the trainer's window
  XFillRectangle(display, face, gc, 0, 0, kWidth, kHeight);
  XftDraw* draw = XftDrawCreate(display, face, visual, colormap);
  XftColor black{};
  const XRenderColor want{0, 0, 0, 0xffff};
  XftColorAllocValue(display, visual, colormap, &want, &black);
  XftFont* keyListFont = OpenFont(display, Utf8(kKeyListFace), 16);
  XftFont* stockFont = OpenFont(display, "sans-serif", 12);
  if (draw && keyListFont && stockFont) {
    // Bottom of the trainer's stacking order first, so each text is drawn over the ones below.
    DrawLines(draw, &black, keyListFont, 0, 1, 16, Utf8(kKeyList));
    DrawCentred(draw, &black, stockFont, 120, 0, 152, Utf8(kCredit));
    DrawCentred(draw, &black, stockFont, 216, 0, 152, Utf8(kNote));
  }
  if (keyListFont) XftFontClose(display, keyListFont);
  if (stockFont) XftFontClose(display, stockFont);
  XftColorFree(display, visual, colormap, &black);
  if (draw) XftDrawDestroy(draw);
  XFreeGC(display, gc);
  XSetWindowBackgroundPixmap(display, window, face);
  XFreePixmap(display, face);
  XMapWindow(display, window);

  return floor_xlib::RunUntilClosed(display, window, deleteWindow);
}
