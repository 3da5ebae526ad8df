#include "trainer/trainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/code_table.h"
#include "trainer/typist.h"

namespace {

using platform::KeyEvent;
using platform::fake::HandleOf;

// Any form will do: the trainer works on the units its caller names, and the fake backend's
// handles come from the unit alone. Units other than the program's own show that it does.
const platform::Form kSomeForm{};
constexpr platform::UnitId kWindow = 7, kReceiver = 2;
constexpr trainer::WindowUnits kUnits{&kSomeForm, kWindow, kReceiver};

using trainer::Action;

class Trainer : public FakeTrainerTest {
 protected:
  // Registers `bindings` as the player's keys, on kUnits, with `settings` otherwise.
  static void Bind(std::initializer_list<trainer::Binding> bindings,
                   trainer::Settings settings = {}) {
    settings.bindings = {};
    for (const trainer::Binding& binding : bindings) settings.bindings.Add(binding);
    Program().Configure(settings);
    Program().Start(kUnits);
  }
};

constexpr Action kQuiltbox = Action::Type("QUILTBOX");

// Whoever starts it, the trainer asked directly with any units or the program's form when its
// window is created, registration gives each digit key in the table's order the next identifier,
// on the window named and with presses arriving at the receiver named; a refused key has none and
// still uses its identifier up.
TEST_F(Trainer, RegistersTheEightDigitKeysInOrderOnTheUnitsItIsGiven) {
  struct Case {
    const char* name;
    bool byTheProgramsForm;
    std::set<platform::HotkeyKey> refused;
  };
  const Case cases[] = {
      {"asked directly", false, {}},
      {"asked directly, key 3 refused", false, {'3'}},
      {"the program's window created", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    fake().refusedKeys = c.refused;
    platform::UnitId window = kWindow, receiver = kReceiver;
    if (c.byTheProgramsForm) {
      platform::LoadStartupWindow(app::trainerWindow);
      window = app::TrainerWindow;
      receiver = app::KeyList;
    } else {
      Program().Start(kUnits);
    }
    const auto& calls = fake().hotkeyCalls;
    ASSERT_EQ(calls.size(), 8u);
    const std::uint32_t keys[] = {'1', '2', '3', '4', '5', '6', '8', '9'};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(calls[i].key, keys[i]);
      EXPECT_EQ(calls[i].window, HandleOf(window));
      EXPECT_EQ(calls[i].receiver, HandleOf(receiver));
      EXPECT_EQ(IdOfCode(trainer::kDigitCodes[i].code), c.refused.count(keys[i]) ? 0 : 33001 + i)
          << "key " << keys[i];
    }
    EXPECT_EQ(IdOfCode(trainer::kCodes.back()), 0) << "the last code has no key";
    EXPECT_EQ(fake().captionNote.empty(), c.refused.empty()) << "a refused key is named";
  }
}

TEST_F(Trainer, EachRegisteredIdentifierTypesItsKeysCode) {
  Program().Start(kUnits);
  for (const trainer::DigitCode& digit : trainer::kDigitCodes) {
    fake().keyEvents.clear();
    Program().OnHotkey(IdOfCode(digit.code));
    EXPECT_EQ(Typed(), digit.code) << "key " << static_cast<char>(digit.key);
  }
}

TEST_F(Trainer, UnknownIdentifiersAndZeroTypeNothing) {
  fake().refusedKeys = {'5'};  // a refused key's 0 must not match the 0 sent
  Program().Start(kUnits);
  for (std::int32_t id : {0, 33000, 33009, -1, 12345}) {
    Program().OnHotkey(id);
    EXPECT_TRUE(fake().keyEvents.empty()) << id;
  }
  EXPECT_TRUE(fake().visibleCalls.empty());
}

// The player's keys: any key with modifiers for any code, the ninth code and the show/hide key
// included, each registered in the order given.
TEST_F(Trainer, BoundKeysRunTheirActionsTheNinthCodeAndShowHideIncluded) {
  using platform::kModifierCtrl;
  Bind({{{0x72, 0}, kQuiltbox},              // F3 QUILTBOX
        {{0x63, kModifierCtrl}, kQuiltbox},  // Ctrl+Numpad3 QUILTBOX
        {{'9', 0}, Action::Type(trainer::kCodes.back())},
        {{'0', kModifierCtrl}, Action::ToggleWindow()}});
  const auto& calls = fake().hotkeyCalls;
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].key, 0x63u);
  EXPECT_EQ(calls[1].modifiers, kModifierCtrl);
  Program().OnHotkey(33001);
  Program().OnHotkey(33002);
  Program().OnHotkey(33003);
  EXPECT_EQ(Typed(), "QUILTBOXQUILTBOXSILVERCOMPASSPOINTSOUT");
  EXPECT_EQ(IdOfCode("QUILTBOX"), 33001) << "the first of its keys";
  EXPECT_EQ(IdOfCode("FLAMINGOJAR"), 0) << "no key for the first code";
}

// The show/hide key shows the window whenever it is hidden, however that came about (the hidden
// setting, a double-click), and hides it when it shows.
TEST_F(Trainer, ShowHideShowsAHiddenWindowAndHidesAShownOne) {
  Bind({{{'0', platform::kModifierCtrl}, Action::ToggleWindow()}});
  const bool after[] = {false, true, false};
  for (std::size_t i = 0; i < std::size(after); ++i) {
    Program().OnHotkey(33001);
    EXPECT_EQ(platform::IsVisible(kSomeForm, kWindow), after[i]) << i;
  }
  Program().OnDoubleClick();
  ASSERT_FALSE(platform::IsVisible(kSomeForm, kWindow));
  Program().OnHotkey(33001);
  EXPECT_TRUE(platform::IsVisible(kSomeForm, kWindow)) << "back after a double-click hid it";
  EXPECT_TRUE(fake().keyEvents.empty());
}

TEST_F(Trainer, DoubleClickOnlyHides) {
  Program().Start(kUnits);
  Program().OnDoubleClick();
  ASSERT_EQ(fake().visibleCalls.size(), 1u);
  EXPECT_EQ(fake().visibleCalls[0].unit, kWindow);
  EXPECT_FALSE(fake().visibleCalls[0].visible);
  Program().OnDoubleClick();
  EXPECT_FALSE(platform::IsVisible(kSomeForm, kWindow));
}

// A key the system refuses is named in the caption, in the window's language; the others work.
TEST_F(Trainer, RefusedKeysAreNamedInTheCaptionAndTheRestWork) {
  struct Case {
    trainer::Language language;
    std::string_view says;
  };
  const Case cases[] = {
      {trainer::Language::Chinese, "\xE5\x8D\xA0\xE7\x94\xA8: F3, Ctrl+5"},  // 占用
      {trainer::Language::English, "keys held by another program: F3, Ctrl+5"},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().refusedKeys = {0x72, '5'};
    trainer::Settings settings;
    settings.language = c.language;
    Bind({{{0x72, 0}, kQuiltbox},
          {{'5', platform::kModifierCtrl}, Action::Type("GOBLET")},
          {{'6', 0}, Action::Type("TORNADO")}},
         settings);
    EXPECT_NE(fake().captionNote.find(c.says), std::string::npos) << fake().captionNote;
    Program().OnHotkey(33003);
    EXPECT_EQ(Typed(), "TORNADO");
  }
  Fresh();
  Program().Start(kUnits);
  EXPECT_EQ(fake().captionNote, "") << "nothing refused, nothing said";
}

// Nothing of the code arrived (a UAC prompt or the lock screen had the input): the caption says
// so beside what else it says, until a code arrives.
TEST_F(Trainer, ACodeTheSystemRefusedIsToldInTheCaption) {
  struct Case {
    trainer::Language language;
    std::string_view says;
  };
  const Case cases[] = {
      // 无法输入代码
      {trainer::Language::Chinese, "\xE6\x97\xA0\xE6\xB3\x95\xE8\xBE\x93\xE5\x85\xA5"},
      {trainer::Language::English, "the code could not be typed"},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().refusedKeys = {'5'};
    trainer::Settings settings;
    settings.language = c.language;
    Bind({{{'3', 0}, kQuiltbox}, {{'5', 0}, Action::Type("GOBLET")}}, settings);
    fake().keyEventsBeforeRefusal = 0;
    Program().OnHotkey(33001);
    EXPECT_NE(fake().captionNote.find(c.says), std::string::npos) << fake().captionNote;
    EXPECT_NE(fake().captionNote.find(": 5"), std::string::npos) << "the refused key still named";
    fake().keyEventsBeforeRefusal.reset();
    Program().OnHotkey(33001);
    EXPECT_EQ(Typed(), "QUILTBOX");
    EXPECT_EQ(fake().captionNote.find(c.says), std::string::npos) << fake().captionNote;
  }
}

// With Ctrl still down from the hotkey, the letters would be shortcuts: the code waits for it to
// come up, and held past the wait it is let go of around the code, in the same block.
TEST_F(Trainer, AModifierLetGoOfInTimeIsNotTouched) {
  for (const int releasedAfterMs : {0, 150}) {
    SCOPED_TRACE(releasedAfterMs);
    Fresh();
    Bind({{{0x63, platform::kModifierCtrl}, kQuiltbox}});
    if (releasedAfterMs > 0) fake().heldModifierKeys = {{{0xA2, 0x1D}, platform::kModifierCtrl}};
    Program().OnHotkey(33001);
    for (int ms = 0; ms < 2000 && fake().wake; ms += 10) {
      if (ms >= releasedAfterMs) fake().heldModifierKeys.clear();
      platform::fake::FireWake();
    }
    EXPECT_EQ(Typed(), "QUILTBOX");
    EXPECT_EQ(fake().keyBlocks.size(), 1u);
  }
}

// Held past the wait, each modifier key is let go of and, at the default pace, pressed again
// after the code in the same block, with its own scan code: a right Ctrl or Alt or a logo key
// with its prefix, or a game reading scan codes takes it for another key and it stays down
// there. Windows takes an Alt or logo key let go of right after its press for the key pressed
// alone (the menu bar, Start): after it is pressed again, a key that does nothing goes down and
// up, so the player's own release of it is not alone. A paced code takes long enough for the
// player to have let go: nothing is pressed again.
TEST_F(Trainer, HeldModifiersAreLetGoOfAroundTheCodeAsTheKeysTheyAre) {
  using platform::HeldModifier;
  using platform::kModifierAlt, platform::kModifierCtrl, platform::kModifierShift,
      platform::kModifierWin;
  const HeldModifier leftCtrl{{0xA2, 0x1D}, kModifierCtrl},
      rightCtrl{{0xA3, 0xE01D}, kModifierCtrl}, leftShift{{0xA0, 0x2A}, kModifierShift},
      rightShift{{0xA1, 0x36}, kModifierShift}, leftAlt{{0xA4, 0x38}, kModifierAlt},
      rightAlt{{0xA5, 0xE038}, kModifierAlt}, leftWin{{0x5B, 0xE05B}, kModifierWin},
      rightWin{{0x5C, 0xE05C}, kModifierWin};
  const KeyEvent maskDown{0xE8, 0, false}, maskUp{0xE8, 0, true};
  struct Case {
    const char* what;
    std::vector<HeldModifier> held;
    bool masked;  // at the default pace
  };
  const Case cases[] = {
      {"left Ctrl", {leftCtrl}, false},
      {"right Ctrl", {rightCtrl}, false},
      {"left Shift", {leftShift}, false},
      {"right Shift", {rightShift}, false},
      {"left Alt", {leftAlt}, true},
      {"right Alt", {rightAlt}, true},
      {"left Win", {leftWin}, true},
      {"right Win", {rightWin}, true},
      {"both Ctrls", {leftCtrl, rightCtrl}, false},
      {"right Ctrl and left Shift", {rightCtrl, leftShift}, false},
      {"right Ctrl and left Alt", {rightCtrl, leftAlt}, true},
      {"everything", {rightCtrl, leftShift, rightAlt, leftWin}, true},
  };
  for (const int pace : {0, 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at pace " + std::to_string(pace));
      Fresh();
      std::uint8_t modifiers = 0;
      for (const HeldModifier& held : c.held) modifiers |= held.modifiers;
      trainer::Settings settings;
      settings.paceMs = pace;
      Bind({{{0x63, modifiers}, kQuiltbox}}, settings);
      fake().heldModifierKeys = c.held;
      Program().OnHotkey(33001);
      for (int i = 0; i < 1000 && fake().wake; ++i) platform::fake::FireWake();

      std::vector<KeyEvent> released, pressedAgain, code;
      for (const HeldModifier& held : c.held) {
        released.push_back({held.key.code, held.key.scanCode, true});
        pressedAgain.push_back({held.key.code, held.key.scanCode, false});
      }
      for (const char letter : std::string_view("QUILTBOX")) {
        const std::optional<platform::Key> key = platform::KeyFor(letter);
        code.push_back({key->code, key->scanCode, false});
        code.push_back({key->code, key->scanCode, true});
      }
      std::vector<KeyEvent> want = released;
      want.insert(want.end(), code.begin(), code.end());
      if (pace == 0) {
        want.insert(want.end(), pressedAgain.begin(), pressedAgain.end());
        if (c.masked) want.insert(want.end(), {maskDown, maskUp});
        EXPECT_EQ(fake().keyBlocks, std::vector<std::size_t>{want.size()}) << "one block";
      }
      EXPECT_EQ(fake().keyEvents, want);
      EXPECT_GE(fake().keyEventTimes.front() - 1'000'000, 300'000) << "waited first";
    }
  }
}

// The program's orderly end, however it comes about.
TEST_F(Trainer, StoppingLetsGoOfTheKeyAPacedCodeHolds) {
  trainer::Settings settings;
  settings.paceMs = 30;
  Bind({{{0x72, 0}, Action::Type("AB")}}, settings);
  Program().OnHotkey(33001);  // holds A down
  ASSERT_TRUE(Program().typist().busy());
  Program().Stop();
  EXPECT_FALSE(Program().typist().busy());
  // The held key came up, and no wake-up call is left to type the rest.
  EXPECT_EQ(fake().keyEvents.back(), (KeyEvent{'A', 0x1E, true}));
  EXPECT_FALSE(fake().wake);
}

TEST_F(Trainer, TypeCodePressesAndReleasesEachLetterWithoutShiftWithTheLayoutsScanCode) {
  Program().typist().Type("QUILTBOX");
  const auto& e = fake().keyEvents;
  ASSERT_EQ(e.size(), 16u);
  const char letters[] = "QUILTBOX";
  // The fake layout's set-1 scan codes for Q U I L T B O X.
  const std::uint8_t scanCodes[] = {0x10, 0x16, 0x17, 0x26, 0x14, 0x30, 0x18, 0x2D};
  for (int i = 0; i < 8; ++i) {
    const auto vk = static_cast<std::uint8_t>(letters[i]);
    EXPECT_EQ(e[2 * i], (KeyEvent{vk, scanCodes[i], false})) << i;
    EXPECT_EQ(e[2 * i + 1], (KeyEvent{vk, scanCodes[i], true})) << i;
  }
}

TEST_F(Trainer, TypeCodeOfNothingInjectsNothing) {
  Program().typist().Type("");
  EXPECT_TRUE(fake().keyEvents.empty());
}

TEST_F(Trainer, ACharacterWithoutAKeySendsNothingAndTheRestIsStillTyped) {
  Program().typist().Type("#");
  EXPECT_TRUE(fake().keyEvents.empty());
  Program().typist().Type("A#B");
  EXPECT_EQ(Typed(), "AB");
}

}  // namespace

namespace {

// The program keeps its trainer as a static that starts zeroed: one member that starts otherwise
// would put the whole object, kilobytes of it, into the executable's bytes.
TEST(TrainerAtStart, IsAllZeroBytes) {
  alignas(trainer::Trainer) static unsigned char storage[sizeof(trainer::Trainer)];
  std::memset(storage, 0xA5, sizeof storage);
  ::new (static_cast<void*>(storage)) trainer::Trainer();
  std::size_t nonZero = 0;
  for (const unsigned char byte : storage) nonZero += byte != 0;
  EXPECT_EQ(nonZero, 0u) << "of " << sizeof storage << " bytes";
}

}  // namespace
