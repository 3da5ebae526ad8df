#pragma once
// Names as players and systems spell them: compared without regard to letter case.

#include <string_view>

namespace trainer {

// Whether `a` and `b` are the same name but for letter case: ASCII, Latin, Greek and Cyrillic
// letters compare without it; other scripts have no case or compare as they are. A byte that
// starts no well-formed UTF-8 character stands for itself.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace trainer
