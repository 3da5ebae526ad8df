#pragma once

#include <span>

#include "platform/form.h"

namespace platform {

// The colour of row y of a vertical gradient through `stops` over `height` rows. The height is
// cut into stops-1 equal segments of whole rows; rows past the last whole segment take the
// last stop's colour.
Rgb GradientRow(std::span<const Rgb> stops, int height, int y);

}  // namespace platform
