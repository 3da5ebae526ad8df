#pragma once
// What the unit tests of the trainer and the program start from: the fake backend and the
// trainer's state both fresh, and the state left fresh for whatever runs next.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "trainer/state.h"

class FakeTrainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    trainer::ResetState();
    app::PrepareTrainerWindow({});
  }
  void TearDown() override {
    trainer::ResetState();
    app::PrepareTrainerWindow({});
  }
  static platform::fake::State& fake() { return platform::fake::state(); }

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
