#pragma once
// The settings file as the program makes it: every setting explained and commented out, for the
// user to take up by removing a '#'; and the two ways to reach it, the --settings request and the
// notification icon's menu.

#include <string_view>

namespace app {

// The exit status of a --settings that could not make the settings file.
inline constexpr int kSettingsNotMadeStatus = 1;

// The commented settings file: a few lines on what the file is, then for each setting of the
// table a line on what it does and the setting with a sample value, both commented out. Lines
// end in LF.
std::string_view CommentedSettingsText();

// --settings: shows the settings file's path as information, first making the commented file
// there when there is none; when that fails, an error naming the path and why. Notices are titled
// `title`. Returns the exit status: 0, or kSettingsNotMadeStatus.
int ShowSettingsFile(std::string_view title);

// The settings file opened in the user's editor, made first when missing; a failure is told in
// an error notice titled `title`.
void OpenSettingsFile(std::string_view title);

}  // namespace app
