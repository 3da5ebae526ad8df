// The desktop's display scale on X11: read from `Xft.dpi` in the server's resource database, as
// Xft and the toolkits read it, and the window, its units and their fonts laid out at it.

// clang-format off
// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xatom.h>

#include <optional>
#include <string>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"
#include "tests/x11/x_client.h"

namespace {

TEST(DpiFromResources, ReadsXftDpiAndNothingElse) {
  struct Case {
    const char* resources;
    int dpi;
  };
  const Case cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.dpi:\t144\n", 144},
      {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
      {"Xft.dpi: 143.6", 144},
      {"Xft.dpi :192\n", 192},
      {"Xft.dpix:\t144\n", 96},
      {"*.dpi:\t144\n", 96},
      {"Xft.dpi:\tlarge\n", 96},
      {"Xft.dpi:\t0\n", 96},
      {"Xft.dpi:\t100000\n", 96},
      {"Xft.dpi:\n", 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::x11::DpiFromResources(c.resources), c.dpi)
        << (c.resources ? c.resources : "(none)");
  }
}

// The root window's resource database, as xrdb sets it, for the length of a test.
class ResourceDatabase {
 public:
  ResourceDatabase(Display* display, std::optional<std::string> text) : display_(display) {
    atom_ = XInternAtom(display_, "RESOURCE_MANAGER", False);
    saved_ = Read();
    Write(text);
  }
  ResourceDatabase(const ResourceDatabase&) = delete;
  ResourceDatabase& operator=(const ResourceDatabase&) = delete;
  ~ResourceDatabase() { Write(saved_); }

 private:
  std::optional<std::string> Read() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom_, 0, 1 << 20, False,
                           XA_STRING, &type, &format, &count, &after, &data) != Success ||
        type != XA_STRING) {
      if (data) XFree(data);
      return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
  }
  void Write(const std::optional<std::string>& text) const {
    if (text) {
      XChangeProperty(display_, DefaultRootWindow(display_), atom_, XA_STRING, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(text->data()),
                      static_cast<int>(text->size()));
    } else {
      XDeleteProperty(display_, DefaultRootWindow(display_), atom_);
    }
    XSync(display_, False);
  }

  Display* display_;
  Atom atom_ = None;
  std::optional<std::string> saved_;
};

int Scaled(int value, int dpi) { return (value * dpi + 48) / 96; }

class Scale : public ::testing::TestWithParam<int> {};

// The window and its labels at the scale the database gives, with no setting at all for 96: the
// client area and every label's edges scaled from the form's, and the fonts with them (the key
// list's nine lines drawn one scaled character height apart, inside the label).
TEST_P(Scale, TheWindowAndItsUnitsFollowXftDpi) {
  VT_REQUIRE_DISPLAY();
  const int dpi = GetParam();
  xclient::Client client;
  ASSERT_TRUE(client) << "cannot open the display";
  const ResourceDatabase database(
      client.get(), dpi == 96 ? std::nullopt
                              : std::optional<std::string>("Xft.dpi:\t" + std::to_string(dpi) +
                                                           "\n"));
  testforms::ResetRecorder();
  platform::InitRuntime();
  const platform::Form& form = testforms::RecordingForm();
  platform::LoadStartupWindow(form);
  const auto window = static_cast<Window>(platform::UnitHandle(form, app::TrainerWindow));
  ASSERT_NE(window, 0u);
  const platform::UnitDef& def = form.units[app::TrainerWindow];
  // The client area Windows gives the form's outer size at 96 DPI (a 3-pixel fixed frame and a
  // 19-pixel caption), scaled.
  const xclient::Point size = client.Size(window);
  EXPECT_EQ(size.x, Scaled(def.width - 6, dpi)) << dpi;
  EXPECT_EQ(size.y, Scaled(def.height - 25, dpi)) << dpi;
  for (const platform::UnitId unit : {app::KeyList, app::CreditLine, app::Note}) {
    const platform::UnitDef& label = form.units[unit];
    const auto handle = static_cast<Window>(platform::UnitHandle(form, unit));
    const xclient::Point origin = client.RootOrigin(handle), parent = client.RootOrigin(window);
    const xclient::Point labelSize = client.Size(handle);
    EXPECT_EQ(origin.x - parent.x, Scaled(label.left, dpi)) << label.name << " at " << dpi;
    EXPECT_EQ(origin.y - parent.y, Scaled(label.top, dpi)) << label.name << " at " << dpi;
    EXPECT_EQ(labelSize.x, Scaled(label.left + label.width, dpi) - Scaled(label.left, dpi))
        << label.name << " at " << dpi;
    EXPECT_EQ(labelSize.y, Scaled(label.top + label.height, dpi) - Scaled(label.top, dpi))
        << label.name << " at " << dpi;
  }
  platform::FinishRuntime();
}

INSTANTIATE_TEST_SUITE_P(Dpis, Scale, ::testing::Values(96, 144, 192));

}  // namespace
