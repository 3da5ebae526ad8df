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
#include <array>
#include <chrono>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"
#include "tests/support/register_hotkey.h"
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
  std::int32_t Register(std::uint32_t virtualKey, std::uint8_t modifiers = 0) {
    return testsupport::RegisterHotkey(window_, label_, virtualKey, modifiers);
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
  // Another client's grab on a key with exactly `state`, as another program holding it would.
  bool OtherClientGrabs(KeySym keysym, unsigned state = 0) {
    platform::x11::ErrorTrap trap(client_.get());
    XGrabKey(client_.get(), XKeysymToKeycode(client_.get(), keysym), state, client_.root(), False,
             GrabModeAsync, GrabModeAsync);
    return !trap.Failed();
  }
  void OtherClientUngrabs(KeySym keysym, unsigned state = 0) {
    XUngrabKey(client_.get(), XKeysymToKeycode(client_.get(), keysym), state, client_.root());
    client_.Sync();
  }
  // Presses and releases `key` with `held` down around it, the first held key going down first.
  void PressHolding(const std::vector<KeySym>& held, KeySym key) {
    for (const KeySym k : held) client_.Key(k, true);
    client_.Tap(key);
    for (auto k = held.rbegin(); k != held.rend(); ++k) client_.Key(*k, false);
    client_.Sync();
  }
  // The keycodes of keysyms, in order, for comparing with what the backend reports.
  std::vector<KeyCode> KeycodesOf(const std::vector<KeySym>& keysyms) {
    std::vector<KeyCode> keycodes;
    for (const KeySym k : keysyms) keycodes.push_back(XKeysymToKeycode(client_.get(), k));
    std::sort(keycodes.begin(), keycodes.end());
    return keycodes;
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
  // The caller tells the user which keys it could not have, once for every backend: the backend
  // says nothing of its own.
  EXPECT_EQ(said, "");

  client_.Tap(XK_3);
  EXPECT_EQ(Feedback(), std::vector<std::int32_t>{});  // the other client's
  client_.Tap(XK_4);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{third, 0}));
  OtherClientUngrabs(XK_3);
}

TEST_F(Hotkeys, KeysAskedForTogetherAreEachAnsweredAsIfAskedOneAtATime) {
  Load();
  ASSERT_TRUE(OtherClientGrabs(XK_3));
  const std::array<platform::HotkeyChord, 6> chords{{{'1'}, {'3'}, {'4'}, {'1'}, {'2'}, {0x88}}};
  std::array<std::int32_t, 6> ids;
  ids.fill(-1);
  platform::RegisterHotkeys(window_, label_, chords, ids);
  const std::int32_t first = ids[0];
  EXPECT_GE(first, platform::kFirstHotkeyId);
  // Only the key the other client holds, the one asked for twice and the one no key carries are
  // refused, and each chord used up an identifier in order.
  EXPECT_EQ(ids, (std::array<std::int32_t, 6>{first, 0, first + 2, 0, first + 4, 0}));
  // Of the refused key, the lock combinations the other client left free were given back.
  EXPECT_TRUE(OtherClientGrabs(XK_3, LockMask));
  OtherClientUngrabs(XK_3, LockMask);

  const std::pair<KeySym, std::int32_t> presses[] = {
      {XK_3, 0}, {XK_4, first + 2}, {XK_1, first}, {XK_2, first + 4}};
  for (const auto& [keysym, id] : presses) {
    client_.Tap(keysym);
    const std::vector<std::int32_t> none, fired{id, 0};
    EXPECT_EQ(Feedback(), id ? fired : none) << XKeysymToString(keysym);
  }
  EXPECT_EQ(Register('6'), first + 6);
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

// Keys held down through XTest for the life of the object, and let go of at its end, whatever
// the test did with them meanwhile.
class HeldKeys {
 public:
  HeldKeys(const xclient::Client& client, std::vector<KeySym> keys)
      : client_(client), keys_(std::move(keys)) {
    for (const KeySym k : keys_) client_.Key(k, true);
    client_.Sync();
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  ~HeldKeys() {
    for (auto k = keys_.rbegin(); k != keys_.rend(); ++k) client_.Key(*k, false);
    client_.Sync();
  }

 private:
  const xclient::Client& client_;
  std::vector<KeySym> keys_;
};

constexpr std::uint8_t kCtrl = platform::kModifierCtrl, kShift = platform::kModifierShift,
                       kAlt = platform::kModifierAlt, kWin = platform::kModifierWin;

struct Registration {
  platform::HotkeyKey key;
  std::uint8_t modifiers;
};

struct ModifiedPress {
  const char* name;
  std::vector<KeySym> held;  // down around the key, in order
  KeySym key;
  bool numLock;
  int fires;  // the registration whose hotkey the press is; -1: none
};

TEST_F(Hotkeys, AHotkeyFiresOnlyWithExactlyItsModifiersFromEitherKeyOfAPair) {
  Load();
  ASSERT_NE(masks_.super, 0u) << "the keymap has no logo key modifier";
  const Registration registrations[] = {
      {'5', 0}, {'5', kCtrl}, {'K', kAlt | kShift}, {0x72, 0} /* F3 */, {0x67, 0} /* keypad 7 */,
      {'7', 0}, {'W', kWin},
  };
  std::vector<std::int32_t> ids;
  for (const Registration& r : registrations) {
    ids.push_back(Register(r.key, r.modifiers));
    ASSERT_NE(ids.back(), 0) << "key " << r.key << " with " << int{r.modifiers};
  }
  const ModifiedPress cases[] = {
      {"5 alone", {}, XK_5, false, 0},
      {"Ctrl+5", {XK_Control_L}, XK_5, false, 1},
      {"right Ctrl+5", {XK_Control_R}, XK_5, false, 1},
      {"Ctrl+5 with Num Lock on", {XK_Control_L}, XK_5, true, 1},
      {"5 alone with Num Lock on", {}, XK_5, true, 0},
      {"Shift+5", {XK_Shift_L}, XK_5, false, -1},
      {"Ctrl+Shift+5", {XK_Control_L, XK_Shift_L}, XK_5, false, -1},
      {"Alt+5", {XK_Alt_L}, XK_5, false, -1},
      {"Alt+Shift+K", {XK_Alt_L, XK_Shift_L}, XK_k, false, 2},
      {"right Alt+Shift+K", {XK_Alt_R, XK_Shift_R}, XK_k, false, 2},
      {"Alt+K", {XK_Alt_L}, XK_k, false, -1},
      {"K alone", {}, XK_k, false, -1},
      {"Ctrl+Alt+Shift+K", {XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_k, false, -1},
      {"F3", {}, XK_F3, false, 3},
      {"Ctrl+F3", {XK_Control_L}, XK_F3, false, -1},
      {"keypad 7 with Num Lock on", {}, XK_KP_7, true, 4},
      {"keypad 7 with Num Lock off", {}, XK_KP_7, false, 4},
      {"7 on the top row", {}, XK_7, false, 5},
      {"7 on the top row with Num Lock on", {}, XK_7, true, 5},
      {"logo key+W", {XK_Super_L}, XK_w, false, 6},
      {"right logo key+W", {XK_Super_R}, XK_w, false, 6},
      {"W alone", {}, XK_w, false, -1},
  };
  for (const ModifiedPress& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.numLock) client_.Tap(XK_Num_Lock);
    ASSERT_EQ(client_.Locked(masks_.numLock), c.numLock);
    PressHolding(c.held, c.key);
    const std::vector<std::int32_t> want =
        c.fires >= 0 ? std::vector<std::int32_t>{ids[static_cast<std::size_t>(c.fires)], 0}
                     : std::vector<std::int32_t>{};
    EXPECT_EQ(Feedback(), want);
    LocksOff();
  }
}

struct RegisterCase {
  const char* name;
  platform::HotkeyKey key;
  std::uint8_t modifiers;
  bool granted;
};

TEST_F(Hotkeys, OneKeyWithTheSameModifiersIsRefusedTheSecondTimeButWithOthersIsNot) {
  Load();
  const RegisterCase cases[] = {
      {"Ctrl+Q", 'Q', kCtrl, true},
      {"Ctrl+Q again", 'Q', kCtrl, false},
      {"Shift+Q", 'Q', kShift, true},
      {"Q alone", 'Q', 0, true},
      {"Ctrl+Shift+Q", 'Q', kCtrl | kShift, true},
      {"Q alone again", 'Q', 0, false},
      {"Ctrl+Shift+Q again", 'Q', kShift | kCtrl, false},
      {"logo key+Alt+Q", 'Q', kWin | kAlt, true},
      {"keypad 1", 0x61, 0, true},
      {"1 on the top row", '1', 0, true},
      {"keypad 1 again", 0x61, 0, false},
      {"keypad 0", 0x60, kCtrl, true},
      {"keypad 9", 0x69, kCtrl, true},
      {"F1", 0x70, kShift, true},
      {"F12", 0x7b, 0, true},
      {"below the keypad digits", 0x5f, 0, false},
      {"above the keypad digits", 0x6a, 0, false},
      {"past F24", 0x88, 0, false},
  };
  const std::int32_t first = Register('D');
  ASSERT_NE(first, 0);
  std::int32_t next = first + 1;
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t id = Register(c.key, c.modifiers);
    // Refused or not, each call takes the next identifier.
    EXPECT_EQ(id, c.granted ? next : 0);
    ++next;
  }
  EXPECT_EQ(Register('D'), 0);
  EXPECT_EQ(Register('E'), next + 1);
}

struct HeldElsewhereCase {
  const char* name;
  KeySym keysym;
  std::uint8_t otherState;  // the other client's grab, in the hotkeys' modifier bits
  bool otherNumLock;        // the other client's grab is with Num Lock on
  std::uint8_t modifiers;   // the hotkey's
  bool granted;
};

TEST_F(Hotkeys, AKeyAnotherClientHoldsWithSomeModifiersIsRefusedWithThoseAlone) {
  Load();
  const auto state = [&](std::uint8_t modifiers) {
    unsigned mask = 0;
    if (modifiers & kCtrl) mask |= ControlMask;
    if (modifiers & kShift) mask |= ShiftMask;
    if (modifiers & kAlt) mask |= masks_.alt;
    if (modifiers & kWin) mask |= masks_.super;
    return mask;
  };
  const HeldElsewhereCase cases[] = {
      {"Ctrl+G held, Ctrl+G asked", XK_g, kCtrl, false, kCtrl, false},
      {"Ctrl+H held, H asked", XK_h, kCtrl, false, 0, true},
      {"Ctrl+J held, Shift+J asked", XK_j, kCtrl, false, kShift, true},
      {"Ctrl+L held, Ctrl+Shift+L asked", XK_l, kCtrl, false, kCtrl | kShift, true},
      {"Ctrl+M held with Num Lock on, Ctrl+M asked", XK_m, kCtrl, true, kCtrl, false},
      {"Alt+N held, Alt+N asked", XK_n, kAlt, false, kAlt, false},
      {"logo key+O held, logo key+O asked", XK_o, kWin, false, kWin, false},
      {"logo key+P held, Alt+P asked", XK_p, kWin, false, kAlt, true},
      {"keypad 2 held, keypad 2 asked", XK_KP_2, 0, false, 0, false},
  };
  testing::internal::CaptureStderr();
  for (const HeldElsewhereCase& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned other = state(c.otherState) | (c.otherNumLock ? masks_.numLock : 0);
    ASSERT_TRUE(OtherClientGrabs(c.keysym, other));
    const platform::HotkeyKey key =
        c.keysym == XK_KP_2 ? 0x62 : static_cast<platform::HotkeyKey>('A' + (c.keysym - XK_a));
    const std::int32_t id = Register(key, c.modifiers);
    EXPECT_EQ(id != 0, c.granted);
    if (id != 0) {
      // Granted, the press with the hotkey's modifiers is this program's.
      std::vector<KeySym> held;
      if (c.modifiers & kCtrl) held.push_back(XK_Control_L);
      if (c.modifiers & kShift) held.push_back(XK_Shift_L);
      if (c.modifiers & kAlt) held.push_back(XK_Alt_L);
      PressHolding(held, c.keysym);
      EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
    }
    OtherClientUngrabs(c.keysym, other);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

struct HandBackStep {
  const char* name;
  int hotkey;  // which of E and Ctrl+E (0, 1) is handed back or taken again
  bool enabled;
  bool ctrl;  // E is pressed with Ctrl
  int fires;  // the hotkey the press is; -1: the focused window gets it
};

TEST_F(Hotkeys, HandingBackOneModifiedHotkeyLeavesTheSameKeyWithOtherModifiersTaken) {
  Load();
  const std::int32_t ids[] = {Register('E'), Register('E', kCtrl)};
  ASSERT_NE(ids[0], 0);
  ASSERT_NE(ids[1], 0);
  FocusedWindow target(client_);
  const HandBackStep steps[] = {
      {"Ctrl+E handed back: Ctrl+E reaches the window", 1, false, true, -1},
      {"E alone stays taken", 1, false, false, 0},
      {"Ctrl+E taken again", 1, true, true, 1},
      {"E handed back: E reaches the window", 0, false, false, -1},
      {"Ctrl+E stays taken", 0, false, true, 1},
      {"E taken again", 0, true, false, 0},
  };
  const KeyCode e = XKeysymToKeycode(client_.get(), XK_e);
  for (const HandBackStep& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(platform::EnableHotkey(ids[s.hotkey], s.enabled), s.enabled);
    PressHolding(s.ctrl ? std::vector<KeySym>{XK_Control_L} : std::vector<KeySym>{}, XK_e);
    const std::vector<std::int32_t> want =
        s.fires >= 0 ? std::vector<std::int32_t>{ids[s.fires], 0} : std::vector<std::int32_t>{};
    EXPECT_EQ(Feedback(), want);
    int reached = 0;
    for (const XKeyEvent& key : target.TakeKeyEvents()) {
      if (key.type == KeyPress && key.keycode == e) {
        ++reached;
        EXPECT_EQ((key.state & ControlMask) != 0, s.ctrl);
      }
    }
    EXPECT_EQ(reached, s.fires >= 0 ? 0 : 1);
  }
}

TEST_F(Hotkeys, SuspendedHotkeysHoldNoKeyAndComeBackWithTheirModifiers) {
  Load();
  const std::int32_t bare = Register('S');
  const std::int32_t withCtrl = Register('S', kCtrl);
  ASSERT_NE(bare, 0);
  ASSERT_NE(withCtrl, 0);
  platform::x11::SuspendHotkeys();
  EXPECT_TRUE(OtherClientGrabs(XK_s, 0)) << "S alone is still held";
  OtherClientUngrabs(XK_s, 0);
  EXPECT_TRUE(OtherClientGrabs(XK_s, ControlMask)) << "Ctrl+S is still held";
  OtherClientUngrabs(XK_s, ControlMask);
  platform::x11::RegrabHotkeys();
  PressHolding({XK_Control_L}, XK_s);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{withCtrl, 0}));
  client_.Tap(XK_s);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{bare, 0}));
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

// Takes every key off one modifier for the life of the object, and puts them back.
class DroppedModifier {
 public:
  DroppedModifier(Display* display, unsigned mask) : display_(display) {
    saved_ = XGetModifierMapping(display);
    XModifierKeymap* map = XGetModifierMapping(display);
    for (int modifier = 0; modifier < 8; ++modifier) {
      if (!(mask & (1u << modifier))) continue;
      for (int i = 0; i < map->max_keypermod; ++i)
        map->modifiermap[modifier * map->max_keypermod + i] = 0;
    }
    dropped_ = XSetModifierMapping(display, map) == MappingSuccess;
    XFreeModifiermap(map);
    XSync(display, False);
  }
  DroppedModifier(const DroppedModifier&) = delete;
  DroppedModifier& operator=(const DroppedModifier&) = delete;
  ~DroppedModifier() {
    if (dropped_) XSetModifierMapping(display_, saved_);
    XFreeModifiermap(saved_);
    XSync(display_, False);
  }
  bool dropped() const { return dropped_; }

 private:
  Display* display_;
  XModifierKeymap* saved_;
  bool dropped_ = false;
};

TEST_F(Hotkeys, AHotkeyWithAModifierTheMapLacksIsRefusedAndLapsesUntilItIsBack) {
  Load();
  ASSERT_NE(masks_.super, 0u) << "the keymap has no logo key modifier";
  const std::int32_t id = Register('Y', kWin);
  ASSERT_NE(id, 0);
  {
    DroppedModifier dropped(client_.get(), masks_.super);
    ASSERT_TRUE(dropped.dropped());
    ASSERT_EQ(platform::x11::ReadModifierMasks(client_.get()).super, 0u);
    platform::x11::PumpEvents();  // takes the mapping change
    EXPECT_EQ(Register('U', kWin), 0) << "no modifier is the logo key's";
    EXPECT_EQ(Register('U', kWin | kCtrl), 0) << "no modifier is the logo key's";
    EXPECT_NE(Register('U', kCtrl), 0) << "Ctrl still is Ctrl";
    PressHolding({XK_Super_L}, XK_y);
    EXPECT_EQ(Feedback(), std::vector<std::int32_t>{});
    EXPECT_TRUE(OtherClientGrabs(XK_y, masks_.super)) << "the lapsed hotkey still holds its key";
    OtherClientUngrabs(XK_y, masks_.super);
  }
  platform::x11::PumpEvents();
  PressHolding({XK_Super_L}, XK_y);
  EXPECT_EQ(Feedback(), (std::vector<std::int32_t>{id, 0}));
  EXPECT_NE(Register('U', kWin), 0);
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
    // Typed as written, the shifted level gets the Shift key around it.
    const std::optional<platform::TypedKey> typed =
        platform::TypedKeyFor(c.ch, platform::LayoutInUse());
    ASSERT_TRUE(typed.has_value()) << "character " << int{c.ch};
    EXPECT_EQ(typed->key, (platform::Key{key->keycode, 0})) << "character " << int{c.ch};
    ASSERT_EQ(typed->modifierCount, c.shifted ? 1 : 0) << "character " << int{c.ch};
    if (c.shifted) {
      EXPECT_EQ(typed->modifiers[0].code, XKeysymToKeycode(client_.get(), XK_Shift_L));
    }
  }
  EXPECT_FALSE(platform::TypedKeyFor('\x01', platform::LayoutInUse()).has_value());
  // The named keys are the keymap's own.
  EXPECT_EQ(platform::KeyForName(platform::NamedKey::Enter),
            (platform::Key{XKeysymToKeycode(client_.get(), XK_Return), 0}));
  EXPECT_EQ(platform::KeyForName(platform::NamedKey::Left),
            (platform::Key{XKeysymToKeycode(client_.get(), XK_Left), 0}));
}

struct HeldCase {
  const char* name;
  std::vector<KeySym> held;
  std::uint8_t asked;
  std::vector<KeySym> reported;  // by their keycodes, in any order
};

TEST_F(Hotkeys, TheModifierKeysHeldNowAreReportedEachApartAndNoneOnceLetGo) {
  ASSERT_NE(masks_.super, 0u) << "the keymap has no logo key modifier";
  const std::uint8_t all = kCtrl | kShift | kAlt | kWin;
  const HeldCase cases[] = {
      {"Ctrl", {XK_Control_L}, kCtrl, {XK_Control_L}},
      {"right Ctrl", {XK_Control_R}, kCtrl, {XK_Control_R}},
      {"both Ctrls", {XK_Control_L, XK_Control_R}, kCtrl, {XK_Control_L, XK_Control_R}},
      {"Ctrl, Shift asked", {XK_Control_L}, kShift, {}},
      {"Ctrl, nothing asked", {XK_Control_L}, 0, {}},
      {"Shift and Ctrl", {XK_Shift_L, XK_Control_L}, kCtrl | kShift, {XK_Shift_L, XK_Control_L}},
      {"Shift and Ctrl, Ctrl asked", {XK_Shift_L, XK_Control_L}, kCtrl, {XK_Control_L}},
      {"Alt", {XK_Alt_L}, kAlt, {XK_Alt_L}},
      {"right Shift and Alt, everything asked",
       {XK_Shift_R, XK_Alt_R},
       all,
       {XK_Shift_R, XK_Alt_R}},
      {"logo key", {XK_Super_L}, kWin, {XK_Super_L}},
      {"logo key, Ctrl asked", {XK_Super_L}, kCtrl, {}},
      {"a letter and Ctrl", {XK_a, XK_Control_L}, all, {XK_Control_L}},
      {"Caps Lock", {XK_Caps_Lock}, all, {}},
      {"nothing", {}, all, {}},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<platform::HeldModifier, 8> keys{};
    {
      const HeldKeys held(client_, c.held);
      const std::size_t n = platform::HeldModifierKeys(c.asked, keys);
      ASSERT_LE(n, keys.size());
      std::vector<KeyCode> got;
      for (std::size_t i = 0; i < n; ++i) {
        got.push_back(keys[i].key.code);
        EXPECT_EQ(keys[i].key.scanCode, 0);
        // Each key says which of the modifiers asked for it carries: only those.
        EXPECT_NE(keys[i].modifiers & c.asked, 0) << i;
        EXPECT_EQ(keys[i].modifiers & ~c.asked, 0) << i;
      }
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, KeycodesOf(c.reported));
    }
    EXPECT_EQ(platform::HeldModifierKeys(all, keys), 0u) << "after the keys are let go";
    LocksOff();
  }
}

TEST_F(Hotkeys, AHeldModifierKeyReportedIsOneKeyUpLetsGoOfAndKeyDownPressesAgain) {
  const HeldKeys held(client_, {XK_Control_L, XK_Control_R});
  std::array<platform::HeldModifier, 1> one{};
  ASSERT_EQ(platform::HeldModifierKeys(kCtrl, one), 1u) << "no more than there is room for";
  std::array<platform::HeldModifier, 4> keys{};
  ASSERT_EQ(platform::HeldModifierKeys(kCtrl, keys), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(platform::KeyUp(keys[i].key));
  EXPECT_EQ(platform::HeldModifierKeys(kCtrl, keys), 0u);
  // Let go of, they no longer modify the keys typed after them.
  FocusedWindow target(client_);
  platform::PressKeys(std::array{platform::TypedKey{{XKeysymToKeycode(client_.get(), XK_a), 0}}});
  const std::vector<XKeyEvent> typed = target.TakeKeyEvents();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed[0].state & ControlMask, 0u);
  EXPECT_TRUE(platform::KeyDown(keys[1].key));
  std::array<platform::HeldModifier, 4> again{};
  ASSERT_EQ(platform::HeldModifierKeys(kCtrl, again), 1u);
  EXPECT_EQ(again[0], keys[1]);
  // Let go of around a code and pressed again after it, in the same block of input.
  platform::PressKeys(std::array{platform::TypedKey{{XKeysymToKeycode(client_.get(), XK_b), 0}}},
                      std::span(again.data(), 1));
  const std::vector<XKeyEvent> around = target.TakeKeyEvents();
  const KeyCode b = XKeysymToKeycode(client_.get(), XK_b);
  const auto press = std::find_if(around.begin(), around.end(), [&](const XKeyEvent& key) {
    return key.type == KeyPress && key.keycode == b;
  });
  ASSERT_NE(press, around.end());
  EXPECT_EQ(press->state & ControlMask, 0u);
  EXPECT_EQ(platform::HeldModifierKeys(kCtrl, keys), 1u) << "held again after the code";
  platform::KeyUp(keys[1].key);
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
