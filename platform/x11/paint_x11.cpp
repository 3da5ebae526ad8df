#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gradient.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

// One channel of 8 bits placed under a visual's channel mask.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while ((mask >> (shift + bits)) & 1) ++bits;
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
  return (scaled << shift) & mask;
}

class Colour {
 public:
  Colour(Display* display, Rgb rgb) : display_(display) {
    const int screen = DefaultScreen(display);
    const XRenderColor want{static_cast<unsigned short>(rgb.r * 0x101),
                            static_cast<unsigned short>(rgb.g * 0x101),
                            static_cast<unsigned short>(rgb.b * 0x101), 0xffff};
    ok_ = XftColorAllocValue(display, DefaultVisual(display, screen),
                             DefaultColormap(display, screen), &want, &colour_);
  }
  Colour(const Colour&) = delete;
  Colour& operator=(const Colour&) = delete;
  ~Colour() {
    if (!ok_) return;
    const int screen = DefaultScreen(display_);
    XftColorFree(display_, DefaultVisual(display_, screen), DefaultColormap(display_, screen),
                 &colour_);
  }
  explicit operator bool() const { return ok_; }
  const XftColor* get() const { return &colour_; }

 private:
  Display* display_;
  XftColor colour_{};
  bool ok_ = false;
};

void DrawLine(XftDraw* draw, const XftColor* colour, XftFont* font, int baseline,
              std::string_view line) {
  if (line.empty()) return;
  XftDrawStringUtf8(draw, colour, font, 0, baseline, reinterpret_cast<const FcChar8*>(line.data()),
                    static_cast<int>(line.size()));
}

void DrawLabelText(Display* display, Drawable target, const UnitDef& def, XftFont* f) {
  const std::string text = Utf8FromFormBytes(def.text);
  if (text.empty() || !f) return;
  const int screen = DefaultScreen(display);
  const OwnedDraw draw(XftDrawCreate(display, target, DefaultVisual(display, screen),
                                     DefaultColormap(display, screen)));
  const Colour black(display, Rgb{0, 0, 0});
  if (!draw || !black) return;
  const int lineHeight = f->ascent + f->descent;
  if (def.layout == TextLayout::SingleLineCentred) {
    DrawLine(draw.get(), black.get(), f, (def.height - lineHeight) / 2 + f->ascent, text);
    return;
  }
  // Lines one character height apart when the form gives that height: the label is sized for a
  // face whose line is one em high, and a stand-in with taller ascent and descent would push
  // the last lines out of it.
  const int lineStep = def.font.height < 0 ? -def.font.height : lineHeight;
  // From the top-left corner, one line per line break; CR LF, LF and CR each end a line.
  int baseline = f->ascent;
  std::string_view rest = text;
  while (true) {
    const std::size_t end = rest.find_first_of("\r\n");
    DrawLine(draw.get(), black.get(), f, baseline, rest.substr(0, end));
    if (end == std::string_view::npos) break;
    const std::size_t next = rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    rest.remove_prefix(next);
    baseline += lineStep;
  }
}

}  // namespace

unsigned long PixelOf(Display* display, Rgb colour) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
    return Channel(colour.r, visual->red_mask) | Channel(colour.g, visual->green_mask) |
           Channel(colour.b, visual->blue_mask);
  }
  XColor xc{};
  xc.red = static_cast<unsigned short>(colour.r * 0x101);
  xc.green = static_cast<unsigned short>(colour.g * 0x101);
  xc.blue = static_cast<unsigned short>(colour.b * 0x101);
  return XAllocColor(display, DefaultColormap(display, screen), &xc) ? xc.pixel
                                                                     : BlackPixel(display, screen);
}

XftFont* OpenLabelFont(Display* display, const FontSpec& wanted) {
  const int screen = DefaultScreen(display);
  const double pixels = wanted.height < 0   ? -wanted.height
                        : wanted.height > 0 ? wanted.height
                                            : kStockFontPixels;
  const std::string family = wanted.face.empty() ? "sans-serif" : Utf8FromFormBytes(wanted.face);
  FcPattern* pattern =
      FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), FC_LANG, FcTypeString,
                     "zh-cn", FC_PIXEL_SIZE, FcTypeDouble, pixels, FC_WEIGHT, FcTypeInteger,
                     FcWeightFromOpenType(wanted.weight), nullptr);
  if (pattern) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // The form's texts are Chinese: where the face itself is not installed, a font that covers
    // Chinese serves better than one that merely shares the generic family, since Xft draws
    // with the one font it opens and a Latin one shows each Chinese character as a box. These
    // are the faces of the Debian package's font dependency, in the order it names their
    // packages (cmake/Packaging.cmake): whichever one apt installed draws the texts, and where
    // several are installed, the first. Keep the two in step. They go in after the
    // configuration's substitutions, as the weakest of the asked-for faces: run through every
    // alias rule too, they made the match cost a third more, and chose the same font.
    for (const char* fallback : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN"}) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback));
    }
    XftDefaultSubstitute(display, screen, pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) {
      if (XftFont* font = XftFontOpenPattern(display, match)) return font;  // owns `match` now
      FcPatternDestroy(match);
    }
  }
  // Any font at all still draws the Latin part of the text.
  return XftFontOpen(display, screen, XFT_PIXEL_SIZE, XftTypeDouble, pixels, nullptr);
}

XftFont* LabelFonts::Get(Display* display, const FontSpec& wanted) {
  for (const Entry& entry : entries_) {
    if (entry.display == display && entry.face == wanted.face && entry.height == wanted.height &&
        entry.weight == wanted.weight) {
      return entry.font;
    }
  }
  XftFont* font = OpenLabelFont(display, wanted);
  if (font) {
    entries_.push_back({display, std::string(wanted.face), wanted.height, wanted.weight, font});
  }
  return font;
}

void LabelFonts::Close() {
  for (const Entry& entry : entries_) XftFontClose(entry.display, entry.font);
  entries_.clear();
}

Pixmap RenderLabel(Display* display, Window window, const UnitDef& def,
                   std::span<const Rgb> gradient, XftFont* font) {
  if (def.width <= 0 || def.height <= 0) return None;
  const int screen = DefaultScreen(display);
  const auto width = static_cast<unsigned>(def.width);
  const auto height = static_cast<unsigned>(def.height);
  const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
  OwnedPixmap pixmap(display, XCreatePixmap(display, window, width, height, depth));
  if (!pixmap) return None;
  // No NoExpose event for each copy below: a pixmap has nothing to expose.
  XGCValues values{};
  values.graphics_exposures = False;
  const OwnedGc gc(display, XCreateGC(display, pixmap.get(), GCGraphicsExposures, &values));
  if (!gc) return None;
  // Each row is one colour across the whole width: the rows go to the server as one column
  // image at the label's left edge, where a fill a row would be a request a row.
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0, nullptr,
                               1, height, 32, 0);
  if (!image) return None;
  // XDestroyImage frees the pixels with free().
  image->data =
      static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), height));
  if (!image->data) {
    XDestroyImage(image);
    return None;
  }
  int top = 0;
  while (top < def.height) {
    const Rgb colour = GradientRow(gradient, def.height, top);
    const unsigned long pixel = PixelOf(display, colour);
    for (; top < def.height && GradientRow(gradient, def.height, top) == colour; ++top) {
      XPutPixel(image, 0, top, pixel);
    }
  }
  XPutImage(display, pixmap.get(), gc.get(), image, 0, 0, 0, 0, 1, height);
  XDestroyImage(image);
  // Then across, each copy doubling what is done: a handful of block copies. Tiling the column
  // across instead costs the server a copy a pixel, more than drawing the label's text.
  for (unsigned done = 1; done < width; done *= 2) {
    XCopyArea(display, pixmap.get(), pixmap.get(), gc.get(), 0, 0, std::min(done, width - done),
              height, static_cast<int>(done), 0);
  }
  DrawLabelText(display, pixmap.get(), def, font);
  return pixmap.release();  // the caller takes it over
}

}  // namespace platform::x11
