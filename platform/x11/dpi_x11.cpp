// The desktop's display scale, as desktops tell X programs: `Xft.dpi` in the resource database
// that the server keeps on the root window (RESOURCE_MANAGER), set at 150 % to 144.

#include <cstdlib>
#include <string_view>

#include "platform/geometry.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

// Outside this range a value is a mistake, not a screen.
constexpr double kLowestDpi = 24, kHighestDpi = 960;

// The value of resource `name` in the database's text; empty when it has none.
std::string_view ResourceValue(std::string_view database, std::string_view name) {
  while (!database.empty()) {
    const std::size_t end = database.find('\n');
    std::string_view line = database.substr(0, end);
    database.remove_prefix(end == std::string_view::npos ? database.size() : end + 1);
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    if (line.empty() || line[0] != ':') continue;
    line.remove_prefix(1);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    return line;
  }
  return {};
}

}  // namespace

int DpiFromResources(const char* resources) {
  if (!resources) return kBaseDpi;
  const std::string_view value = ResourceValue(resources, "Xft.dpi");
  if (value.empty()) return kBaseDpi;
  char* end = nullptr;
  const std::string text(value);
  const double dpi = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(dpi >= kLowestDpi && dpi <= kHighestDpi)) return kBaseDpi;
  return static_cast<int>(dpi + 0.5);
}

}  // namespace platform::x11
