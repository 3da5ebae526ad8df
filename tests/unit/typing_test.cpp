// Paced typing against a fake clock: the holds and gaps a game sees, however the timers fire.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/typist.h"

namespace {

using platform::KeyEvent;
namespace fake = platform::fake;

class PacedTyping : public FakeTrainerTest {
 protected:
  void TearDown() override {
    typist_.Stop();
    FakeTrainerTest::TearDown();
  }

  // Fires the pending wake-ups until none is left, each `offsetMicros` from its due time; an
  // early one by at most half its delay, as a system timer is early.
  static void RunWakes(std::int64_t offsetMicros = 0) {
    for (int limit = 1000; limit > 0 && fake().wake; --limit) {
      const std::int64_t delay = std::int64_t{fake().wake->delayMs} * 1000;
      fake::FireWake(std::max(offsetMicros, -delay / 2));
    }
  }

  // The shortest time any key was held, and the shortest time between a key's release and
  // the next key's press, in microseconds.
  static std::pair<std::int64_t, std::int64_t> ShortestHoldAndGap() {
    const auto& t = fake().keyEventTimes;
    std::int64_t hold = INT64_MAX, gap = INT64_MAX;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      std::int64_t& shortest = i % 2 == 0 ? hold : gap;
      shortest = std::min(shortest, t[i + 1] - t[i]);
    }
    return {hold, gap};
  }

  // A fresh system and typist, at `pace`, for each case of a table.
  void StartCase(int pace) {
    fake::Reset();
    typist_.Reset();
    typist_.SetPace(pace);
  }

  trainer::Typist typist_;
};

TEST_F(PacedTyping, PaceZeroTypesTheWholeCodeAtOnceWithNoTimer) {
  typist_.Type("QUILTBOX");
  EXPECT_EQ(Typed(), "QUILTBOX");
  // One block in the system's input: no key of the player's can land between the letters.
  EXPECT_EQ(fake().keyBlocks, std::vector<std::size_t>{16});
  EXPECT_FALSE(fake().wake);
  EXPECT_FALSE(typist_.busy());
  // A second code right away follows the first: nothing is dropped at pace 0.
  typist_.Type("GOBLET");
  EXPECT_EQ(Typed(), "QUILTBOXGOBLET");
}

TEST_F(PacedTyping, HoldsAndGapsAreNeverShorterThanThePaceHoweverTheTimersFire) {
  struct Case {
    const char* name;
    std::int64_t offsetMicros;  // when each timer fires, against its due time
  };
  const Case cases[] = {
      {"on time", 0},
      {"1.5 ms early (waited out)", -1500},
      {"6 ms early (timer again)", -6000},
      {"4 ms late", 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake().keyEvents.clear();
    fake().keyEventTimes.clear();
    fake().nowMicros += 1'000'000;  // well after the last case's keys
    typist_.SetPace(20);
    typist_.Type("QUILTBOX");
    EXPECT_TRUE(typist_.busy());
    RunWakes(c.offsetMicros);
    EXPECT_EQ(Typed(), "QUILTBOX");
    const auto [hold, gap] = ShortestHoldAndGap();
    EXPECT_GE(hold, 20'000);
    EXPECT_GE(gap, 20'000);
    if (c.offsetMicros <= 0) {
      // Not much longer either: an early timer costs at most the rest of the wait.
      EXPECT_LE(hold, 21'000);
      EXPECT_LE(gap, 21'000);
    }
    EXPECT_FALSE(typist_.busy());
    EXPECT_FALSE(fake().wake) << "no timer runs once the code is typed";
  }
}

TEST_F(PacedTyping, ThePaceCountsFromWhenTheSystemTookTheKeyIn) {
  // Downs taken in 5 ms late, ups at once: timed from the sending, the holds would come out
  // 5 ms short where the game sees them.
  fake().injectionDelays = {5'000, 0};
  typist_.SetPace(20);
  typist_.Type("GOBLET");
  RunWakes();
  EXPECT_EQ(Typed(), "GOBLET");
  const auto [hold, gap] = ShortestHoldAndGap();
  EXPECT_GE(hold, 20'000);
  EXPECT_GE(gap, 20'000);
}

TEST_F(PacedTyping, TheFirstKeyGoesDownAtOnceAndScanCodesGoWithTheKeys) {
  typist_.SetPace(40);
  typist_.Type("QA");
  ASSERT_EQ(fake().keyEvents.size(), 1u);
  EXPECT_EQ(fake().keyEvents[0], (KeyEvent{'Q', 0x10, false}));
  RunWakes();
  EXPECT_EQ(fake().keyEvents,
            (std::vector<KeyEvent>{
                {'Q', 0x10, false}, {'Q', 0x10, true}, {'A', 0x1E, false}, {'A', 0x1E, true}}));
}

TEST_F(PacedTyping, APressWhileACodeIsTypedIsDroppedNotQueued) {
  typist_.SetPace(20);
  typist_.Type("GOBLET");
  fake::FireWake();  // G up
  typist_.Type("TORNADO");
  fake::FireWake();  // O down
  typist_.Type("QUILTBOX");
  RunWakes();
  EXPECT_EQ(Typed(), "GOBLET");
}

TEST_F(PacedTyping, ACodeRightAfterAnotherWaitsOutTheGapAfterItsLastKey) {
  typist_.SetPace(30);
  typist_.Type("AB");
  RunWakes();
  ASSERT_FALSE(typist_.busy());
  fake().nowMicros += 5'000;  // a held digit's next repeat, 5 ms after the last key came up
  typist_.Type("CD");
  EXPECT_EQ(Typed(), "AB") << "the next code's first key waits for the gap";
  RunWakes();
  EXPECT_EQ(Typed(), "ABCD");
  EXPECT_GE(ShortestHoldAndGap().second, 30'000);
}

TEST_F(PacedTyping, StoppingReleasesAHeldKeyAndEndsTheCode) {
  typist_.SetPace(50);
  typist_.Type("HUMMINGBIRD");
  fake::FireWake();
  fake::FireWake();  // U down
  ASSERT_FALSE(fake().keyEvents.back().keyUp);
  typist_.Stop();
  EXPECT_EQ(Typed(), "HU") << "the held U comes up, nothing more goes down";
  EXPECT_FALSE(fake().wake);
  EXPECT_FALSE(typist_.busy());
  // Stopping between keys releases nothing twice.
  typist_.Type("AB");
  fake::FireWake();  // A up
  typist_.Stop();
  EXPECT_EQ(Typed(), "HUA");
}

TEST_F(PacedTyping, ACharacterWithoutAKeyTakesItsTurnWithoutAPress) {
  typist_.SetPace(10);
  typist_.Type("A#B");
  RunWakes();
  EXPECT_EQ(Typed(), "AB") << "nothing is sent for a character the layout has no key for";
  // Its turn still passes: B goes down a whole pace after the turn, which came a pace after A.
  const auto& t = fake().keyEventTimes;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_GE(t[2] - t[1], 20'000);
  EXPECT_FALSE(typist_.busy());
}

TEST_F(PacedTyping, ThePaceIsKeptWithinItsRange) {
  for (const auto& [asked, kept] : {std::pair{-5, 0}, {0, 0}, {1, 1}, {1000, 1000}, {5000, 1000}}) {
    typist_.SetPace(asked);
    EXPECT_EQ(typist_.pace(), kept) << asked;
  }
}

// An input method that composes native text would swallow the letters: it is closed for the
// code and opened again once the window has had time to take the last key, at any pace.
TEST_F(PacedTyping, AComposingInputMethodIsClosedForTheCodeAndGivenBackAfter) {
  struct Case {
    const char* what;
    platform::InputMethodState state;
    bool closed;
  };
  const Case cases[] = {
      {"none to ask", {false, true, true}, false},
      {"closed", {true, false, true}, false},
      {"open, letters pass", {true, true, false}, false},
      {"open and composing", {true, true, true}, true},
  };
  for (const int pace : {0, 20}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + " at pace " + std::to_string(pace);
      StartCase(pace);
      fake().inputMethod = c.state;
      typist_.Type("GOBLET");
      RunWakes();
      EXPECT_EQ(Typed(), "GOBLET") << what;
      EXPECT_EQ(fake().inputMethod.open, c.state.open) << what << ": left as it was found";
      const auto& changes = fake().inputMethodChanges;
      if (!c.closed) {
        EXPECT_TRUE(changes.empty()) << what;
        continue;
      }
      ASSERT_EQ(changes.size(), 2u) << what;
      EXPECT_FALSE(changes[0].open);
      EXPECT_EQ(changes[0].keyEventsBefore, 0u) << what << ": closed before the first key";
      EXPECT_TRUE(changes[1].open);
      EXPECT_EQ(changes[1].keyEventsBefore, 12u) << what << ": opened after the last key";
      EXPECT_GE(changes[1].at - fake().keyEventTimes.back(), 200'000) << what;
      EXPECT_LE(changes[1].at - fake().keyEventTimes.back(), 300'000) << what;
    }
  }
}

TEST_F(PacedTyping, ACodeRightAfterAnotherKeepsTheInputMethodClosedUntilBothAreIn) {
  fake().inputMethod = {true, true, true};
  typist_.Type("GOBLET");
  fake().nowMicros += 100'000;
  typist_.Type("TORNADO");
  RunWakes();
  EXPECT_EQ(Typed(), "GOBLETTORNADO");
  ASSERT_EQ(fake().inputMethodChanges.size(), 2u);
  EXPECT_EQ(fake().inputMethodChanges[1].keyEventsBefore, 26u);
  EXPECT_TRUE(fake().inputMethod.open);
}

// A window busy after the code (loading, a long frame) reads the keys only once it is back: the
// input method opened before then would take them after all. It is opened again once the window
// answers from its loop, and after a few seconds whatever it does.
TEST_F(PacedTyping, TheInputMethodIsGivenBackOnlyOnceTheWindowIsBackAtItsLoop) {
  struct Case {
    const char* what;
    std::int64_t busyForMicros;  // from the last key
    std::int64_t openedFrom, openedBy;
  };
  const Case cases[] = {
      {"busy for a second", 1'000'000, 1'000'000, 1'300'000},
      {"busy for longer than it is waited for", 60'000'000, 3'000'000, 3'200'000},
  };
  for (const int pace : {0, 20}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + " at pace " + std::to_string(pace);
      StartCase(pace);
      fake().inputMethod = {true, true, true};
      // Known in advance at pace 0; at a pace, from the last key's hold on.
      fake().focusedWindowBusyUntil =
          fake().nowMicros + c.busyForMicros + (pace == 0 ? 0 : 11 * 20'000);
      typist_.Type("GOBLET");
      RunWakes();
      EXPECT_EQ(Typed(), "GOBLET") << what;
      const std::int64_t lastKey = fake().keyEventTimes.back();
      const auto& changes = fake().inputMethodChanges;
      ASSERT_EQ(changes.size(), 2u) << what;
      EXPECT_TRUE(changes[1].open) << what;
      EXPECT_GE(changes[1].at - lastKey, c.openedFrom - (pace == 0 ? 0 : 20'000)) << what;
      EXPECT_LE(changes[1].at - lastKey, c.openedBy) << what;
      EXPECT_FALSE(fake().wake) << what << ": nothing runs once it is given back";
    }
  }
}

TEST_F(PacedTyping, StoppingMidCodeGivesTheInputMethodBack) {
  fake().inputMethod = {true, true, true};
  typist_.SetPace(20);
  typist_.Type("GOBLET");
  fake::FireWake();
  typist_.Stop();
  EXPECT_TRUE(fake().inputMethod.open);
  EXPECT_FALSE(fake().wake);
}

}  // namespace

namespace {

// Which keys are down after `events`, by code.
std::set<std::uint8_t> KeysDown(const std::vector<KeyEvent>& events) {
  std::set<std::uint8_t> down;
  for (const KeyEvent& event : events) {
    if (event.keyUp) {
      down.erase(event.code);
    } else {
      down.insert(event.code);
    }
  }
  return down;
}

class RefusedInput : public PacedTyping {};

// The system refuses input from some point on (a UAC prompt or the lock screen came to the
// front). A key whose press it took and whose release it refused would stay down in the game:
// the release is tried again until it goes through. A code it took nothing of is reported.
TEST_F(RefusedInput, AKeyLeftDownIsReleasedOnceTheSystemTakesInputAgain) {
  struct Case {
    const char* what;
    int pace;
    std::size_t eventsTaken;  // before the refusal
    std::string typed;        // the presses that went in
    bool refused;
  };
  const Case cases[] = {
      {"at once, refused after a press", 0, 5, "QUI", false},
      {"at once, refused from the first key", 0, 0, "", true},
      {"paced, refused while a key is held", 20, 3, "QU", false},
      {"paced, refused from the first key", 20, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartCase(c.pace);
    fake().keyEventsBeforeRefusal = c.eventsTaken;
    typist_.Type("QUILTBOX");
    // A while of refused input: the typing goes on or ends, the release keeps being tried.
    for (int i = 0; i < 100 && fake().wake; ++i) fake::FireWake();
    std::string pressed;
    for (const KeyEvent& event : fake().keyEvents) {
      if (!event.keyUp) pressed += static_cast<char>(event.code);
    }
    EXPECT_EQ(pressed, c.typed);
    EXPECT_FALSE(typist_.busy()) << "the code is over";
    EXPECT_EQ(typist_.refused(), c.refused);
    const bool leftDown = !KeysDown(fake().keyEvents).empty();
    EXPECT_EQ(leftDown, !c.typed.empty()) << "until the system takes input again";
    EXPECT_EQ(fake().wake.has_value(), leftDown) << "tried again only while something is owed";
    // The system takes input again: the owed release goes in at the next try, and nothing more.
    fake().keyEventsBeforeRefusal.reset();
    RunWakes();
    EXPECT_TRUE(KeysDown(fake().keyEvents).empty());
    EXPECT_FALSE(fake().wake);
    // The next code goes in, and clears the report.
    typist_.Type("GOBLET");
    RunWakes();
    EXPECT_FALSE(typist_.refused());
  }
}

TEST_F(RefusedInput, StoppingTriesTheOwedReleaseAtOnce) {
  typist_.SetPace(20);
  fake().keyEventsBeforeRefusal = 1;  // Q goes down, its release is refused
  typist_.Type("QUILTBOX");
  fake::FireWake();
  ASSERT_EQ(KeysDown(fake().keyEvents), std::set<std::uint8_t>{'Q'});
  fake().keyEventsBeforeRefusal.reset();
  typist_.Stop();
  EXPECT_TRUE(KeysDown(fake().keyEvents).empty());
  EXPECT_FALSE(fake().wake);
}

}  // namespace
