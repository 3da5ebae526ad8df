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

// `holdsReplacement`: whether this start holds the session's claim to replace the running
// trainer. `runningElevated`: whether the running trainer is elevated, nullopt when unknown.
//
// Two elevated starts at once may both find a trainer that is not elevated: only the one holding
// the claim replaces it. The claim alone would not do, were the running trainer's elevation
// asked before it: a start that had found the old trainer could win the claim after another
// start replaced it, and replace the new one in turn. So a start asks about the running trainer
// only once it holds the claim, and keeps the claim until it ends: whatever it finds is the
// trainer as it is, since no other start can replace that one meanwhile; and a trainer that
// replaced another keeps every later start from the claim for as long as it runs, which costs
// nothing: being elevated, it is not one to replace.
constexpr StartAction DecideStart(platform::InstanceClaim claim, bool thisElevated,
                                  bool holdsReplacement, std::optional<bool> runningElevated) {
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
  return thisElevated && holdsReplacement && runningElevated == false ? StartAction::ReplaceRunning
                                                                      : StartAction::ShowRunning;
}

}  // namespace app
