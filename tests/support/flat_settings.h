#pragma once
// Reading a settings file that has no games' sections, as most tests' files have none.

#include <string_view>

#include "app/settings.h"

namespace flatsettings {

// Reads `text` on top of `options`; a section in it is a fault of the test's text.
inline app::SettingsError Read(std::string_view text, app::Options& options) {
  app::GameSections sections;
  const app::SettingsError error = app::ReadSettings(text, options, sections);
  return sections.count == 0 ? error : app::SettingsError{1, "a section in a flat file", {}};
}

}  // namespace flatsettings
