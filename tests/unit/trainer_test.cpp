#include <gtest/gtest.h>

#include <set>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/code_table.h"
#include "trainer/state.h"
#include "trainer/typist.h"
#include "trainer/window_events.h"

namespace {

using platform::KeyEvent;
using platform::fake::HandleOf;
using trainer::Visibility;

// Any form will do: the trainer works on the units its caller names, and the fake backend's
// handles come from the unit alone. Units other than the program's own show that it does.
const platform::Form kSomeForm{};
constexpr platform::UnitId kWindow = 7, kReceiver = 2;
constexpr trainer::WindowUnits kUnits{&kSomeForm, kWindow, kReceiver};

class Trainer : public FakeTrainerTest {
 protected:
  // Slots by their numbers, from 1.
  static std::int32_t& IdInSlot(int number) { return trainer::TheState().IdInSlot(number); }
};

// Whoever starts it, the trainer asked directly with any units or the program's form when its
// window is created, registration gives each digit key in slot order the next identifier, on the
// window named and with presses arriving at the receiver named; a refused key leaves its slot
// empty and still uses its identifier up.
TEST_F(Trainer, RegistersTheEightDigitKeysInSlotOrderOnTheUnitsItIsGiven) {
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
    platform::fake::Reset();
    trainer::ResetState();
    fake().refusedKeys = c.refused;
    platform::UnitId window = kWindow, receiver = kReceiver;
    if (c.byTheProgramsForm) {
      platform::LoadStartupWindow(app::trainerWindow);
      window = app::TrainerWindow;
      receiver = app::KeyList;
    } else {
      trainer::RegisterTrainerHotkeys(kUnits);
    }
    const auto& calls = fake().hotkeyCalls;
    ASSERT_EQ(calls.size(), 8u);
    const std::uint32_t keys[] = {'1', '2', '3', '4', '5', '6', '8', '9'};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(calls[i].key, keys[i]);
      EXPECT_EQ(calls[i].window, HandleOf(window));
      EXPECT_EQ(calls[i].receiver, HandleOf(receiver));
      EXPECT_EQ(IdInSlot(i + 1), c.refused.count(keys[i]) ? 0 : 33001 + i) << "slot " << i + 1;
    }
    // The slots past the table's rows stay empty.
    for (int slot = 9; slot <= trainer::kSlotCount; ++slot) EXPECT_EQ(IdInSlot(slot), 0) << slot;
  }
}

TEST_F(Trainer, EachRegisteredIdentifierTypesItsSlotsCode) {
  trainer::RegisterTrainerHotkeys(kUnits);
  for (const trainer::CodeRow& row : trainer::kCodeTable) {
    fake().keyEvents.clear();
    trainer::DispatchHotkey(IdInSlot(row.slot), 0);
    EXPECT_EQ(Typed(), row.code) << "key " << row.key;
  }
}

TEST_F(Trainer, UnknownIdentifiersAndZeroTypeNothing) {
  fake().refusedKeys = {'5'};  // a 0 in a slot must not match the 0 sent
  trainer::RegisterTrainerHotkeys(kUnits);
  for (std::int32_t id : {0, 33000, 33009, -1, 12345}) {
    trainer::DispatchHotkey(id, 0);
    EXPECT_TRUE(fake().keyEvents.empty()) << id;
  }
  EXPECT_TRUE(fake().visibleCalls.empty());
}

// The slots no key reaches (trainer/code_table.h), filled by hand.
TEST_F(Trainer, ExtraSlotsTypeTheNinthCodeAndToggleVisibility) {
  trainer::RegisterTrainerHotkeys(kUnits);
  IdInSlot(trainer::kNinthCodeSlot) = 40009;
  IdInSlot(trainer::kToggleSlot) = 40010;
  trainer::DispatchHotkey(40009, 0);
  EXPECT_EQ(Typed(), "SILVERCOMPASSPOINTSOUT");

  // The first use hides; from then on it alternates.
  const Visibility after[] = {Visibility::Hidden, Visibility::Shown, Visibility::Hidden,
                              Visibility::Shown};
  for (std::size_t i = 0; i < std::size(after); ++i) {
    trainer::DispatchHotkey(40010, 0);
    ASSERT_EQ(fake().visibleCalls.size(), i + 1);
    EXPECT_EQ(fake().visibleCalls[i].unit, kWindow) << i;
    EXPECT_EQ(fake().visibleCalls[i].visible, after[i] == Visibility::Shown) << i;
    EXPECT_EQ(trainer::TheState().visibility, after[i]) << i;
  }
}

TEST_F(Trainer, DoubleClickOnlyHidesAndLeavesTheToggleAsItWas) {
  trainer::RegisterTrainerHotkeys(kUnits);
  trainer::HideOnDoubleClick(5, 6, 7);
  ASSERT_EQ(fake().visibleCalls.size(), 1u);
  EXPECT_EQ(fake().visibleCalls[0].unit, kWindow);
  EXPECT_FALSE(fake().visibleCalls[0].visible);
  EXPECT_EQ(trainer::TheState().visibility, Visibility::NeverToggled);
}

TEST_F(Trainer, ResetForgetsTheSlotsTheToggleAndThePace) {
  trainer::RegisterTrainerHotkeys(kUnits);
  IdInSlot(trainer::kToggleSlot) = 40010;
  trainer::DispatchHotkey(40010, 0);
  trainer::TheState().typist.SetPace(30);
  trainer::TypeCode("AB");  // holds A down
  ASSERT_TRUE(trainer::TheState().typist.busy());
  trainer::ResetState();
  EXPECT_EQ(trainer::TheState().hotkeyIds, (std::array<std::int32_t, trainer::kSlotCount>{}));
  EXPECT_EQ(trainer::TheState().visibility, Visibility::NeverToggled);
  EXPECT_EQ(trainer::TheState().typist.pace(), 0);
  EXPECT_FALSE(trainer::TheState().typist.busy());
  // The held key came up, and no wake-up call is left to type the rest.
  EXPECT_EQ(fake().keyEvents.back(), (KeyEvent{'A', 0x1E, true}));
  EXPECT_FALSE(fake().wake);
}

TEST_F(Trainer, TypeCodePressesAndReleasesEachLetterWithoutShiftWithTheLayoutsScanCode) {
  trainer::TypeCode("QUILTBOX");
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
  trainer::TypeCode("");
  EXPECT_TRUE(fake().keyEvents.empty());
}

TEST_F(Trainer, ACharacterWithoutAKeySendsNothingAndTheRestIsStillTyped) {
  trainer::TypeCode("#");
  EXPECT_TRUE(fake().keyEvents.empty());
  trainer::TypeCode("A#B");
  EXPECT_EQ(Typed(), "AB");
}

}  // namespace
