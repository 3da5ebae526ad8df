#include <gtest/gtest.h>

#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "platform/hotkeys.h"
#include "trainer/code_table.h"
#include "trainer/hotkeys.h"
#include "trainer/type_code.h"

namespace {

using platform::KeyEvent;
using platform::fake::HandleOf;
using trainer::hotkeyIds;

class Trainer : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    hotkeyIds.fill(0);
    trainer::visibilityState = 0;
  }
  static platform::fake::State& fake() { return platform::fake::state(); }

  // The letters typed, as the virtual keys of their down events; checks each is released at once.
  static std::string Typed() {
    std::string letters;
    const auto& events = fake().keyEvents;
    for (std::size_t i = 0; i < events.size(); i += 2) {
      EXPECT_FALSE(events[i].keyUp);
      EXPECT_TRUE(i + 1 < events.size() &&
                  events[i + 1] == (KeyEvent{events[i].virtualKey, events[i].scanCode, true}));
      letters += static_cast<char>(events[i].virtualKey);
    }
    return letters;
  }
};

TEST_F(Trainer, RegistersTheEightDigitKeysInSlotOrder) {
  trainer::RegisterTrainerHotkeys();
  const auto& calls = fake().hotkeyCalls;
  ASSERT_EQ(calls.size(), 8u);
  const std::uint32_t keys[] = {'1', '2', '3', '4', '5', '6', '8', '9'};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(calls[i].virtualKey, keys[i]);
    EXPECT_EQ(calls[i].modifiers, 0u);
    EXPECT_EQ(calls[i].window, HandleOf(app::TrainerWindow));
    EXPECT_EQ(calls[i].receiver, HandleOf(app::标签1));
    EXPECT_EQ(hotkeyIds[i], 33001 + i);
  }
  EXPECT_EQ(fake().unitHandleCalls, 16);  // both handles fetched afresh for every row
  EXPECT_EQ(hotkeyIds[8], 0);
  EXPECT_EQ(hotkeyIds[9], 0);
}

TEST_F(Trainer, ARefusedKeyLeavesZeroAndStillUsesUpItsIdentifier) {
  fake().refusedKeys = {'3'};
  trainer::RegisterTrainerHotkeys();
  const std::int32_t expected[] = {33001, 33002, 0, 33004, 33005, 33006, 33007, 33008, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(hotkeyIds[i], expected[i]) << "slot " << i + 1;
}

TEST_F(Trainer, EachIssuedIdentifierTypesItsSlotsCode) {
  trainer::RegisterTrainerHotkeys();
  for (const trainer::CodeRow& row : trainer::kCodeTable) {
    fake().keyEvents.clear();
    trainer::DispatchHotkey(hotkeyIds[row.slot - 1], 0);
    EXPECT_EQ(Typed(), row.code) << "key " << row.key;
  }
}

TEST_F(Trainer, UnknownIdentifiersAndZeroTypeNothing) {
  fake().refusedKeys = {'5'};  // slot 5 holds 0, as do the two extra slots
  trainer::RegisterTrainerHotkeys();
  for (std::int32_t id : {0, 33000, 33009, -1, 12345}) {
    trainer::DispatchHotkey(id, 0);
    EXPECT_TRUE(fake().keyEvents.empty()) << id;
  }
  EXPECT_TRUE(fake().visibleCalls.empty());
}

TEST_F(Trainer, ExtraSlotsTypeTheNinthCodeAndToggleVisibility) {
  hotkeyIds[8] = 40009;
  hotkeyIds[9] = 40010;
  trainer::DispatchHotkey(40009, 0);
  EXPECT_EQ(Typed(), "SILVERCOMPASSPOINTSOUT");

  for (int i = 0; i < 4; ++i) trainer::DispatchHotkey(40010, 0);
  const auto& v = fake().visibleCalls;
  ASSERT_EQ(v.size(), 4u);
  // The first use hides; from then on it alternates.
  EXPECT_FALSE(v[0].visible);
  EXPECT_TRUE(v[1].visible);
  EXPECT_FALSE(v[2].visible);
  EXPECT_TRUE(v[3].visible);
  for (const auto& call : v) EXPECT_EQ(call.unit, app::TrainerWindow);
  EXPECT_EQ(trainer::visibilityState, 2);
}

TEST_F(Trainer, DoubleClickOnlyHides) {
  trainer::HideOnDoubleClick(5, 6, 7);
  ASSERT_EQ(fake().visibleCalls.size(), 1u);
  EXPECT_FALSE(fake().visibleCalls[0].visible);
  EXPECT_EQ(trainer::visibilityState, 0);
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
  EXPECT_EQ(fake().cursorQueries, 1);
}

TEST_F(Trainer, TypeCodeOfNothingInjectsNothing) {
  trainer::TypeCode("");
  EXPECT_TRUE(fake().keyEvents.empty());
}

TEST_F(Trainer, ACharacterWithoutAKeyGoesOutAsVirtualKeyFF) {
  trainer::TypeCode("#");
  EXPECT_EQ(fake().keyEvents, (std::vector<KeyEvent>{{0xFF, 0, false}, {0xFF, 0, true}}));
}

TEST_F(Trainer, TimersTypeTheirCodesWhenTheyRun) {
  trainer::TypeQuiltboxOnTimer();
  EXPECT_EQ(Typed(), "QUILTBOX");
  fake().keyEvents.clear();
  trainer::TypeMarbleOnTimer();
  EXPECT_EQ(Typed(), "MARBLEGATEWHISTLES");
}

TEST_F(Trainer, LoadingTheWindowRegistersTheHotkeysThroughItsCreatedEvent) {
  platform::LoadStartupWindow(app::trainerWindow);
  EXPECT_EQ(fake().hotkeyCalls.size(), 8u);
  EXPECT_EQ(hotkeyIds[7], 33008);
}

}  // namespace
