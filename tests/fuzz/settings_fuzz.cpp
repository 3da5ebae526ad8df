// libFuzzer: the settings file's reader and the command line's, fed any bytes at all. Besides
// the sanitizers' own findings, a broken promise of the readers aborts with the input saved.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "tests/support/text_checks.h"
#include "trainer/code_text.h"

namespace {

// Unlike assert, this still checks when NDEBUG is defined. `what` names the rule that should have
// held, so the line printed reads as the promise that was broken.
void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

using textchecks::IsOneLineOfUtf8;
using textchecks::Within;

// Judges options from a file, from one game's section, from the command line and from Combine
// alike. A field that was not given passes, as its absence is valid.
void CheckOptions(const app::Options& options) {
  Check(!options.paceMs || (*options.paceMs >= 0 && *options.paceMs <= 1000),
        "a pace from 0 to 1000");
  Check(!options.game || app::GameNameProblem(*options.game).empty(), "a valid game");
  // With no key list given the span is empty and the loop below does not run.
  const auto bindings =
      options.hotkeys ? options.hotkeys->View() : std::span<const trainer::Binding>{};
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const platform::HotkeyChord chord = bindings[i].chord;
    const trainer::Action action = bindings[i].action;
    // ShowHide carries no code to judge. Typed text passes when CheckCodeText finds no problem,
    // and any other kind must have its code in kCodes.
    Check(action.kind == trainer::Action::Kind::ShowHide ||
              (action.kind == trainer::Action::Kind::TypeText
                   ? !trainer::CheckCodeText(action.code)
                   : std::find(trainer::kCodes.begin(), trainer::kCodes.end(), action.code) !=
                         trainer::kCodes.end()),
          "an action that exists");
    // Shift is left out of the mask on purpose: K with only Shift gives 0 here and aborts, K with
    // Shift and Ctrl passes. Keys outside A to Z may stand alone.
    Check(!(chord.key >= 'A' && chord.key <= 'Z') ||
              (chord.modifiers &
               (platform::kModifierCtrl | platform::kModifierAlt | platform::kModifierWin)) != 0,
          "a letter only with Ctrl, Alt or Win");
    // Looking only at earlier bindings compares each pair once. Only the chords count, so one key
    // with two different actions fails too.
    for (std::size_t j = 0; j < i; ++j) Check(!(bindings[j].chord == chord), "no key twice");
    // A key's name as the key list shows it reads back as the same key.
    char name[32];
    // The name is taken by the size returned, not up to a NUL, and a size of 0 fails before
    // anything is parsed.
    const std::size_t size = trainer::ChordName(chord, name);
    Check(size > 0 && trainer::ParseChord(std::string_view(name, size)) == chord,
          "a key's name read back");
  }
  // The repeats come last because this return ends the function: a check of another field placed
  // below it would be skipped whenever no repeats were given.
  if (!options.repeats) return;
  Check(options.repeats->count <= trainer::kMaxRepeats, "at most two repeats");
  for (const trainer::Repeat& repeat : options.repeats->View()) {
    Check(repeat.seconds >= 1 && repeat.seconds <= app::kMaxRepeatSeconds, "a repeat's period");
    // The player's own text has to satisfy CheckCodeText; otherwise the text must be one of
    // kCodes.
    Check(repeat.code.playersOwn ? !trainer::CheckCodeText(repeat.code.text)
                                 : std::find(trainer::kCodes.begin(), trainer::kCodes.end(),
                                             repeat.code.text) != trainer::kCodes.end(),
          "a repeat types a code");
  }
}

// Written into a buffer of exactly `room` bytes on the heap, so that AddressSanitizer sees a
// write past its end.
template <typename Describe>
void CheckMessage(std::size_t room, Describe describe) {
  std::vector<char> out(room);
  const std::size_t size = describe(std::span<char>(out.data(), out.size()));
  Check(size <= room, "a message within its buffer");
  // The NUL needs a byte of its own, so room 5 allows a message of at most 4 bytes. With room 0
  // there is no byte to read, and only size 0 gets past the check above. Testing size < room first
  // keeps out[size] inside the buffer.
  Check(room == 0 || (size < room && out[size] == '\0'), "a NUL after the message");
  Check(IsOneLineOfUtf8(std::string_view(out.data(), size)), "a message on one line of UTF-8");
}

void FuzzSettings(std::string_view text, std::size_t room, app::Options& options) {
  // Static, so it lives on from one input to the next; the assignment below empties it, or
  // sections of the previous input, with views into bytes that are gone, could be taken for this
  // one's.
  static app::GameSections sections;
  sections = {};
  const app::SettingsError error = app::ReadSettings(text, options, sections);
  // Done before the error is looked at: even a read that failed must leave only valid values,
  // since the caller goes on to combine these options with the command line's.
  CheckOptions(options);
  Check(!options.game || Within(*options.game, text), "the game a view into the text");
  Check(sections.count == 0 || !options.game, "no game named beside games' sections");
  for (const app::GameSection& section : sections.View()) {
    CheckOptions(section.options);
    Check(Within(section.game, text) && !section.game.empty(), "a section's game in the text");
    Check(!section.options.game && !section.options.language && !section.options.hidden,
          "a section holds only what a game may have of its own");
  }
  // Sections are turned into sets only when the whole file was read without an error. GameSetsOf
  // may still refuse them, and then reports a line other than 0.
  if (error.line == 0 && sections.count != 0) {
    static trainer::GameSets sets;
    const app::SettingsError whole = app::GameSetsOf(sections, options, {}, sets);
    Check(whole.line != 0 || sets.count == sections.count, "a set for each section");
    trainer::Bindings keys;
    // `keys` gathers the keys of one set after another, so the limit is tested on all the sets
    // together and not on each alone.
    for (const trainer::GameSet& set : sets.View()) {
      Check(set.bindings.count != 0, "a set's keys filled in");
      Check(trainer::AddNewKeys(keys, set.bindings), "the sets' keys within the limit");
    }
  }
  if (error.line == 0) {
    // A game the file gave reads back the same, from a file and from the command line.
    if (options.game) {
      // `again` has to outlive the comparison, as the game read from it is a view into it. The two
      // names are compared by content, not by address.
      const std::string again = "game = " + std::string(*options.game) + "\r\n";
      app::Options reread;
      app::GameSections none;
      Check(app::ReadSettings(again, reread, none).line == 0 && reread.game == options.game,
            "a game read back from a file");
      const std::string argument = "--game=" + std::string(*options.game);
      const std::string_view arguments[] = {argument};
      const app::CommandLine line = app::ParseCommandLine(arguments);
      Check(line.request == app::Request::Run && line.options.game == options.game,
            "a game read back from the command line");
    }
    // Everything below is about a failed read, where the error must say what is wrong and where.
    return;
  }
  // One more than the line feeds: "a\nb" has 2 lines, an empty text has 1, and a text that ends in
  // a line feed counts the empty line after it.
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  // The lower bound is tested first, so a negative line never reaches the cast, which would make
  // it a huge number.
  Check(error.line >= 1 && static_cast<std::size_t>(error.line) <= lines, "a line of the text");
  Check(!error.problem.empty(), "a problem named");
  Check(error.offending.empty() || Within(error.offending, text), "the offending text a view");
  // Up to 40 bytes of the input serve as the first argument too, so line breaks, broken UTF-8 or a
  // character cut in two must still come out as one valid line.
  CheckMessage(room, [&](std::span<char> out) {
    return app::DescribeSettingsError(text.substr(0, 40), error, out);
  });
}

void FuzzCommandLine(std::string_view input, std::size_t room, const app::Options& fromFile) {
  std::vector<std::string_view> arguments;
  // The input is split at its NUL bytes. With <= a last empty piece counts: "a", NUL, NUL, "b"
  // gives "a", "" and "b", and an empty input gives one empty argument. When no NUL is left, start
  // becomes size + 1 and the loop ends.
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    arguments.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  const app::CommandLine line = app::ParseCommandLine(arguments);
  switch (line.request) {
    case app::Request::BadUsage:
      Check(!line.problem.empty(), "a problem named");
      CheckMessage(room, [&](std::span<char> out) { return app::DescribeBadUsage(line, out); });
      break;
    case app::Request::Run: {
      CheckOptions(line.options);
      Check(!line.options.game || !line.options.game->empty(), "a game given is never empty");
      // Both sides have passed CheckOptions on their own; the combined options must pass it as
      // well.
      const app::Options options = app::Combine(fromFile, line.options);
      CheckOptions(options);
      // The test is whether a pace was given, not its value, so a pace of 0 on the command line
      // still overrides the file's.
      Check(options.paceMs == (line.options.paceMs ? line.options.paceMs : fromFile.paceMs),
            "the pace from the command line if given, else from the file");
      Check(options.game == (line.options.game ? line.options.game : fromFile.game),
            "the game from the command line if given, else from the file");
      // The command is what follows a "--", to the end; a "--" may also be an option's value
      // given apart, as in --game --.
      const bool anyDashes = std::find(arguments.begin(), arguments.end(), "--") != arguments.end();
      Check(line.command.empty() || anyDashes, "no command without a --");
      // The command must be a view into `arguments` itself. Of "x", "--", "p", "q" it is the last
      // two: it starts at index 2, the element before it is "--", and 2 + 2 reaches the end. The
      // first comparison makes sure there is an element before it to read.
      Check(line.command.empty() ||
                (line.command.data() > arguments.data() && line.command.data()[-1] == "--" &&
                 line.command.data() + line.command.size() == arguments.data() + arguments.size()),
            "the command is every argument after a --");
      break;
    }
    case app::Request::Help:
    case app::Request::Version:
    case app::Request::Settings:
      break;
  }
  // Outside the switch, so this message is tried for every input, whatever the request was.
  CheckMessage(room, [&](std::span<char> out) {
    return app::DescribeUnreadableSettings(input.substr(0, 40), input.substr(0, 40), out);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The messages are cut to room of every size, from none to more than they need.
  const std::size_t room = size == 0 ? 0 : data[0] % 200;
  // The first call fills this and the second reads it, so their order matters. Its game is a view
  // into `input`, which lasts for both calls.
  app::Options fromFile;
  FuzzSettings(input, room, fromFile);
  FuzzCommandLine(input, room, fromFile);
  return 0;
}
