// The X11 runtime against a real X server, in what is X11's own: the window's size, hints and
// frame as a window manager sees them, its caption and icon properties, the labels' pixels and
// fonts, and how two presses make a double click. What every backend keeps alike runs here too,
// from tests/support/runtime_contract.cpp.

// clang-format off
// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/gradient.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"
#include "tests/support/runtime_contract.h"
#include "tests/x11/x_client.h"

namespace {

using testforms::recorder;
using xclient::Point;

constexpr platform::Rgb kButtonFace{240, 240, 240};
// The client area a window of the form's outer size has on Windows, with the default metrics of
// a fixed frame (3 pixels) and a caption (19).
const platform::UnitDef& kWindowDef = app::trainerWindow.units[app::TrainerWindow];
const int kClientWidth = kWindowDef.width - 2 * 3;
const int kClientHeight = kWindowDef.height - 19 - 2 * 3;
const platform::UnitDef& kKeyList = app::trainerWindow.units[app::KeyList];
const platform::UnitDef& kCreditLine = app::trainerWindow.units[app::CreditLine];
const platform::UnitDef& kNote = app::trainerWindow.units[app::Note];

class Runtime : public testforms::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(client_) << "cannot open the display";
  }
  Window Unit(platform::UnitId unit) const { return static_cast<Window>(RuntimeTest::Unit(unit)); }

  xclient::Client client_;
};

TEST_F(Runtime, WindowHasTheWindowsClientAreaCentredWithAFixedCloseOnlyFrame) {
  Load();
  EXPECT_EQ(client_.MapState(window_), IsViewable);
  const Point size = client_.Size(window_);
  EXPECT_EQ(size.x, kClientWidth);
  EXPECT_EQ(size.y, kClientHeight);
  const int screen = DefaultScreen(client_.get());
  const Point origin = client_.RootOrigin(window_);
  EXPECT_EQ(origin.x, (DisplayWidth(client_.get(), screen) - kClientWidth) / 2);
  EXPECT_EQ(origin.y, (DisplayHeight(client_.get(), screen) - kClientHeight) / 2);

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(client_.get(), window_, &hints, &supplied));
  const long wanted = PMinSize | PMaxSize | PWinGravity | USPosition;
  EXPECT_EQ(hints.flags & wanted, wanted);
  EXPECT_EQ(hints.min_width, kClientWidth);
  EXPECT_EQ(hints.max_width, kClientWidth);
  EXPECT_EQ(hints.min_height, kClientHeight);
  EXPECT_EQ(hints.max_height, kClientHeight);
  EXPECT_EQ(hints.win_gravity,
            StaticGravity);  // the position given is the window's own, not its frame's

  // Functions: move and close. Decorations: border, title, menu; no resize handles or boxes.
  EXPECT_EQ(client_.CardinalProperty(window_, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS"),
            (std::vector<std::uint32_t>{1 | 2, 4 | 32, 2 | 8 | 16, 0, 0}));

  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(client_.get(), window_, &protocols, &count));
  const std::vector<Atom> got(protocols, protocols + count);
  XFree(protocols);
  EXPECT_EQ(got, (std::vector<Atom>{XInternAtom(client_.get(), "WM_DELETE_WINDOW", False)}));
}

// The requests of the type asked for that the test client, playing the window manager, has
// received so far; the others are dropped.
std::vector<XEvent> Requests(const xclient::Client& manager, int type) {
  manager.Sync();
  std::vector<XEvent> requests;
  while (XPending(manager.get()) > 0) {
    XEvent event;
    XNextEvent(manager.get(), &event);
    if (event.type == type) requests.push_back(event);
  }
  return requests;
}

// Plays the window manager for a window that asked to be mapped: frames it with 4 pixel sides and
// a 24 pixel title, the frame at the screen's top-left corner, and maps it; the runtime must then
// ask once to move it so that the frame sits centred. Returns that request.
XConfigureRequestEvent FrameAtTopLeftAndExpectOneMoveToCentre(xclient::Client& manager,
                                                              Window window) {
  Display* d = manager.get();
  const long extents[4] = {4, 4, 24, 4};
  XChangeProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
  XMoveWindow(d, window, 4, 24);
  XMapWindow(d, window);
  manager.Sync();
  platform::x11::PumpEvents();
  const std::vector<XEvent> moves = Requests(manager, ConfigureRequest);
  EXPECT_EQ(moves.size(), 1u);
  if (moves.size() != 1) return {};
  const XConfigureRequestEvent& move = moves[0].xconfigurerequest;
  const int screen = DefaultScreen(d);
  EXPECT_EQ(move.value_mask & (CWX | CWY), static_cast<unsigned long>(CWX | CWY));
  EXPECT_EQ(move.x, (DisplayWidth(d, screen) - (kClientWidth + 8)) / 2 + 4);
  EXPECT_EQ(move.y, (DisplayHeight(d, screen) - (kClientHeight + 28)) / 2 + 24);
  return move;
}

// A window manager that puts a new window where it likes, in a frame it never told of: the
// window is moved once, so that the frame it has sits centred on the screen.
TEST_F(Runtime, AWindowManagersOwnPlacementIsCorrectedOnceToCentreTheFrame) {
  Display* manager = client_.get();
  XSelectInput(manager, client_.root(), SubstructureRedirectMask);
  client_.Sync();
  Load();
  ASSERT_EQ(Requests(client_, MapRequest).size(), 1u);

  const XConfigureRequestEvent move = FrameAtTopLeftAndExpectOneMoveToCentre(client_, window_);
  ASSERT_FALSE(HasFailure());

  // Granted, it stays there: no second move.
  XMoveWindow(manager, window_, move.x, move.y);
  client_.Sync();
  platform::x11::PumpEvents();
  EXPECT_TRUE(Requests(client_, ConfigureRequest).empty());
  XSelectInput(manager, client_.root(), NoEventMask);
  client_.Sync();
}

// The trainer's units with the window set to start hidden. Its created event records whether
// the window was shown by then. Made on first use: the units it copies are themselves made while
// the program starts, in an order between files that no one sets.
const platform::Form& HiddenForm();

platform::EventResult OnHiddenCreated(const platform::EventArgs&) {
  ++recorder().created;
  recorder().createdSawWindowHidden = !platform::IsVisible(HiddenForm(), app::TrainerWindow);
  return std::nullopt;
}

const platform::Form& HiddenForm() {
  static const std::vector<platform::UnitDef> units = [] {
    const std::span<const platform::UnitDef> shown = testforms::RecordingForm().units;
    std::vector<platform::UnitDef> hidden(shown.begin(), shown.end());
    hidden[app::TrainerWindow].visible = false;
    return hidden;
  }();
  static const platform::EventBinding bindings[] = {
      {app::TrainerWindow, platform::Event::Created, &OnHiddenCreated}};
  static const platform::Form form{units, bindings, app::trainerWindow.gradient,
                                   app::trainerWindow.window};
  return form;
}

// Under a window manager, the window is mapped only once the manager gets to it: the program's
// own show is what counts, from the moment it asks.
TEST_F(Runtime, AWindowThatStartsHiddenIsBuiltButNotShownUntilAskedAndThenCentred) {
  Display* manager = client_.get();
  XSelectInput(manager, client_.root(), SubstructureRedirectMask);
  client_.Sync();
  const platform::Form& form = Load(HiddenForm());
  ASSERT_NE(window_, 0u);
  EXPECT_EQ(recorder().created, 1);
  EXPECT_TRUE(recorder().createdSawWindowHidden);
  EXPECT_TRUE(Requests(client_, MapRequest).empty()) << "the window asked to be shown";
  EXPECT_EQ(client_.MapState(window_), IsUnmapped);
  EXPECT_FALSE(platform::IsVisible(form, app::TrainerWindow));
  EXPECT_FALSE(platform::IsVisible(form, app::KeyList)) << "a label in a hidden window";

  platform::SetVisible(form, app::TrainerWindow, true);
  EXPECT_TRUE(platform::IsVisible(form, app::TrainerWindow));
  EXPECT_TRUE(platform::IsVisible(form, app::KeyList));
  ASSERT_EQ(Requests(client_, MapRequest).size(), 1u);
  // Placed by the manager in a frame it never told of, it is moved once to centre the frame, as
  // a window shown at start is.
  FrameAtTopLeftAndExpectOneMoveToCentre(client_, window_);
  if (HasFailure()) return;

  platform::SetVisible(form, app::TrainerWindow, false);
  EXPECT_FALSE(platform::IsVisible(form, app::TrainerWindow));
  XSelectInput(manager, client_.root(), NoEventMask);
  client_.Sync();
}

TEST_F(Runtime, AWindowThatStartsHiddenIsShownCentredAtASecondStartsRequest) {
  const platform::Form& form = Load(HiddenForm());
  ASSERT_EQ(platform::ClaimInstance(), platform::InstanceClaim::Claimed);
  EXPECT_EQ(client_.MapState(window_), IsUnmapped);
  // The request comes over the server, as from another process.
  ASSERT_TRUE(platform::ShowRunningInstance());
  EXPECT_FALSE(platform::IsVisible(form, app::TrainerWindow)) << "shown before it was taken";
  client_.Sync();
  platform::x11::PumpEvents();
  EXPECT_TRUE(platform::IsVisible(form, app::TrainerWindow));
  // The server takes the two connections' requests in its own order: the runtime's map is done
  // before this client looks once the runtime's connection has had its answer.
  XSync(platform::x11::CurrentDisplay(), False);
  EXPECT_EQ(client_.MapState(window_), IsViewable);
  const int screen = DefaultScreen(client_.get());
  const Point origin = client_.RootOrigin(window_);
  EXPECT_EQ(origin.x, (DisplayWidth(client_.get(), screen) - kClientWidth) / 2);
  EXPECT_EQ(origin.y, (DisplayHeight(client_.get(), screen) - kClientHeight) / 2);
}

struct VisibilityStep {
  const char* name;
  platform::UnitId unit;  // shown or hidden first; -1: none
  bool visible;
  std::array<bool, 4> shown;  // the window, the key list, the credit line, a timer
};

TEST_F(Runtime, IsVisibleTellsWhatIsShownNowAsTheServerShowsIt) {
  const platform::Form& form = Load();
  constexpr std::array<platform::UnitId, 4> kUnits{app::TrainerWindow, app::KeyList,
                                                   app::CreditLine, app::FirstRepeatTimer};
  const VisibilityStep steps[] = {
      {"as loaded", -1, false, {true, true, true, false}},
      {"the key list hidden", app::KeyList, false, {true, false, true, false}},
      {"the window hidden", app::TrainerWindow, false, {false, false, false, false}},
      {"the key list shown in the hidden window", app::KeyList, true, {false, false, false, false}},
      {"the window shown", app::TrainerWindow, true, {true, true, true, false}},
      {"the window shown again", app::TrainerWindow, true, {true, true, true, false}},
      {"the window hidden once more", app::TrainerWindow, false, {false, false, false, false}},
      {"and again", app::TrainerWindow, false, {false, false, false, false}},
      {"the window back", app::TrainerWindow, true, {true, true, true, false}},
  };
  for (const VisibilityStep& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.unit >= 0) platform::SetVisible(form, s.unit, s.visible);
    XSync(platform::x11::CurrentDisplay(), False);
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
      EXPECT_EQ(platform::IsVisible(form, kUnits[i]), s.shown[i]) << "unit " << kUnits[i];
      // Without a window manager the server maps it at once: it agrees.
      EXPECT_EQ(client_.MapState(Unit(kUnits[i])) == IsViewable, s.shown[i])
          << "unit " << kUnits[i];
    }
  }
  EXPECT_FALSE(platform::IsVisible(form, static_cast<platform::UnitId>(form.units.size())));
  EXPECT_FALSE(platform::IsVisible(form, -1));
  EXPECT_FALSE(platform::IsVisible(HiddenForm(), app::TrainerWindow)) << "a form not loaded";
  ASSERT_TRUE(platform::IsVisible(form, app::TrainerWindow));
  testforms::backend::Destroy(window_);
  testforms::backend::HandlePending();
  EXPECT_FALSE(platform::IsVisible(form, app::TrainerWindow)) << "a window that is gone";
}

TEST_F(Runtime, CaptionIsTheFormsTextInUtf8ForBothNameProperties) {
  Load();
  const std::string caption = "Vantrope修改器V1.0  By：Ketterly";
  EXPECT_EQ(client_.TextProperty(window_, "_NET_WM_NAME", "UTF8_STRING"), caption);

  XTextProperty name{};
  ASSERT_TRUE(XGetWMName(client_.get(), window_, &name));
  char** list = nullptr;
  int count = 0;
  ASSERT_EQ(Xutf8TextPropertyToTextList(client_.get(), &name, &list, &count), Success);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(list[0]), caption);
  XFreeStringList(list);
  XFree(name.value);
}

// One image of a _NET_WM_ICON property: its size and its ARGB pixels, rows from the top.
struct IconImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

// The property's images in the order it holds them; a size that runs past the end fails the test.
std::vector<IconImage> SplitIcon(const std::vector<std::uint32_t>& data) {
  std::vector<IconImage> images;
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    IconImage image{data[at], data[at + 1], {}};
    const std::size_t pixels = std::size_t{image.width} * image.height;
    if (pixels == 0 || at + 2 + pixels > data.size()) {
      ADD_FAILURE() << "an image of " << image.width << " x " << image.height << " at " << at
                    << " does not fit the property's " << data.size() << " values";
      break;
    }
    image.argb.assign(data.begin() + static_cast<std::ptrdiff_t>(at + 2),
                      data.begin() + static_cast<std::ptrdiff_t>(at + 2 + pixels));
    images.push_back(std::move(image));
    at += 2 + pixels;
  }
  return images;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The larger sizes scripts/make_icon.py writes beside the icon file.
std::string IconImageFile(int size) {
  const std::string ico = VT_ICON_FILE;
  return ico.substr(0, ico.rfind('/') + 1) + "trainer-" + std::to_string(size) + ".png";
}

// A PNG file's pixels as _NET_WM_ICON holds them (width, height, 0xAARRGGBB rows from the top);
// empty if libpng cannot read it.
std::vector<unsigned long> PngImage(const std::vector<unsigned char>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<unsigned char> bgra(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) return {};
  std::vector<unsigned long> out{image.width, image.height};
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    out.push_back(bgra[i] | bgra[i + 1] << 8 | bgra[i + 2] << 16 |
                  static_cast<unsigned long>(bgra[i + 3]) << 24);
  }
  return out;
}

// The 32 x 32 image of the icon file, as _NET_WM_ICON holds it.
std::vector<std::uint32_t> IconFileImage() {
  const std::vector<unsigned char> ico = FileBytes(VT_ICON_FILE);
  if (ico.size() != 4286u) {
    ADD_FAILURE() << VT_ICON_FILE << " has " << ico.size() << " bytes";
    return {};
  }
  // One 32 x 32 BGRA image after the 6-byte header, one 16-byte entry and a 40-byte bitmap
  // header, stored bottom row first.
  std::vector<std::uint32_t> image;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const unsigned char* p = &ico[62 + ((31 - y) * 32 + x) * 4];
      image.push_back(static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    }
  }
  return image;
}

// An image shrunk to 32 x 32, each pixel the area-weighted mean of the ones it covers, in
// premultiplied alpha (0-255 a channel, alpha last), as a desktop scales an icon down.
std::vector<std::array<double, 4>> ShrinkTo32(const IconImage& image) {
  const double step = image.width / 32.0;
  std::vector<std::array<double, 4>> out;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      std::array<double, 4> sum{};
      double area = 0;
      for (auto sy = static_cast<std::uint32_t>(y * step); sy < image.height && sy < (y + 1) * step;
           ++sy) {
        const double wy = std::min<double>(sy + 1, (y + 1) * step) - std::max<double>(sy, y * step);
        for (auto sx = static_cast<std::uint32_t>(x * step);
             sx < image.width && sx < (x + 1) * step; ++sx) {
          const double w =
              wy * (std::min<double>(sx + 1, (x + 1) * step) - std::max<double>(sx, x * step));
          const std::uint32_t argb = image.argb[sy * image.width + sx];
          const double alpha = (argb >> 24) / 255.0;
          for (int c = 0; c < 3; ++c) sum[c] += w * alpha * ((argb >> (16 - 8 * c)) & 0xff);
          sum[3] += w * (argb >> 24);
          area += w;
        }
      }
      for (double& v : sum) v /= area;
      out.push_back(sum);
    }
  }
  return out;
}

TEST_F(Runtime, IconIsTheImageOfTheProgramsIconFile) {
  Load();
  const std::vector<IconImage> images =
      SplitIcon(client_.CardinalProperty(window_, "_NET_WM_ICON", "CARDINAL"));
  // The icon file's size and the 48-pixel one drawn beside it, smallest first: what a title bar
  // and a task switcher draw, so neither need blow up a small one. Larger sizes come from the
  // icon theme the package fills.
  std::vector<std::uint32_t> sizes;
  for (const IconImage& image : images) {
    EXPECT_EQ(image.width, image.height);
    sizes.push_back(image.width);
  }
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{32, 48}));
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(images[0].argb, IconFileImage());
  // Each larger one holds the pixels of the icon theme's file of its size.
  for (const IconImage& image : images) {
    if (image.width == 32) continue;
    const std::vector<unsigned long> file =
        PngImage(FileBytes(IconImageFile(static_cast<int>(image.width))));
    ASSERT_EQ(file.size(), 2 + image.argb.size()) << image.width;
    EXPECT_TRUE(std::equal(image.argb.begin(), image.argb.end(), file.begin() + 2,
                           [](std::uint32_t a, unsigned long b) { return a == b; }))
        << image.width << " x " << image.width;
  }
}

TEST_F(Runtime, EveryIconSizeIsTheIconFilesDrawing) {
  Load();
  const std::vector<IconImage> images =
      SplitIcon(client_.CardinalProperty(window_, "_NET_WM_ICON", "CARDINAL"));
  ASSERT_GE(images.size(), 2u);
  const std::vector<std::uint32_t> small = IconFileImage();
  ASSERT_EQ(small.size(), 32u * 32);
  const IconImage reference{32, 32, small};
  const std::vector<std::array<double, 4>> want = ShrinkTo32(reference);
  for (const IconImage& image : images) {
    if (image.width <= 32) continue;
    // Shrunk to 32 x 32, a larger size differs from the icon file's image by a little at the
    // edges only (finer anti-aliasing): upside down, mirrored or with red and blue swapped, by
    // 13 or more a channel on average.
    const std::vector<std::array<double, 4>> got = ShrinkTo32(image);
    double difference = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      for (int c = 0; c < 4; ++c) difference += std::abs(got[i][c] - want[i][c]);
    }
    EXPECT_LT(difference / (32 * 32 * 4), 4.0) << image.width << " x " << image.width;
  }
}

TEST(IconFile, WhatIsNotA32BitIconImageGivesNoIcon) {
  std::ifstream file(VT_ICON_FILE, std::ios::binary);
  const std::vector<unsigned char> ico{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(platform::x11::DecodeIcon(ico).size(), 2u + 32 * 32);
  struct Damage {
    const char* name;
    std::size_t at, keep;  // byte to set to `value` (or none past the end), bytes kept
    unsigned char value;
  };
  const Damage cases[] = {
      {"empty", 0, 0, 0},
      {"cut off in the pixels", ~0u, 1000, 0},
      {"a cursor file", 2, ico.size(), 2},
      {"24-bit image", 22 + 14, ico.size(), 24},  // the bitmap header says so
  };
  for (const Damage& d : cases) {
    std::vector<unsigned char> bytes(ico.begin(), ico.begin() + d.keep);
    if (d.at < bytes.size()) bytes[d.at] = d.value;
    EXPECT_TRUE(platform::x11::DecodeIcon(bytes).empty()) << d.name;
  }
}

// The window's icon file holds two images; one that cannot be read leaves the other to serve,
// and the sizes come out smallest first whatever the file's order.
TEST(IconFile, AnUnreadableImageLeavesTheOthers) {
  const std::vector<unsigned char> ico = FileBytes(VT_WINDOW_ICON_FILE);
  const std::vector<unsigned long> whole = platform::x11::DecodeIcon(ico);
  ASSERT_EQ(whole.size(), 2u + 32 * 32 + 2 + 48 * 48);
  ASSERT_EQ(whole[0], 32u);
  ASSERT_EQ(whole[2 + 32 * 32], 48u);
  const std::vector<unsigned long> small(whole.begin(), whole.begin() + 2 + 32 * 32);
  const std::vector<unsigned long> large(whole.begin() + 2 + 32 * 32, whole.end());
  constexpr std::size_t kFirstEntry = 6, kSecondEntry = 6 + 16;
  const std::size_t secondImage = ico[kSecondEntry + 12] | ico[kSecondEntry + 13] << 8;
  struct Damage {
    const char* name;
    std::size_t at;  // byte set to `value`
    unsigned char value;
    std::vector<unsigned long> want;
  };
  const Damage cases[] = {
      {"the first image 24-bit", kFirstEntry + 6, 24, large},
      {"the second image 24-bit", kSecondEntry + 6, 24, small},
      {"the second image's header past the end", kSecondEntry + 15, 0x7f, small},
      {"the second image's size beyond any icon's", secondImage + 5, 0x10, small},
  };
  for (const Damage& d : cases) {
    std::vector<unsigned char> bytes = ico;
    bytes[d.at] = d.value;
    EXPECT_EQ(platform::x11::DecodeIcon(bytes), d.want) << d.name;
  }
  // The directory's entries swapped: the same sizes in the same order.
  std::vector<unsigned char> swapped = ico;
  std::swap_ranges(swapped.begin() + kFirstEntry, swapped.begin() + kSecondEntry,
                   swapped.begin() + kSecondEntry);
  EXPECT_EQ(platform::x11::DecodeIcon(swapped), whole);
}

// The English key list in its own face and size (here the package's font stands in): each line
// ends inside the strip the credit line leaves it, with room to spare. Fonts and boxes scale
// alike with the display, so a tenth to spare at 96 DPI keeps the lines inside when scaled.
TEST_F(Runtime, TheEnglishKeyListFitsItsStripWithRoomToSpare) {
  const auto& form = Load();
  app::PrepareTrainerWindow({trainer::Language::English});
  const platform::UnitDef english = app::trainerWindow.units[app::KeyList];
  app::PrepareTrainerWindow({});
  Display* display = platform::x11::CurrentDisplay();
  const platform::x11::OwnedFont font(display, platform::x11::OpenLabelFont(display, english.font));
  const Pixmap pixmap = platform::x11::RenderLabel(display, static_cast<Window>(window_), english,
                                                   form.gradient, font.get());
  ASSERT_NE(pixmap, None);
  XSync(platform::x11::CurrentDisplay(), False);
  XImage* image = XGetImage(client_.get(), pixmap, 0, 0, static_cast<unsigned>(english.width),
                            static_cast<unsigned>(english.height), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int lastInkColumn = -1;
  for (int row = 0; row < english.height; ++row) {
    const platform::Rgb want = platform::GradientRow(form.gradient, english.height, row);
    for (int x = 0; x < english.width; ++x) {
      if (client_.PixelAt(image, x, row) != want && x > lastInkColumn) lastInkColumn = x;
    }
  }
  XDestroyImage(image);
  XFreePixmap(platform::x11::CurrentDisplay(), pixmap);
  const int strip = kCreditLine.left;
  EXPECT_GT(lastInkColumn, strip / 2) << "no text drawn";
  EXPECT_LT(lastInkColumn, strip * 9 / 10) << "the widest line ends at column " << lastInkColumn;
}

TEST_F(Runtime, LabelsShowTheGradientOverTheirOwnHeightWithTheirTextOnTop) {
  const auto& form = Load();
  XImage* image =
      XGetImage(client_.get(), window_, 0, 0, kClientWidth, kClientHeight, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  struct Visible {
    platform::UnitId unit;
    int left, right;  // the columns where the label is on top
  };
  for (const Visible& v : {Visible{app::KeyList, kKeyList.left, kCreditLine.left},
                           Visible{app::CreditLine, kCreditLine.left, kNote.left},
                           Visible{app::Note, kNote.left, kClientWidth}}) {
    const platform::UnitDef& def = form.units[v.unit];
    SCOPED_TRACE(std::string(def.name));
    int firstInk = -1, lastInk = -1;
    for (int row = 0; row < def.height; ++row) {
      const platform::Rgb want = platform::GradientRow(form.gradient, def.height, row);
      int plain = 0;
      for (int x = v.left; x < v.right; ++x) {
        const platform::Rgb got = client_.PixelAt(image, x, def.top + row);
        if (got == want) {
          ++plain;
          continue;
        }
        // Black text blended over the row's colour darkens every channel; anything else is a
        // wrong background.
        ASSERT_TRUE(got.r <= want.r && got.g <= want.g && got.b <= want.b)
            << "row " << row << " column " << x;
        if (firstInk < 0) firstInk = row;
        lastInk = row;
      }
      ASSERT_GT(plain, 0) << "row " << row << " shows no background";
    }
    ASSERT_GE(firstInk, 0) << "no text drawn";
    if (v.unit == app::KeyList) {
      EXPECT_LT(firstInk, 8);   // the key list starts at the top
      EXPECT_GT(lastInk, 130);  // and all nine lines show
    } else {
      const int middle = def.height / 2;  // one line, centred vertically
      EXPECT_GT(firstInk, middle - 16);
      EXPECT_LT(lastInk, middle + 16);
    }
  }
  // Where no label lies, the window's own background.
  for (int x = 0; x < kClientWidth; x += 7) {
    EXPECT_EQ(client_.PixelAt(image, x, kClientHeight - 1), kButtonFace) << x;
    if (x < kCreditLine.left) {
      EXPECT_EQ(client_.PixelAt(image, x, 0), kButtonFace) << x;
    }
  }
  XDestroyImage(image);
}

// The rules X11 leaves to the runtime; the modifiers a double click reports are the contract's.
struct Press {
  platform::UnitId unit;
  Time time;
  int x, y;
};
struct ClickCase {
  const char* name;
  std::vector<Press> presses;
  std::vector<std::int32_t> doubleClicks;  // x, y, modifiers of each one raised
};

TEST_F(Runtime, TwoPressesMakeADoubleClickOnlyWhenCloseInTimeAndPlaceOnOneLabel) {
  Load();
  const ClickCase cases[] = {
      {"same spot at once",
       {{app::KeyList, 1000, 10, 40}, {app::KeyList, 1000, 10, 40}},
       {10, 40, 0}},
      {"500 ms apart", {{app::KeyList, 1000, 10, 40}, {app::KeyList, 1500, 10, 40}}, {10, 40, 0}},
      {"501 ms apart", {{app::KeyList, 1000, 10, 40}, {app::KeyList, 1501, 10, 40}}, {}},
      {"4 px off", {{app::KeyList, 1000, 10, 40}, {app::KeyList, 1100, 14, 36}}, {14, 36, 0}},
      {"5 px off", {{app::KeyList, 1000, 10, 40}, {app::KeyList, 1100, 15, 40}}, {}},
      {"another label first", {{app::CreditLine, 1000, 10, 40}, {app::KeyList, 1100, 10, 40}}, {}},
      {"a third press starts afresh",
       {{app::KeyList, 1000, 5, 5}, {app::KeyList, 1100, 5, 5}, {app::KeyList, 1200, 5, 5}},
       {5, 5, 0}},
  };
  Time base = 100000;
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder().doubleClick.clear();
    for (const Press& p : c.presses) {
      XEvent e{};
      e.xbutton.type = ButtonPress;
      e.xbutton.window = Unit(p.unit);
      e.xbutton.root = client_.root();
      e.xbutton.time = base + p.time;
      e.xbutton.x = p.x;
      e.xbutton.y = p.y;
      e.xbutton.button = Button1;
      e.xbutton.same_screen = True;
      XSendEvent(client_.get(), e.xbutton.window, False, ButtonPressMask, &e);
    }
    client_.Sync();
    platform::x11::PumpEvents();
    EXPECT_EQ(recorder().doubleClick, c.doubleClicks);
    base += 100000;  // far from this case's presses, so the next case starts afresh
  }
}

TEST(LabelFonts, TheKeyListFaceAndTheStockFontCoverTheirTextsAtTheirSizes) {
  VT_REQUIRE_DISPLAY();
  xclient::Client client;
  ASSERT_TRUE(client);
  struct FontCase {
    platform::UnitId unit;
    double pixels;
  };
  for (const FontCase& c : {FontCase{app::KeyList, 16}, FontCase{app::CreditLine, 12}}) {
    const platform::UnitDef& def = app::trainerWindow.units[c.unit];
    SCOPED_TRACE(std::string(def.name));
    const platform::x11::OwnedFont font(client.get(),
                                        platform::x11::OpenLabelFont(client.get(), def.font));
    ASSERT_TRUE(font);
    double pixels = 0;
    FcPatternGetDouble(font.get()->pattern, FC_PIXEL_SIZE, 0, &pixels);
    EXPECT_EQ(pixels, c.pixels);
    const std::string text = platform::x11::Utf8FromFormBytes(def.text);
    const auto* p = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
      FcChar32 ch = 0;
      const int n = FcUtf8ToUcs4(p, &ch, left);
      ASSERT_GT(n, 0);
      if (ch != '\r' && ch != '\n') {
        EXPECT_TRUE(XftCharExists(client.get(), font.get(), ch)) << "U+" << std::hex << ch;
      }
      p += n;
      left -= n;
    }
  }
}

struct TextCase {
  std::string_view bytes;
  std::string utf8;
};

TEST(FormText, CodePage936BytesBecomeUtf8AndUndecodableOnesAReplacement) {
  const TextCase cases[] = {
      {app::trainerWindow.units[0].text, "Vantrope修改器V1.0  By：Ketterly"},
      {"\x80", "€"},
      {"", ""},
      {"A\xd6", "A\xef\xbf\xbd"},  // a lead byte cut off at the end
      {"\xff"
       "B",
       "\xef\xbf\xbd"
       "B"},  // a byte no character starts with
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(platform::x11::Utf8FromFormBytes(c.bytes), c.utf8);
  }
}

}  // namespace
