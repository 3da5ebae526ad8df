#pragma once
// What the unit tests of the trainer and the program start from: the fake backend and the
// program's trainer both fresh, and left fresh for whatever runs next.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "trainer/code_table.h"
#include "trainer/trainer.h"

class FakeTrainerTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Fresh(); }

  // A fresh system and a fresh trainer for the program, as a new process has.
  static void Fresh() {
    platform::fake::Reset();
    trainer::Trainer& program = app::ProgramTrainer();
    std::destroy_at(&program);
    std::construct_at(&program);
    app::PrepareTrainerWindow({});
  }
  static platform::fake::State& fake() { return platform::fake::state(); }
  static trainer::Trainer& Program() { return app::ProgramTrainer(); }

  // The keys this program holds as hotkeys now, as the system knows them; and the digits'.
  static std::set<platform::HotkeyKey> HeldKeys() {
    std::set<platform::HotkeyKey> keys;
    for (const auto& [id, key] : fake().heldHotkeys) keys.insert(key);
    return keys;
  }
  static std::set<platform::HotkeyKey> AllDigits() {
    std::set<platform::HotkeyKey> keys;
    for (const trainer::DigitCode& digit : trainer::kDigitCodes) keys.insert(digit.key);
    return keys;
  }

  // The identifier of the first key registered for `code`; 0 when none holds one.
  static std::int32_t IdOfCode(std::string_view code) {
    for (const trainer::RegisteredKey& key : Program().Keys()) {
      if (key.binding.action == trainer::Action::Type(code) && key.id != 0) return key.id;
    }
    return 0;
  }

  // The characters typed so far, as the codes of their keys' down events. Each key must come up
  // right after it went down, with the same scan code: a key left down, or let go as another,
  // fails the test.
  static std::string Typed() {
    std::string typed;
    const auto& events = fake().keyEvents;
    for (std::size_t i = 0; i < events.size(); i += 2) {
      EXPECT_FALSE(events[i].keyUp) << "event " << i;
      EXPECT_TRUE(i + 1 < events.size() &&
                  events[i + 1] == (platform::KeyEvent{events[i].code, events[i].scanCode, true}))
          << "event " << i << " is not let go at once";
      typed += static_cast<char>(events[i].code);
    }
    return typed;
  }
};
