#pragma once

namespace platform {

// Where a window of `size` starts so it sits centred on a screen of `screen`; integer division,
// towards zero, as the system's own centring does.
constexpr int CentredOrigin(int screen, int size) { return (screen - size) / 2; }

}  // namespace platform
