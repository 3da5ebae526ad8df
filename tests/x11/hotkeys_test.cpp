// The hotkey and press-key services against a real X server. A process of their own: the
// hotkey service's identifier counter lives as long as the process.

// clang-format off
// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"
#include "tests/x11/x_client.h"

namespace {

using testforms::recorder;

// A window of the test client's with the keyboard focus, as the game would have it.
class FocusedWindow {
 public:
  explicit FocusedWindow(const xclient::Client& client) : client_(client) {
    Display* d = client.get();
    window_ = XCreateSimpleWindow(d, client.root(), 0, 0, 60, 60, 0, 0, 0);
    XSelectInput(d, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(d, window_);
    for (XEvent e; XWindowEvent(d, window_, StructureNotifyMask, &e), e.type != MapNotify;) {
    }
    XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
    client.Sync();
  }
  FocusedWindow(const FocusedWindow&) = delete;
  FocusedWindow& operator=(const FocusedWindow&) = delete;
  ~FocusedWindow() {
    XDestroyWindow(client_.get(), window_);
    client_.Sync();
  }

  // The key events that have reached the window so far.
  std::vector<XKeyEvent> TakeKeyEvents() {
    client_.Sync();
    std::vector<XKeyEvent> keys;
    for (XEvent e; XCheckWindowEvent(client_.get(), window_, KeyPressMask | KeyReleaseMask, &e);) {
      keys.push_back(e.xkey);
    }
    return keys;
  }

  // What the key presses among them type.
  std::string TakeTyped() {
    std::string typed;
    for (XKeyEvent& key : TakeKeyEvents()) {
      if (key.type != KeyPress) continue;
      char text[8];
      KeySym keysym;
      const int n = XLookupString(&key, text, sizeof text, &keysym, nullptr);
      typed.append(text, static_cast<std::size_t>(std::max(n, 0)));
    }
    return typed;
  }

 private:
  const xclient::Client& client_;
  Window window_ = 0;
};

class Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    VT_REQUIRE_DISPLAY();
    ASSERT_TRUE(client_) << "cannot open the display";
    masks_ = platform::x11::ReadModifierMasks(client_.get());
    ASSERT_NE(masks_.numLock, 0u) << "the keymap has no Num Lock modifier";
    LocksOff();
    testforms::ResetRecorder();
    platform::InitRuntime();
  }
  void TearDown() override {
    if (platform::x11::CurrentDisplay()) platform::FinishRuntime();
    if (client_) LocksOff();
  }
  void Load() {
    platform::LoadStartupWindow(testforms::RecordingForm());
    window_ = platform::UnitHandle(testforms::RecordingForm(), app::TrainerWindow);
    label_ = platform::UnitHandle(testforms::RecordingForm(), app::KeyList);
  }
  std::int32_t Register(std::uint32_t virtualKey) {
    return platform::RegisterHotkey(window_, label_, virtualKey);
  }
  // What the label received after the input so far has reached the runtime.
  std::vector<std::int32_t> Feedback() {
    client_.Sync();
    platform::x11::PumpEvents();
    std::vector<std::int32_t> got;
    got.swap(recorder().feedback);
    return got;
  }
  // What the window shows once the runtime has handled every press that came, waiting up to a
  // few seconds for `length` characters, then a round trip longer for any that should not come.
  std::string PumpUntilTyped(FocusedWindow& window, std::size_t length) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string typed;
    while (typed.size() < length && std::chrono::steady_clock::now() < deadline) {
      platform::x11::PumpEvents();
      typed += window.TakeTyped();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform::x11::PumpEvents();
    return typed + window.TakeTyped();
  }
  void LocksOff() {
    if (client_.Locked(LockMask)) client_.Tap(XK_Caps_Lock);
    if (client_.Locked(masks_.numLock)) client_.Tap(XK_Num_Lock);
  }
  // Another client's grab on a key without modifiers, as another program holding it would.
  bool OtherClientGrabs(KeySym keysym) {
    platform::x11::ErrorTrap trap(client_.get());
    XGrabKey(client_.get(), XKeysymToKeycode(client_.get(), keysym), 0, client_.root(), False,
             GrabModeAsync, GrabModeAsync);
    return !trap.Failed();
  }
  void OtherClientUngrabs(KeySym keysym) {
    XUngrabKey(client_.get(), XKeysymToKeycode(client_.get(), keysym), 0, client_.root());
    client_.Sync();
  }

  xclient::Client client_;
  platform::x11::ModifierMasks masks_;
  platform::NativeHandle window_ = 0, label_ = 0;
};

TEST_F(Hotkeys, AKeyAnotherClientHoldsIsRefusedAndStillUsesUpItsIdentifier) {
  Load();
  ASSERT_TRUE(OtherClientGrabs(XK_3));
  testing::internal::CaptureStderr();
  const std::int32_t first = Register('1');
  const std::int32_t refused = Register('3');
  const std::int32_t third = Register('4');
  // This program cannot hold one hotkey twice either, but that is its own doing: no word of it.
  const std::int32_t again = Register('1');
  const std::int32_t fifth = Register('2');
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_GE(first, platform::kFirstHotkeyId);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(third, first + 2);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(fifth, first + 4);
  // One line, naming the key the other program holds.
  EXPECT_EQ(said, "vantrope-trainer: key 3 is held by another program; its hotkey is off\n");

  client_.Tap(XK_3);
  EXPECT_EQ(Feedback(), std::vector<std::int32_t>{});  // the other client's
  client_.Tap(XK_4);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{third, 0}));
  OtherClientUngrabs(XK_3);
}

struct PressCase {
  const char* name;
  std::vector<KeySym> locks;  // toggled on before the press, off after
  KeySym held;                // NoSymbol: the key alone
  KeySym key;
  bool fires;
};

TEST_F(Hotkeys, EveryPressOfTheKeyFiresWhateverLocksAreOnButNotWithAModifier) {
  Load();
  const std::int32_t id = Register('5');
  ASSERT_NE(id, 0);
  const PressCase cases[] = {
      {"plain", {}, NoSymbol, XK_5, true},
      {"Num Lock on", {XK_Num_Lock}, NoSymbol, XK_5, true},
      {"Caps Lock on", {XK_Caps_Lock}, NoSymbol, XK_5, true},
      {"both locks on", {XK_Num_Lock, XK_Caps_Lock}, NoSymbol, XK_5, true},
      {"with Shift", {}, XK_Shift_L, XK_5, false},
      {"with Ctrl", {}, XK_Control_L, XK_5, false},
      {"another digit", {}, NoSymbol, XK_7, false},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeySym lock : c.locks) client_.Tap(lock);
    ASSERT_EQ(client_.Locked(masks_.numLock),
              std::find(c.locks.begin(), c.locks.end(), XK_Num_Lock) != c.locks.end());
    if (c.held != NoSymbol) {
      client_.TapHolding(c.held, c.key);
    } else {
      client_.Tap(c.key);
    }
    const std::vector<std::int32_t> want =
        c.fires ? std::vector<std::int32_t>{id, 0} : std::vector<std::int32_t>{};
    EXPECT_EQ(Feedback(), want);
    LocksOff();
  }
}

// Moves a keysym to another keycode (or, kept, puts it on a second one) for the life of the
// object, and back.
class MovedKey {
 public:
  MovedKey(Display* display, KeySym keysym, bool keepOriginal = false) : display_(display) {
    int min = 0, max = 0;
    XDisplayKeycodes(display, &min, &max);
    from_ = XKeysymToKeycode(display, keysym);
    for (int k = max; k >= min && !to_; --k) {
      if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(k), 0, 0) == NoSymbol) to_ = k;
    }
    if (!from_ || !to_) return;
    Save(from_, fromSyms_);
    Save(to_, toSyms_);
    KeySym moved = keysym, replacement = XK_F35;
    XChangeKeyboardMapping(display, to_, 1, &moved, 1);
    if (!keepOriginal) XChangeKeyboardMapping(display, from_, 1, &replacement, 1);
    XSync(display, False);
  }
  ~MovedKey() {
    if (!from_ || !to_) return;
    Restore(from_, fromSyms_);
    Restore(to_, toSyms_);
    XSync(display_, False);
  }
  KeyCode from() const { return static_cast<KeyCode>(from_); }
  KeyCode to() const { return static_cast<KeyCode>(to_); }

 private:
  void Save(int keycode, std::vector<KeySym>& syms) {
    int per = 0;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(keycode), 1, &per);
    syms.assign(map, map + per);
    XFree(map);
  }
  void Restore(int keycode, std::vector<KeySym>& syms) {
    XChangeKeyboardMapping(display_, keycode, static_cast<int>(syms.size()), syms.data(), 1);
  }

  Display* display_;
  int from_ = 0, to_ = 0;
  std::vector<KeySym> fromSyms_, toSyms_;
};

TEST_F(Hotkeys, AfterAKeymapChangeTheHotkeyFollowsItsKeyToTheNewKeycode) {
  Load();
  const std::int32_t id = Register('6');
  ASSERT_NE(id, 0);
  {
    MovedKey moved(client_.get(), XK_6);
    ASSERT_NE(moved.to(), 0) << "no free keycode to move the key to";
    platform::x11::PumpEvents();  // takes the keymap change
    client_.KeyCodeTap(moved.to());
    EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
    client_.KeyCodeTap(moved.from());
    EXPECT_EQ(Feedback(), std::vector<std::int32_t>{});
  }
  platform::x11::PumpEvents();
  client_.Tap(XK_6);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
}

TEST_F(Hotkeys, ADigitOnTwoKeysFiresFromEitherAndOnlyThoseKeysAreTaken) {
  Load();
  const std::int32_t id = Register('7');
  ASSERT_NE(id, 0);
  {
    MovedKey second(client_.get(), XK_7, /*keepOriginal=*/true);
    ASSERT_NE(second.to(), 0) << "no free keycode to put the key on";
    platform::x11::PumpEvents();  // takes the keymap change
    client_.KeyCodeTap(second.from());
    EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0})) << "the first key";
    client_.KeyCodeTap(second.to());
    EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0})) << "the second key";
    client_.Tap(XK_8);
    EXPECT_EQ(Feedback(), std::vector<std::int32_t>{}) << "a key that carries no 7";
  }
  platform::x11::PumpEvents();
  client_.Tap(XK_7);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
}

// Puts a key on another modifier for the life of the object, and back.
class MovedModifier {
 public:
  MovedModifier(Display* display, KeySym keysym) : display_(display) {
    saved_ = XGetModifierMapping(display);
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    XModifierKeymap* map = XGetModifierMapping(display);
    const int per = map->max_keypermod;
    int from = -1, to = -1;
    for (int modifier = 3; modifier < 8; ++modifier) {  // Mod1 to Mod5
      bool empty = true;
      for (int i = 0; i < per; ++i) {
        const KeyCode k = map->modifiermap[modifier * per + i];
        if (k == keycode) from = modifier;
        empty = empty && k == 0;
      }
      if (empty && to < 0) to = modifier;
    }
    if (from >= 0 && to >= 0) {
      for (int i = 0; i < per; ++i) {
        if (map->modifiermap[from * per + i] == keycode) map->modifiermap[from * per + i] = 0;
      }
      map->modifiermap[to * per] = keycode;
      if (XSetModifierMapping(display, map) == MappingSuccess) mask_ = 1u << to;
    }
    XFreeModifiermap(map);
    XSync(display, False);
  }
  ~MovedModifier() {
    if (mask_) XSetModifierMapping(display_, saved_);
    XFreeModifiermap(saved_);
    XSync(display_, False);
  }
  unsigned mask() const { return mask_; }  // the key's new modifier bit; 0 if it did not move

 private:
  Display* display_;
  XModifierKeymap* saved_;
  unsigned mask_ = 0;
};

TEST_F(Hotkeys, AfterTheModifierMapChangesAHotkeyStillFiresWithTheMovedLockOn) {
  Load();
  const std::int32_t id = Register('9');
  ASSERT_NE(id, 0);
  client_.Tap(XK_9);  // the masks as they were are in use now
  ASSERT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
  {
    MovedModifier moved(client_.get(), XK_Num_Lock);
    ASSERT_NE(moved.mask(), 0u) << "Num Lock could not be moved to a free modifier";
    ASSERT_NE(moved.mask(), masks_.numLock);
    platform::x11::PumpEvents();  // takes the mapping change
    client_.Tap(XK_Num_Lock);
    ASSERT_TRUE(client_.Locked(moved.mask()));
    client_.Tap(XK_9);
    EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
    client_.Tap(XK_Num_Lock);
    ASSERT_FALSE(client_.Locked(moved.mask()));
  }
  platform::x11::PumpEvents();
  client_.Tap(XK_9);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
}

TEST_F(Hotkeys, APressBeforeTheLoopWaitsForItAndTheHotkeyLapsesWithTheWindow) {
  std::int32_t id = 0;
  recorder().onCreated = [&] {
    window_ = platform::UnitHandle(testforms::RecordingForm(), app::TrainerWindow);
    label_ = platform::UnitHandle(testforms::RecordingForm(), app::KeyList);
    id = Register('8');
  };
  recorder().onFeedback = [] { testforms::DestroyWindowFromHandler(); };
  Load();
  ASSERT_NE(id, 0);
  client_.Tap(XK_8);
  platform::RunMessageLoop();  // the press's feedback destroys the window
  EXPECT_FALSE(recorder().watchdogFired);
  EXPECT_EQ(recorder().feedback, (std::vector<std::int32_t>{id, 0}));
  XSync(platform::x11::CurrentDisplay(), False);
  EXPECT_TRUE(OtherClientGrabs(XK_8)) << "the key is still held after the window has gone";
  OtherClientUngrabs(XK_8);
}

// ---- The press-key service ----

struct ScanCase {
  char ch;
  KeySym key;  // the key expected to carry it; NoSymbol: none
  bool shifted;
};

TEST_F(Hotkeys, ACharacterMapsToTheKeyThatCarriesItAndItsShiftState) {
  const ScanCase cases[] = {
      {'q', XK_q, false}, {'Q', XK_q, true},         {'7', XK_7, false},
      {'!', XK_1, true},  {'\x01', NoSymbol, false},
  };
  for (const ScanCase& c : cases) {
    const std::optional<platform::x11::LayoutKey> key = platform::x11::LayoutKeyFor(c.ch);
    ASSERT_EQ(key.has_value(), c.key != NoSymbol) << "character " << int{c.ch};
    if (!key) continue;
    EXPECT_EQ(key->keycode, XKeysymToKeycode(client_.get(), c.key)) << "character " << int{c.ch};
    EXPECT_EQ(key->shifted, c.shifted) << "character " << int{c.ch};
  }
}

struct TypeCase {
  std::string_view code;
  std::string keys;  // the plain keys' characters, one press and release each
};

TEST_F(Hotkeys, ACodeArrivesInTheFocusedWindowAsPlainLetterKeysInOrder) {
  Display* d = client_.get();
  FocusedWindow target(client_);
  const TypeCase cases[] = {
      {"QUILTBOX", "quiltbox"},
      {"quiltbox", "quiltbox"},
      {"A7", "a7"},
      {"\x01", ""},  // no key types it: nothing is sent
      {"", ""},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    for (const char ch : c.code) platform::PressKey(ch);
    XSync(platform::x11::CurrentDisplay(), False);  // the server has taken every key
    std::string keys;
    bool alternate = true, shifted = false;
    int n = 0;
    for (const XKeyEvent& key : target.TakeKeyEvents()) {
      alternate = alternate && (key.type == KeyPress) == (n++ % 2 == 0);
      shifted = shifted || (key.state & ShiftMask);
      if (key.type == KeyPress) {
        keys += static_cast<char>(XkbKeycodeToKeysym(d, static_cast<KeyCode>(key.keycode), 0, 0));
      }
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_TRUE(alternate) << "each key goes down and straight up again";
    EXPECT_FALSE(shifted);
  }
}

// ---- Hotkeys and typed codes together ----

// The keys a handler types go through the same keyboard as the user's, so the user's next hotkey
// can go down in the middle of a code.
struct OverlapCase {
  const char* name;
  KeySym first, second;
  std::size_t downAt;  // how many of the first code's keys are typed when the second goes down
};

std::string Lower(std::string_view code) {
  std::string lower(code);
  for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

TEST_F(Hotkeys, AHotkeyPressedWhileACodeIsTypedTypesItsWholeCodeAfterTheWholeFirst) {
  Load();
  const std::map<KeySym, std::string_view> codes{
      {XK_2, "MARBLEGATEWHISTLES"}, {XK_3, "QUILTBOX"}, {XK_4, "CRISPWAFFLES"}};
  std::map<std::int32_t, std::string_view> codeOfId;
  for (const auto& [keysym, code] : codes) {
    const std::int32_t id = Register(static_cast<std::uint32_t>('0' + (keysym - XK_0)));
    ASSERT_NE(id, 0);
    codeOfId[id] = code;
  }
  FocusedWindow target(client_);
  const OverlapCase cases[] = {
      {"before the first key", XK_2, XK_3, 0},
      {"after the first key", XK_2, XK_3, 1},
      {"mid-code", XK_3, XK_4, 4},
      {"before the last key", XK_4, XK_2, 11},
      {"after the last key", XK_3, XK_2, 8},
      {"the same key again", XK_3, XK_3, 3},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool firstCode = true;
    // Types as a handler does, one key at a time; on the way the second hotkey goes down and,
    // after the last key, comes up, as a finger on it would.
    recorder().onFeedback = [&] {
      const std::string_view code = codeOfId[recorder().feedback.end()[-2]];
      const bool pressing = std::exchange(firstCode, false);
      for (std::size_t i = 0; i <= code.size(); ++i) {
        if (pressing && i == c.downAt) {
          XSync(platform::x11::CurrentDisplay(), False);  // the keys so far went first
          client_.Key(c.second, true);
          client_.Sync();
        }
        if (i < code.size()) platform::PressKey(code[i]);
      }
      if (pressing) client_.Key(c.second, false);
    };
    client_.Tap(c.first);
    const std::string want = Lower(codes.at(c.first)) + Lower(codes.at(c.second));
    EXPECT_EQ(PumpUntilTyped(target, want.size()), want);
  }
}

}  // namespace
