#pragma once
// The runtime's contract (platform/backend.h) as the user and the window system see it, written
// once: runtime_contract.cpp's tests run in each backend's runtime test program, against the real
// system, through the recording form and testforms::backend. What only one backend has (pixels,
// fonts, icons, window manager hints, its own messages) stays in that backend's tests, which start
// from the same fixture.

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "tests/support/recording_form.h"

namespace testforms {

// The runtime started afresh for each test and ended after it, with a fresh recorder.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads `form`'s window and keeps it as the one the test works on.
  const platform::Form& Load(const platform::Form& form = RecordingForm());
  platform::NativeHandle Unit(platform::UnitId unit) const {
    return platform::UnitHandle(*form_, unit);
  }

  const platform::Form* form_ = nullptr;
  platform::NativeHandle window_ = 0;  // the loaded window; 0 when it went while loading

 private:
  bool started_ = false;
};

}  // namespace testforms
