#pragma once
// One trainer a session, also when one start runs elevated and another does not: which start
// goes on when the instance token is not simply free.

#include <cstdint>
#include <optional>

#include "platform/backend.h"

namespace app {

enum class StartAction : std::uint8_t {
  Run,             // this start holds the token: build the window
  ShowRunning,     // ask the running trainer to show itself, and end
  ReplaceRunning,  // end the running trainer and run in its place
};

// `runningElevated`: whether the running trainer is elevated, nullopt when unknown.
constexpr StartAction DecideStart(platform::InstanceClaim claim, bool thisElevated,
                                  std::optional<bool> runningElevated) {
  switch (claim) {
    case platform::InstanceClaim::Claimed:
      return StartAction::Run;
    case platform::InstanceClaim::Refused:
      // Kept from the token by a process with more rights: a trainer runs, and this one could
      // neither replace it nor hold the keys beside it.
      return StartAction::ShowRunning;
    case platform::InstanceClaim::HeldElsewhere:
      break;
  }
  // "Run the trainer as administrator" must work in one step: an elevated start takes over from
  // a trainer that is not, whose hotkeys the system keeps from an elevated game.
  return thisElevated && runningElevated == false ? StartAction::ReplaceRunning
                                                  : StartAction::ShowRunning;
}

}  // namespace app
