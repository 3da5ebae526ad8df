/*
 * Builds the commented settings text from a fixed header and the rows of the settings table, and
 * uses it to create the settings file when there is none. Both ways to the file go through the
 * same creation step, which shows its own error notice, so on failure they just stop. On success
 * one shows the path and the other opens an editor.
 */
#include "app/settings_file.h"

#include <array>
#include <cstddef>

#include "app/options.h"
#include "platform/backend.h"
#include "platform/utf8.h"

namespace app {

namespace {

// Each line needs its leading '#', or the settings reader would take it as a setting.
constexpr std::string_view kHeader =
    "# The settings of vantrope-trainer, read at each start. A line starting with\n"
    "# '#' is a comment: a line without one takes effect, so remove the '#' before a\n"
    "# setting to use it. Options on the command line override the file.\n"
    "#\n"
    "# Sections for single games may follow at the end, each headed by the game's\n"
    "# program file name in brackets, as [their-game.exe], and holding that game's\n"
    "# own hotkeys, repeats and pace.\n";

// Made from the rows the first time it is asked for, as the help is.
constinit std::array<char, 4096> commented{};
// Zero means not built yet; the header is never empty, so one build makes it nonzero.
constinit std::size_t commentedSize = 0;

// Fills at most 4095 of the 4096 bytes; characters beyond that are dropped.
void Append(std::string_view text) {
  for (const char c : text) {
    if (commentedSize + 1 < commented.size()) commented[commentedSize++] = c;
  }
}

// The path and the reason, or the reason alone when there is no path to name.
std::size_t DescribeNotMade(const platform::SettingsFileMade& made, std::span<char> out) {
  platform::LineWriter line(out);
  line << "vantrope-trainer: ";
  if (!made.path.empty()) line << made.path << ": ";
  line << "cannot make the settings file (" << made.reason << ")";
  return line.size();
}

// The file made when missing; false, after an error notice, when it cannot be.
bool MakeSettingsFile(std::string_view title, std::span<char> path,
                      platform::SettingsFileMade& made) {
  made = platform::CreateSettingsFileIfMissing(CommentedSettingsText(), path);
  // Any status but Failed passes, so a file that was already there counts as success.
  if (made.status != platform::SettingsCreation::Failed) return true;
  std::array<char, 1024> message;
  platform::ShowNotice(platform::Notice::Error, title,
                       std::string_view(message.data(), DescribeNotMade(made, message)));
  return false;
}

}  // namespace

std::string_view CommentedSettingsText() {
  if (commentedSize == 0) {
    Append(kHeader);
    for (const Setting& setting : SettingTable()) {
      Append("\n# ");
      Append(setting.explanation);
      // A row named `pace` with sample `30` gives "# pace = 30". The explanation above gets a
      // single '#', so it must stay on one line.
      Append("\n# ");
      Append(setting.name);
      Append(" = ");
      Append(setting.sample);
      Append("\n");
    }
  }
  return {commented.data(), commentedSize};
}

int ShowSettingsFile(std::string_view title) {
  std::array<char, 1024> path;
  platform::SettingsFileMade made;
  // The user has already seen the error notice; only the status is left to return.
  if (!MakeSettingsFile(title, path, made)) return kSettingsNotMadeStatus;
  platform::ShowNotice(platform::Notice::Information, title, made.path);
  return 0;
}

void OpenSettingsFile(std::string_view title) {
  std::array<char, 1024> path;
  platform::SettingsFileMade made;
  if (!MakeSettingsFile(title, path, made)) return;
  // What follows runs only when no editor opened; the file itself exists by then.
  if (platform::OpenInEditor(made.path)) return;
  std::array<char, 1024> message;
  platform::LineWriter line(message);
  line << "vantrope-trainer: " << made.path << ": no editor would open the settings file";
  platform::ShowNotice(platform::Notice::Error, title,
                       std::string_view(message.data(), line.size()));
}

}  // namespace app
