// The command line as a user types it, and what the program does with it before any window.

#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/instance.h"
#include "app/trainer_main.h"
#include "platform/fake/fake_backend.h"
#include "platform/utf8.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/trainer.h"

namespace {

using app::Request;

// The vector is a copy that ends with this call, but the text its views point at belongs to the
// caller, and in these tests it outlives the returned line.
app::CommandLine Parse(std::vector<std::string_view> arguments) {
  return app::ParseCommandLine(arguments);
}

// DescribeBadUsage fills the buffer and returns the length it wrote, and both happen before the
// string's constructor reads the buffer, so the string ends where the message does. 512 bytes
// leave room for the usage reminder even after the 263-byte argument in the bad-game cases.
std::string Describe(const app::CommandLine& line) {
  char text[512];
  return std::string(text, app::DescribeBadUsage(line, text));
}

// Pins how options combine: a repeated --pace takes its last value, so 5 then 7 gives 7, while the
// first of --help and --version decides the request and ends the matter. That is why --bogus after
// --help is not reported.
TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    Request request;
    int pace;
  };
  // 0 and 1000 are the inclusive ends of the pace range, and 0040 is read as decimal 40, not as
  // octal. A --pace=20 before --help still counts as 0 here, so a help request must not carry the
  // pace along.
  const Case cases[] = {
      {{}, Request::Run, 0},
      {{"--pace=40"}, Request::Run, 40},
      {{"--pace", "20"}, Request::Run, 20},
      {{"--pace=0"}, Request::Run, 0},
      {{"--pace=1000"}, Request::Run, 1000},
      {{"--pace=0040"}, Request::Run, 40},
      {{"--pace=5", "--pace=7"}, Request::Run, 7},
      {{"--help"}, Request::Help, 0},
      {{"-h"}, Request::Help, 0},
      {{"--pace=20", "--help", "--bogus"}, Request::Help, 0},
      {{"--version"}, Request::Version, 0},
      {{"--version", "--help"}, Request::Version, 0},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.request, c.request) << testing::PrintToString(c.arguments);
    // Not given and given as 0 look the same through value_or(0). GameAndWhatTheLineSetsItself
    // compares the optional itself and tells them apart.
    EXPECT_EQ(line.options.paceMs.value_or(0), c.pace) << testing::PrintToString(c.arguments);
  }
}

// The offending text is the piece that is wrong: the value alone when it came as its own argument
// ("fast"), the whole argument when joined by '=', and the option itself when its value is
// missing. Arguments are judged in order, so --bad before --help is an error, although --help
// before --bogus is not.
TEST(CommandLine, BadUsageNamesTheArgumentAndTheAcceptedForm) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view offending;
  };
  // 1001 is one past the range, and 99999999999 does not fit a 32-bit int, so it must be refused
  // rather than wrap into something acceptable. Signs and spaces are refused too: +5 is no pace
  // although 5 is one.
  const Case cases[] = {
      {{"--pace=abc"}, "--pace=abc"},   {{"--pace=-1"}, "--pace=-1"},
      {{"--pace=1001"}, "--pace=1001"}, {{"--pace=99999999999"}, "--pace=99999999999"},
      {{"--pace=4 0"}, "--pace=4 0"},   {{"--pace=+5"}, "--pace=+5"},
      {{"--pace="}, "--pace="},         {{"--pace"}, "--pace"},
      {{"--pace", "fast"}, "fast"},     {{"--speed=3"}, "--speed=3"},
      {{"--pacey=3"}, "--pacey=3"},     {{"-p"}, "-p"},
      {{"game.exe"}, "game.exe"},       {{"--pace=20", "--help2"}, "--help2"},
      {{"--bad", "--help"}, "--bad"},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = Parse(c.arguments);
    ASSERT_EQ(line.request, Request::BadUsage) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.offending, c.offending);
    const std::string text = Describe(line);
    // The quotes are part of the check, so for "--pace=" the message has to show '--pace='
    // exactly. A bare mention of the option in the usage reminder would not pass.
    EXPECT_NE(text.find("'" + std::string(c.offending) + "'"), std::string::npos) << text;
    EXPECT_NE(text.find("--pace=MS"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
  }
}

TEST(CommandLine, ALongArgumentIsCutToFitNotOverrun) {
  const std::string huge(2000, 'x');
  // The 2000-byte string is a named local because the parsed line is described afterwards, while
  // the text behind the view must still exist.
  const app::CommandLine line = Parse({huge});
  // Far smaller than the argument, so the message has to be cut: 63 bytes of text, then the
  // terminator in the last place. The returned length leaves the terminator out.
  char text[64];
  // Full, but for the NUL that ends it.
  ASSERT_EQ(app::DescribeBadUsage(line, text), sizeof text - 1);
  EXPECT_EQ(text[sizeof text - 1], '\0');
}

// What the command line does not give stays not given, for the settings file to give.
TEST(CommandLine, GameAndWhatTheLineSetsItself) {
  // 251 letters and the 4 bytes of ".exe" make 255 bytes, the longest name accepted. The bad-game
  // test uses one letter more, 256 bytes, and expects a refusal.
  const std::string longest = "--game=" + std::string(251, 'g') + ".exe";
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::string_view> game;
    std::optional<int> pace;
  };
  // Only the first '=' separates option from value, so "--game=a=b.exe" names "a=b.exe". Spaces
  // and characters outside ASCII are kept as given, and the last --game wins, as with --pace. The
  // substr(7) below drops the 7 characters of "--game=".
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{"--pace=0"}, std::nullopt, 0},
      {{"--game=their-game.exe"}, "their-game.exe", std::nullopt},
      {{"--game", "their-game.exe"}, "their-game.exe", std::nullopt},
      {{"--game=their game.exe"}, "their game.exe", std::nullopt},
      {{"--game=a.exe", "--game", "b.exe"}, "b.exe", std::nullopt},
      {{"--game=a=b.exe"}, "a=b.exe", std::nullopt},
      {{"--pace", "30", "--game=x.exe"}, "x.exe", 30},
      {{"--game=\xE4\xBB\x96\xE4\xBB\xAC\xE7\x9A\x84\xE6\xB8\xB8\xE6\x88\x8F.exe"},
       "\xE4\xBB\x96\xE4\xBB\xAC\xE7\x9A\x84\xE6\xB8\xB8\xE6\x88\x8F.exe",
       std::nullopt},
      {{"--game=\xF0\x9F\x8E\xAE.exe"}, "\xF0\x9F\x8E\xAE.exe", std::nullopt},
      {{longest}, std::string_view(longest).substr(7), std::nullopt},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = Parse(c.arguments);
    ASSERT_EQ(line.request, Request::Run) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.options.game, c.game) << testing::PrintToString(c.arguments);
    // Compares optionals, so nullopt and 0 differ: --pace=0 must come back as a given 0, and an
    // empty command line as nothing given.
    EXPECT_EQ(line.options.paceMs, c.pace) << testing::PrintToString(c.arguments);
  }
}

// Each way a game name can be wrong has its own wording, and the message must carry both that
// wording and the usage reminder.
TEST(CommandLine, ABadGameIsBadUsageSayingWhatIsWrong) {
  const std::string tooLong = "--game=" + std::string(252, 'g') + ".exe";
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view offending;
    std::string_view problem;  // some of its words
  };
  // Both slashes count as a folder on whatever system runs the test, even a trailing one. The
  // bytes C2 85 are well-formed UTF-8 for U+0085, so they are reported as a control character and
  // not as invalid text. With --game followed by an empty argument, the offending text is that
  // empty value, not the option.
  const Case cases[] = {
      {{"--game="}, "--game=", "needs a value, as in --game=NAME"},
      {{"--game"}, "--game", "needs a value, as in --game=NAME"},
      {{"--game", ""}, "", "needs a value, as in --game=NAME"},
      {{"--game=C:\\Games\\their-game.exe"},
       "--game=C:\\Games\\their-game.exe",
       "without a folder"},
      {{"--game=games/their-game.exe"}, "--game=games/their-game.exe", "without a folder"},
      {{"--game", "/usr/games/x"}, "/usr/games/x", "without a folder"},
      {{"--game=their-game.exe\\"}, "--game=their-game.exe\\", "without a folder"},
      {{"--game=a\tb.exe"}, "--game=a\tb.exe", "control characters"},
      {{"--game=a\nb.exe"}, "--game=a\nb.exe", "control characters"},
      {{"--game=a\x7F.exe"}, "--game=a\x7F.exe", "control characters"},
      {{"--game=a\xC2\x85.exe"}, "--game=a\xC2\x85.exe", "control characters"},
      {{"--game=\xFF.exe"}, "--game=\xFF.exe", "not valid UTF-8"},
      {{"--game=\xC0\xAE.exe"}, "--game=\xC0\xAE.exe", "not valid UTF-8"},
      {{"--game=\xED\xA0\x80.exe"}, "--game=\xED\xA0\x80.exe", "not valid UTF-8"},
      {{"--game=\xF4\x90\x80\x80.exe"}, "--game=\xF4\x90\x80\x80.exe", "not valid UTF-8"},
      {{"--game=x\xE6\xB8"}, "--game=x\xE6\xB8", "not valid UTF-8"},
      {{tooLong}, tooLong, "over 255 bytes"},
      {{"--games=x.exe"}, "--games=x.exe", "unknown option"},
      {{"--game=x.exe", "--pace=abc"}, "--pace=abc", "from 0 to 1000"},
      {{"--game=a/b", "--help"}, "--game=a/b", "without a folder"},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = Parse(c.arguments);
    ASSERT_EQ(line.request, Request::BadUsage) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.offending, c.offending) << testing::PrintToString(c.arguments);
    // The table holds only some words of the problem, so it is searched for rather than compared.
    // The same words are looked for again in the finished message, which shows that the
    // description passes them on.
    EXPECT_NE(line.problem.find(c.problem), std::string_view::npos) << line.problem;
    const std::string text = Describe(line);
    EXPECT_NE(text.find(c.problem), std::string::npos) << text;
    EXPECT_NE(text.find("[--game=NAME]"), std::string::npos) << text;
    // Whatever the argument held, the message is one line of UTF-8.
    for (std::size_t i = 0; i < text.size();) {
      // A length of 0 means the bytes at i are not well-formed. The assertion that follows must
      // stop the test there, since adding 0 to i would repeat the loop for ever.
      const platform::Utf8Char character = platform::DecodeUtf8(std::string_view(text).substr(i));
      ASSERT_NE(character.length, 0u) << testing::PrintToString(text);
      ASSERT_FALSE(platform::IsControlCharacter(character.point)) << testing::PrintToString(text);
      i += character.length;
    }
  }
}

TEST(CommandLine, TheHelpFitsEightyColumnsAndCoversTheGameAndTheFile) {
  const std::string_view help = app::UsageText();
  std::size_t start = 0, lines = 0;
  while (start < help.size()) {
    // find gives npos when the last line has no newline, and min turns that into the end of the
    // text. With a final newline, start lands on help.size() and the loop ends without counting an
    // empty extra line.
    const std::size_t end = std::min(help.find('\n', start), help.size());
    // The width is counted in bytes and may be at most 79. A character of several bytes would
    // count more than once.
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
    ++lines;
  }
  // On Windows the help is a message box, whose OK button must stay on a 768-pixel screen.
  EXPECT_LE(lines, 52u);
  for (const std::string_view says :
       {"--pace=MS", "0 to 1000", "--help", "--game=NAME", "their-game.exe", "pace = 30",
        "game = their-game.exe", "vantrope-trainer.ini", "$XDG_CONFIG_HOME", "~/.config"}) {
    EXPECT_NE(help.find(says), std::string_view::npos) << says;
  }
}

// These tests run the program against the fake platform, hence the fixture. The CommandLine and
// StartDecision tests call plain functions and need none.
class ProgramStart : public FakeTrainerTest {};

TEST_F(ProgramStart, HelpAndBadUsageShowANoticeAndStartNothing) {
  struct Case {
    std::vector<std::string_view> arguments;
    int status;
    platform::Notice kind;
    std::string_view says;
  };
  const Case cases[] = {
      {{"--help"}, 0, platform::Notice::Information, "--pace=MS"},
      {{"--version"}, 0, platform::Notice::Information, "vantrope-trainer 1.0.0.0"},
      {{"--pace=2000"}, 2, platform::Notice::Error, "'--pace=2000'"},
      {{"/?"}, 2, platform::Notice::Error, "'/?'"},
  };
  for (const Case& c : cases) {
    // The checks below expect exactly one notice in each case, so what the previous case left in
    // the fake has to go first.
    platform::fake::Reset();
    EXPECT_EQ(app::RunWithArguments(c.arguments), c.status);
    // Fatal on a mismatch, because the next lines index the first notice.
    ASSERT_EQ(fake().notices.size(), 1u);
    EXPECT_EQ(fake().notices[0].kind, c.kind);
    EXPECT_NE(fake().notices[0].text.find(c.says), std::string::npos) << fake().notices[0].text;
    // Titled with the window's caption, as the window would be.
    EXPECT_EQ(fake().notices[0].title.substr(0, 8), "Vantrope");
    EXPECT_EQ(fake().loaded, nullptr) << "no window";
    EXPECT_TRUE(fake().hotkeyCalls.empty()) << "no hotkey";
  }
}

TEST_F(ProgramStart, ARunStartsTheTrainerAtThePaceAskedFor) {
  EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--pace=25"}), 0);
  EXPECT_TRUE(fake().notices.empty());
  EXPECT_NE(fake().loaded, nullptr);
  // A start that builds the window makes eight hotkey calls. The tables below use 8 or 0 as
  // further evidence that a trainer did or did not start.
  EXPECT_EQ(fake().hotkeyCalls.size(), 8u);
  EXPECT_EQ(Program().typist().pace(), 25);
}

// Whether a start builds a window or asks the running instance to show its own, for each kind of
// command line, with and without an instance already running.
TEST_F(ProgramStart, ASecondStartShowsTheRunningInstanceInsteadOfAWindow) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool otherRuns;
    int status;
    bool buildsWindow, asksToShow;
  };
  // Handing over to the running instance is a success, so it exits with 0. A bad option still
  // exits with 2 while another instance runs, because the command line is judged before any
  // instance is looked for.
  const Case cases[] = {
      {{}, false, 0, true, false},
      {{}, true, 0, false, true},
      {{"--pace=25"}, true, 0, false, true},
      {{"--help"}, true, 0, false, false},
      {{"--version"}, true, 0, false, false},
      {{"--pace=x"}, true, 2, false, false},
  };
  for (const Case& c : cases) {
    platform::fake::Reset();
    Fresh();
    // Set after the resets, which would otherwise undo it, and before the run that reads it.
    fake().otherInstanceRuns = c.otherRuns;
    const std::string what =
        (c.arguments.empty() ? std::string("(none)") : std::string(c.arguments[0])) +
        (c.otherRuns ? ", another instance runs" : ", alone");
    EXPECT_EQ(app::RunWithArguments(c.arguments), c.status) << what;
    EXPECT_EQ(fake().loaded != nullptr, c.buildsWindow) << what;
    EXPECT_EQ(fake().hotkeyCalls.size(), c.buildsWindow ? 8u : 0u) << what;
    EXPECT_EQ(fake().showRequests, c.asksToShow ? 1 : 0) << what;
    // Help, the version and a bad option neither take the token nor look for its holder.
    EXPECT_EQ(fake().instanceClaims, c.buildsWindow || c.asksToShow ? 1 : 0) << what;
    if (c.asksToShow) {
      EXPECT_TRUE(fake().notices.empty()) << what << ": hands over silently";
    }
  }
}

// One trainer a session across elevation: the start's own elevation, the running trainer's and
// whether this start holds the claim to replace it decide which one goes on.
TEST(StartDecision, AnElevatedStartWithTheClaimReplacesATrainerThatIsNotAndNothingElseDoes) {
  using app::StartAction;
  using platform::InstanceClaim;
  struct Case {
    InstanceClaim claim;
    bool thisElevated;
    bool holdsReplacement;
    std::optional<bool> runningElevated;
    StartAction action;
  };
  // One row replaces the running trainer, and it needs four things at once: the token held
  // elsewhere, this start elevated, the replacement claim held, and the running trainer known not
  // to be elevated. The rows after it spoil one or more of these. An unknown elevation (nullopt)
  // is not taken as "not elevated", and a refused token leads to showing even when the other three
  // hold.
  const Case cases[] = {
      {InstanceClaim::Claimed, false, false, std::nullopt, StartAction::Run},
      {InstanceClaim::Claimed, true, false, std::nullopt, StartAction::Run},
      {InstanceClaim::HeldElsewhere, false, false, false, StartAction::ShowRunning},
      {InstanceClaim::HeldElsewhere, false, false, true, StartAction::ShowRunning},
      {InstanceClaim::HeldElsewhere, true, true, false, StartAction::ReplaceRunning},
      {InstanceClaim::HeldElsewhere, true, true, true, StartAction::ShowRunning},
      {InstanceClaim::HeldElsewhere, true, true, std::nullopt, StartAction::ShowRunning},
      // Another start holds the claim: it replaces, or has replaced, the running trainer.
      {InstanceClaim::HeldElsewhere, true, false, false, StartAction::ShowRunning},
      {InstanceClaim::HeldElsewhere, true, false, std::nullopt, StartAction::ShowRunning},
      // The claim is no use to a start that is not elevated.
      {InstanceClaim::HeldElsewhere, false, true, false, StartAction::ShowRunning},
      {InstanceClaim::Refused, false, false, std::nullopt, StartAction::ShowRunning},
      {InstanceClaim::Refused, true, true, false, StartAction::ShowRunning},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::DecideStart(c.claim, c.thisElevated, c.holdsReplacement, c.runningElevated),
              c.action)
        << static_cast<int>(c.claim) << " " << c.thisElevated << " " << c.holdsReplacement << " "
        << testing::PrintToString(c.runningElevated);
  }
}

TEST_F(ProgramStart, AStartAcrossElevationEndsUpWithOneTrainerThatHoldsTheKeys) {
  struct Case {
    const char* what;
    bool refused, thisElevated;
    std::optional<bool> runningElevated;
    bool runningEnds, claimedElsewhere;
    bool buildsWindow, asksToShow, asksToEnd;
  };
  // The second and third rows differ only in whether the running trainer ends when asked. If it
  // does, this start builds its window. If not, it falls back to showing the running one, so both
  // requests are counted and no window appears. In the last row the claim is taken, so the running
  // trainer is not even asked to end.
  const Case cases[] = {
      {"the token refused", true, false, true, true, false, false, true, false},
      {"elevated over a trainer that is not", false, true, false, true, false, true, false, true},
      {"elevated over one that will not end", false, true, false, false, false, false, true, true},
      {"elevated over an elevated trainer", false, true, true, true, false, false, true, false},
      {"not elevated over an elevated trainer", false, false, true, true, false, false, true,
       false},
      {"elevated over a trainer that is not, another start holding the replacement claim", false,
       true, false, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    platform::fake::Reset();
    Fresh();
    fake().otherInstanceRuns = true;
    fake().instanceRefused = c.refused;
    fake().trainerElevated = c.thisElevated;
    fake().runningElevated = c.runningElevated;
    fake().runningEndsWhenAsked = c.runningEnds;
    fake().replacementClaimed = c.claimedElsewhere;
    // The status is 0 whatever the outcome, even when the running trainer would not end.
    EXPECT_EQ(app::RunWithArguments({}), 0) << c.what;
    EXPECT_EQ(fake().loaded != nullptr, c.buildsWindow) << c.what;
    EXPECT_EQ(fake().hotkeyCalls.size(), c.buildsWindow ? 8u : 0u) << c.what;
    EXPECT_EQ(fake().showRequests, c.asksToShow ? 1 : 0) << c.what;
    EXPECT_EQ(fake().replaceRequests, c.asksToEnd ? 1 : 0) << c.what;
    EXPECT_TRUE(fake().notices.empty()) << c.what;
  }
}

// Two elevated starts at the same moment, each finding the same trainer that is not elevated
// still running (the second one before the first has replaced it): all they share is the
// session's replacement claim. Exactly one replaces the trainer and runs; the other shows the
// running trainer and ends with 0, building nothing.
TEST_F(ProgramStart, TwoElevatedStartsAtOnceOverATrainerThatIsNotLeaveOneTrainer) {
  struct Start {
    bool replaced, buildsWindow, asksToShow;
  };
  Start starts[2];
  bool claimed = false;  // the session's, carried from one start to the other
  // The two starts run one after the other, and the overlap is imitated by giving both the same
  // picture of the running trainer. Only the claim carries over: free for the first, which should
  // take it, and taken for the second.
  for (Start& start : starts) {
    platform::fake::Reset();
    Fresh();
    fake().otherInstanceRuns = true;
    fake().runningElevated = false;
    fake().trainerElevated = true;
    fake().replacementClaimed = claimed;
    EXPECT_EQ(app::RunWithArguments({}), 0);
    // Read before the next pass resets the fake, or the first start's claim would be lost and both
    // starts would replace the trainer.
    claimed = fake().replacementClaimed;
    // The other instance was set as running above, so finding it gone means this start ended it.
    // The expected results are {true, true, false} for the first start and {false, false, true}
    // for the second.
    start = {!fake().otherInstanceRuns, fake().loaded != nullptr, fake().showRequests > 0};
    EXPECT_TRUE(fake().notices.empty());
  }
  int replacing = 0;
  for (const Start& start : starts) {
    replacing += start.replaced ? 1 : 0;
    // Each start either runs in the old trainer's place or hands over to the one that does.
    EXPECT_EQ(start.buildsWindow, start.replaced);
    // Both are bools, so unequal means exactly one of them holds: a start that replaced must not
    // also ask to show, and one that did not must ask.
    EXPECT_NE(start.asksToShow, start.replaced);
  }
  // The checks on each start would also pass if both had replaced the trainer, or neither had.
  // Only this sum rules that out.
  EXPECT_EQ(replacing, 1);
}

}  // namespace
