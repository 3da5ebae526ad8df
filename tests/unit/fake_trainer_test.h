#pragma once
// What the unit tests of the trainer and the program start from: the fake backend and the
// trainer's state both fresh, and the state left fresh for whatever runs next.

#include <gtest/gtest.h>

#include "platform/fake/fake_backend.h"
#include "trainer/state.h"

class FakeTrainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    trainer::ResetState();
  }
  void TearDown() override { trainer::ResetState(); }
  static platform::fake::State& fake() { return platform::fake::state(); }
};
